/*
 * Drives the controller monitor page: it fills m_view from the device's variables, hands it over
 * with Show, and turns drags, typed values, mode buttons and PID entries into HART commands. Polls
 * arrive through OnLiveValues, which stays out while m_busy is set. A drag or typed value ends in
 * OnLevelPointerChange or OnOutputPointerChange, which arm a timer; OnTimer then writes and goes
 * back to the device's values on failure. Initialise must come first, as no write is armed before
 * it completes. While an entry waits for its timer, m_noPendingWrite is false and polls leave the
 * output entry alone.
 */
#include "controller/ControllerMonitorModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/CHartDevice.h"
#include "dialogs/LevelControllerWrites.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "mode/LevelPassword.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelModeWrite.h"
#include "monitor/LevelMonitorModel.h"
#include "monitor/LevelValues.h"
#include "settings/FrameworkLog.h"
#include "sheet/ShellState.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {

namespace controller_monitor_model {

using kv::pallas::DeviceByte;
using kv::pallas::DeviceFloat;
using kv::pallas::DeviceText;

constexpr int kCmNoSub = -1;
constexpr int kCmCmdReadPrimary = 3;
constexpr int kCmCmdReadCurrent = 2;
constexpr int kCmCmdFixedCurrent = 40;
constexpr int kCmCmdWriteMode = 135;
constexpr int kCmCmdReadConfig = 170;
constexpr int kCmSubOutputRange = 242;
constexpr int kCmCmdWriteSetpoint = 191;
constexpr std::uint8_t kCmAoSelectorOutput = 1;
constexpr int kCmAdditionalStatus = 0x10;
constexpr double kCmPercent = 100.0;
// Pixels of the placed edits: height less the 2-pixel frame.
constexpr int kCmEditRise = 18;

// Bits of "LC Flags".
constexpr std::uint8_t kCmLcDeviation = 0x04;
constexpr std::uint8_t kCmLcLowAlarm = 0x40;
constexpr std::uint8_t kCmLcHighAlarm = 0x80;

constexpr char kCmAbsolute[] = "Absolute";
constexpr char kCmDeviation[] = "Deviation";

// Two decimals are also the precision of a setpoint write, because WriteSetpoint takes its number
// from the edit: 12.346 on the gauge is sent as 12.35.
std::string CmFixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string CmParen(const std::string& text) {
    return "(" + text + ")";
}

// Sends with a block that waits, shows the device's errors and throws.
void CmSendShown(int command, int sub = kCmNoSub) {
    CmdCtrlBlock block(true, 1, 1);
    CHartDevice::GetInstance(false)->SendHartCmd(command, &block, sub);
}

std::uint8_t CmLcFlags() {
    return DeviceByte("LC Flags");
}

// Converts with the flags as they are at the call. An empty result means that no level can be
// given, and the caller must have its own way out, such as an empty edit or an alarm without
// colour.
std::optional<double> CmLevelOf(double setpoint) {
    const std::optional<float> level = SetpointToLevelNow(static_cast<float>(setpoint), CmLcFlags());
    return level ? std::optional<double>(*level) : std::nullopt;
}

// The way back from CmLevelOf. Both narrow to float, so a value taken there and back may differ in
// its last digits.
std::optional<double> CmSetpointOf(double level) {
    const std::optional<float> setpoint = LevelToSetpointNow(static_cast<float>(level), CmLcFlags());
    return setpoint ? std::optional<double>(*setpoint) : std::nullopt;
}

// The format must hold two floating conversions, the low limit first. Text beyond 159 characters
// is cut.
std::string CmRangeMessage(const char* format, double low, double high) {
    char text[160];
    std::snprintf(text, sizeof text, format, low, high);
    return text;
}

// The device's values of the variables a failed write had set, put back.
class CmSavedFloats {
public:
    // Takes the values at construction, so the object must exist before the first store. It keeps
    // the name pointers and not copies, which suits string literals; the names must outlive the
    // object.
    explicit CmSavedFloats(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            m_saved.emplace_back(name, DeviceFloat(name));
        }
    }
    // Called from the catch blocks and not from a destructor, because after a successful write the
    // new values have to stay.
    void Restore() const {
        for (const auto& [name, value] : m_saved) {
            StoreLevelFloat(name, value);
        }
    }

private:
    std::vector<std::pair<const char*, float>> m_saved;
};


// Marks the model busy for a scope, also when it is left by a return or an exception. The
// destructor writes false and not the earlier value, so a second guard on the same flag inside the
// scope would end the first one's protection early.
class ControllerBusy {
public:
    explicit ControllerBusy(bool& busy) : m_busy(busy) { m_busy = true; }
    ~ControllerBusy() { m_busy = false; }
    ControllerBusy(const ControllerBusy&) = delete;
    ControllerBusy& operator=(const ControllerBusy&) = delete;

private:
    bool& m_busy;
};

}  // namespace controller_monitor_model

