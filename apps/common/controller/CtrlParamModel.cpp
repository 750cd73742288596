/*
 * Carries a controller's tuning and limit parameters from the device to an edit page and back. On
 * the way in, ShowValues copies bound variables and display values into m_fields, and ToControls
 * hands these to the view. On the way out, the entries are validated, a Writes object records the
 * old values, the Store methods overwrite them and RunWrites sends the commands, putting back what
 * the device did not take. OnApplyPID sends the gains in the current mode, while OnApply first
 * leads the device through manual into configuration mode and afterwards back towards its starting
 * mode.
 */
#include "controller/CtrlParamModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "helpers/UnitsCode.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "positioner/CurveDialogs.h"
#include "server/BoundParameterStore.h"
#include "server/BoundSnapshot.h"
#include "ui/WaitCursor.h"

namespace kv::appkit {

namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kConfigFlag3Period50Hz = 0x20;

// Reads 184 and 186 are each followed by a Convert in ReadDeviceValues. Their writes, 185 and 187,
// are converted before they are sent; 189 goes out without a conversion.
constexpr int kCmdReadConfig = 180;
constexpr int kCmdReadSetpointScale = 182;
constexpr int kCmdReadPid = 184;
constexpr int kCmdReadParams1 = 186;
constexpr int kCmdReadMode = 160;
constexpr int kCmdModeManual = 163;
constexpr int kCmdModeConfig = 165;
constexpr int kCmdWritePid = 185;
constexpr int kCmdWriteParams1 = 187;
constexpr int kCmdWriteParams2 = 189;
// Bits 6 and 7 of "LCFlags" (the controller alarms) are not the page's: StoreAll keeps them.

// The command that brings the device back from manual mode to the mode Apply started in; a
// start in manual mode stays there.
struct ManualModeReturn {
    int mode;
    int command;
};
// A starting mode without a row here is left in manual at the end of Apply, so a new mode that
// should be restored needs its own entry.
constexpr std::array<ManualModeReturn, 3> kModeReturns{{{3, 161}, {6, 167}, {7, 169}}};

// Waits after a command, made through the device's Pause. The mode pauses come before the first
// read of the mode, the write pauses follow a write that was taken.
constexpr milliseconds kManualModePause{4000};
constexpr milliseconds kModePause{1000};
constexpr milliseconds kPidWritePause{1000};
constexpr milliseconds kParamsWritePause{2000};
// A mode that has not come after this many reads asks the user on every further one.
constexpr int kQuietModePolls = 4;

constexpr double kPeriod50Hz = 0.12;
constexpr double kPeriod60Hz = 0.1;
constexpr double kUnlimitedRateBound = 100.0;
constexpr double kHighestRateBound = 500.0;
constexpr float kSetpointMarginShare = 0.2F;

// NaN, an infinity or a magnitude above the limit, whatever its sign, becomes the positive limit;
// other values pass unchanged.
float ShownParam(float value) {
    return std::isfinite(value) && std::fabs(value) <= kCtrlParamShownLimit ? value
                                                                           : kCtrlParamShownLimit;
}

void LimitShownValues(CtrlParamFields& f) {
    for (float* value : {&f.ratioGain, &f.ratioBias, &f.spLowLimit, &f.spHighLimit, &f.lowAlarm,
                         &f.highAlarm}) {
        *value = ShownParam(*value);
    }
}

// The operators work on int, so the result is cast back to a byte. With flags 0x81 and bit 0x04,
// setting gives 0x85 and clearing gives 0x81 again; the other bits stay as they were.
std::uint8_t WithFlagBit(std::uint8_t flags, std::uint8_t bit, bool set) {
    return set ? static_cast<std::uint8_t>(flags | bit)
               : static_cast<std::uint8_t>(flags & ~bit);
}

// What one write of the page carries: the bound variables the page stores for it, and the
// program's display values that its conversion (when it has one) turns into the device's counts.
using DisplayMember = float* ControllerDisplayValues::*;
struct ParamWrite {
    int command;
    // True when Send has to run the device's Convert before the command goes out.
    bool converted;
    std::vector<std::string_view> variables;
    // Members rather than addresses, so that the fixed table can be applied to whatever pointers
    // the device's Display returns.
    std::vector<DisplayMember> display;
};

// This table decides what is rolled back. A variable or display value that StoreGains or StoreAll
// writes must be listed under the command that carries it, or it would keep the new entry after a
// write that was not taken.
const std::vector<ParamWrite>& ParamWrites() {
    static const std::vector<ParamWrite> writes = {
        {kCmdWritePid,
         true,
         {"Td", "Kd", "Beta"},
         {&ControllerDisplayValues::pidGainP, &ControllerDisplayValues::pidTimeI}},
        {kCmdWriteParams1,
         true,
         {"LSPLimit", "USPLimit", "LAlarm", "UAlarm", "LCFlags"},
         {&ControllerDisplayValues::rateLimit, &ControllerDisplayValues::resetBias,
          &ControllerDisplayValues::deadZone}},
        {kCmdWriteParams2, false, {"RatioGain", "RatioBias"}, {}},
    };
    return writes;
}

// `command` must be in the table, because the result of the search is dereferenced without a test
// for the end.
const ParamWrite& FindWrite(int command) {
    const std::vector<ParamWrite>& writes = ParamWrites();
    return *std::find_if(writes.begin(), writes.end(),
                         [command](const ParamWrite& w) { return w.command == command; });
}

}  // namespace

