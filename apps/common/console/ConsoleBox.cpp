/*
 * Lets the user pick a prepared command line, hands it to the function the owner supplied and
 * shows the text that comes back in a read-only field.
 */
#include "console/ConsoleBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

ConsoleBox::ConsoleBox(const std::vector<std::string>& lines, RunLine run, QWidget* parent)
    : QGroupBox(QStringLiteral("HART Command"), parent),
      m_lines(new QComboBox()),
      m_send(new QPushButton(QStringLiteral("Send Cmd"))),
      m_output(new QPlainTextEdit()),
      m_run(std::move(run)) {
    setObjectName(QStringLiteral("consoleBox"));
    m_lines->setObjectName(QStringLiteral("consoleLines"));
    for (const std::string& line : lines) {
        m_lines->addItem(QString::fromStdString(line));
    }
    m_send->setObjectName(QStringLiteral("sendCmdButton"));
    m_output->setObjectName(QStringLiteral("consoleOutput"));
    m_output->setReadOnly(true);
    connect(m_send, &QPushButton::clicked, this, [this] { OnSendCmd(); });
    auto* row = new QHBoxLayout();
    row->addWidget(m_lines, 1);
    row->addWidget(m_send);
    // The widgets were created without a parent; this layout, set on the box, makes the box their
    // owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_output, 1);
}

void ConsoleBox::OnSendCmd() {
    // The index is -1 when the list is empty, and calling an empty function would throw.
    if (m_lines->currentIndex() < 0 || !m_run) {
        return;
    }
    kv::ui::RunGuarded("Send Cmd", [this] {
        const std::optional<std::string> text = m_run(m_lines->currentText().toStdString());
        // Without a text the previous output stays; an empty text clears it.
        if (text) {
            // The texts end their lines with CR LF; the edit takes LF.
            QString shown = QString::fromStdString(*text);
            shown.remove(QLatin1Char('\r'));
            m_output->setPlainText(shown);
        }
    });
}

}  // namespace kv::appkit