using namespace controller_monitor_model;

// Gives the top of an edit that travels along a gauge, with fraction 0 at the bottom and 1 at the
// top. For top 100, bottom 318 and fraction 0.5 the travel is 200 pixels and the result is 318 -
// 100 - 18 = 200. Fractions outside 0 to 1 stop at the nearer end.
int ControllerEditTop(int top, int bottom, double fraction) {
    // NaN would pass through std::max and std::min below unchanged, and converting it to int is
    // undefined. An infinite fraction goes to the bottom as well.
    if (!std::isfinite(fraction)) {
        fraction = 0;
    }
    const int height = bottom - top;
    double y = bottom - (height - kCmEditRise) * fraction - kCmEditRise;
    y = std::max(y, static_cast<double>(top));
    // The bottom limit is applied last, so it wins over the top when the gauge is lower than the
    // edit.
    y = std::min(y, static_cast<double>(bottom - kCmEditRise));
    return static_cast<int>(y);
}

// The callback given to m_modes only sets a flag. RefreshEntries acts on it later, outside setup
// mode and with no write waiting, so an entry under way is not replaced.
ControllerMonitorModel::ControllerMonitorModel(ControllerMonitorHost& host)
    : m_host(host), m_modes(host, kLevelModeManual, [this] {
          // With setpoint tracking the next pass shows the device's setpoint again.
          if ((CmLcFlags() & kLcTracking) != 0) {
              m_refreshRequested = true;
          }
      }) {}

void ControllerMonitorModel::SetEdit(ControllerEdit edit, const std::string& text) {
    m_host.SetEditText(edit, text);
}

void ControllerMonitorModel::ShowModeButtons(bool autoLit) {
    m_view.autoLit = autoLit;
    m_view.manualLit = !autoLit;
}

// Brings the page from nothing to the device's state. The output range is read before
// ShowControllerValues, which clamps the signal to it. A mode other than setup or normal leaves
// both buttons dark and the entries locked until a poll decides. A failed read throws out of here
// with m_initialized still unset, so no write can be armed.
void ControllerMonitorModel::Initialise() {
    m_firstShow = true;
    const int mode = DeviceByte("Device Mode");
    m_view.manualLit = mode == kLevelModeSetup;
    m_view.autoLit = mode == kLevelModeNormal;
    m_view.outputDraggable = mode == kLevelModeSetup;
    m_view.outputEditEnabled = mode == kLevelModeSetup;
    m_view.levelDraggable = mode == kLevelModeNormal;
    m_view.setpointEditsEnabled = mode == kLevelModeNormal;
    ShowUnits();
    SetEdit(ControllerEdit::Setpoint, DeviceText("Local Setpoint"));
    ReadOutputRange(true);
    ShowControllerValues();
    StoreLevelPollingAddress();
    LevelState().firmwareVersion = ReadLevelFirmwareNumber();
    m_modes.SetLastStableMode(DeviceByte("Device Mode"));
    m_view.alarmType = (CmLcFlags() & kCmLcDeviation) != 0 ? kCmDeviation : kCmAbsolute;
    ShowExchanged();
    Show();
    // From here on a pointer change arms a write timer; the placing of the pointers above could
    // not.
    m_initialized = true;
    OnCancelPid();
    ShowAlarmIndicators();
    TakeStartIdentity(m_return);
}

// The setpoint scaling is renewed before ShowControllerValues, which turns the setpoint into a
// level, and m_firstShow makes that call move the output pointer too.
void ControllerMonitorModel::OnSetActive() {
    m_firstShow = true;
    ComputeSetpointScaling(DeviceFloat("PV_LRV"), DeviceFloat("PV_URV"), DeviceFloat("Lower SP"),
                           DeviceFloat("Upper SP"));
    ReadOutputRange(true);
    ShowControllerValues();
}

// With withCommand the range is fetched from the device by 170/242; without it the variables are
// only read again, which costs no exchange and suits polls and drags.
void ControllerMonitorModel::ReadOutputRange(bool withCommand) {
    // The selector has to be set before the command goes out, since 170/242 is the read that
    // answers for a selected output.
    StoreLevelByte("AO_type_Selector", kCmAoSelectorOutput);
    if (withCommand) {
        CmSendShown(kCmCmdReadConfig, kCmSubOutputRange);
    }
    m_outputLow = DeviceFloat("Output Current LRV");
    m_outputHigh = DeviceFloat("Output Current URV");
}

