#pragma once
// Asks the user to confirm: the caller's message and caption, "OK" (IDOK) and "Cancel" (IDCANCEL,
// also Esc and the close box). The caller sets m_Message and m_Caption before DoModal; without
// a caption the title bar stays empty. UI thread.

#include <string>

#include "dialogs/MessageDialog.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class CPromptDlg : public kv::dialogs::MessageDialog, public CHartCmdWorkerUi<CPromptDlg> {
    Q_OBJECT

public:
    static constexpr int IDD = 187;
    static constexpr int kIdMessage = 1236;

    explicit CPromptDlg(QWidget* parent = nullptr);

    std::string m_Caption;

protected:
    void OnInitDialog() override;
};
