#pragma once
// The Monitor page's device work without widgets: the start that brings the positioner on line
// (connect, identity check, the identity and first data reads, the first mode, the Configure
// page's read, then the sheet's other pages), the 500 ms poll with its failure count, the live
// values, and the displayed device mode. The page implements MonitorView; tests use a recording
// view. UI thread only: all HART traffic of the page runs here, on the caller's thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "hart/LineReturn.h"

namespace kv::appkit {
struct ProcedureRequest;
}

namespace kv::jvp4000 {

// Timers of the page: the poll, and the mode-change poll that replaces it during a change.
inline constexpr int kPollTimer = 1;
inline constexpr int kModeChangeTimer = 3;
inline constexpr std::chrono::milliseconds kPollTick{500};
inline constexpr std::chrono::milliseconds kModeChangeDelay{1500};
// The device is read at most this often; the ticks in between only look at the failure count.
inline constexpr std::chrono::milliseconds kDevicePollPeriod{1500};

// Displayed device modes.
inline constexpr int kShowSetup = 0;
inline constexpr int kShowManual = 1;
inline constexpr int kShowNormal = 3;
inline constexpr int kShowFailSafe = 8;
inline constexpr int kShowLowPower = 9;
inline constexpr int kShowFailure = 10;
inline constexpr int kShowTransfer = 56;
inline constexpr int kShowNoComm = 100;

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kModeYellow = 0xFFFF00;
inline constexpr std::uint32_t kModeGreen = 0x00FF00;
inline constexpr std::uint32_t kModeRed = 0xFF0000;

// The displayed mode the poll derives from "Device Mode" and "Device Submode".
int PolledModeCode(int deviceMode, int submode);
// The first displayed mode at the page's start: in setup, sub-mode bit 2 gives Failure, then
// bit 1 FailSafe, then bit 0 Low Power.
int StartModeCode(int deviceMode, int submode);

// The failure count after an exchange that ended with block status `status`: a failed exchange
// (-1, or -3 and below) counts one more, device or server busy (0, -2) leave the count, any
// other status clears it.
int NextFailureCount(int failures, int status);

// The spring-range scale of the diagnostics: 0.004 psi in the device's pressure unit.
double SpringRangeScale(int pressureUnits);

// What the display of a mode looks like and which controls it enables.
struct ModeLook {
    std::string text;
    std::uint32_t colour = kModeRed;
    enum class Setpoint : std::uint8_t { Enabled, Disabled, Unchanged };
    Setpoint setpoint = Setpoint::Disabled;
    bool wizardEnabled = false;
    // The Configure, Calibrate and Check pages' controls go off.
    bool disableEditPages = false;
    bool operator==(const ModeLook&) const = default;
};
// The look of `code` for the user level, with "Device Submode" and the marginal-power flag.
ModeLook DescribeMode(int code, int submode, int userLevel, bool marginalPower);

// The read-outs of a refresh.
struct MonitorReadouts {
    std::string position;        // "%0.1f"
    std::string setpoint;        // "Manual Setpoint", "%0.1f"
    std::string signalSetpoint;  // "%0.1f"
    std::string signal;          // "%.2f"
    std::string pressure, pressure2, supply;  // "%.3f" (unit 7) or "%.1f", or "n/a"
    std::string statusText;      // HartStatusText of a nonzero response word, else empty
    bool moreStatus = false;     // the lamp
    float positionValue = 0.0F;
    float manualSetpointValue = 0.0F;
    float signalSetpointValue = 0.0F;
};

// The manual setpoint in percent, for the Monitor's and the trend's scale: refused outside
// -5..160 (sQ2MON8), and written (251, then 155) only while the device is not busy.
void WriteManualSetpoint(double percent);

// "AutoTuneFlag" of the program's settings section (default 1): bit 1 set, the tuning takes
// the device's default supply pressure instead of the Setup Wizard's entry.
int ReadAutoTuneFlag();
inline constexpr int kDefaultSupplyBit = 0x02;

// What the Setup Wizard asks for: the positioner programs' shared request of the set-up task
// runner. The program has no air-action step: `defaults` is the reset, a step of its own, and
// the air action is never set.
using WizardRequest = kv::appkit::ProcedureRequest;

// The Setup Wizard dialog and the set-up task runner, which the program's set-up part provides
// (tests fake them).
class SetupWizard {
public:
    virtual ~SetupWizard() = default;
    // Runs the wizard modally with the unit name of "Pressure Units"; nothing when cancelled.
    virtual std::optional<WizardRequest> Ask(const std::string& pressureUnit) = 0;
    // Runs the task runner modally over the request ("Setup Wizard", its closing texts and
    // heading are the runner's).
    virtual void Run(const WizardRequest& request) = 0;
    // A task runner dialog is open: the mode poll cancels it when the device falls into a
    // fault mode.
    virtual bool RunnerOpen() = 0;
    virtual void CancelAll() = 0;
};

class MonitorView {
public:
    virtual ~MonitorView() = default;
    // Handles pending window events between commands.
    virtual void Pump() = 0;
    virtual void ShowDeviceInfo() = 0;
    virtual void ShowReadouts(const MonitorReadouts& readouts) = 0;
    // Communication is lost: the read-outs and the status text go blank (nothing stays on show
    // as if it were live).
    virtual void ClearReadouts() = 0;
    virtual void ShowMode(int code, const ModeLook& look) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetUnitLabel(const std::string& label) = 0;
    virtual void EnableSetupWizard(bool enable) = 0;
    // The Configure page's read of the device's configuration.
    virtual void ReadConfiguration() = 0;
    virtual void AddRemainingPages() = 0;
    // The sheet has finished its initialisation (mode displays and mode polls wait for it).
    virtual bool SheetReady() = 0;
    // The sheet ends; the start-up reads the abandoned flag.
    virtual void EndSheet() = 0;
    // Arms timer `id` (one shot; the page re-arms) or kills it.
    virtual void SetTimer(int id, std::chrono::milliseconds delay) = 0;
    virtual void KillTimer(int id) = 0;
    // The trend page takes a sample.
    virtual void AddTrendSamples() = 0;
    // The sheet's page refresh after a procedure.
    virtual void RefreshPages() = 0;
    // The Calibrate, Configure and Check pages reload their values and their controls go off
    // (the device left setup), or the sheet enables the editing controls (it entered setup).
    virtual void LeaveSetupPages() = 0;
    virtual void EnterSetupPages() = 0;
    // The trend page takes the tag and units again.
    virtual void UpdateTrendUnits() = 0;
};

class MonitorModel {
public:
    explicit MonitorModel(MonitorView& view);