void ControllerMonitorModel::ShowUnits() {
    m_view.setpointUnitsParen = CmParen(kv::devframework::FormatUnitsCode(DeviceByte("LocalSP Units")));
    m_view.pvUnits = kv::devframework::FormatUnitsCode(DeviceByte("PV_Units"));
    m_view.pvUnitsParen = CmParen(m_view.pvUnits);
}

void ControllerMonitorModel::ShowLevelBands() {
    // Emptied first because the bands are appended; otherwise each call would add another pair.
    m_view.levelBands.clear();
    m_view.levelBands.push_back({DeviceFloat("Alarm LO Threshold0"), DeviceFloat("Alarm HI Threshold2"),
                                 kControllerRed, DeviceByte("Alarm Enabled0") == 1,
                                 DeviceByte("Alarm Enabled2") == 1});
    const std::uint8_t flags = CmLcFlags();
    // With the deviation flag set, "Lower Alarm" and "Upper Alarm" are distances from the
    // setpoint, as ShowAlarmIndicators uses them, and not places on the level scale, so there is
    // no blue band.
    if ((flags & kCmLcDeviation) == 0) {
        m_view.levelBands.push_back({DeviceFloat("Lower Alarm"), DeviceFloat("Upper Alarm"),
                                     kControllerBlue, (flags & kCmLcLowAlarm) != 0,
                                     (flags & kCmLcHighAlarm) != 0});
    }
    m_view.levelLow = DeviceFloat("PV_LRV");
    m_view.levelHigh = DeviceFloat("PV_URV");
}

// Shows the device's setpoint, level and signal and puts the pointers on them. It overwrites the
// edits without looking at m_noPendingWrite, so a caller that must spare a waiting entry has to
// test that first, as RefreshEntries does.
void ControllerMonitorModel::ShowControllerValues() {
    ShowUnits();
    ShowLevelBands();
    const float setpoint = DeviceFloat("Local Setpoint");
    SetEdit(ControllerEdit::Setpoint, CmFixed2(setpoint));
    // Without a usable setpoint scale the level of the setpoint is not known: the gauge keeps
    // its pointer and the level edit says nothing rather than a wrong level.
    if (const std::optional<double> level = CmLevelOf(setpoint)) {
        m_view.setpointEditAt = *level;
        SetEdit(ControllerEdit::SetpointLevel, CmFixed2(*level));
        PlaceLevelPointer(*level);
    } else {
        SetEdit(ControllerEdit::SetpointLevel, std::string());
    }
    // A signal outside the output range is shown at its end: with 4 to 20 a signal of 3.8 appears
    // as 4.00.
    const double signal = std::clamp(static_cast<double>(DeviceFloat("Signal")),
                                     static_cast<double>(m_outputLow),
                                     static_cast<double>(m_outputHigh));
    // The output pointer moves only on the first showing after m_firstShow was set; later calls
    // renew the edit and leave the pointer where it is.
    if (m_firstShow) {
        m_firstShow = false;
        PlaceOutputPointer(signal);
    }
    m_view.outputEditAt = signal;
    SetEdit(ControllerEdit::Output, CmFixed2(signal));
    // Cleared before Show, so that a report of the placement is not held within the limits.
    // TakeOwnPointerReports sets it again if a pointer was placed.
    m_pointersSettled = false;
    ShowExchanged();
    Show();
    TakeOwnPointerReports();
}

void ControllerMonitorModel::TakeOwnPointerReports() {
    // The gauges report the page's own placement after it: that report is taken as it stands,
    // not clamped (the value came from the device), and settles the pointers, so the user's
    // next drag is held within the limits. It arms no write: writing back what was just read
    // would round the device's setpoint to the shown two decimals (and re-send the output).
    if (m_ownReportPending) {
        m_ownReportPending = false;
        m_pointersSettled = true;
    }
}

void ControllerMonitorModel::PlaceLevelPointer(double level) {
    m_view.levelPointer = level;
    m_ownReportPending = true;
}

void ControllerMonitorModel::PlaceOutputPointer(double mA) {
    m_view.outputPointer = mA;
    m_ownReportPending = true;
}

void ControllerMonitorModel::ShowExchanged() {
    m_view.tag = DeviceText("Tag");
    m_view.position = DeviceText("Position");
    m_view.signal = DeviceText("Signal");
    m_view.signalPercent = DeviceText("Signal Percent");
}