// The page's writes against what the program held before the page stored its entries. Each
// write not taken (refused, unanswered, or never sent because the way into configuration mode
// failed) puts back the bound variables and display values it carries, so the program never
// holds values the device does not; the check names the commands not taken in one box.
class CtrlParamModel::Writes {
public:
    // Before the page stores its entries.
    Writes(ControllerDevice& device, std::initializer_list<int> commands)
        : m_device(device),
          m_before(BoundSnapshot::All(device.Parameters())),
          m_check(device.NotTakenCheck()),
          m_pending(commands) {
        // Display values are copied for the whole table, not just for `commands`; PutBackUntaken
        // later picks those it needs. A null pointer is skipped here, so nothing is later written
        // back through it.
        const ControllerDisplayValues display = device.Display();
        for (const ParamWrite& write : ParamWrites()) {
            for (const DisplayMember member : write.display) {
                if (display.*member != nullptr) {
                    m_display.emplace_back(member, *(display.*member));
                }
            }
        }
    }
    // Covers exits that RunWrites does not catch. After an explicit PutBackUntaken the pending
    // list is empty and this does nothing.
    ~Writes() { PutBackUntaken(); }
    Writes(const Writes&) = delete;
    Writes& operator=(const Writes&) = delete;

    // Converts (when the write has a conversion) and sends `command`; true when the device took
    // it.
    bool Send(int command) {
        if (FindWrite(command).converted) {
            // A conversion may change variables the table does not list. This second snapshot
            // finds their names, while the values put back come from m_before, taken before the
            // page stored its entries.
            const BoundSnapshot beforeConversion = BoundSnapshot::All(m_device.Parameters());
            m_device.Convert(command);
            m_converted[command] = beforeConversion.ChangedNames();
        }
        if (!m_device.Send(command, &m_check)) {
            return false;
        }
        // Reached just when the device took the command. A refusal, or an exception out of Send,
        // leaves it pending and so due for the put-back.
        std::erase(m_pending, command);
        return true;
    }
    // Undoes the pending commands in three steps: the listed variables, those changed by the
    // conversion, then the display values. If 187 alone is pending, rateLimit, resetBias and
    // deadZone go back while the PID values that were taken stay. The list is cleared at the end,
    // so a second call has no effect.
    void PutBackUntaken() {
        const ControllerDisplayValues display = m_device.Display();
        for (const int command : m_pending) {
            const ParamWrite& write = FindWrite(command);
            for (const std::string_view name : write.variables) {
                m_before.Restore(name);
            }
            // For a command that was never converted the lookup creates an empty list, and the
            // loop does nothing.
            for (const std::string& name : m_converted[command]) {
                m_before.Restore(name);
            }
            for (const auto& [member, value] : m_display) {
                if (std::find(write.display.begin(), write.display.end(), member) !=
                    write.display.end()) {
                    *(display.*member) = value;
                }
            }
        }
        m_pending.clear();
    }
    const CommandCheck& Check() const { return m_check; }

private:
    ControllerDevice& m_device;
    const BoundSnapshot m_before;
    std::vector<std::pair<DisplayMember, float>> m_display;
    CommandCheck m_check;
    // Commands the device has not yet taken; Send removes them one by one.
    std::vector<int> m_pending;
    // For each converted command, the names of the variables its conversion changed.
    std::map<int, std::vector<std::string>> m_converted;
};

