#pragma once
// The three-way question when Orlent 38900 is left in setup mode: OK (result 1), Exit in setup
// mode (2) or Cancel (0; also the window's close box). The caller sets the message. UI thread.

#include <QDialog>
#include <string>

class QLabel;

namespace kv::level38900 {

class CL1ExitDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kResultOk = 1;
    static constexpr int kResultExit = 2;
    static constexpr int kResultCancel = 0;

    explicit CL1ExitDlg(const std::string& message, QWidget* parent = nullptr);

    int Result() const { return m_result; }
    void accept() override;
    void reject() override;

private:
    void OnExitButton();

    int m_result = kResultOk;
};

// Runs the dialog modally; its result.
int RunLevelExitDialog(const std::string& message, QWidget* parent);

}  // namespace kv::level38900