// Compares the position itself, or with the deviation flag its distance from the setpoint's level.
// Position 56, setpoint level 50 and "Upper Alarm" 5 give 6 > 5, so the high alarm is red. The
// colours are set even for a lamp that is not visible.
void ControllerMonitorModel::ShowAlarmIndicators() {
    const std::uint8_t flags = CmLcFlags();
    const double position = DeviceFloat("Position");
    const double upper = DeviceFloat("Upper Alarm");
    const double lower = DeviceFloat("Lower Alarm");
    const bool deviation = (flags & kCmLcDeviation) != 0;
    m_view.alarmType = deviation ? kCmDeviation : kCmAbsolute;
    m_view.lowAlarm.visible = (flags & kCmLcLowAlarm) != 0;
    m_view.highAlarm.visible = (flags & kCmLcHighAlarm) != 0;
    std::optional<double> compared = position;
    if (deviation) {
        const std::optional<double> level = CmLevelOf(DeviceFloat("Local Setpoint"));
        // Without a level for the setpoint there is no deviation to judge, and the lamps lose
        // their colour rather than keep an old one.
        compared = level ? std::optional<double>(position - *level) : std::nullopt;
    }
    if (compared) {
        // A value exactly on a limit counts as good for both alarms.
        m_view.lowAlarm.colour = lower <= *compared ? kControllerGreen : kControllerRed;
        m_view.highAlarm.colour = *compared > upper ? kControllerRed : kControllerGreen;
    } else {
        m_view.lowAlarm.colour.reset();
        m_view.highAlarm.colour.reset();
    }
    Show();
}

// Sets buttons and entries for the device's mode. It only takes dragging away and relies on
// OnLiveValues having allowed both gauges just before: setup keeps the output, normal keeps the
// level and failsafe keeps neither.
void ControllerMonitorModel::RefreshEntries(int mode) {
    if (mode != kLevelModeSetup) {
        ShowModeButtons(true);
        m_view.outputEditEnabled = false;
        m_view.setpointEditsEnabled = true;
        // While an entry waits for its timer the output edit and pointer are left alone; otherwise
        // a poll would replace the value that WriteOutput is about to take from the pointer.
        if (m_noPendingWrite) {
            ReadOutputRange(false);
            const double signal = std::clamp(static_cast<double>(DeviceFloat("Signal")),
                                             static_cast<double>(m_outputLow),
                                             static_cast<double>(m_outputHigh));
            SetEdit(ControllerEdit::Output, CmFixed2(signal));
            m_view.outputEditAt = signal;
            m_view.outputPointer = signal;
            m_view.outputBar = signal;
            // Cleared before the call, so one request gives one refresh.
            if (m_refreshRequested) {
                m_refreshRequested = false;
                ShowControllerValues();
            }
        }
        m_view.outputDraggable = false;
    } else {
        ShowModeButtons(false);
        m_view.outputEditEnabled = true;
        m_view.setpointEditsEnabled = false;
        m_view.levelDraggable = false;
    }
    // Comes last because the branch for modes other than setup has already run for failsafe and
    // enabled the setpoint edits, which must be locked again.
    if (mode == kLevelModeFailsafe) {
        m_view.outputDraggable = false;
        m_view.levelDraggable = false;
        m_view.outputEditEnabled = false;
        m_view.setpointEditsEnabled = false;
        m_view.applyPidEnabled = false;
    }
}

// Handles one poll result in a fixed order: first a returned device is checked, then the mode,
// then a new loss of the line, and only then are values shown. Calls made while a mode change,
// another pass or a restore is running are dropped and not queued; the next poll brings fresh
// values.
void ControllerMonitorModel::OnLiveValues(int status, int rspWord) {
    if (m_busy || m_host.RestoreRunning()) {
        return;
    }
    const ControllerBusy busy(m_busy);
    if (status == kPollAnswered && m_return.IsLost()) {
        // The first answer after a lost line: nothing shows until the device is known to be the
        // one the program started with and its configuration has been read again.
        if (!ReadReturnedLevelDevice(m_return)) {
            return;
        }
        // No command is needed, since the configuration has just been read into the variables.
        ReadOutputRange(false);
        m_firstShow = true;
        ShowControllerValues();
    }
    CheckDeviceMode(status, rspWord);
    // The IsLost test makes this a single step per loss: the values are cleared once, not at each
    // failed poll.
    if (m_modes.ShownMode() == kModeCommLost && !m_return.IsLost()) {
        m_return.SetLost();
        ClearLiveValues();
    }
    // A poll that failed without the mode display showing a loss stops here, so the last values
    // stay on the page.
    if (status != kPollAnswered || m_return.IsLost()) {
        return;
    }
    m_view.statusText = HartStatusText(rspWord);
    m_view.statusLamp = (rspWord & kCmAdditionalStatus) != 0;
    m_host.AddTrendSamples();
    ShowUnits();
    // Allowed for both gauges here and withdrawn by RefreshEntries according to the mode, so this
    // must come before that call.
    m_view.outputDraggable = true;
    m_view.levelDraggable = true;
    m_view.outputBar = DeviceFloat("Signal");
    m_view.levelBar = DeviceFloat("Position");
    RefreshEntries(DeviceByte("Device Mode"));
    ShowExchanged();
    // Also calls Show, which hands over all that was put into m_view since the checks above.
    ShowAlarmIndicators();
}

