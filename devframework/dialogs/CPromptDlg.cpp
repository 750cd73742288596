/*
 * The caption is set on initialisation, not in the constructor, because the caller fills m_Caption
 * between the two.
 */
#include "dialogs/CPromptDlg.h"

CPromptDlg::CPromptDlg(QWidget* parent)
    : MessageDialog(parent, Frame::WithSystemMenu, kIdMessage, QStringLiteral("Static")) {
    setObjectName(QStringLiteral("promptDialog"));
    LayOut({MakeButton(IDOK, tr("OK"), true), MakeButton(IDCANCEL, tr("Cancel"), false)});
}

void CPromptDlg::OnInitDialog() {
    MessageDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(m_Caption));
}