    // Brings the device on line; 0 when the page now polls, 1 when the start ended (the
    // connection failed or the device is not a JVp4000).
    int Synchronize();
    // Synchronize for the page's queued call: an exception that ends it early is logged and
    // told once as "Failure during Connect:", and the program closes as after a failed connect.
    int SynchronizeOrClose();
    // A tick of timer `id`; an exception out of it is logged once and the poll goes on.
    void OnTimer(int id);

    // Shows a displayed mode and keeps it (nothing until the sheet is ready).
    void ShowDeviceMode(int code);
    // One mode poll; 0 when the server was busy, else 1.
    int PollDeviceMode();
    // A mode a mode routine reached: the marginal-power flag from "Device Submode", then the
    // mode shown.
    void ShowModeAfterChange(int code);
    // A bumpless transfer to Normal runs: the poll gives way to the mode-change poll.
    void StartTransferPoll();
    // The manual setpoint from the scale, in percent: refused outside -5..160 (sQ2MON8), and
    // written only while the device is not busy.
    void SetManualSetpoint(double percent);
    // The Setup Wizard button: one wizard at a time.
    void OnSetupWizard(SetupWizard& wizard);
    // A set-up runner that is open is cancelled by the mode poll (none: nothing to cancel).
    void SetRunnerSource(SetupWizard* wizard) { m_runner = wizard; }
    // Puts the last poll's values on the page.
    void RefreshMonitorValues();

    int DisplayMode() const { return m_displayMode; }
    // No Communication was shown and the device has not been read again since.
    bool LineLost() const { return m_return.IsLost(); }
    int FailureCount() const { return m_failures; }
    int FailureLimit() const { return m_failureLimit; }
    bool MarginalPower() const { return m_marginalPower; }
    float SignalSetpoint() const { return m_signalSetpoint; }
    int ShownUnit() const { return m_shownUnit; }
    double SpringRangeScaleNow() const { return m_springRangeScale; }
    // Set while a procedure (the Setup Wizard) runs: the mode poll does not refresh the pages.
    void SetProcedureRunning(bool running) { m_procedureRunning = running; }
    // The next mode-change tick only restarts the poll (Cancel Transfer).
    void SetHold() { m_hold = true; }

private:
    bool ConnectDevice();
    void ReadStartData();
    void OnPollTick();
    void OnModeChangeTick();
    // Counts a failed exchange by its block status; true when the count passed the limit.
    bool CountFailure(int status);
    void ReadMarginalPower();
    void ReportLostPoll(int status, int rspWord, int command);
    // Shows No Communication; the first time the read-outs go blank and the line counts as lost.
    void ShowNoCommunication();
    // The first answered mode read after No Communication: connect again, check that the
    // positioner is the one the start found, and read its identity and configuration again;
    // false while that fails (No Communication stays shown).
    bool TakeReturnedDevice();

    MonitorView& m_view;
    int m_failureLimit;
    int m_failures = 0;
    int m_displayMode = kShowSetup;
    bool m_failsafeShown = false;
    bool m_marginalPower = false;
    bool m_hold = false;
    bool m_firstTick = true;
    bool m_transferSeen = false;
    bool m_procedureRunning = false;
    bool m_pollRunning = false;
    int m_modeTicks = 0;
    int m_shownUnit = -1;
    float m_signalSetpoint = 0.0F;
    double m_springRangeScale = 0.004;
    // The poll block's last outcome and the mode request's.
    int m_pollStatus = 0;
    int m_pollRspWord = 0;
    int m_modeStatus = 0;
    std::chrono::steady_clock::time_point m_lastPoll{};
    bool m_polledOnce = false;
    bool m_tickErrorLogged = false;
    SetupWizard* m_runner = nullptr;
    kv::appkit::LineReturn m_return;
};

}  // namespace kv::jvp4000