// Empties what depends on a live line, so that no old reading passes for a present one. The bars
// and alarm colours become unset and not 0, which would look like a reading. The tag and the
// setpoint edits stay.
void ControllerMonitorModel::ClearLiveValues() {
    m_view.position.clear();
    m_view.signal.clear();
    m_view.signalPercent.clear();
    m_view.statusText.clear();
    m_view.statusLamp = false;
    m_view.levelBar.reset();
    m_view.outputBar.reset();
    m_view.lowAlarm.colour.reset();
    m_view.highAlarm.colour.reset();
    m_view.outputDraggable = false;
    m_view.levelDraggable = false;
    SetEdit(ControllerEdit::Output, std::string());
    Show();
}

// The level range narrowed by the device's setpoint limits, converted to levels. With a range of 0
// to 100, limits at levels 20 and 120 give 20 to 100. A limit that cannot be converted leaves that
// end of the range as it is.
ControllerMonitorModel::SetpointLimits ControllerMonitorModel::LevelLimits() const {
    SetpointLimits limits{m_view.levelLow, m_view.levelHigh};
    if (const std::optional<double> high = CmLevelOf(DeviceFloat("Upper SP Limit"))) {
        limits.high = std::min(limits.high, *high);
    }
    if (const std::optional<double> low = CmLevelOf(DeviceFloat("Lower SP Limit"))) {
        limits.low = std::max(limits.low, *low);
    }
    return limits;
}

// The common way for a dragged and a typed setpoint. It brings both edits in line with the level
// and arms the write; nothing is sent before the timer fires, and WriteSetpoint then takes the
// number from the setpoint edit.
void ControllerMonitorModel::OnLevelPointerChange(double value) {
    const SetpointLimits limits = LevelLimits();
    // Beyond the limits the pointer goes back to the nearer one, while the edits stay and no timer
    // is set. Until the pointers are settled a value from the device passes as it is.
    if (m_pointersSettled && (value > limits.high || value < limits.low)) {
        m_view.levelPointer = value > limits.high ? limits.high : limits.low;
        Show();
        return;
    }
    const std::optional<double> setpoint = CmSetpointOf(value);
    // Without a setpoint for this level there is nothing to write, so the view is left untouched.
    if (!setpoint) {
        return;
    }
    m_view.levelPointer = value;
    m_view.levelBar = DeviceFloat("Position");
    m_view.outputBar = DeviceFloat("Signal");
    m_view.setpointEditAt = value;
    SetEdit(ControllerEdit::SetpointLevel, CmFixed2(value));
    SetEdit(ControllerEdit::Setpoint, CmFixed2(*setpoint));
    if (m_initialized) {
        // Set together with the timer; WriteSetpoint sets it back when the timer fires.
        m_noPendingWrite = false;
        m_host.SetTimer(kSetpointWriteTimer, kControllerWriteDelay);
    }
    m_pointersSettled = true;
    Show();
}

// The output's counterpart of OnLevelPointerChange. WriteOutput later takes the value from the
// pointer and not from the edit, so it is not rounded to two decimals.
void ControllerMonitorModel::OnOutputPointerChange(double value) {
    // Takes the limits from the variables again, in case another exchange has changed the range
    // since the last poll.
    ReadOutputRange(false);
    if (m_pointersSettled && (value > m_outputHigh || value < m_outputLow)) {
        m_view.outputPointer = value > m_outputHigh ? m_outputHigh : m_outputLow;
        Show();
        return;
    }
    m_view.outputPointer = value;
    m_view.outputEditAt = value;
    SetEdit(ControllerEdit::Output, CmFixed2(value));
    if (m_initialized) {
        m_noPendingWrite = false;
        m_host.SetTimer(kOutputWriteTimer, kControllerWriteDelay);
    }
    m_pointersSettled = true;
    Show();
}

