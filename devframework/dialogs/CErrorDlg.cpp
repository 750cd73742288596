/*
 * The "..." stands in the label only until the base class puts in m_Message.
 */
#include "dialogs/CErrorDlg.h"

CErrorDlg::CErrorDlg(QWidget* parent)
    : MessageDialog(parent, Frame::WithoutSystemMenu, kIdMessage, QStringLiteral("...")) {
    setObjectName(QStringLiteral("errorDialog"));
    setWindowTitle(tr("Error"));
    LayOut({MakeButton(IDOK, tr("OK"), true), MakeButton(IDCANCEL, tr("More Info"), false)});
}