CtrlParamModel::CtrlParamModel(ControllerDevice& device, CtrlParamView& view,
                               CtrlParamOptions options)
    : m_device(device), m_view(view), m_options(options) {}

// After an aborted start m_initialized stays false, so later calls leave the view alone and the
// validators pass without looking. The flag has to be set before the calls below, since
// EnableEditing and ShowIdentity reach the view only when it is.
void CtrlParamModel::OnInitDialog(bool startAborted) {
    if (startAborted) {
        return;
    }
    m_initialized = true;
    EnableEditing(m_editable);
    ShowValues();
    ToControls();
}

// The state is remembered even before the page is open, and OnInitDialog then applies it to the
// view.
void CtrlParamModel::EnableEditing(bool editable) {
    m_editable = editable;
    if (m_initialized) {
        m_view.EnableEditing(editable);
    }
}

// Refreshes the store but not m_fields; LoadDeviceValues brings the new values to the page. The
// results of the reads are ignored, and Convert runs after a failed read as well.
void CtrlParamModel::ReadDeviceValues(bool controllerEnabled) {
    if (!controllerEnabled) {
        return;
    }
    for (int command : {kCmdReadPid, kCmdReadParams1}) {
        (void)m_device.Send(command, nullptr);
        m_device.Convert(command);
    }
    (void)m_device.Send(kCmdReadConfig, nullptr);
    (void)m_device.Send(kCmdReadSetpointScale, nullptr);
}

void CtrlParamModel::ShowValues() {
    BoundParameterStore& store = m_device.Parameters();
    const ControllerDisplayValues display = m_device.Display();
    // Gains, rate limit, reset bias and dead zone are kept as text with fixed decimals.
    // LeadingNumber makes numbers of them again for the checks and for storing.
    m_fields.pText = FormatNumber("%.2f", *display.pidGainP);
    m_fields.iText = FormatNumber("%.1f", *display.pidTimeI);
    m_fields.derivativeTime = BoundInt16(store, "Td");
    m_fields.derivativeGain = BoundInt16(store, "Kd");
    m_fields.beta = BoundInt16(store, "Beta");
    m_fields.spLowLimit = BoundFloat(store, "LSPLimit");
    m_fields.spHighLimit = BoundFloat(store, "USPLimit");
    m_fields.lowAlarm = BoundFloat(store, "LAlarm");
    m_fields.highAlarm = BoundFloat(store, "UAlarm");
    m_fields.rateLimitText = FormatNumber("%.1f", *display.rateLimit);
    m_fields.resetBiasText = FormatNumber("%.1f", *display.resetBias);
    m_fields.deadZoneText = FormatNumber("%.2f", *display.deadZone);
    const std::uint8_t flags = BoundByte(store, "LCFlags");
    m_fields.freeze = (flags & kLCFlagFreeze) != 0;
    m_fields.tracking = (flags & kLCFlagTracking) != 0;
    m_fields.ratioControl = (flags & kLCFlagRatio) != 0;
    m_fields.alarmType = (flags & kLCFlagDeviation) != 0 ? 1 : 0;
    m_fields.derivativeSource = (flags & kLCFlagDerivativeError) != 0 ? 1 : 0;
    // Reversed against the two selections above: a set bit means index 0 here. StoreAll has to use
    // the same mapping.
    m_fields.action = (flags & kLCFlagDirect) != 0 ? 0 : 1;
    m_fields.ratioGain = BoundFloat(store, "RatioGain");
    m_fields.ratioBias = BoundFloat(store, "RatioBias");
    // Must follow the line that sets ratioControl, because the setpoint units depend on it.
    ShowUnits();
    ShowIdentity();
}

void CtrlParamModel::LoadDeviceValues() {
    ShowValues();
    if (m_initialized) {
        ToControls();
    }
}

void CtrlParamModel::ShowIdentity() {
    if (m_initialized) {
        m_view.ShowIdentity(ReadControllerIdentity(m_device.Parameters()));
    }
}

