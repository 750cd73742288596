#pragma once
// Shows an error (m_Message) with "OK" (IDOK) and "More Info" (IDCANCEL, also Esc); the caller
// shows its further information, such as a help topic, on IDCANCEL. No close box. UI thread.

#include "dialogs/MessageDialog.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class CErrorDlg : public kv::dialogs::MessageDialog, public CHartCmdWorkerUi<CErrorDlg> {
    Q_OBJECT

public:
    static constexpr int IDD = 196;
    static constexpr int kIdMessage = 1259;

    explicit CErrorDlg(QWidget* parent = nullptr);
};
