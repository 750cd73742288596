#pragma once
// The Monitor page of Orlent JVP2 without widgets: the start that connects, identifies the
// positioner and reads its identity and configuration; the 500 ms poll tick (a no-wait command 3
// at most every 1500 ms, read on a later request tick, the mode read 249 on every fifth tick,
// the time-out count on the blocks); the display states; the mode operations, the valve
// commands, the setpoint drag, the Setup Wizard and the entry points of the device data file.
// All traffic goes through the process's HART I/O server on the UI thread; the widgets are
// behind Jvp2MonitorView (tests record it), the parts other issues build behind
// Jvp2MonitorServices. Negative HRESULTs of the server are thrown as KvComError; the page
// catches them at its event boundary.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datafile/Jvp2DataFiles.h"
#include "hart/LineReturn.h"
#include "hart/NoWaitBlock.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "monitor/Jvp2MonitorDisplay.h"
#include "positioner/PositionerMonitorView.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/RunningProcedure.h"
#include "sheet/Jvp2PageHooks.h"

namespace kv::jvp2 {

inline constexpr int kMonitorTimer = 1;
inline constexpr std::chrono::milliseconds kMonitorTick{500};
inline constexpr char kConnectFailedText[] = "Could not connect to JVP2";
// The Setup Wizard's run in the procedure runner.
inline constexpr char kWizardCaption[] = "Setup Wizard";
inline constexpr char kWizardCompletion[] = "Setup Wizard Complete";
inline constexpr char kWizardProgressTitle[] = "Setup Wizard Progress";

// The Monitor's process-wide values: the poll tick's state, kept across ticks, the signal
// setpoint the trend draws, the application-wide wizard flag and the open procedure runner.
struct Jvp2MonitorState {
    bool busy = false;
    bool firstTick = true;
    std::uint32_t lastPollTick = 0;
    bool skipNextRequest = false;
    int modePollCount = 0;
    float signalSetpoint = 0.0F;
    bool wizardOpen = false;
    // The open Setup Progress runner, which the mode poll cancels on a failure.
    kv::appkit::RunningProcedure* setupProgress = nullptr;
};
Jvp2MonitorState& Jvp2Monitor();
void ResetJvp2Monitor();

// The program's parts that the Monitor starts and that later work fills: the Setup Wizard and
// its runner, the device report, the device data file. A part not built yet answers false from
// Has...; the Monitor then says that it is not available yet. UI thread.
class Jvp2MonitorServices {
public:
    virtual ~Jvp2MonitorServices() = default;

    virtual bool HasSetupWizard() const { return false; }
    // The wizard modally with the pressure unit's name: the runner's request of its choices;
    // nothing when cancelled.
    virtual std::optional<kv::appkit::ProcedureRequest> RunSetupWizard(
        const std::string& /*unit*/) {
        return std::nullopt;
    }
    // The Setup Progress runner modally over the choices (caption, completion text and title
    // above).
    virtual void RunSetupProgress(const kv::appkit::ProcedureRequest& /*request*/) {}

    virtual bool HasReport() const { return false; }
    virtual void RunReport() {}
    virtual void RunReportSetup() {}

    virtual bool HasDataFile() const { return false; }
    // Save JVP Data and Restore JVP Data with their own questions and messages; `monitor` is
    // the Monitor's part (its sheet's save of setup-mode changes, its refresh after a restore).
    virtual void SaveJvpData(const Jvp2DataFileMonitor& /*monitor*/) {}
    virtual void RestoreJvpData(const Jvp2DataFileMonitor& /*monitor*/) {}
};

struct Jvp2Identity : kv::appkit::MonitorIdentityTexts {
    std::string caption;  // of the main sheet
    std::array<kv::appkit::MonitorMarker, 3> markers{};
};

class Jvp2MonitorView : public virtual kv::appkit::PositionerMonitorView {
public:
    // The label control's model text.
    virtual void ShowModelText(const std::string& text) = 0;
    // The device picture in its place and the picture dialog while the start runs.
    virtual void ShowDevicePicture() = 0;
    virtual void ShowIdentity(const Jvp2Identity& identity) = 0;
    // The pressure's label, read-out and unit text.
    virtual void ShowPressureControls(bool shown) = 0;
    virtual void SetUnitText(const std::string& text) = 0;
    virtual void ShowReadouts(const Jvp2Readouts& readouts) = 0;
    // The sheet's mode text and lamp, and the scale's setpoint drag.
    virtual void ShowModeLook(const Jvp2ModeLook& look) = 0;
    virtual void AddRemainingPages() = 0;
    // The owner token of the main window (server message window, close requests).
    virtual std::uintptr_t WindowToken() = 0;
    // Posts the setup-mode command to the page: it runs once the message loop runs.
    virtual void PostSetupMode() = 0;
    virtual void SetTimer(std::chrono::milliseconds period) = 0;
    virtual void KillTimer() = 0;
    // The trend page in use: a sample, the pressure units after a mode change, the right
    // axis's unit after a unit change.
    virtual void AddTrendSample() = 0;
    virtual void ApplyTrendPressureUnits() = 0;
    virtual void ChangeTrendRightAxisUnit() = 0;
    virtual Jvp2PageSet Pages() = 0;
    // The main sheet's routines (1 to go on, 0 to stop where they answer).
    virtual void EnterSetupMode() = 0;
    virtual int LeaveSetupMode() = 0;
    virtual int SaveChanges() = 0;
    virtual void RefreshPages() = 0;
    virtual void RunBackupNvm() = 0;
};

// The configuration reads of the Configure page (141, 210, 212, 213, 216, 211, 137 with their
// conversions, then parameter 19 through 128); it touches no page field.
void ReadJvp2Configuration();

class Jvp2MonitorModel {
public:
    Jvp2MonitorModel(Jvp2MonitorView& view, Jvp2MonitorServices& services);
    ~Jvp2MonitorModel();
    Jvp2MonitorModel(const Jvp2MonitorModel&) = delete;
    Jvp2MonitorModel& operator=(const Jvp2MonitorModel&) = delete;

