#pragma once
// The Running Procedure dialog over RunningProcedureModel: a centred text and, by default, a
// progress bar that carries its caption and a Cancel button. A single-shot timer drives the
// model: first after the options' first delay (50 ms by default), then again after each tick
// (at once by default) until the model ends the dialog with OK or Cancel. Cancel (the button or
// Escape) asks the model to stop the device's procedure; the dialog closes with the end of the
// tick. Without a Cancel button, Enter and Escape end the dialog without a command. UI thread
// only.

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
    void keyPressEvent(QKeyEvent* event) override;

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
