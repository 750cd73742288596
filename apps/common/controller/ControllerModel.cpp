/*
 * Turns the bound controller variables into one display record and the user's actions into device
 * commands. The refresh methods fill m_display and hand it to the view whole; several of them do
 * nothing until OnInitDialog has set m_initialized. Values for the device go through SendCarrying,
 * which puts the old bound value back when the write is not taken. Handlers that send run inside
 * Guard, which shows a failed server call as a message, and the setpoint handlers stop the timer
 * around their write.
 */
#include "controller/ControllerModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "helpers/UnitsCode.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "server/BoundParameterStore.h"
#include "server/BoundSnapshot.h"
#include "ui/WaitCursor.h"

namespace kv::appkit {

namespace {

using std::chrono::milliseconds;

constexpr int kCmdFixedCurrent = 40;
constexpr int kCmdWriteSetpoint = 191;
constexpr milliseconds kWritePause{1000};

// Fixed currents the output bar may set, compared in single precision as the bar reports them.
constexpr float kLowestFixedCurrent = 3.8F;
constexpr float kHighestFixedCurrent = 23.0F;
// The loop current's 4..20 mA as 0..100 %.
constexpr float kLoopLow = 4.0F;
// 100 % over the 16 mA span is 6.25 % per mA: 12 mA gives (12 - 4) * 6.25 = 50 %.
constexpr float kPercentPerMilliamp = 6.25F;
// The edit's text is read up to this many characters.
constexpr std::size_t kEntryLength = 64;
constexpr char kNoTrackingSetpointText[] =
    "The setpoint cannot follow the level with a ratio gain of 0: the mode is not changed.";

std::string ModelText(const char* symbol) {
    return std::string(ControllerText(symbol));
}

}  // namespace

ControllerModel::ControllerModel(ControllerDevice& device, ControllerView& view,
                                 ControllerPageHooks hooks, ControllerOptions options)
    : m_device(device), m_view(view), m_hooks(std::move(hooks)), m_options(options) {}

// Catches KvComError and lets other exceptions through. A return inside the body leaves the lambda
// alone, so code after the Guard call still runs, also after a failure; WriteSetpoint relies on
// this.
template <class F>
void ControllerModel::Guard(F&& body) {
    // A failed server call ends the handler with its message; the page stays usable.
    try {
        body();
    } catch (const KvComError& error) {
        ShowServerFailure(error);
    }
}

// With the ratio flag set the setpoint has its own units and is scaled to level units: with a gain
// of 2 and a bias of 10, setpoint 20 becomes level 50. Without the flag the two are the same
// number.
float ControllerModel::SetpointToLevel(float value) {
    BoundParameterStore& s = m_device.Parameters();
    if ((BoundByte(s, "LCFlags") & kLCFlagRatio) == 0) {
        return value;
    }
    return value * BoundFloat(s, "RatioGain") + BoundFloat(s, "RatioBias");
}

// Inverse of SetpointToLevel: with a gain of 2 and a bias of 10, level 50 gives setpoint 20. A
// gain of 0 gives infinity or not-a-number, so callers must test the result with isfinite before
// sending it.
float ControllerModel::LevelToSetpoint(float value) {
    BoundParameterStore& s = m_device.Parameters();
    if ((BoundByte(s, "LCFlags") & kLCFlagRatio) == 0) {
        return value;
    }
    return (value - BoundFloat(s, "RatioBias")) / BoundFloat(s, "RatioGain");
}

// Changes to m_setpointLevel go through here so that the program's own copy, when the options name
// one, stays equal to it.
void ControllerModel::SetSetpointLevel(float value) {
    m_setpointLevel = value;
    if (m_options.setpointLevel != nullptr) {
        *m_options.setpointLevel = value;
    }
}

void ControllerModel::OnInitDialog(bool startAborted) {
    if (startAborted) {
        return;
    }
    // Has to be set before the calls below, which otherwise return or store without drawing. An
    // aborted start leaves it false and the timer unstarted.
    m_initialized = true;
    EnableController(m_display.controllerOn);
    ShowIdentity();
    const bool local = BoundByte(m_device.Parameters(), "Mode") == kControllerModeOperating;
    ShowLocalControl(local);
    m_display.lowAlarm = m_display.highAlarm = false;
    ShowUnitsAndRanges();
    m_view.StartTimer();
}

void ControllerModel::OnSetActive() {
    m_view.StartTimer();
    ShowUnitsAndRanges();
}

void ControllerModel::OnKillActive() {
    m_view.StopTimer();
}

// Before initialization the state is just stored; OnInitDialog passes it in again to have it
// drawn.
void ControllerModel::EnableController(bool on) {
    m_display.controllerOn = on;
    if (m_initialized) {
        m_view.Show(m_display);
    }
}

void ControllerModel::ShowIdentity() {
    if (!m_initialized) {
        return;
    }
    m_display.identity = ReadControllerIdentity(m_device.Parameters());
    m_view.Show(m_display);
}

void ControllerModel::ShowUnitsAndRanges() {
    if (!m_initialized) {
        return;
    }
    BoundParameterStore& s = m_device.Parameters();
    m_ratio = (BoundByte(s, "LCFlags") & kLCFlagRatio) != 0;
    const std::string level = kv::devframework::FormatUnitsCode(BoundByte(s, "LevUnits"));
    m_display.levelUnits = level;
    m_display.setpointUnits =
        m_ratio ? kv::devframework::FormatUnitsCode(BoundByte(s, "SPUnits")) : level;
    m_display.scaleTitle = ModelText("sCTL_6");
    m_display.scaleSubtitle = ModelText("sCTL_5") + level + ")";
    const float low = BoundFloat(s, "Lowerlevel");
    const float high = BoundFloat(s, "UpperLevel");
    // The scale needs its lower end first, whichever way round the bound limits are: 80 and 20
    // give a scale from 20 to 80.
    m_display.scaleLow = std::min(low, high);
    m_display.scaleHigh = std::max(low, high);
    m_setpoint = BoundFloat(s, "SP");
    SetSetpointLevel(SetpointToLevel(m_setpoint));
    m_display.setpointText = FormatNumber("%.2f", m_setpoint);
    m_view.Show(m_display);
}

// Makes either the output bar or the setpoint controls adjustable, not both. It fills m_display
// without drawing, so the caller must call Show afterwards.
void ControllerModel::ShowLocalControl(bool local) {
    m_display.modeLampLit = local;
    m_display.modeText = ModelText(local ? "sCTL_3" : "sCTL_4");
    m_display.outputAdjustable = !local;
    m_display.scaleAdjustable = local;
    m_display.setpointEditable = local;
}

void ControllerModel::ShowModeState(int mode) {
    if (!m_initialized) {
        return;
    }
    if (mode == kControllerModeOperating || mode == kControllerModeManual) {
        ShowLocalControl(mode == kControllerModeOperating);
    } else {
        // A mode other than operating or manual locks both the output and the setpoint, so the
        // user cannot write from the page in that state.
        m_display.modeLampLit = true;
        m_display.modeText = ModelText("sCTL_7");
        m_display.outputAdjustable = m_display.scaleAdjustable = false;
        m_display.setpointEditable = false;
    }
    m_view.Show(m_display);
}

// The setpoint is settled in steps, where a later one overrides an earlier one: the number in the
// edit, the bound SP on the first tick, then a value from the store while the device is online.
// Typed text therefore counts offline after the first tick.
void ControllerModel::OnTimer() {
    BoundParameterStore& s = m_device.Parameters();
    m_setpoint = static_cast<float>(LeadingNumber(m_view.SetpointEntry().substr(0, kEntryLength)));
    if (m_firstTickPending) {
        m_firstTickPending = false;
        m_setpoint = BoundFloat(s, "SP");
        SetSetpointLevel(SetpointToLevel(m_setpoint));
        m_display.setpointText = FormatNumber("%.2f", m_setpoint);
    }
    const float level = BoundFloat(s, "Level");
    const int mode = BoundByte(s, "Mode");
    if (!m_device.Offline()) {
        const bool tracking = (BoundByte(s, "LCFlags") & kLCFlagTracking) != 0;
        m_setpoint = mode != kControllerModeOperating && tracking ? level : BoundFloat(s, "SP");
        SetSetpointLevel(SetpointToLevel(m_setpoint));
        m_display.setpointText = FormatNumber("%.2f", m_setpoint);
    }
    m_display.levelMarker = level;
    m_display.setpointPointer = m_setpointLevel;
    m_display.setpointLevelText = FormatNumber("%.2f", m_setpointLevel);
    const float signal = BoundFloat(s, "Sig");
    m_display.output = signal;
    // Outside operating mode the marker stands at the fixed current; in operating mode it lies on
    // the output itself.
    m_display.manualMarker = mode != kControllerModeOperating ? BoundFloat(s, "FixedSignal") : signal;
    m_display.levelText = FormatNumber("%.2f", level);
    // The percentage is not limited: 20 mA shows 100.0, and a current below 4 mA shows a negative
    // number.
    m_display.outputText = FormatNumber("%.1f", (signal - kLoopLow) * kPercentPerMilliamp);
    // Must follow the setpoint update above, because deviation alarms are measured from
    // m_setpointLevel.
    ShowAlarms(level);
    m_view.Show(m_display);
}

void ControllerModel::ShowAlarms(float level) {
    BoundParameterStore& s = m_device.Parameters();
    const float low = BoundFloat(s, "LAlarm");
    const float high = BoundFloat(s, "UAlarm");
    if ((BoundByte(s, "LCFlags") & kLCFlagDeviation) != 0) {
        // Here the limits are offsets from the setpoint: level 40 against setpoint 50 deviates by
        // -10, which is a low alarm when LAlarm is -5. A deviation equal to a limit raises none.
        const float deviation = level - m_setpointLevel;
        m_display.lowAlarm = deviation < low;
        m_display.highAlarm = deviation > high;
        m_display.alarmText = m_display.highAlarm ? ModelText("sDev") : " ";
    } else {
        m_display.lowAlarm = level < low;
        m_display.highAlarm = level > high;
        m_display.alarmText = m_display.lowAlarm || m_display.highAlarm ? ModelText("sAbs") : " ";
    }
}

void ControllerModel::SetFixedCurrent(float current) {
    // Written as a negated range so that not-a-number, for which both comparisons are false, is
    // refused too. Both limits themselves are accepted.
    if (!(current >= kLowestFixedCurrent && current <= kHighestFixedCurrent)) {
        kv::platform::GetNotifier().MessageBox(ModelText("sLEV206b"), "", MB_OK);
        return;
    }
    Guard([&] {
        if (SendCarrying(kCmdFixedCurrent, "FixedSignal", current)) {
            m_device.Pause(kWritePause);
        }
    });
}

// The timer rests during the write because OnTimer refills the same display fields. WriteSetpoint
// handles a failed server call itself, so the restart is still reached.
void ControllerModel::OnScaleSetpoint(float level) {
    m_view.StopTimer();
    WriteSetpoint(LevelToSetpoint(level));
    m_view.StartTimer();
}

void ControllerModel::OnSetpointKillFocus() {
    m_view.StopTimer();
    WriteSetpoint(
        static_cast<float>(LeadingNumber(m_view.SetpointEntry().substr(0, kEntryLength))));
    m_view.StartTimer();
}

void ControllerModel::WriteSetpoint(float setpoint) {
    // A level that gives no setpoint (a ratio gain of 0) is not sent: the device would get a
    // value that is not a number.
    if (!std::isfinite(setpoint)) {
        return;
    }
    BoundParameterStore& s = m_device.Parameters();
    // The finite check has to come before the limits, since they would turn infinity into USPLimit
    // and send it. With limits 10 and 90, an entry of 120 is sent as 90 and an empty edit, read as
    // 0, as 10.
    setpoint = std::max(setpoint, BoundFloat(s, "LSPLimit"));
    setpoint = std::min(setpoint, BoundFloat(s, "USPLimit"));
    // Stays false both when the device refuses the value and when the server call throws, so one
    // test after Guard covers both.
    bool written = false;
    Guard([&] {
        written = SendCarrying(kCmdWriteSetpoint, "SPSet", setpoint);
        if (!written) {
            return;
        }
        m_setpoint = setpoint;
        SetSetpointLevel(SetpointToLevel(setpoint));
        m_display.setpointPointer = m_setpointLevel;
        m_display.setpointText = FormatNumber("%.2f", setpoint);
        m_display.setpointLevelText = FormatNumber("%.2f", m_setpointLevel);
        // Drawn before the pause, so the accepted setpoint does not wait for it to appear.
        m_view.Show(m_display);
        m_device.Pause(kWritePause);
    });
    if (!written) {
        // The transmitter keeps its setpoint, and so does the page: the edit shows it again.
        m_view.Show(m_display);
    }
}

bool ControllerModel::SendCarrying(int command, const char* name, float value) {
    BoundParameterStore& s = m_device.Parameters();
    // Taken before the new value goes in; a snapshot made later would restore the very value that
    // was refused.
    const BoundSnapshot before(s, {name});
    SetBoundFloat(s, name, value);
    CommandCheck check = m_device.NotTakenCheck();
    bool taken = false;
    try {
        taken = m_device.Send(command, &check);
    } catch (const KvComError&) {
        // The variable is put right before the exception goes on to the caller's Guard, which
        // shows the message.
        before.Restore(name);
        throw;
    }
    if (!taken) {
        before.Restore(name);
        (void)check.Report();
    }
    return taken;
}

void ControllerModel::OnSetLocal() {
    BoundParameterStore& s = m_device.Parameters();
    if (BoundByte(s, "Mode") == kControllerModeOperating) {
        return;
    }
    kv::ui::HostWaitCursor<ControllerView> wait(m_view);
    // The order matters: the setpoint is written before the mode changes, so the loop starts from
    // the present level. With the ratio flag, a gain of 2 and a bias of 10, level 50 is sent as
    // setpoint 20.
    Guard([&] {
        if ((BoundByte(s, "LCFlags") & kLCFlagTracking) != 0) {
            // Automatic control starts from the present level; a level that gives no setpoint
            // (a ratio gain of 0) would send the device a value that is not a number and then
            // bump the loop from the old setpoint: the mode stays.
            const float setpoint = LevelToSetpoint(BoundFloat(s, "Level"));
            if (!std::isfinite(setpoint)) {
                kv::platform::GetNotifier().MessageBox(kNoTrackingSetpointText, "",
                                                       MB_OK | MB_ICONERROR);
                return;
            }
            // Not taken: the loop would bump from the old setpoint, so the mode stays too.
            if (!SendCarrying(kCmdWriteSetpoint, "SPSet", setpoint)) {
                // SendCarrying has already told the user and restored SPSet.
                return;
            }
            m_device.Pause(kWritePause);
        }
        // The page shows local control only when the device took the mode.
        if (m_hooks.setOperatingMode && !m_hooks.setOperatingMode()) {
            ShowModeState(BoundByte(s, "Mode"));
            return;
        }
        ShowLocalControl(true);
        m_view.Show(m_display);
    });
}

void ControllerModel::OnSetManual() {
    BoundParameterStore& s = m_device.Parameters();
    if (BoundByte(s, "Mode") != kControllerModeOperating) {
        return;
    }
    kv::ui::HostWaitCursor<ControllerView> wait(m_view);
    if (m_hooks.postMonitorManual) {
        m_hooks.postMonitorManual();
    }
    ShowLocalControl(false);
    // Manual control starts from the present output: at 12 mA FixedSignal becomes 12, so the
    // marker does not jump when OnTimer begins to read it instead of Sig.
    SetBoundFloat(s, "FixedSignal", BoundFloat(s, "Sig"));
    m_view.Show(m_display);
}

// Each mode item's flag is false just when the controller is on and in the mode that command
// leaves. With the controller off, or in a third mode, both flags are true.
std::vector<CheckMenuItem> ControllerModel::MenuItems(bool trendDetached) const {
    const int mode = m_device.Parameters().Value<std::uint8_t>("Mode");
    const bool on = m_display.controllerOn;
    return {{kCmdSetLocal, "sCTL_1", !(on && mode == kControllerModeManual)},
            {kCmdSetManual, "sCL5_11", !(on && mode == kControllerModeOperating)},
            {kCheckMenuSeparator, ""},
            {m_options.reportSetupCommand, "sCL5_34"},
            {kControllerReportCommand, "sCL5_35"},
            {kCheckMenuSeparator, ""},
            {m_options.detachTrendCommand, "sCL5_28", trendDetached},
            {m_options.helpCommand, "sCL5_23"}};
}

// The page's own commands are tested first, and what it does not know goes to the sheet. The help
// command is not passed on when the help hook is empty.
void ControllerModel::RunCommand(int command) {
    if (command == kCmdSetLocal) {
        OnSetLocal();
    } else if (command == kCmdSetManual) {
        OnSetManual();
    } else if (command == m_options.helpCommand) {
        if (m_hooks.help) {
            m_hooks.help(m_options.helpTopic);
        }
    } else if (m_hooks.sheetCommand) {
        m_hooks.sheetCommand(command);
    }
}

}  // namespace kv::appkit
