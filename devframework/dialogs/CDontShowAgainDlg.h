#pragma once
// Tells the user something (m_Message) once and offers "Don't show this message again". It
// cannot be cancelled: OK, Enter, Esc and the close box all take the check box into
// m_DontShowAgain and end with IDOK. The caption is the application's product title. The dialog
// remembers nothing; a caller that honours the choice keeps it. UI thread.

#include <cstdint>

#include "dialogs/MessageDialog.h"

class QCheckBox;

class CDontShowAgainDlg : public kv::dialogs::MessageDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 133;
    static constexpr int kIdMessage = 1664;
    static constexpr int kIdDontShowAgain = 1667;

    explicit CDontShowAgainDlg(QWidget* parent = nullptr);

    std::int32_t m_DontShowAgain = 0;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    QCheckBox* m_dontShowAgain;
};
