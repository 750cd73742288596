/*
 * Builds the group box with the command list, the send button and the read-only output, and
 * connects it to the console. A click gathers the dialogs and the host's callbacks into hooks,
 * runs the selected item and shows the text that comes back. The host supplies reset, wait cursor
 * and page refresh, and the list has to be filled by a separate call after construction.
 */
#include "console/LevelConsoleBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/TableConsole.h"
#include "dates/LevelTagData.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/LevelInputValue.h"
#include "report/SwitchScope.h"
#include "ui/ExceptionBoundary.h"

namespace kv::level38900 {

namespace level_console_box {
constexpr int kOutputMinimumHeight = 160;
}  // namespace level_console_box

using level_console_box::kOutputMinimumHeight;

// The returned functions keep the bare parent pointer, so they must not be called after that
// widget is gone. OnSendCommand makes a new set for each click.
LevelConsolePrompts LevelConsoleDialogs(QWidget* parent) {
    LevelConsolePrompts prompts;
    prompts.message = [parent](const std::string& prompt, const std::string& text) {
        CInputValueDlg dialog(parent);
        ConfigureLevelInputValue(dialog, LevelInputKind::Text);
        dialog.m_Prompt = prompt;
        dialog.m_Text = text;
        dialog.SetTextMode(true);
        // An empty text confirmed with OK is still a value, and only leaving the dialog another
        // way gives nothing. The console relies on this to tell an empty message from a cancelled
        // one.
        return dialog.DoModal() == IDOK ? std::optional<std::string>(dialog.m_Text) : std::nullopt;
    };
    prompts.number = [parent](const std::string& prompt, long long value) {
        CInputValueDlg dialog(parent);
        ConfigureLevelInputValue(dialog, LevelInputKind::Integer);
        dialog.m_Prompt = prompt;
        // The dialog holds 32 bits. The console's upper limit of 16777215 fits, and the range
        // check follows on the value returned.
        dialog.m_IntValue = static_cast<std::int32_t>(value);
        return dialog.DoModal() == IDOK ? std::optional<long long>(dialog.m_IntValue)
                                        : std::nullopt;
    };
    prompts.tagData = [parent](std::string& tag, std::string& descriptor, std::uint8_t date[3]) {
        return kv::appkit::EditTagData(parent, tag, descriptor, date, &UseLevelTagDataOptions);
    };
    return prompts;
}

// Object names are made from the given numbers, so two pages can use this box with control numbers
// of their own.
LevelConsoleBox::LevelConsoleBox(ConsoleTwin twin, LevelConsoleBoxIds ids, QWidget* parent)
    : QGroupBox(QStringLiteral("HART Commands"), parent), m_twin(twin) {
    m_list = new QComboBox(this);
    m_list->setEditable(false);
    m_list->setObjectName(QStringLiteral("combo%1").arg(ids.list));
    m_send = new QPushButton(QStringLiteral("Send Cmd"), this);
    m_send->setObjectName(QStringLiteral("button%1").arg(ids.send));
    m_output = new QPlainTextEdit(this);
    m_output->setReadOnly(true);
    // A series' answer runs to a dozen lines or more.
    m_output->setMinimumHeight(kOutputMinimumHeight);
    m_output->setObjectName(QStringLiteral("edit%1").arg(ids.output));
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addWidget(m_send);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_output, 1);
    // The guard is needed because an exception must not travel out of a slot into Qt's event loop.
    connect(m_send, &QPushButton::clicked, this,
            [this] { kv::ui::RunGuarded("Send Cmd", [this] { OnSendCommand(); }); });
}

// Clears before reading, so if the options cannot be read the list stays empty and the exception
// goes to the caller. Call it again when the options or firmware change.
void LevelConsoleBox::FillConsoleCommandList() {
    m_list->clear();
    for (const std::string& item : ReadLevelConsoleItems(m_twin)) {
        m_list->addItem(QString::fromStdString(item));
    }
}

void LevelConsoleBox::OnSendCommand() {
    if (m_list->currentIndex() < 0) {
        return;
    }
    LevelConsoleHooks hooks;
    hooks.twin = m_twin;
    hooks.prompts = LevelConsoleDialogs(this);
    hooks.reset = m_host.reset;
    const bool separator = m_list->currentText().startsWith(QLatin1Char('-'));
    // The wait cursor ends however the action ends.
    const std::function<void(bool)> none;
    // Lives until the function returns, so it also covers the dialogs, the reset hook and the page
    // refresh. A separator sends nothing and gets an empty function instead.
    const kv::appkit::SwitchScope wait(separator ? none : m_host.waitCursor, true);
    const std::optional<std::string> text =
        RunLevelConsoleItem(m_list->currentText().toStdString(), hooks);
    // Without a text the box keeps what it showed before.
    if (text) {
        QString shown = QString::fromStdString(*text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_output->setPlainText(shown);
    }
    // Runs after every completed action, a cancelled one included, since a command may have
    // changed the device variables.
    if (m_host.refreshPage) {
        m_host.refreshPage();
    }
}

}  // namespace kv::level38900
