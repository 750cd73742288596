#pragma once
// The Running Procedure dialog over RunningProcedureModel: a centred text, a progress bar that
// carries its caption, and (by default) a Cancel button. A single-shot timer drives the model:
// first after 50 ms, then again at once after each tick until the model ends the dialog with OK
// or Cancel. Cancel (the button or Escape) asks the model to stop the device's procedure; the
// dialog closes with the end of the tick. UI thread only.

#include <string>

#include "dialogs/DialogBase.h"
#include "procedure/RunningProcedureModel.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace kv::appkit {

class CL1RunningProcedureDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    explicit CL1RunningProcedureDlg(QWidget* parent = nullptr,
                                    RunningProcedureOptions options = {});
    ~CL1RunningProcedureDlg() override;

    RunningProcedureModel& Model() { return m_model; }
    void SetText(const std::string& text);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnTimer();
    void ShowProgress();

    RunningProcedureModel m_model;
    QLabel* m_text;
    QProgressBar* m_progress;
    QTimer* m_timer;
    bool m_ticking = false;
    bool m_ended = false;
};

}  // namespace kv::appkit