// The first three unit texts are level units. The last two take the setpoint's own units under
// ratio control and the level units otherwise.
void CtrlParamModel::ShowUnits() {
    BoundParameterStore& store = m_device.Parameters();
    const std::string level = kv::devframework::FormatUnitsCode(BoundByte(store, "LevUnits"));
    const std::string setpoint =
        m_fields.ratioControl ? kv::devframework::FormatUnitsCode(BoundByte(store, "SPUnits"))
                              : level;
    m_fields.units = {level, level, level, setpoint, setpoint};
}

bool CtrlParamModel::FromControls() {
    LimitShownValues(m_fields);
    return m_view.ControlsToFields(m_fields);
}

void CtrlParamModel::ToControls() {
    LimitShownValues(m_fields);
    m_view.FieldsToControls(m_fields);
}

// Returns false so that a validator can show the message and fail in one statement.
bool CtrlParamModel::Refuse(const char* symbol) {
    kv::platform::GetNotifier().MessageBox(std::string(ControllerText(symbol)), "", MB_OK);
    return false;
}

bool CtrlParamModel::RefuseWith(const char* symbol, double value) {
    kv::platform::GetNotifier().MessageBox(FormatTextWithFloat(ControllerText(symbol), value), "",
                                           MB_OK);
    return false;
}

// A page that is not open or not editable passes unchecked. Otherwise the entries are read from
// the controls and the first one out of range stops the check with its message; the bounds
// themselves are allowed, so P may be exactly 0 or 50.
bool CtrlParamModel::ValidateInputs() {
    if (!m_initialized || !m_editable) {
        return true;
    }
    if (!FromControls()) {
        return false;
    }
    const double p = LeadingNumber(m_fields.pText);
    const double i = LeadingNumber(m_fields.iText);
    if (p < 0 || p > 50) {
        return Refuse("sCP2");
    }
    if (i < 0 || i > 1000) {
        return Refuse("sCP3");
    }
    if (m_fields.derivativeTime < 0 || m_fields.derivativeTime > 5000) {
        return Refuse("sCP4");
    }
    if (m_fields.derivativeGain < 0 || m_fields.derivativeGain > 100) {
        return Refuse("sCP5");
    }
    if (m_fields.beta < -9 || m_fields.beta > 9) {
        return Refuse("sCP6");
    }
    return true;
}

// The bound falls as the period or PCount grows. With a period of 0.1 and a count of 10 it is 100
// / 1 = 100; at 0.12 it is about 83.3. A count of 1 would give 1000 and is capped at 500, and a
// count of zero or less yields 100 without a division.
double CtrlParamModel::RateBound() {
    BoundParameterStore& store = m_device.Parameters();
    const int count = BoundInt16(store, "PCount");
    if (count <= 0) {
        return kUnlimitedRateBound;
    }
    const bool period50Hz = (BoundByte(store, "ConfigFlag3") & kConfigFlag3Period50Hz) != 0;
    const double period = period50Hz ? kPeriod50Hz : kPeriod60Hz;
    return std::min(kUnlimitedRateBound / (period * count), kHighestRateBound);
}

bool CtrlParamModel::ValidateLimits() {
    if (!m_initialized || !m_editable) {
        return true;
    }
    if (!FromControls() || !ValidateInputs()) {
        return false;
    }
    // Written as a negated comparison so that equal limits are refused, and NaN too.
    if (!(m_fields.spLowLimit < m_fields.spHighLimit)) {
        return Refuse("sCP12");
    }
    BoundParameterStore& store = m_device.Parameters();
    const float low = BoundFloat(store, "LSP");
    const float high = BoundFloat(store, "USP");
    // The limits may go past the setpoint range by a fifth of its span. For LSP 0 and USP 50 the
    // margin is 10, so -10 to 60 is accepted.
    const float margin = (high - low) * kSetpointMarginShare;
    if (m_fields.spLowLimit < low - margin) {
        return RefuseWith("sCP10", low - margin);
    }
    if (m_fields.spHighLimit > high + margin) {
        return RefuseWith("sCP11", high + margin);
    }
    const double bound = RateBound();
    const double rate = LeadingNumber(m_fields.rateLimitText);
    if (rate < 0 || rate > bound) {
        return RefuseWith("sCP9", bound);
    }
    const double resetBias = LeadingNumber(m_fields.resetBiasText);
    if (resetBias < 0 || resetBias > 100) {
        return Refuse("sCP7");
    }
    const double deadZone = LeadingNumber(m_fields.deadZoneText);
    if (deadZone < 0 || deadZone > 20) {
        return Refuse("sCP8");
    }
    // Just an exact zero is refused; negative gains pass this check.
    if (m_fields.ratioGain == 0.0F) {
        kv::platform::GetNotifier().MessageBox(kCtrlParamZeroRatioGainText, "", MB_OK);
        return false;
    }
    return true;
}

