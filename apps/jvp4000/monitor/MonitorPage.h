#pragma once
// The Monitor page: the positioner's identity, live values, status lamp and position scale over
// the MonitorModel that brings the device on line and polls it. Its first initialisation queues
// the start; timer ticks run the poll. UI thread only.

#include <functional>
#include <memory>

#include "monitor/JvpSetupWizard.h"
#include "monitor/MonitorMenu.h"
#include "monitor/MonitorModel.h"
#include "overview/FirstPage.h"
#include "overview/OverviewModes.h"

class QComboBox;
class QContextMenuEvent;
class QPlainTextEdit;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;

namespace kv::appkit {
class SheetHost;
}

namespace kv::ui {
class HorizontalScale;
class IndicatorLamp;
class LabelControl;
}  // namespace kv::ui

namespace kv::jvp4000 {

class JvpPages;
class JvpSheetRoutines;

class MonitorPage final : public kv::pallas::FirstPage<kv::jvp4000::MonitorView> {
    Q_OBJECT

public:
    // `sheet` gives the sheet the page calls into once it is attached (null until then);
    // `readConfiguration` is the Configure page's read of the device's configuration (none
    // while the program has no Configure page); `routines` gives the sheet's routines (null
    // until the sheet has them).
    MonitorPage(std::function<kv::appkit::SheetHost*()> sheet,
                std::function<void()> readConfiguration,
                std::function<JvpSheetRoutines*()> routines = {});
    ~MonitorPage() override;

    MonitorModel& Model() { return *m_model; }
    // The mode routines the sheet's mode change and the set-up runner call.
    kv::pallas::OverviewModes& Modes() { return *m_modes; }
    void ShowDeviceInfo() override;
    void OnSendCmd() override;
    // Fills the sheet's Tools menu for the page.
    void BuildToolsMenu(QMenu& tools);
    void StartRefreshTimer();
    void StopRefreshTimer();
    // The set-up task runner the Setup Wizard hands its choices to (none: the wizard's choices
    // go nowhere).
    void SetWizardRunner(WizardRunnerHooks runner);

protected:
    void OnInitDialog() override;
    void OnTimer(int id) override;
    void OnDestroy() override;

private:
    kv::pallas::ModeHooks ModeRoutineHooks();
    // The context menu and the page's commands (MonitorMenu's ids).
    void BuildContextMenu(QMenu& menu) override;
    void RunCommand(int id) override;
    MonitorMenuState MenuState(bool tools) const;
    // MonitorView
    void ShowReadouts(const MonitorReadouts& readouts) override;
    void ClearReadouts() override;
    void ShowMode(int code, const ModeLook& look) override;
    void SetStatusText(const std::string& text) override;
    void SetUnitLabel(const std::string& label) override;
    bool SheetReady() override;
    void SetTimer(int id, std::chrono::milliseconds delay) override;
    void KillTimer(int id) override;
    void RefreshPages() override;
    // "Restore JVP Data": the restore, then the sheet's pages and this page read again.
    void OnRestoreData();
    void LeaveSetupPages() override;
    void EnterSetupPages() override;
    void UpdateTrendUnits() override;

    std::function<JvpSheetRoutines*()> m_routines;
    std::unique_ptr<MonitorModel> m_model;
    std::unique_ptr<JvpSetupWizard> m_wizard;
    kv::pallas::DeviceObjectModes m_modeDevice;
    std::unique_ptr<kv::pallas::OverviewModes> m_modes;
    QLineEdit* m_position;
    QLineEdit* m_setpoint;
    QLineEdit* m_signalSetpoint;
    QLineEdit* m_signal;
    QLineEdit* m_status;
    kv::ui::IndicatorLamp* m_moreStatus;
    kv::ui::HorizontalScale* m_scale;
    kv::ui::LabelControl* m_deviceName;
    // The pressure read-outs are filled but never shown, as the page's design has them.
    QLineEdit* m_pressure;
    QLineEdit* m_pressure2;
    QLineEdit* m_supply;
    QLabel* m_unitLabel;
};

// The program's Monitor page over `pages`' sheet.
kv::ui::PropertyPage* MakeMonitorPage(JvpPages& pages);

}  // namespace kv::jvp4000