// A typed level takes the same way as a drag, so it is shown, delayed and written alike. The
// limits themselves are accepted. A refused entry stays in the edit and no write is armed.
void ControllerMonitorModel::OnSetpointKillFocus() {
    const std::optional<double> value = LevelEntryNumber(m_host.EditText(ControllerEdit::SetpointLevel));
    const SetpointLimits limits = LevelLimits();
    if (!value || *value < limits.low || *value > limits.high) {
        LevelMessageBox(CmRangeMessage(kSetpointRangeFormat, limits.low, limits.high), MB_OK);
        return;
    }
    m_view.levelPointer = *value;
    OnLevelPointerChange(*value);
}

// Checks the entry in setpoint units against the device's limits and then goes on as a level.
// OnLevelPointerChange computes the setpoint back from that level and rewrites the edit, and it
// may still hold the level within LevelLimits.
void ControllerMonitorModel::OnLocalSetpointKillFocus() {
    const std::optional<double> value = LevelEntryNumber(m_host.EditText(ControllerEdit::Setpoint));
    const double low = DeviceFloat("Lower SP Limit");
    const double high = DeviceFloat("Upper SP Limit");
    const std::optional<double> level = value ? CmLevelOf(*value) : std::nullopt;
    if (!value || *value < low || *value > high || !level) {
        LevelMessageBox(CmRangeMessage(kSetpointRangeFormat, low, high), MB_OK);
        return;
    }
    OnLevelPointerChange(*level);
}

void ControllerMonitorModel::OnOutputKillFocus() {
    const std::optional<double> value = LevelEntryNumber(m_host.EditText(ControllerEdit::Output));
    if (!value || *value < m_outputLow || *value > m_outputHigh) {
        LevelMessageBox(CmRangeMessage(kOutputRangeFormat, m_outputLow, m_outputHigh), MB_OK);
        return;
    }
    OnOutputPointerChange(*value);
}

// The timer is stopped before the write, so one entry gives one write even if the exchange takes
// longer than the delay. Only CKvHartException is handled here; other exceptions pass on.
void ControllerMonitorModel::OnTimer(int id) {
    m_host.KillTimer(id);
    try {
        if (id == kSetpointWriteTimer) {
            WriteSetpoint();
        } else if (id == kOutputWriteTimer) {
            WriteOutput();
        }
    } catch (CKvHartException& error) {
        // The device object has logged and shown the failure; the page shows the device's
        // values again instead of the refused entry.
        error.SetReported(true);
        // Each write has the read that brings back its values: 3 after a setpoint, 2 after an
        // output.
        ShowDeviceValuesAfterFailure(id == kSetpointWriteTimer ? kCmCmdReadPrimary
                                                               : kCmCmdReadCurrent);
    }
    ShowExchanged();
    Show();
}

void ControllerMonitorModel::WriteSetpoint() {
    const std::optional<double> setpoint = LevelEntryNumber(m_host.EditText(ControllerEdit::Setpoint));
    // Set before any return or exception below, so that a failed write does not keep polls from
    // renewing the output for good.
    m_noPendingWrite = true;
    if (!setpoint) {
        return;
    }
    // Built before the stores, while the variables still hold the device's values. The stores must
    // precede the command, which takes its data from the variables.
    const CmSavedFloats saved{"Change LocalSP", "Local Setpoint"};
    StoreLevelFloat("Change LocalSP", *setpoint);
    StoreLevelFloat("Local Setpoint", *setpoint);
    StoreLevelByte("AO_type_Selector", kCmAoSelectorOutput);
    try {
        CmSendShown(kCmCmdWriteSetpoint);
    } catch (...) {
        saved.Restore();
        throw;
    }
    // Outside the try block: the device has accepted the setpoint by now, so a failure of this
    // read must not bring the old one back.
    CmSendShown(kCmCmdReadPrimary);
    m_view.levelBar = DeviceFloat("Position");
}

// Sends the fixed current only in setup mode; in another mode just the read of 2 goes out. That
// read is inside the try block here, so its failure also puts back the three saved values.
void ControllerMonitorModel::WriteOutput() {
    const double value = m_view.outputPointer;
    m_noPendingWrite = true;
    const CmSavedFloats saved{"Output Current", "Signal", "Signal Percent"};
    StoreLevelFloat("Output Current", value);
    StoreLevelFloat("Signal", value);
    // The share of the output range: 12 in a range of 4 to 20 gives 8 / 16 * 100 = 50.
    StoreLevelFloat("Signal Percent",
                       (value - m_outputLow) / (m_outputHigh - m_outputLow) * kCmPercent);
    StoreLevelByte("AO_type_Selector", kCmAoSelectorOutput);
    try {
        if (DeviceByte("Device Mode") == kLevelModeSetup) {
            CmSendShown(kCmCmdFixedCurrent);
        }
        CmSendShown(kCmCmdReadCurrent);
    } catch (...) {
        saved.Restore();
        throw;
    }
    m_view.outputBar = DeviceFloat("Output Current");
}