    // The start; false when it ended early (no connection, not a JVP2).
    bool OnInitDialog();
    void OnTimer();
    // One mode read and the reaction to a change; 0 only when the server refused it as busy.
    int PollDeviceMode();
    void ShowMode(int state);
    void ShowIdentity();
    void OnSetActive();
    void StartRefreshTimer();
    void StopRefreshTimer();
    void SetWizardRunning(bool running) { m_wizardRunning = running; }

    // Mode operations: true when the device is in the mode afterwards (operating: also when a
    // bumpless transfer to it began).
    bool OnOperatingMode();
    bool OnManualMode();
    bool OnSetupMode();
    // The valve commands of the Tools menu.
    void OnFullOpen();
    void OnFullClosed();
    void OnSetToFailPosition();
    void OnCancelTransfer();
    void OnReset();
    // The setpoint dragged on the scale (or set on the trend page), in %.
    void SetManualSetpoint(float percent);
    void OnSetupWizard();
    void OnSaveJvpData();
    void OnRestoreJvpData();
    void OnReport();
    void OnReportSetup();
    // The Tools menu's entries and greying now.
    std::vector<Jvp2MenuItem> MenuItems(bool trendDetached) const;

    int DisplayState() const { return m_displayState; }
    int TimeoutCount() const { return m_timeouts.Timeouts(); }
    int TimeoutLimit() const { return m_timeouts.Limit(); }
    int LastShownMode() const { return m_lastShownMode; }
    bool FailureShown() const { return m_failureShown; }
    // The exchange of the last poll or mode read has not ended on the server's thread yet.
    bool ReadsUnderWay() { return m_pollBlock.UnderWay() || m_modeBlock.UnderWay(); }

private:
    bool Connect();
    void ReadStartData();
    void ShowFirstMode();
    void ReadPressureScale();
    bool PressureShown() const;
    void CountTimeout(std::int32_t status);
    // The first answered mode read after no communication: connect again, check the identity and
    // read the configuration again; false while that fails (the display stays as it is).
    bool TakeReturnedDevice();
    void EvaluatePoll();
    void ShowPoll(int rspWord);
    void SendPoll(std::uint32_t now);
    void ReloadEditPages(bool readConfiguration);
    void DisableEditPages();
    bool WaitForMode(int mode, bool showErrors);
    void Stroke(int command, float offlinePosition, bool offlineMoves, bool pause);
    void ShowModeRead(bool withFailure);
    void ShowNotAvailable(const std::string& what);
    Jvp2DataFileMonitor DataFileMonitor();

    Jvp2MonitorView& m_view;
    Jvp2MonitorServices& m_services;
    // The poll's and the mode read's no-wait blocks (wait flag 0, no server boxes).
    kv::appkit::NoWaitBlock m_pollBlock{0, 0};
    kv::appkit::NoWaitBlock m_modeBlock{0, 0};
    kv::appkit::PollTimeouts m_timeouts;
    kv::appkit::LineReturn m_return;
    int m_displayState = -1;
    int m_lastShownMode = 0;
    bool m_failureShown = false;
    int m_shownPresUnits = -1;
    bool m_wizardRunning = false;
    bool m_initialised = false;
    bool m_pollSent = false;
};

}  // namespace kv::jvp2
