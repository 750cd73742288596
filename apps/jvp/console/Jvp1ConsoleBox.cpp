#include "console/Jvp1ConsoleBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <utility>

#include "console/Jvp1Console.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp {

namespace jvp1_console_box {

QString Shown(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace jvp1_console_box

using namespace jvp1_console_box;

Jvp1ConsoleBox::Jvp1ConsoleBox(Jvp1ConsoleBoxLinks links, QWidget* parent)
    : QGroupBox(QStringLiteral("HART Command"), parent),
      m_links(std::move(links)),
      m_lines(new QComboBox(this)),
      m_send(new QPushButton(QStringLiteral("Send Cmd"), this)),
      m_output(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("consoleBox"));
    m_lines->setObjectName(QStringLiteral("consoleLines"));
    for (const std::string& line : Jvp1ConsoleLines()) {
        m_lines->addItem(Shown(line));
    }
    m_send->setObjectName(QStringLiteral("sendCmdButton"));
    m_output->setObjectName(QStringLiteral("consoleOutput"));
    m_output->setReadOnly(true);
    connect(m_send, &QPushButton::clicked, this, &Jvp1ConsoleBox::OnSendCmd);
    auto* row = new QHBoxLayout();
    row->addWidget(m_lines, 1);
    row->addWidget(m_send);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_output, 1);
}

void Jvp1ConsoleBox::OnSendCmd() {
    Jvp1ConsoleHooks hooks;
    hooks.inputText = [this](const std::string& prompt) -> std::optional<std::string> {
        CInputValueDlg dialog(this);
        dialog.m_Prompt = prompt;
        dialog.SetTextMode(true);
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return dialog.m_Text;
    };
    hooks.inputInteger = [this](const std::string& prompt) -> std::optional<std::int32_t> {
        CInputValueDlg dialog(this);
        dialog.m_Prompt = prompt;
        dialog.m_ValueType = CInputValueDlg::kIntegerType;
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return dialog.m_IntValue;
    };
    hooks.inputTagData = [this](const Jvp1TagData& preset) -> std::optional<Jvp1TagData> {
        CInputTagDataDlg dialog(this);
        dialog.m_Tag = preset.tag;
        dialog.m_Descriptor = preset.descriptor;
        dialog.m_Day = preset.day;
        dialog.m_Month = preset.month;
        dialog.m_Year = preset.year;
        dialog.m_UseCallerDate = true;
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return Jvp1TagData{dialog.m_Tag, dialog.m_Descriptor, dialog.m_Day, dialog.m_Month,
                           dialog.m_Year};
    };
    hooks.refreshPages = m_links.refreshPages;
    hooks.showCustomCurve = m_links.showCustomCurve;
    kv::ui::RunGuarded("Send Cmd", [&] {
        const std::optional<std::string> text =
            RunJvp1ConsoleLine(m_lines->currentText().toStdString(), hooks);
        if (text) {
            m_output->setPlainText(Shown(*text));
        }
    });
}

}  // namespace kv::jvp
