#pragma once
// The memory backup's progress dialog: a progress bar and the chosen path under a caption that
// counts the percentage, over NvmProgressModel. DoModal asks for the file first (Cancel ends
// with IDCANCEL), then runs the dialog; its first timer tick runs the whole backup on the UI
// thread and ends the dialog with IDOK. Its Cancel button (or closing it) stops the backup at its
// next step. UI thread only.

#include <QDialog>

#include "nvm/NvmProgressModel.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kv::appkit {

class CNvmProgressDlg final : public QDialog {
    Q_OBJECT

public:
    // `model` must outlive the dialog.
    CNvmProgressDlg(NvmProgressModel& model, QWidget* parent = nullptr);

    // IDOK after the backup ran (whatever its result), IDCANCEL when no file was chosen.
    int DoModal();
    // The first tick of timer 1: the backup, then the dialog ends.
    void OnTimer();
    // Shows the model's caption and percentage at once; while the backup runs, also takes the
    // clicks on its Cancel button.
    void ShowProgress();

protected:
    // Closing the dialog while the backup runs cancels the backup instead.
    void reject() override;

private:
    void OnCancel();

    NvmProgressModel& m_model;
    QProgressBar* m_bar;
    QLabel* m_path;
    QPushButton* m_cancel;
    QTimer* m_timer;
    bool m_ran = false;  // the backup ran in this run of the dialog
};

}  // namespace kv::appkit
