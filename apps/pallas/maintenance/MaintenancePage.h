#pragma once
// The Maintenance page: the five device procedures (Master Reset, Self Test, Factory Reset,
// Disconnect device from network, Advertise to new device), each run in the procedure step
// dialog, Reset to Factory from the Tools and context menus, and the information fields the
// sheet refreshes. It also carries the positioner procedures and the PID group of the page
// family (PositionerProcedures, MaintenanceTuning), whose controls Orlent Pallas keeps hidden
// and whose commands its menus do not offer. In its positioner form (MaintenanceForm) the page
// shows the PID group, the open stop adjustment, the signal calibration and the information
// fields instead of the procedures; a positioner program derives from it for its own handlers
// and menus. The decisions live in MaintenanceModel,
// ProcedureSteps, PositionerProcedures and MaintenanceTuning; the page binds them to its
// controls. UI thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/PositionerProcedures.h"
#include "maintenance/ProcedureSteps.h"
#include "ui/PropertyPage.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::pallas {

struct TuningDialogs;
class MaintenanceTuning;

// How the page shows itself and what its positioner procedures change.
struct MaintenanceForm {
    // The positioner form: the PID group, the open stop adjustment, Calib. Signal and the
    // information fields shown and enabled by the controls flag; the procedures, the pressure
    // display, Calib. Pressure and Live Tuning never shown.
    bool positioner = false;
    PositionerOptions procedures;
    const char* caption = "Maintenance";
};

// Runs one procedure in the step dialog over `owner`'s window; `userData` reaches the
// procedures that take the page.
void RunMaintenanceProcedure(Procedure procedure, QWidget* owner, void* userData);

class MaintenancePage : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    static constexpr int kIdMasterReset = 1355;
    static constexpr int kIdSelfTest = 1356;
    static constexpr int kIdFactoryReset = 1357;
    static constexpr int kIdDisconnect = 1358;
    static constexpr int kIdAdvertise = 1359;
    static constexpr int kIdSignal = 1078;
    static constexpr int kIdPressureUnits = 1167;
    // The hidden positioner controls.
    static constexpr int kIdP = 1080;
    static constexpr int kIdI = 1081;
    static constexpr int kIdD = 1082;
    static constexpr int kIdPadj = 1083;
    static constexpr int kIdOpenStop = 1077;
    static constexpr int kIdSetOpenStop = 1094;
    static constexpr int kIdCalibSignal = 1088;
    static constexpr int kIdCalibPressure = 1092;
    static constexpr int kIdApply = 1160;
    static constexpr int kIdAdvanced = 1161;
    static constexpr int kIdLiveTuning = 1279;
    // The positioner commands (Tools menus of the programs that offer them).
    static constexpr int kCmdFindStops = 32801;
    static constexpr int kCmdAutoTune = 32802;
    static constexpr int kCmdFullOpen = 32803;
    static constexpr int kCmdFullClosed = 32804;
    static constexpr int kCmdSetMidScale = 32821;
    static constexpr int kCmdOpenStopAdjustment = 32823;
    static constexpr int kCmdManualFindStops = 32833;
    static constexpr int kCmdLiveTuningSetup = 32843;

    // `dialogs` reaches the Advanced Tuning and Live Tuning dialogs; without it the page opens
    // the shared ones.
    explicit MaintenancePage(QWidget* parent = nullptr);
    MaintenancePage(const TuningDialogs& dialogs, QWidget* parent = nullptr);
    MaintenancePage(const TuningDialogs& dialogs, MaintenanceForm form, QWidget* parent = nullptr);
    ~MaintenancePage() override;

    // The Overview's marginal-power flag, which refuses find stops.
    void SetMarginalPower(std::function<bool()> marginalPower);
    // The Overview's EnsureSetupMode and EnsureNormalMode for the Live Tuning Wizard (without
    // them the wizard's Apply fails as a refused mode change does).
    void SetLiveTuningModes(std::function<bool()> ensureSetup, std::function<bool()> ensureNormal);
    // The Setup Progress runner of find stops and automatic tuning (task, caption, completion
    // and failure texts, supply pressure, slot 0's set read just before an automatic tuning;
    // returns what the run came to). Until one is set the tasks do not run and the procedures
    // end as cancelled.
    using TaskRunner =
        std::function<TaskRun(int, const std::string&, const std::string&, const std::string&,
                              double, const std::optional<TuningSnapshot>&)>;
    void SetTaskRunner(TaskRunner runner);
    // The tuning state as the sheet reaches it when it leaves setup mode.
    bool IsModified();
    void StoreTuningVariables();
    bool SendCmd173();
    MaintenanceTuning& Tuning();

    // The sheet's switch: the controls follow `on` at user level 2 or more.
    void EnableControls(bool on);
    bool ControlsEnabled() const { return m_controlsEnabled; }
    void RefreshInfoFields();
    void ReadInfoFields();
    void BuildToolsMenu(QMenu& tools);
    void OnCommand(int id);
    void RunProcedure(Procedure procedure);

protected:
    // The positioner controls' and commands' handler (buttons, and the menus' ids the page
    // does not handle itself); a positioner program's page changes the ones it does its way.
    virtual void RunPositionerCommand(int id);
    PositionerProcedures& Procedures();
    // The PID edits as read (none when one holds no integer) and shown.
    std::optional<TuningValues> ReadTuningEdits() const;
    void ShowTuning();
    void ShowOpenStop(const std::string& text);
    void ShowSignal();
    bool Editable() const { return HasWindow() && m_controlsEnabled; }
    void OnApplyTuning();
    // Writes the entered open stop adjustment; the value to show when the device took it.
    std::optional<std::string> OnSetOpenStopAdj();

    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Positioner;

    QWidget* BuildPositionerControls();
    QWidget* BuildInfoFields();
    void EnablePositionerControls();
    PositionerHooks Hooks();
    void OnEditChange();
    void OnPadjChange();
    void OnAdvancedParameters();
    void OnLiveTuning();

    bool m_controlsEnabled = false;
    std::function<bool()> m_marginalPower;
    static TuningDialogs PageTuningDialogs(MaintenancePage* page);

    std::function<bool()> m_ensureSetup;
    std::function<bool()> m_ensureNormal;
    TaskRunner m_runTask;
    MaintenanceForm m_form;
    std::unique_ptr<Positioner> m_positioner;
    std::array<QLineEdit*, 4> m_pid{};
    QLineEdit* m_openStop = nullptr;
    QPushButton* m_apply = nullptr;
    std::vector<QPushButton*> m_positionerButtons;  // in the order of the page's button table
    std::array<QPushButton*, 5> m_procedures{};
    std::array<QLineEdit*, 5> m_info{};
    QLineEdit* m_signal;
    QLabel* m_pressureUnits;
};

}  // namespace kv::pallas
