/*
 * Carries the choice both ways between the check box and m_DontShowAgain: set on opening, taken
 * back on any close. The base class supplies the message.
 */
#include "dialogs/CDontShowAgainDlg.h"

#include <QCheckBox>

#include "settings/ApplicationRegistry.h"

CDontShowAgainDlg::CDontShowAgainDlg(QWidget* parent)
    : MessageDialog(parent, Frame::WithSystemMenu, kIdMessage, QStringLiteral("Static")),
      m_dontShowAgain(
          Named(new QCheckBox(tr("Don't show this message again"), this), kIdDontShowAgain)) {
    setObjectName(QStringLiteral("dontShowAgainDialog"));
    setWindowTitle(QStringLiteral("Dialog"));
    LayOut({MakeButton(IDOK, tr("OK"), true)}, m_dontShowAgain);
}

void CDontShowAgainDlg::OnInitDialog() {
    // Any nonzero preset shows as checked, but reading back yields only 0 or 1.
    m_dontShowAgain->setChecked(m_DontShowAgain != 0);
    MessageDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(kv::devframework::RegisteredApplication().productTitle));
}

void CDontShowAgainDlg::OnOK() {
    m_DontShowAgain = m_dontShowAgain->isChecked() ? 1 : 0;
    EndDialog(IDOK);
}

void CDontShowAgainDlg::OnCancel() {
    OnOK();
}