void ControllerMonitorModel::ShowDeviceValuesAfterFailure(int readCommand) {
    // What the device runs with now: a write whose answer was lost may have been carried out.
    // A read that fails too leaves the last values the device reported.
    CmdCtrlBlock quiet(false, 1, 0);
    CHartDevice::GetInstance(false)->SendHartCmd(readCommand, &quiet, kCmNoSub);
    // Makes ShowControllerValues move the output pointer as well, which would otherwise stay on
    // the refused value.
    m_firstShow = true;
    ShowControllerValues();
}

// The reset itself lies with m_modes; this callback reads the primary values with the block it is
// given and then shows them.
void ControllerMonitorModel::OnReset() {
    m_modes.Reset("Controller Monitor Reset", [this](CmdCtrlBlock& block) {
        CHartDevice::GetInstance(false)->SendHartCmd(kCmCmdReadPrimary, &block, kCmNoSub);
        ShowControllerValues();
    });
}

// Modes -------------------------------------------------------------------------------------

void ControllerMonitorModel::SetModeDisplay(int mode) {
    m_modes.Show(mode);
}

void ControllerMonitorModel::CheckDeviceMode(int status, int rspWord) {
    m_modes.Check(status, rspWord);
}

// The shown mode is tested first, so a press in normal mode asks nothing and sends nothing. The
// buttons change only after the device has reached the mode; a refusal or cancel leaves them as
// they were.
void ControllerMonitorModel::OnAuto() {
    if (m_modes.ShownMode() == kLevelModeNormal || GoToNormalMode() == 0) {
        return;
    }
    ShowModeButtons(true);
    Show();
    m_host.RefreshTrendModeButtons();
    ShowControllerValues();
}

void ControllerMonitorModel::OnManual() {
    if (m_modes.ShownMode() == kLevelModeSetup || GoToSetupMode() == 0) {
        return;
    }
    ShowModeButtons(false);
    Show();
    m_host.RefreshTrendModeButtons();
    ShowControllerValues();
}

// Asks for the password, writes the mode and accepts it only if the device reports the same one
// back. The caller must pass toNormal in step with mode, since it selects the follow-up steps and
// the message. On false the shown mode is unchanged; a cancelled prompt ends without a message
// from here.
bool ControllerMonitorModel::ChangeMode(std::uint8_t mode, bool toNormal) {
    // The password comes before "Device Mode" is set, so a cancelled prompt leaves the variable
    // as the device reported it.
    if (m_host.AskDevicePassword() == 0) {
        return false;
    }
    // Has to come before the mode write, so that the password entered is in place when the device
    // is asked to change.
    WriteDevicePasswordElements();
    std::uint8_t reached = 0;
    try {
        reached = WriteLevelDeviceMode(mode);
        if (toNormal) {
            m_host.RefreshControllerSetup();
            if ((CmLcFlags() & kLcTracking) != 0) {
                WriteLevelTrackingSetpoint();
            }
        }
    } catch (CKvHartException& error) {
        ShowLevelModeChangeFailure(true, error.GetStatus(), error.GetRspWord(), kCmCmdWriteMode);
        error.SetReported(true);
        return false;
    }
    // The command can succeed while the device stays in another mode, so the mode it reports is
    // compared, not just the absence of an error.
    if (reached != mode) {
        LevelMessageBox(std::string(kv::rc::ProgramText(toNormal ? "sCL5_36" : "sCL5_39b")),
                        MB_OK | MB_ICONWARNING);
        return false;
    }
    SetModeDisplay(mode);
    LevelState().devicePasswordAccepted = true;
    return true;
}

int ControllerMonitorModel::GoToNormalMode() {
    // With tracking set the question is skipped, and ChangeMode writes the tracking setpoint after
    // the mode.
    if ((CmLcFlags() & kLcTracking) == 0 && LevelMessageBox(kLevelBumpQuestion, MB_YESNO) != IDYES) {
        return 0;
    }
    // Keeps polls from changing the page while the steps below prompt the user or wait for the
    // device.
    const ControllerBusy busy(m_busy);
    if (m_modes.ShownMode() == kLevelModeSetup) {
        ShowUnits();
        Show();
        // The host can stop the change here; the device's mode has not been touched yet.
        if (!m_host.LeaveSetupMode()) {
            return 0;
        }
    }
    return ChangeMode(static_cast<std::uint8_t>(kLevelModeNormal), true) ? 1 : 0;
}

