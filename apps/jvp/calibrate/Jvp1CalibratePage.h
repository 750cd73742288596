#pragma once
// The Calibrate page of Orlent JVP (dialog 153): the identity texts, the input signal range with
// its OPEN/CLOSED labels, the open stop adjustment and the supply pressure range, the PID set and
// Apply, the controller's PV and remote-setpoint scaling, the read-outs of the signals and the
// pressure with their calibration buttons, and the page's Tools and context menus, over
// Jvp1CalibrateModel and Jvp1CalibrateCommands. The sheet reaches the page protocol through
// Model() (EditPageHooks). UI thread only.

#include <array>
#include <functional>
#include <memory>

#include "calibrate/Jvp1CalibrateCommands.h"
#include "calibrate/Jvp1CalibrateModel.h"
#include "positioner/CalibratePageFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::jvp {

struct Jvp1CalibratePageLinks {
    Jvp1CalibrateLinks model;
    // The sheet's commands of the menus (Report Setup, Report, Detach Trend, Help).
    std::function<void(int id)> sheetCommand;
    // The detached trend window exists.
    std::function<bool()> trendDetached;
};

class Jvp1CalibratePage final : public kv::appkit::CalibratePageFrame, public Jvp1CalibrateView {
    Q_OBJECT

public:
    explicit Jvp1CalibratePage(Jvp1CalibratePageLinks links, QWidget* parent = nullptr);
    ~Jvp1CalibratePage() override;

    Jvp1CalibrateModel& Model() { return *m_model; }
    Jvp1CalibrateCommands& Commands() { return *m_commands; }
    // Runs a command of the Tools menu or the context menu.
    void OnCommand(int id);
    void BuildToolsMenu(QMenu& menu);

private:
    Jvp1CalibrateDialogs Dialogs();
    QWidget* IdentityBox();
    QWidget* SignalBox();
    QWidget* TuningBox();
    QWidget* ScalingBox();
    QLineEdit* Edit(Jvp1CalField field) const;
    // Jvp1CalibrateView
    Jvp1CalibrateTexts Texts() override;
    void ShowTexts(const Jvp1CalibrateTexts& texts) override;
    void FocusField(Jvp1CalField field) override;
    void ShowInfo(const Jvp1CalibrateInfo& info) override;
    void EnableControls(const Jvp1CalibrateEnabling& enabling) override;
    void EnableApply(bool enable) override;
    void ShowReadings(const std::string& signal, const std::string& secondSignal,
                      const std::string& pressure) override;
    void SetSignalLabels(const std::string& low, const std::string& high) override;
    void ShowControllerRows(bool controllerOn) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;

    Jvp1CalibratePageLinks m_links;
    std::unique_ptr<Jvp1CalibrateModel> m_model;
    std::unique_ptr<Jvp1CalibrateCommands> m_commands;
    std::array<QLineEdit*, kCalFieldCount> m_fields{};
    std::array<QLineEdit*, 5> m_identity{};
    QLabel* m_lowLabel;
    QLabel* m_highLabel;
    QLineEdit* m_signal;
    QLineEdit* m_secondSignal;
    QLabel* m_secondSignalLabel;
    QLabel* m_secondSignalUnit;
    QLineEdit* m_pressure;
    std::array<QLabel*, 2> m_units{};
    QWidget* m_scaling = nullptr;
    QPushButton* m_apply;
    QPushButton* m_calibSignal;
    QPushButton* m_calibSecondSignal;
    QPushButton* m_calibPressure;
};

}  // namespace kv::jvp