// Works on m_fields as the last read of the controls left it and does not read them itself. The
// Writes object must already exist, since the old values are lost here.
void CtrlParamModel::StoreGains() {
    BoundParameterStore& store = m_device.Parameters();
    const ControllerDisplayValues display = m_device.Display();
    *display.pidGainP = static_cast<float>(LeadingNumber(m_fields.pText));
    *display.pidTimeI = static_cast<float>(LeadingNumber(m_fields.iText));
    SetBoundInt16(store, "Td", m_fields.derivativeTime);
    SetBoundInt16(store, "Kd", m_fields.derivativeGain);
    SetBoundInt16(store, "Beta", m_fields.beta);
}

void CtrlParamModel::StoreAll() {
    if (!m_initialized) {
        return;
    }
    FromControls();
    StoreGains();
    BoundParameterStore& store = m_device.Parameters();
    const ControllerDisplayValues display = m_device.Display();
    SetBoundFloat(store, "LSPLimit", m_fields.spLowLimit);
    SetBoundFloat(store, "USPLimit", m_fields.spHighLimit);
    SetBoundFloat(store, "LAlarm", m_fields.lowAlarm);
    SetBoundFloat(store, "UAlarm", m_fields.highAlarm);
    *display.rateLimit = static_cast<float>(LeadingNumber(m_fields.rateLimitText));
    *display.resetBias = static_cast<float>(LeadingNumber(m_fields.resetBiasText));
    // The stored byte is the starting point, so bits without a field on the page survive. The
    // lines below mirror the decoding in ShowValues and have to change together with it.
    std::uint8_t flags = BoundByte(store, "LCFlags");
    flags = WithFlagBit(flags, kLCFlagFreeze, m_fields.freeze);
    flags = WithFlagBit(flags, kLCFlagTracking, m_fields.tracking);
    flags = WithFlagBit(flags, kLCFlagDeviation, m_fields.alarmType == 1);
    flags = WithFlagBit(flags, kLCFlagDerivativeError, m_fields.derivativeSource == 1);
    flags = WithFlagBit(flags, kLCFlagDirect, m_fields.action == 0);
    flags = WithFlagBit(flags, kLCFlagRatio, m_fields.ratioControl);
    SetBoundByte(store, "LCFlags", flags);
    *display.deadZone = static_cast<float>(LeadingNumber(m_fields.deadZoneText));
    SetBoundFloat(store, "RatioGain", m_fields.ratioGain);
    SetBoundFloat(store, "RatioBias", m_fields.ratioBias);
}

void CtrlParamModel::OnApplyPID() {
    const int mode = BoundByte(m_device.Parameters(), "Mode");
    // The gains can be written in any mode between these two, ends included, so no change of mode
    // is needed here, unlike in OnApply.
    if (mode < kControllerModeOperating || mode > kControllerModeConfig) {
        Refuse("sCTL_8");
        return;
    }
    if (!ValidateInputs()) {
        return;
    }
    // Has to come before StoreGains; a snapshot taken later would hold the new entries and put
    // back nothing.
    Writes writes(m_device, {kCmdWritePid});
    StoreGains();
    kv::ui::HostWaitCursor<CtrlParamView> wait(m_view);
    RunWrites(writes, [&] {
        if (writes.Send(kCmdWritePid)) {
            m_device.Pause(kPidWritePause);
        }
    });
}

// Values are put back before a box appears, so the program already holds the old ones while the
// user reads it. A communication error is shown in place of the report on commands not taken;
// other exceptions pass through, and the destructor of Writes does the put-back.
void CtrlParamModel::RunWrites(Writes& writes, const std::function<void()>& body) {
    try {
        body();
    } catch (const KvComError& error) {
        writes.PutBackUntaken();
        ShowServerFailure(error);
        return;
    }
    writes.PutBackUntaken();
    (void)writes.Check().Report();
}

