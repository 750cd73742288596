/*
 * Runs the positioner's procedures for stroking, finding stops, tuning and calibrating. Each one
 * sets named device variables first and then sends the command that uses them, so the variables
 * are the state shared by all steps: a value must be set before its send and read after the reply.
 * DeviceObjectPositioner carries these calls to the program's device object, while
 * PositionerProcedures decides the order of questions, checks, writes and waits. The automatic
 * stop search and the tuning run in the runTask hook, with timer 3 switched off meanwhile.
 */
#include "maintenance/PositionerProcedures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "helpers/CommandRules.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "overview/SetpointWrite.h"
#include "settings/ProductSettings.h"
#include "setup/DeviceObjectSetup.h"
#include "setup/PallasSetupTasks.h"
#include "startup/PallasCommon.h"
#include "startup/PallasState.h"

namespace kv::pallas {

namespace {

using kv::hartcmds::StringPrintf;

// Send results are compared with this value and not just tested for nonzero, because the status
// returned for a failed send can be nonzero too.
constexpr int kAnswered = 1;
constexpr int kReadStatus = 136;
constexpr int kWriteOpenStop = 167;
constexpr int kReadOpenStop = 169;
constexpr int kSupplySub = 189;
constexpr int kWritePid = 173;
constexpr int kWriteStop = 179;
constexpr int kCalibrate = 185;
constexpr int kReadPressures = 201;
// When this bit is set in the tune flags, AutoTune still shows its two entry dialogs, but
// read-only.
constexpr int kReadOnlyTuneFlag = 0x02;
constexpr int kTuneFlagsMask = 3;
constexpr int kUnitsBar = 7;
constexpr int kUnitsKpa = 12;
constexpr auto kStrokeSettle = std::chrono::milliseconds{500};
constexpr auto kStopSettle = std::chrono::milliseconds{1000};
constexpr auto kPidSettle = std::chrono::milliseconds{500};

constexpr char kMarginalPower[] =
    "Perform Find Stops is  not allowed when device is in marginal power";
constexpr char kManualFailed[] = "Manual Find Stops Failed";
constexpr char kFine[] = "The valid supply pressure range must be between (%.3f, %.3f) %s";
constexpr char kWhole[] = "The valid supply pressure range must be between (%.0f, %.0f) %s";
constexpr char kOpenStopRange[] = "Open Stop Adjustment must between 60% and 100%";

std::string Percent(double value) {
    return StringPrintf("%0.1f", value);
}

// Drops the fraction and keeps the low eight bits: 200.7 gives 200, 260 gives 4 and -1 gives 255.
int Byte(double value) {
    return static_cast<int>(static_cast<std::uint8_t>(static_cast<int>(value)));
}

// Both limits belong to the range: an entry that rounds to the same float as a limit is inside.
bool OutsideSingle(double value, double low, double high) {
    const float entry = static_cast<float>(value);
    return entry < static_cast<float>(low) || entry > static_cast<float>(high);
}

}  // namespace

// ---- the program's device object ----------------------------------------------------------

namespace {

// The set-up layer's rule: an answer with a warning (8, set to the nearest value) was done, one
// with an error code (the device refused the command) was not.
int SendOnBlock(int command, int subCommand, bool showErrors) {
    // The shown requests hold the HART lock as the mode routines' do; the quiet ones never did.
    const kv::appkit::HartLockGuard lock(showErrors ? kv::appkit::g_hartLock : nullptr);
    CmdCtrlBlock block(false, 1, showErrors ? 1 : 0);
    CHartDevice::GetInstance(true)->SendHartCmd(command, &block, subCommand);
    return kv::appkit::SendOutcomeOf(block);
}

}  // namespace

int DeviceObjectPositioner::Send(int command, int subCommand) {
    return SendOnBlock(command, subCommand, true);
}

void DeviceObjectPositioner::SendCanned(const char* name) {
    DeviceObjectModes().SendCanned(name);
}

double DeviceObjectPositioner::Get(const char* name) {
    return DeviceNumber(name);
}

void DeviceObjectPositioner::Set(const char* name, double value) {
    SetDeviceNumber(name, value);
}

void DeviceObjectPositioner::PostProcess(int command) {
    kv::devframework::PostProcessCommandData(command);
}

void DeviceObjectPositioner::Pause(std::chrono::milliseconds pause) {
    kv::platform::Sleep(pause);
}

// Reads one element as a single byte, so a result lies between 0 and 255. An unknown variable
// gives none, just as one that is too short does: with a count of 1, index 0 is read and index 1
// gives none.
std::optional<double> DeviceObjectPositioner::GetAt(const char* name, int index) {
    const CKvHartVariable* variable = DeviceValue(name);
    if (variable == nullptr || variable->ActualCount() <= index) {
        return std::nullopt;
    }
    std::uint8_t element = 0;
    variable->GetValueAt(&element, index, 1);
    return element;
}

int DeviceObjectPositioner::SendQuiet(int command, int subCommand) {
    return SendOnBlock(command, subCommand, false);
}

kv::appkit::SetupDevice& DeviceObjectPositioner::Setup() {
    // The set-up view holds no state of its own: one serves every page.
    static kv::appkit::DeviceObjectSetup setup;
    return setup;
}

void DeviceObjectPositioner::ClearTuneParameters() {
    // Each in its own width, so no neighbouring bound parameter is touched.
    auto& parameters = Shell().parameters;
    for (const char* name : {"TuneParameter1", "TuneParameter2", "TuneParameter3",
                             "TuneParameter4"}) {
        // A name without an address is skipped, and the other parameters are still cleared.
        if (void* address = parameters.Address(name); address != nullptr) {
            std::memset(address, 0, parameters.Width(name));
        }
    }
}

// ---- the procedures -----------------------------------------------------------------------

PositionerProcedures::PositionerProcedures(PositionerDevice& device, PositionerHooks hooks,
                                           PositionerOptions options)
    : m_device(device), m_hooks(std::move(hooks)), m_options(std::move(options)) {}

std::string PositionerProcedures::Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

void PositionerProcedures::Message(const std::string& text) {
    m_hooks.ask(text, MB_OK);
}

std::string PositionerProcedures::UnitsName() {
    return kv::devframework::FormatUnitsCode(
        static_cast<std::uint8_t>(m_device.Get("Pressure Units")));
}

// Entries beyond either end are moved to it: 12 becomes 9, -12 becomes -9, and 4 stays 4.
int PositionerProcedures::ClampAggressiveness(int value) {
    constexpr int kMost = 9;
    return value > kMost ? kMost : value < -kMost ? -kMost : value;
}

// The three ranges are the same span in different units: 20 psi is 1.379 bar or 137.9 kPa. The bar
// range needs the format with three decimals, because whole numbers would show 1.379 as 1. A code
// that is neither bar nor kPa gets 20 to 120.
PositionerProcedures::PressureRange PositionerProcedures::SupplyPressureRange(int unitsCode) {
    switch (unitsCode) {
        case kUnitsBar:
            return {1.379, 8.274, kFine};
        case kUnitsKpa:
            return {137.9, 827.4, kWhole};
        default:
            return {20, 120, kWhole};
    }
}

// The guard lives until WriteSetpoint returns, so with the option on the lock covers the whole
// call. With the option off the guard is given no lock.
void PositionerProcedures::FullStroke(int type, double value) {
    const kv::appkit::HartLockGuard lock(m_options.lockFullStroke ? kv::appkit::g_hartLock
                                                                  : nullptr);
    WriteSetpoint(m_device, {type, value, kStrokeSettle, false});
}

void PositionerProcedures::FullOpen() {
    FullStroke(kSetpointOpen, kSetpointFullyOpen);
}

void PositionerProcedures::FullClosed() {
    FullStroke(kSetpointClosed, kSetpointFullyClosed);
}

std::optional<std::string> PositionerProcedures::FindStops(bool marginalPower) {
    if (marginalPower) {
        Message(kMarginalPower);
        return std::nullopt;
    }
    if (m_hooks.ask(Text("sCMON1b"), MB_OKCANCEL) != IDOK) {
        return std::nullopt;
    }
    // Timer 3 stays off for the length of the run. A return added between here and the call that
    // turns it on again would leave it off.
    m_hooks.setTimer3(false);
    m_hooks.runTask(kFindStopsTask, "Position Calibration", "Find Stops Complete",
                    "Find Stops Failed", 0.0, std::nullopt);
    // The text comes from the variable as it stands after the run, so it must be read after
    // runTask returns.
    const std::string text = Percent(m_device.Get("adj_OpenStopAdj"));
    m_hooks.setTimer3(true);
    return text;
}

// Judges the second byte of CurrentStatus. Callers must send kReadStatus first, or the status
// judged is an older one. The failure message is shown here, so a caller only has to return.
bool PositionerProcedures::StopsFailed() {
    const std::optional<double> status = m_device.GetAt("CurrentStatus", 1);
    // A reply too short for the byte counts as a failure: there is nothing to trust.
    if (!status || (static_cast<int>(*status) & kStopsFailedBit) != 0) {
        Message(kManualFailed);
        return true;
    }
    return false;
}

// Drives the valve closed, waits for the user to confirm, and stores that end as a stop; then does
// the same for the open end. The user's OK is what tells the code that the valve has arrived, so a
// stop must not be written before its prompt is answered.
std::optional<std::string> PositionerProcedures::ManualFindStops(bool marginalPower) {
    if (marginalPower) {
        Message(kMarginalPower);
        return std::nullopt;
    }
    if (!m_hooks.prompt("This command will stroke the valve.\r\nContinue?")) {
        return std::nullopt;
    }
    // Read once, before the valve moves, so that both stop writes below use the same air action.
    const bool airAction = m_device.Get("Air Action") != 0;
    m_device.Set("Setpoint Type", kSetpointClosed);
    m_device.Set("Setpoint Value", 0);
    m_device.Send(kWriteSetpoint, kNoSubCommand);
    if (!m_hooks.prompt("When the valve is fully closed click OK")) {
        return std::nullopt;
    }
    // The air action decides which flag value stands for the closed end: 0 when it is set, 1 when
    // it is not. The open end below uses the opposite value, so the two writes together cover both
    // flags.
    m_device.Set("Stop Low High Flag", airAction ? 0 : 1);
    m_device.Send(kWriteStop, kNoSubCommand);
    // The wait has to come between the stop write and the status read; read at once, the status
    // could still be the one from before the write.
    m_device.Pause(kStopSettle);
    m_device.Send(kReadStatus, kNoSubCommand);
    if (StopsFailed()) {
        return std::nullopt;
    }
    m_device.Set("Setpoint Type", kSetpointOpen);
    m_device.Set("Setpoint Value", 100.0);
    m_device.Send(kWriteSetpoint, kNoSubCommand);
    if (!m_hooks.prompt("When the valve is fully open click OK")) {
        // Cancel at this prompt differs from Cancel at the two before it: the closed stop is
        // already stored, so the procedure ends with a text, "100.0", and the variable is set to
        // match it.
        m_device.Set("adj_OpenStopAdj", 100.0);
        return Percent(100.0);
    }
    m_device.Set("Stop Low High Flag", airAction ? 1 : 0);
    m_device.Send(kWriteStop, kNoSubCommand);
    m_device.Pause(kStopSettle);
    m_device.Send(kReadStatus, kNoSubCommand);
    if (StopsFailed()) {
        return std::nullopt;
    }
    // Asks the device for the adjustment, so that the value checked and returned is the one it
    // reports after the new stops.
    m_device.Send(kReadOpenStop, 0);
    const double openStop = m_device.Get("adj_OpenStopAdj");
    // Rounded before the comparison, so 99.6 passes as 100 while 99.4 brings up the message.
    if (std::lround(openStop) != 100) {
        Message("The current setting of Open Stop Adjustment is not 100%. \r\nYou may need to "
                "modify its setting.");
    }
    return Percent(openStop);
}

// Checks the device's state first, then asks the user, then takes the two entries, and only then
// moves the valve and starts the task. Each early return lies before timer 3 is switched off, so
// none of them has to switch it on again.
std::optional<TuningValues> PositionerProcedures::AutoTune(const TuningValues& page) {
    // The set saved before the run and put back after a failure is that of slot 0, so tuning is
    // refused while another slot is selected.
    if (m_device.Get("PIDData Selector") != 0) {
        Message("Auto tune is disabled when the selected PID slot is other than 0.");
        return std::nullopt;
    }
    if (m_device.Get("Position Limits Protected") == 1) {
        Message("You must turn off or override software limit stops\r\nbefore running Autotune");
        return std::nullopt;
    }
    // The question is asked only when the integral value is below 5; at 5 or more the condition is
    // already false and no box appears.
    if (m_device.Get("PIDData I") < 5 && m_hooks.ask(Text("sCL2_19"), MB_OKCANCEL) == IDCANCEL) {
        return std::nullopt;
    }
    if (m_hooks.ask(Text("sCMON1b"), MB_OKCANCEL) != IDOK) {
        return std::nullopt;
    }
    // Only the presence of both bytes is checked here; their values are not used in this method.
    if (!m_device.GetAt("OptionConfig", 0) || !m_device.GetAt("OptionConfig", 1)) {
        Message("The device's option configuration could not be read.");
        return std::nullopt;
    }
    // A missing setting counts as 1. The mask keeps the two lowest bits: 1 leaves the entries
    // editable, while 6 becomes 2 and makes them read-only.
    const int flags = kv::platform::GetPrivateProfileInt(m_options.settingsSection, "AutoTuneFlag",
                                                         1, kv::devframework::GetSettingsPath()) &
                      kTuneFlagsMask;
    // Must go out before the dialog opens, because the units and the default supply pressure shown
    // there are taken from the variables afterwards.
    m_device.Send(kReadLimits, kSupplySub);
    m_device.Set("Tune Flags", flags);
    const bool readOnly = (flags & kReadOnlyTuneFlag) != 0;
    const std::optional<double> supply =
        m_hooks.inputValue(StringPrintf("%s (%s)", Text("sCL5_79").c_str(), UnitsName().c_str()),
                           m_device.Get("Default Supply Pressure"), false, readOnly);
    if (!supply) {
        return std::nullopt;
    }
    // The units are read again at this point, and the entry is checked before it reaches the
    // variable, so a refused pressure is never stored.
    if (const std::optional<std::string> refusal = SupplyPressureRefusal(
            *supply, static_cast<int>(m_device.Get("Pressure Units")), UnitsName())) {
        Message(*refusal);
        return std::nullopt;
    }
    m_device.Set("Supply Pressure", *supply);
    const std::optional<double> aggressiveness =
        m_hooks.inputValue("Aggressiveness(-9 to +9, 0: Natural):",
                           m_device.Get("Tune Aggressiveness"), true, readOnly);
    if (!aggressiveness) {
        return std::nullopt;
    }
    // The fraction is dropped before the clamp, and the variable always ends up between -9 and 9.
    m_device.Set("Tune Aggressiveness", ClampAggressiveness(static_cast<int>(*aggressiveness)));
    m_device.ClearTuneParameters();
    m_hooks.setTimer3(false);
    // Keeps the stored manual setpoint equal to the value that is sent just below.
    m_device.Set("Manual Setpoint", 50.0);
    m_device.Set("Setpoint Type", kSetpointManual);
    m_device.Set("Setpoint Value", 50.0);
    m_device.Send(kWriteSetpoint, kNoSubCommand);
    // The variables may hold edits of the page's that the device never took: what goes back
    // after the tuning is what the device holds.
    const std::optional<TuningSnapshot> before = ReadSlotZeroSet(m_device.Setup());
    // The same saved set goes to the runner and to AfterTuning, so whichever of them puts the
    // tuning back writes the same values.
    const TaskRun run = m_hooks.runTask(kAutoTuneTask, "Automatic PID Tuning", "Autotune Complete",
                                        "Autotune Failed", *supply, before);
    m_hooks.setTimer3(true);
    return AfterTuning(run, page, before);
}

// Only a finished run returns values; every other end returns none, and the page keeps what it
// had. The set is put back from here only if the tuning command went out and the runner has not
// restored it: sent and not put back means one write, any other pair means no write from here.
std::optional<TuningValues> PositionerProcedures::AfterTuning(
    const TaskRun& run, const TuningValues& page, const std::optional<TuningSnapshot>& before) {
    switch (run.end) {
        case TaskEnd::Finished:
            // The runner's end of the tuning read slot 0 into the variables, judged it and wrote
            // it back (a result code fails its row): the page only takes the tuned values.
            return TunedValues(page);
        case TaskEnd::Failed:
        case TaskEnd::Cancelled:
            // Before 189 went out no tuning ran: the device still holds its own set. Where the
            // runner ended the tuning itself (its stop, a result code) it has put the set back
            // while it held the device: one write of it.
            if (run.tuningSent && !run.tuningPutBack) {
                PutBackTuning(before);
            }
            break;
        case TaskEnd::NotStopped:
        case TaskEnd::LineLost:
        case TaskEnd::EndLost:
            // The tuning may still run, the line is gone, or the runner's own end of the tuning
            // went wrong: the runner has told why, and nothing is written over the device.
            break;
    }
    return std::nullopt;
}

// Starts from a copy of the page's values, so the direction and the last stored direction, which
// are not read here, keep what the page had. The dead zone is converted without the half step that
// ReadTuningValues adds.
TuningValues PositionerProcedures::TunedValues(const TuningValues& page) {
    TuningValues tuned = page;
    tuned.p = static_cast<int>(m_device.Get("PIDData P"));
    tuned.i = Byte(m_device.Get("PIDData I"));
    tuned.d = Byte(m_device.Get("PIDData D"));
    tuned.deadZone = m_device.Get("PIDData DEADZONE") * kDeadZoneFromDevice;
    tuned.padj = static_cast<int>(m_device.Get("PIDData PADJ"));
    tuned.boost = Byte(m_device.Get("PIDData NONLIN1"));
    tuned.positionCompensation = Byte(m_device.Get("PIDData POS_COMP"));
    tuned.beta = static_cast<int>(m_device.Get("PIDData BETA"));
    tuned.strokeTime = Byte(m_device.Get("Damping"));
    return tuned;
}

// The message covers both cases: no set was read before the tuning, or writing it back failed.
void PositionerProcedures::PutBackTuning(const std::optional<TuningSnapshot>& before) {
    // What a stopped or failed tuning left in the device is no tuning the page knows of. Only
    // the device's own set goes back, never the page's edits: without it nothing does.
    if (before && WriteBackTuning(m_device.Setup(), *before)) {
        return;
    }
    Message(kv::appkit::TuneFailedText(kTuningNotPutBack));
}

void PositionerProcedures::SetMidScale() {
    const std::optional<double> value = m_hooks.inputValue("Enter Valve Setpoint", 0.0, false, false);
    if (!value) {
        return;
    }
    // Both limits are accepted, so -5 and 160 are sent. A refused entry returns before a variable
    // has been changed.
    if (*value < -5 || *value > 160) {
        Message(Text("sQ2MON8"));
        return;
    }
    m_device.Set("Setpoint Type", kSetpointManual);
    m_device.Set("Setpoint Value", *value);
    // The manual setpoint follows only when the command was done. It is taken from the variable
    // and not from the entry, so it has whatever the variable holds after the reply.
    if (m_device.Send(kWriteSetpoint, kNoSubCommand) == kAnswered) {
        m_device.Set("Manual Setpoint", m_device.Get("Setpoint Value"));
    }
}

std::optional<std::string> PositionerProcedures::OpenStopAdjustment(const std::string& text) {
    float value = 0;
    // The limits themselves are accepted: 60 and 100 pass, 59.9 does not. Text that does not start
    // with a number gets the same message.
    if (std::sscanf(text.c_str(), "%f", &value) != 1 || value < 60 || value > 100) {
        Message(kOpenStopRange);
        return std::nullopt;
    }
    // The variable has to hold the new value before the send, so the old one is kept here and
    // restored if the device does not take the command.
    const double before = m_device.Get("adj_OpenStopAdj");
    m_device.Set("adj_OpenStopAdj", value);
    if (m_device.Send(kWriteOpenStop, 0) != kAnswered) {
        m_device.Set("adj_OpenStopAdj", before);
        Message("Failed to set Open Stop Adjustment.");
        return std::nullopt;
    }
    Message("Open Stop Adjustment was set successfully.");
    // The text has one decimal, so an entry of 75.26 is returned as "75.3".
    return Percent(value);
}

// Works on the variables alone and sends nothing; a caller that wants the device's present values
// must have them read first.
TuningValues PositionerProcedures::ReadTuningValues() {
    TuningValues v;
    v.p = static_cast<int>(m_device.Get("PIDData P"));
    v.i = Byte(m_device.Get("PIDData I"));
    v.d = Byte(m_device.Get("PIDData D"));
    v.padj = static_cast<int>(m_device.Get("PIDData PADJ"));
    // Cuts the device value to a whole number and moves it to the middle of that step: 20.0 and
    // 20.9 both count as 20.5 before scaling. IsModified uses the same formula, so a set that was
    // just read shows no difference; change the two together.
    v.deadZone = (std::trunc(m_device.Get("PIDData DEADZONE")) + 0.5) * kDeadZoneFromDevice;
    v.beta = static_cast<int>(m_device.Get("PIDData BETA"));
    v.strokeTime = Byte(m_device.Get("Damping"));
    v.boost = Byte(m_device.Get("PIDData NONLIN1"));
    v.positionCompensation = Byte(m_device.Get("PIDData POS_COMP"));
    // Equal directions keep IsModified from reporting a change of direction on a fresh set.
    v.direction = 0;
    v.lastStoredDirection = 0;
    return v;
}

// Puts the values into the variables without sending them; SendCmd173 does that afterwards. The
// argument is changed as well, because the stored direction is recorded in it for the next
// IsModified.
void PositionerProcedures::StoreTuningVariables(TuningValues& v) {
    kv::appkit::SetTuningVariables(m_device, v);
    m_device.Set("Damping", v.strokeTime);
    // The sign and the offset on the stroke time carry the direction, and a time of zero has no
    // sign to carry it, so the direction is reset.
    if (v.strokeTime == 0) {
        v.direction = 0;
        v.lastStoredDirection = 0;
        return;
    }
    // A stroke time for one direction: -t opening only, -t - 1000 closing only.
    constexpr int kClosingOffset = 1000;
    // A stroke time of 20 is stored as 20 for direction 0, as -20 for direction 1 and as -1020 for
    // direction 2. The plain value set above stays in place when neither branch applies.
    if (v.direction == 1) {
        m_device.Set("Damping", -v.strokeTime);
    } else if (v.direction == 2) {
        m_device.Set("Damping", -v.strokeTime - kClosingOffset);
    }
    v.lastStoredDirection = v.direction;
}

// Compares the page's values with the variables, not with the device. The dead zone is a scaled
// fraction and gets a tolerance of 0.01, while the whole numbers must match exactly. The last test
// reports a new direction even when the stroke time is unchanged.
bool PositionerProcedures::IsModified(const TuningValues& v) {
    const double deadZone =
        (std::trunc(m_device.Get("PIDData DEADZONE")) + 0.5) * kDeadZoneFromDevice;
    return std::fabs(v.deadZone - deadZone) > 0.01 ||
           v.beta != static_cast<int>(m_device.Get("PIDData BETA")) ||
           v.p != static_cast<int>(m_device.Get("PIDData P")) ||
           v.padj != static_cast<int>(m_device.Get("PIDData PADJ")) ||
           v.d != Byte(m_device.Get("PIDData D")) ||
           v.strokeTime != Byte(m_device.Get("Damping")) ||
           v.i != Byte(m_device.Get("PIDData I")) ||
           v.boost != Byte(m_device.Get("PIDData NONLIN1")) ||
           v.positionCompensation != Byte(m_device.Get("PIDData POS_COMP")) ||
           v.direction != v.lastStoredDirection;
}

// Call StoreTuningVariables first, since the command sends what the variables hold. The outcome is
// kept before the wait, which takes place whether or not the device took the command.
bool PositionerProcedures::SendCmd173() {
    m_device.PostProcess(kWritePid);
    const bool taken = m_device.Send(kWritePid, kNoSubCommand) == kAnswered;
    m_device.Pause(kPidSettle);
    return taken;
}

// Warns the user first, then sends the calibration, and on failure reads the pressures to show
// which sensors are out of range. Any answer but Yes ends it with nothing sent.
bool PositionerProcedures::CalibratePressureZero() {
    const int units = static_cast<int>(m_device.Get("Pressure Units"));
    if (m_hooks.ask("This operation will change zero calibration of all available\r\npressure "
                    "sensors.\r\n\r\nBefore calibrating, the air must be turned off.  And all "
                    "\r\npressures must be vented.\r\n\r\nClick Yes to perform calibration when "
                    "you are ready...\r\n ",
                    MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        return false;
    }
    // The zero calibration always sends 0; the range check guards the entry the page's family
    // shares with it.
    constexpr double kZero = 0.0;
    if (const std::optional<std::string> refusal =
            PressureValueRefusal(kZero, units, UnitsName())) {
        Message(*refusal);
        return false;
    }
    m_device.Set("Calibration Value", kZero);
    m_device.Set("Calibration Sensor", 1);
    m_device.Set("Calibration Type", 0);
    // Sent without an error box, because a failure gets its own message below with the readings in
    // it.
    if (m_device.SendQuiet(kCalibrate, kNoSubCommand) == kAnswered) {
        Message(Text("sCL5_84"));
        return true;
    }
    // Refreshes the pressures so that the readings listed in the message are current ones.
    m_device.SendQuiet(kReadPressures, kNoSubCommand);
    // The limit is 3 psi in the device's units: 3 times 0.06895 is 0.20685 bar, or 20.685 kPa.
    const double limit = units == kUnitsBar ? 0.20685 : units == kUnitsKpa ? 20.685 : 3.0;
    std::string lines[4];
    const char* const names[4] = {"Actuator Pressure 1", "Actuator Pressure 2",
                                  "Supply Pressure", "IP Pressure"};
    for (int n = 0; n < 4; ++n) {
        const double reading = m_device.Get(names[n]);
        // Only readings beyond the limit get a line. In bar, 0.25 is listed as 0.250, while 0.1
        // leaves its string empty and so adds nothing to the message.
        if (reading < -limit || reading > limit) {
            lines[n] = StringPrintf("%s = %.3f\r\n", names[n], reading);
        }
    }
    Message(StringPrintf("Calibration failed. \r\n\r\nA pressure sensor may not be in proper range "
                         "(-3 psi to +3 psi).\r\nPlease check and try again.\r\n\r\n%s%s%s%s",
                         lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str()));
    return false;
}

std::optional<std::string> PositionerProcedures::SupplyPressureRefusal(
    double value, int unitsCode, const std::string& unitsText) {
    const PressureRange range = SupplyPressureRange(unitsCode);
    // The entry is a single-precision number: compared in double precision, the limits
    // 1.379 and 137.9 themselves would be refused (their nearest floats lie just below them).
    if (!OutsideSingle(value, range.low, range.high)) {
        return std::nullopt;
    }
    // Both formats take the low limit, the high limit and the units text in this order. The kPa
    // limits are shown rounded, as 138 and 827, but the check above uses 137.9 and 827.4.
    return StringPrintf(range.format, range.low, range.high, unitsText.c_str());
}

std::optional<std::string> PositionerProcedures::PressureValueRefusal(double value, int unitsCode,
                                                                     const std::string& unitsText) {
    const double most = unitsCode == kUnitsBar ? 0.6 : unitsCode == kUnitsKpa ? 60.0 : 9.0;
    // Written as the condition for acceptance, so a value that is not a number fails it and is
    // refused. Both ends, zero and the maximum, are accepted.
    if (value >= 0.0 && value <= most) {
        return std::nullopt;
    }
    // The library text serves as the format string, so it must hold one conversion for a string
    // followed by one for a floating-point number.
    return StringPrintf(std::string(kv::rc::ProgramText("sSIG15")).c_str(), unitsText.c_str(),
                        most);
}

bool PositionerProcedures::OnCalibSignal() {
    if (m_hooks.ask(Text("sCL5_85"), MB_OKCANCEL) == IDCANCEL) {
        return false;
    }
    const std::optional<PositionerHooks::SignalEntry> entry = m_hooks.signalEntry();
    // Cancel in the dialog gives no entry, and the test in front keeps the empty entry from being
    // read.
    return entry && CalibrateSignal(entry->value, entry->high);
}

// Makes two checks before a calibration variable is touched: the entered value must fit the chosen
// end, and the raw signal must show that the device really receives a signal near it. With the
// high end and an entry of 20, the first check passes (16 to 21), but a raw reading of 4000 is
// refused because it lies below 15500.
bool PositionerProcedures::CalibrateSignal(double value, bool high) {
    struct Window {
        double low, high;
        int rawLow, rawHigh;
        const char* refusal;
    };
    constexpr Window kLow{3.5, 8, 3000, 8500, "sSIG6"};
    constexpr Window kHigh{16, 21, 15500, 21500, "sSIG10"};
    const Window& window = high ? kHigh : kLow;
    if (value < window.low || value > window.high) {
        Message(Text(window.refusal));
        return false;
    }
    // Reads the raw signal afresh, so the check judges the signal present now and not one left
    // from an earlier read.
    m_device.Send(kReadRaw, kNoSubCommand);
    const int raw = static_cast<int>(m_device.Get("Raw Signal"));
    if (raw < window.rawLow || raw > window.rawHigh) {
        Message(Text("sSIG8"));
        return false;
    }
    m_device.Set("Calibration Value", value);
    m_device.Set("Calibration Sensor", 0);
    m_device.Set("Calibration Type", high ? 1 : 0);
    // No message is added on failure, because Send, unlike SendQuiet, is the variant that shows
    // errors itself.
    if (m_device.Send(kCalibrate, kNoSubCommand) != kAnswered) {
        return false;
    }
    Message(Text("sCL5_84"));
    return true;
}

}  // namespace kv::pallas
