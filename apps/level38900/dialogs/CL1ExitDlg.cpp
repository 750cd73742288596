/*
 * Asks a question with three answers and hands back a number for the chosen one. Each button's
 * slot stores its answer in m_result and then closes the dialog through QDialog;
 * RunLevelExitDialog builds the dialog, runs it and reads that member.
 */
#include "dialogs/CL1ExitDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ModalRunner.h"

namespace kv::level38900 {

CL1ExitDlg::CL1ExitDlg(const std::string& message, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Orlent 38900"));
    setObjectName(QStringLiteral("levelExitDialog"));
    auto* layout = new QVBoxLayout(this);
    // The message may carry CR LF line ends; they become single line feeds for the label.
    auto* text = new QLabel(
        QString::fromStdString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    exitButton->setObjectName(QStringLiteral("exitButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setDefault(true);
    row->addStretch();
    for (QPushButton* button : {ok, exitButton, cancel}) {
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &CL1ExitDlg::accept);
    connect(exitButton, &QPushButton::clicked, this, &CL1ExitDlg::OnExitButton);
    connect(cancel, &QPushButton::clicked, this, &CL1ExitDlg::reject);
}

void CL1ExitDlg::accept() {
    m_result = kResultOk;
    QDialog::accept();
}

// Calls the base accept directly, because the override above would replace the Exit result with
// kResultOk.
void CL1ExitDlg::OnExitButton() {
    m_result = kResultExit;
    QDialog::accept();
}

// QDialog also routes Escape and the close box here, so they count as Cancel.
void CL1ExitDlg::reject() {
    m_result = kResultCancel;
    QDialog::reject();
}

int RunLevelExitDialog(const std::string& message, QWidget* parent) {
    CL1ExitDlg dialog(message, parent);
    kv::ui::RunModal(dialog);
    // OK and Exit both close the dialog as accepted, so the answer comes from m_result and not
    // from the modal run's code.
    return dialog.Result();
}

}  // namespace kv::level38900