void CtrlParamModel::OnApply() {
    // Asked before anything is read or stored, so a cancel leaves the program and the device as
    // they were.
    if (kv::platform::GetNotifier().MessageBox(std::string(ControllerText("sCP22")), "",
                                               MB_OKCANCEL) != IDOK) {
        return;
    }
    if (!ValidateLimits()) {
        return;
    }
    // The three commands start as pending. If Apply returns early because a mode was not reached,
    // they are still pending and their values are put back.
    Writes writes(m_device, {kCmdWritePid, kCmdWriteParams1, kCmdWriteParams2});
    StoreAll();
    kv::ui::HostWaitCursor<CtrlParamView> wait(m_view);
    RunWrites(writes, [&] { Apply(writes); });
}

void CtrlParamModel::Apply(Writes& writes) {
    // Kept in a local because the mode changes below overwrite "Mode" in the store. From mode 3
    // the commands run 163, 165, the writes, 163, 161; from manual the first and last drop out,
    // and from configuration mode just the writes remain.
    const int start = BoundByte(m_device.Parameters(), "Mode");
    if (start != kControllerModeConfig) {
        if (start != kControllerModeManual &&
            !EnterMode(kCmdModeManual, kControllerModeManual, kManualModePause)) {
            return;
        }
        if (!EnterMode(kCmdModeConfig, kControllerModeConfig, kModePause)) {
            return;
        }
    }
    WriteAll(writes);
    // Ratio control may have been switched by this apply, which changes the setpoint units, so the
    // units are worked out again before the page is redrawn.
    ShowUnits();
    ToControls();
    if (start == kControllerModeConfig) {
        return;
    }
    // The way back also leads through manual. If manual is not reached, the command for the
    // starting mode is not sent.
    if (!EnterMode(kCmdModeManual, kControllerModeManual, kManualModePause)) {
        return;
    }
    const auto back = std::find_if(kModeReturns.begin(), kModeReturns.end(),
                                   [start](const ManualModeReturn& r) { return r.mode == start; });
    if (back != kModeReturns.end()) {
        EnterMode(back->command, back->mode, kModePause);
    }
}

void CtrlParamModel::WriteAll(Writes& writes) {
    // Each write is tried, also after one was not taken: the device gets back to its mode
    // either way, and the box names every write that did not go through.
    if (writes.Send(kCmdWritePid)) {
        // The pause follows just a write that was taken. With the three writes taken the pauses
        // add up to 1 + 2 + 2 = 5 seconds.
        m_device.Pause(kPidWritePause);
    }
    for (const int command : {kCmdWriteParams1, kCmdWriteParams2}) {
        if (writes.Send(command)) {
            m_device.Pause(kParamsWritePause);
        }
    }
}

bool CtrlParamModel::EnterMode(int command, int mode, milliseconds pause) {
    // Whether the mode came is what counts: a command whose reply was lost may have been taken.
    (void)m_device.Send(command, nullptr);
    // Offline, the expected mode is entered in the store by hand, where WaitForMode looks for it.
    if (m_device.Offline()) {
        SetBoundByte(m_device.Parameters(), "Mode", static_cast<std::uint8_t>(mode));
    }
    m_device.Pause(pause);
    return WaitForMode(mode);
}

// Compares the stored mode after each read, whether or not the read succeeded. Misses one to three
// pass silently; from the fourth on each miss asks the user, and anything but Retry ends the wait
// with false. There is no other limit on the number of reads.
bool CtrlParamModel::WaitForMode(int mode) {
    for (int misses = 0;;) {
        (void)m_device.Send(kCmdReadMode, nullptr);
        if (BoundByte(m_device.Parameters(), "Mode") == mode) {
            return true;
        }
        if (++misses >= kQuietModePolls &&
            kv::platform::GetNotifier().MessageBox(std::string(ControllerText("sCP23")), "",
                                                   MB_RETRYCANCEL) != IDRETRY) {
            return false;
        }
    }
}

// The detach entry is greyed while the trend window is already detached. The separator carries no
// text, and AddControllerMenuItems recognises it by its id.
std::vector<CheckMenuItem> CtrlParamModel::MenuItems(bool trendDetached) const {
    return {{m_options.reportSetupCommand, "sCL5_34"},
            {kCtrlParamReportCommand, "sCL5_35"},
            {kCheckMenuSeparator, ""},
            {m_options.detachTrendCommand, "sCL5_28", trendDetached},
            {m_options.helpCommand, "sCL5_23"}};
}

}  // namespace kv::appkit
