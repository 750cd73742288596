/*
 * Shows an error modally and opens help only after the dialog has closed with IDCANCEL; the
 * caller's showHelp, when set, replaces the program's help entirely.
 */
#include "dialogs/ErrorWithHelp.h"

#include "dialogs/CErrorDlg.h"
#include "settings/CKvHelp.h"

namespace kv::appkit {

int ShowErrorWithHelp(QWidget* parent, const std::string& text, int topic,
                      const std::function<void(int)>& showHelp) {
    CErrorDlg dialog(parent);
    dialog.m_Message = text;
    const int result = dialog.DoModal();
    if (result == IDCANCEL) {
        if (showHelp) {
            showHelp(topic);
        } else {
            CKvHelp::Instance(true)->ShowHelp(topic);
        }
    }
    return result;
}

}  // namespace kv::appkit