int ControllerMonitorModel::GoToSetupMode() {
    const ControllerBusy busy(m_busy);
    if (!ChangeMode(static_cast<std::uint8_t>(kLevelModeSetup), false)) {
        return 0;
    }
    // Called only once the device is in setup mode, so a failed change leaves the host's state
    // alone.
    m_host.EnterSetupMode();
    return 1;
}

// PID group ---------------------------------------------------------------------------------

namespace controller_monitor_model {

// The order is shared with LevelPidTexts and with the focus index of a refused entry: 0 is P and 4
// is Beta. A change here must be made there too.
constexpr std::array<ControllerEdit, 5> kCmPidEdits = {ControllerEdit::P, ControllerEdit::I,
                                                     ControllerEdit::D, ControllerEdit::Kd,
                                                     ControllerEdit::Beta};

LevelPidValues CmDevicePid() {
    const auto count = [](const char* name) {
        return static_cast<std::int32_t>(kv::pallas::DeviceNumber(name));
    };
    return {count("P"), count("I"), count("D"), count("Kd"), count("Beta")};
}

// The PID pages as the monitor's Apply PID refreshes them: only its own group.
class MonitorPidPages final : public LevelControllerPages {
public:
    explicit MonitorPidPages(ControllerMonitorModel& model) : m_model(model) {}
    void ShowControllerValues() override {}
    // Lets the shared PID write load the device's values into the edits and switch both buttons
    // off.
    void CancelPid() override { m_model.OnCancelPid(); }
    void ShowPidTexts() override {}
    void MarkOutputFirstShow() override {}

private:
    ControllerMonitorModel& m_model;
};

}  // namespace controller_monitor_model

LevelPidTexts ControllerMonitorModel::PidTexts() const {
    LevelPidTexts texts;
    for (std::size_t k = 0; k < kCmPidEdits.size(); ++k) {
        texts[k] = m_host.EditText(kCmPidEdits[k]);
    }
    return texts;
}

// Loads the PID edits from the variables without an exchange, so it discards an entry and equally
// shows values that have just been read or written.
void ControllerMonitorModel::OnCancelPid() {
    const LevelPidTexts texts = LevelPidTextsOf(CmDevicePid());
    for (std::size_t k = 0; k < kCmPidEdits.size(); ++k) {
        SetEdit(kCmPidEdits[k], texts[k]);
    }
    m_view.applyPidEnabled = false;
    m_view.cancelPidEnabled = false;
    Show();
}

// Compares texts and not numbers, so another spelling of the same number also counts as a change.
// In failsafe mode both buttons stay off whatever is typed.
void ControllerMonitorModel::OnPidEditChange() {
    const bool changed = PidTexts() != LevelPidTextsOf(CmDevicePid());
    const bool failsafe = DeviceByte("Device Mode") == kLevelModeFailsafe;
    m_view.applyPidEnabled = changed && !failsafe;
    m_view.cancelPidEnabled = changed && !failsafe;
    Show();
}

// Checks all five entries before anything is sent; a refused one gets its message and, where
// known, the focus. An entry of all zeros is only warned about and is still written.
void ControllerMonitorModel::OnApplyPid() {
    const LevelPidCheck check = CheckLevelPidEntry(PidTexts());
    if (check.refusal) {
        LevelMessageBox(*check.refusal, MB_OK);
        if (check.focus) {
            m_host.FocusEdit(kCmPidEdits[static_cast<std::size_t>(*check.focus)]);
        }
        return;
    }
    if (check.allZeroWarning) {
        LevelMessageBox(std::string(kLevelPidAllZeroText), MB_OK);
    }
    // Taken before WriteLevelPid, which may set the variables; afterwards the device's own values
    // could no longer be told from the entry.
    const LevelPidValues before = CmDevicePid();
    MonitorPidPages pages(*this);
    if (!WriteLevelPid(check.values, pages)) {
        // The device did not take them: the variables keep the device's values, so nothing
        // shows the refused entry as set; the edits keep it for another try.
        for (const auto& [name, value] :
             {std::pair{"P", before.p}, std::pair{"I", before.i}, std::pair{"D", before.d},
              std::pair{"Kd", before.kd}, std::pair{"Beta", before.beta}}) {
            kv::pallas::SetDeviceNumber(name, value);
        }
        m_view.applyPidEnabled = true;
        m_view.cancelPidEnabled = true;
        Show();
    }
}

void ControllerMonitorModel::TakePidTexts(const LevelPidTexts& texts) {
    for (std::size_t k = 0; k < kCmPidEdits.size(); ++k) {
        SetEdit(kCmPidEdits[k], texts[k]);
    }
    // Run once after all five edits are filled, so the buttons are judged on the full set and not
    // on a mixture of old and new texts.
    OnPidEditChange();
}

}  // namespace kv::level38900
