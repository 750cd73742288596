/*
 * Builds the row list of a set-up run and carries out its tasks on the device. StartTask resets
 * the failure flag and hands a row's code to a routine. Some routines end their row at once, while
 * others start a procedure on the device and leave the row running for the watch. The watch polls
 * the busy flag through PollDevice, stores the result status through ReadResultStatus and then has
 * EvaluateResult end the row. AutoTune passes through EvaluateResult twice, with m_phase telling
 * the two passes apart. AbortProcedure stops a running procedure and, for a tuning, restores the
 * earlier PID set.
 */
#include "setup/PallasSetupTasks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "configure/WirelessModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "overview/OverviewModes.h"
#include "overview/SetpointWrite.h"
#include "report/ReportFileNames.h"
#include "startup/PallasCommon.h"

namespace kv::pallas {

using kv::appkit::SetupRunner;
using kv::appkit::SetupTask;
using End = SetupRunner::End;

namespace {

// Command numbers as passed to Send. The kSub values are second arguments: the network ones go
// with kCmdExpanded, the limits ones with kCmdWriteLimits, and they mean nothing when sent on
// their own.
constexpr int kCmdWriteMessage = 17;
constexpr int kCmdWriteTag = 18;
constexpr int kCmdWriteLongTag = 22;
constexpr int kCmdExpanded = 31;
constexpr int kSubNetworkId = 773;
constexpr int kSubJoinKeys = 768;
constexpr int kSubJoinMode = 771;
constexpr int kCmdWritePower = 129;
constexpr int kCmdReadOutputs = 134;
constexpr int kCmdReadStatus = 136;
constexpr int kCmdForceJoin = 149;
constexpr int kCmdWriteSetpoint = 155;
constexpr int kCmdWriteOpenStop = 167;
constexpr int kCmdReadOpenStop = 169;
constexpr int kCmdWriteLimits = 171;
constexpr int kSubLimits = 179;
constexpr int kSubLimitsRate = 177;
constexpr int kCmdWritePid = 173;
constexpr int kCmdWriteDo = 175;
constexpr int kCmdFindStops = 180;
constexpr int kCmdWriteUnits = 181;
constexpr int kCmdAutoTune = 189;
constexpr int kCmdStartSignature = 190;
constexpr int kCmdReadBusy = 251;
constexpr int kCmdAbort = 253;

constexpr double kManualSetpoint = 50.0;
constexpr std::uint32_t kJoinNow = 1;
// Element of "CurrentStatus" that ResultFailed tests. The failure bits below are masks within that
// one byte.
constexpr int kResultByte = 1;
constexpr std::uint8_t kTuneFailedBit = 0x04;
constexpr std::uint8_t kSignatureFailedBit = 0x08;
constexpr std::uint8_t kTestFailedBit = 0x10;
constexpr int kStatusElements = 6;
constexpr int kAbortTries = 10;
constexpr double kFullOpenStop = 100.0;
// Factor from the raw dead zone to percent: a raw 4096 gives 25.00 and a raw 164 gives 1.00 after
// rounding to two decimals.
constexpr double kDeadZoneToPercent = 25.0 / 4096.0;
constexpr auto kSecond = std::chrono::milliseconds{1000};
constexpr auto kSetpointSettle = std::chrono::milliseconds{200};
constexpr auto kLimitsSettle = std::chrono::milliseconds{2000};
constexpr auto kWriteSettle = std::chrono::milliseconds{500};

constexpr char kStopsFailed[] = "Find Stops Failed";
constexpr char kStabilizing[] = "Stabilizing Valve";
constexpr char kTuning[] = "Running Automatic PID Tuning";
// Takes two strings. CreateReportAndBackup passes the same folder for both, as report and data
// file share it.
constexpr char kReportSaved[] = "Report saved under %s\r\nJVP data backuped under %s";
constexpr char kSaveFailed[] = "Failure during save PALLAS data:\n%s";

// Brings a text to exactly the field width: a shorter one is filled with blanks, a longer one is
// cut without notice. With width 8 and upper set, "ab12" becomes "AB12" and four blanks.
// Upper-casing goes through unsigned char because toupper is undefined for negative char values.
std::string Padded(std::string text, std::size_t width, bool upper) {
    if (upper) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    text.resize(width, ' ');
    return text;
}

// Orlent Pallas's PID set of "Reset Configuration to Defaults", after the configuration.
constexpr DeviceDefault kPallasPidDefaults[] = {
    {"PIDData P", 100},   {"PIDData I", 160},       {"PIDData D", 20},       {"PIDData PADJ", 30},
    {"PIDData BETA", -2}, {"PIDData POS_COMP", 13}, {"PIDData DEADZONE", 0}, {"PIDData NONLIN1", 4},
};
constexpr double kPallasTightShutOff = 0.0;

}  // namespace

// Gives data alone and sends nothing. ResetToDefaults stores the values in the variables and
// SendDefaults writes them out. The list ends by choosing PID selector 0, so a caller that wants
// to keep the user's selector must read it before applying the list.
std::vector<DeviceDefault> ConfigurationDefaults(double tightShutOff) {
    return {
        {"SP Characterization", 0},
        {"Near Position", 2.0},
        {"Position Error Band", 5.0},
        {"Position Limits Protected", 0},
        {"Position Limits Enabled Lower", 0},
        {"Position Limits Lower", 0},
        {"Position Limits Enabled Upper", 0},
        {"Position Limits Upper", 100.0},
        {"Position Error 1 time", 10.0},
        {"Position Error 2 time", 0},
        {"Position Error 1 enable", 0},
        {"Position Error 2 enable", 0},
        {"Position Rate Limits Enabled Lower", 0},
        {"Position Rate Limits Enabled Upper", 0},
        {"Position Rate Limits", 100.1},
        {"DO1 Value", 0},
        {"DO2 Value", 0},
        {"Tight Shutoff Enabled", 1},
        {"Tight Shut Off", tightShutOff},
        {"Bumpless Required", 0},
        {"Bumpless Speed", 10},
        {"DO1 Function", 0},
        {"DO1 Normal State", 1},
        {"DO2 Function", 0},
        {"DO2 Normal State", 1},
        {"Pressure Units", 6},
        {"Low Signal", 4.0},
        {"High Signal", 20.0},
        {"adj_OpenStopAdj", 100.0},
        {"PIDData Selector", 0},
    };
}

std::vector<SetupTask> PallasTaskList(const PallasSetupRequest& r) {
    // The order of this table is the order of execution, whatever order the request's flags were
    // set in. A request with autoTune, findStops and reset gives reset, Find Stops, AutoTune.
    // Moving a row changes the run. Standard signature and response test share one task code and
    // differ in their title.
    const std::pair<bool, SetupTask> rows[] = {
        {r.setTag, {"Set Tag and Descriptor", kTaskTagAndDescriptor}},
        {r.powerMode, {"Configure Power Mode", kTaskPowerMode}},
        {r.join, {"Join Device to Network", kTaskJoin}},
        {r.reset,
         {r.resetToDefaults ? "Reset Configuration to Defaults" : "Set Air Action", kTaskReset}},
        {r.findStops, {"Find Stops", kTaskFindStops}},
        {r.autoTune, {"AutoTune", kTaskAutoTune}},
        {r.reportAndBackup, {"Create Report & Backup", kTaskReportAndBackup}},
        {r.standardSignature, {"Standard Actuator Signature", kTaskSignature}},
        {r.responseTest, {"Response Test", kTaskSignature}},
        {r.stepTest, {"Step Response Test", kTaskStepTest}},
        {r.rampTest, {"Ramp Test", kTaskRampTest}},
        {r.extendedSignature, {"Extended Actuator Signature", kTaskExtendedSignature}},
        {r.jmzTest, {"JMZ Test", kTaskJmzTest}},
    };
    std::vector<SetupTask> tasks;
    for (const auto& [wanted, task] : rows) {
        if (wanted) {
            tasks.push_back(task);
        }
    }
    // Empty when the request asks for nothing.
    return tasks;
}

PallasSetupRequest DiagTestSetupRequest(const kv::appkit::DiagTestRequest& test) {
    using kv::appkit::DiagTestTask;
    // Starts from the defaults, so flags not set below stay false and PallasTaskList yields at
    // most one row. A task that matches none of the four yields no row.
    PallasSetupRequest request;
    request.responseTest = test.task == DiagTestTask::ResponseTest;
    request.standardSignature = test.task == DiagTestTask::StandardSignature;
    request.stepTest = test.task == DiagTestTask::StepResponse;
    request.rampTest = test.task == DiagTestTask::RampTest;
    if (request.responseTest || request.standardSignature) {
        request.speedLevel = test.speedLevel;
    }
    request.start = test.start;
    request.end = test.end;
    // One field serves two tests. A step test with stepSize 10 gives 10, a ramp test gives its
    // rampLength, and the signature and response tests give 0.
    request.third = request.stepTest ? test.stepSize : request.rampTest ? test.rampLength : 0.0F;
    return request;
}

PallasSetupTasks::PallasSetupTasks(kv::appkit::SetupDevice& device, PallasSetupHooks hooks,
                                   PallasSetupRequest request)
    : m_device(device), m_hooks(std::move(hooks)), m_request(std::move(request)) {
    // Read from m_request, as the parameter was moved from in the initializer list. Without a ramp
    // test m_ramp keeps its default state, so Drive has a ramp to run only when the request asked
    // for one.
    if (m_request.rampTest) {
        m_ramp = kv::appkit::MakeRamp(m_request.start, m_request.end, m_request.third);
    }
    // The measured tasks record into the diagnostics' curves: they start empty.
    const PallasSetupRequest& r = m_request;
    // Clearing happens once for the run, not per row, so curves from an earlier run cannot mix
    // with those recorded now. A run without a measured task leaves the existing curves as they
    // are.
    if (r.standardSignature || r.responseTest || r.stepTest || r.rampTest ||
        r.extendedSignature || r.autoTune) {
        kv::appkit::Diagnostics().diagCurves = {};
    }
}

// An outcome other than answered counts as a failure and is remembered in m_failedCommand. A later
// success does not clear it, so a routine can send several commands in a row and judge them
// together at its end.
bool PallasSetupTasks::Send(int command, int subCommand) {
    const bool done = m_device.Send(command, subCommand) == kv::appkit::kSendAnswered;
    m_failedCommand = m_failedCommand || !done;
    return done;
}

bool PallasSetupTasks::SendCanned(const char* name) {
    const bool done = m_device.SendCanned(name) == kv::appkit::kSendAnswered;
    m_failedCommand = m_failedCommand || !done;
    return done;
}

// The tasks named here reach EndTask inside their own start routine on every path, so they leave
// no procedure on the device to wait for.
bool PallasSetupTasks::FinishesAtStart(int code) const {
    return code == kTaskTagAndDescriptor || code == kTaskReset || code == kTaskJoin ||
           code == kTaskReportAndBackup;
}

void PallasSetupTasks::StartTask(SetupRunner& runner, int row, int code) {
    // Cleared for each task, or a failed command in one row would fail the rows after it.
    m_failedCommand = false;
    switch (code) {
        case kTaskTagAndDescriptor:
            SetTagAndDescriptor(runner, row);
            break;
        case kTaskPowerMode:
            ConfigurePowerMode(runner, row);
            break;
        case kTaskJoin:
            JoinDeviceToNetwork(runner, row);
            break;
        case kTaskReset:
            ResetToDefaults(runner, row);
            break;
        case kTaskFindStops:
            RunFindStops(runner, row);
            break;
        case kTaskAutoTune:
            StartAutoTune(runner, row);
            break;
        case kTaskReportAndBackup:
            CreateReportAndBackup(runner, row);
            break;
        case kTaskSignature:
            StartStandardSignature(runner, row);
            break;
        default:
            // The step, extended signature and JMZ tests are only watched; the ramp is driven.
            break;
    }
}

// Loads the variables first and then sends the commands that carry them. A failed command does not
// stop the following ones: the row fails at the end if any went unanswered, and the parts the
// device took remain written.
void PallasSetupTasks::SetTagAndDescriptor(SetupRunner& runner, int row) {
    m_device.SetText("Tag", Padded(m_request.tag, kTagWidth, true));
    if (m_hooks.writeLongTag) {
        m_device.SetText("longTag", Padded(m_request.longTag, kLongTagWidth, false));
    }
    m_device.SetText("Descriptor", Padded(m_request.descriptor, kDescriptorWidth, true));
    m_device.SetText("Message", Padded(m_request.message, kMessageWidth, true));
    Send(kCmdWriteTag);
    Send(kCmdWriteMessage);
    if (m_hooks.writeLongTag) {
        Send(kCmdWriteLongTag);
    }
    runner.EndTask(row, m_failedCommand ? End::Failed : End::Finished);
}

void PallasSetupTasks::ConfigurePowerMode(SetupRunner& runner, int row) {
    m_device.Set("adapter_power", m_request.adapterPower);
    Send(kCmdWritePower);
    runner.EndTask(row, m_failedCommand ? End::Failed : End::Finished);
}

// The order is fixed: force join, network id, keys, then join mode and shed time. Each variable is
// set before the command that sends it. The steps go on after a failure, so the keys are also
// forgotten when a write was not answered.
void PallasSetupTasks::JoinDeviceToNetwork(SetupRunner& runner, int row) {
    static constexpr const char* kKeyNames[kJoinKeys] = {"join_key_1", "join_key_2",
                                                         "join_key_3", "join_key_4"};
    Send(kCmdForceJoin);
    m_device.Set("network_id", m_request.networkId);
    Send(kCmdExpanded, kSubNetworkId);
    for (int k = 0; k < kJoinKeys; ++k) {
        m_device.Set(kKeyNames[k], m_request.joinKeys[static_cast<std::size_t>(k)]);
    }
    {
        // Goes through SendSecret instead of Send because of what it carries, so the failure flag
        // has to be updated by hand here.
        const bool done =
            m_device.SendSecret(kCmdExpanded, kSubJoinKeys) == kv::appkit::kSendAnswered;
        m_failedCommand = m_failedCommand || !done;
    }
    // The keys are secrets: nothing after this (the backup's data file above all) may carry them.
    for (const char* name : kKeyNames) {
        m_device.Forget(name);
    }
    m_device.Set("join_mode", kJoinNow);
    m_device.Set("join_shed_time", kJoinShedTime);
    Send(kCmdExpanded, kSubJoinMode);
    runner.EndTask(row, m_failedCommand ? End::Failed : End::Finished);
}

// Returns true when the device is in setup mode, asking for the change at most once. The hook has
// no result of its own, so the mode variable is read again afterwards. A declined or failed
// change, or a missing hook, gives false, and the callers then cancel their row.
bool PallasSetupTasks::EnsureSetupMode() {
    if (static_cast<int>(m_device.Get("Device Mode")) == kModeSetup) {
        return true;
    }
    if (m_hooks.goSetup) {
        m_hooks.goSetup();
    }
    return static_cast<int>(m_device.Get("Device Mode")) == kModeSetup;
}

// Serves two rows, "Reset Configuration to Defaults" and "Set Air Action". Both need setup mode
// and refresh the pages, but the default values are stored and sent only for the first.
void PallasSetupTasks::ResetToDefaults(SetupRunner& runner, int row) {
    if (!EnsureSetupMode()) {
        runner.EndTask(row, End::Canceled);
        return;
    }
    // Saved before the defaults overwrite it with 0. With selector 2, the defaults set 0, the PID
    // set is written and slot 0 is read, and then 2 is put back into the variable.
    const double selector = m_device.Get("PIDData Selector");
    if (m_request.resetToDefaults) {
        for (const DeviceDefault& d : ConfigurationDefaults(kPallasTightShutOff)) {
            m_device.Set(d.name, d.value);
        }
        // The PID values follow the configuration list and go out separately, by kCmdWritePid
        // after SendDefaults.
        for (const DeviceDefault& d : kPallasPidDefaults) {
            m_device.Set(d.name, d.value);
        }
        // The language lives in the program, not in the device: no command carries it.
        if (m_hooks.resetLanguage) {
            m_hooks.resetLanguage();
        }
        SendDefaults();
        m_device.PostProcess(kCmdWritePid);
        Send(kCmdWritePid);
        SendCanned("Read PID Slot 0");
        m_device.Set("PIDData Selector", selector);
    }
    if (m_hooks.refreshPages) {
        m_hooks.refreshPages();
    }
    runner.EndTask(row, m_failedCommand ? End::Failed : End::Finished);
}

// Expects the defaults to be in the variables already. It returns nothing: a write that is not
// answered shows in m_failedCommand, which the caller checks, and the remaining writes still go
// out.
void PallasSetupTasks::SendDefaults() {
    SendCanned("Write Position Control Limits");
    Send(kCmdWriteLimits, kSubLimits);
    Send(kCmdWriteLimits, kSubLimitsRate);
    m_device.Pause(kLimitsSettle);
    Send(kCmdWriteDo);
    Send(kCmdReadOutputs);
    m_device.Pause(kWriteSettle);
    // Without a commandAllowed hook the units are written. When the hook refuses, both the write
    // and its pause are skipped and the row is not failed for it.
    if (!m_hooks.commandAllowed || m_hooks.commandAllowed(kCmdWriteUnits)) {
        Send(kCmdWriteUnits);
        m_device.Pause(kWriteSettle);
    }
    Send(kCmdWriteOpenStop, 0);
}

// An answered start leaves the row running on purpose, and EvaluateFindStops ends it once the
// watch has a result. Ending it here would report success before the stops were found.
void PallasSetupTasks::RunFindStops(SetupRunner& runner, int row) {
    if (!EnsureSetupMode()) {
        runner.EndTask(row, End::Canceled);
        return;
    }
    // A procedure the device never started has no result to wait for.
    if (!Send(kCmdFindStops)) {
        runner.EndTask(row, End::Failed);
    }
}

// std::tm counts years from 1900 and months from 0, so March 2024 is stored as year 124 and month
// 2. The name carries the local time to the second.
std::filesystem::path PallasSetupTasks::BackupPath(const std::filesystem::path& folder,
                                                   const std::string& tag) {
    const kv::platform::LocalTime now = kv::platform::GetLocalTime();
    std::tm time{};
    time.tm_year = now.year - 1900;
    time.tm_mon = now.month - 1;
    time.tm_mday = now.day;
    time.tm_hour = now.hour;
    time.tm_min = now.minute;
    time.tm_sec = now.second;
    return folder / (kv::appkit::TimeStampedName(tag, time) + ".dp2");
}

void PallasSetupTasks::CreateReportAndBackup(SetupRunner& runner, int row) {
    // The path is fixed before the report is written, so the time in the backup's name is that of
    // the task's start and not of the report's end.
    const std::filesystem::path path = BackupPath(m_hooks.tempFolder, m_device.GetText("Tag"));
    // The report comes first, and no backup is tried without it. A missing hook counts as a failed
    // report.
    if (!m_hooks.createReport || !m_hooks.createReport()) {
        runner.EndTask(row, End::Failed);
        return;
    }
    // An empty optional means saved. A missing hook gives an optional holding an empty text, which
    // still has a value and therefore fails the row.
    const std::optional<std::string> error =
        m_hooks.saveBackup ? m_hooks.saveBackup(path) : std::optional<std::string>("");
    if (error) {
        m_hooks.message(kv::hartcmds::StringPrintf(kSaveFailed, error->c_str()));
        runner.EndTask(row, End::Failed);
        return;
    }
    // The row ends before the message is shown, so its result does not wait for the message hook
    // to return.
    runner.EndTask(row, End::Finished);
    const std::string folder = m_hooks.tempFolder.string();
    m_hooks.message(kv::hartcmds::StringPrintf(kReportSaved, folder.c_str(), folder.c_str()));
}

// ---- AutoTune -----------------------------------------------------------------------------

void PallasSetupTasks::StartAutoTune(SetupRunner& runner, int row) {
    // First of AutoTune's two stages: brings the valve to a manual set point of 50 and leaves the
    // row running. The tuning command itself goes out later, from RunAutoTune, when the watch next
    // has the row evaluated.
    runner.SetTaskState(row, kv::appkit::kLampYellow, kStabilizing);
    if (m_hooks.setSupplyPressure) {
        m_hooks.setSupplyPressure(m_request.supplyPressure);
    }
    if (!EnsureSetupMode()) {
        runner.EndTask(row, End::Canceled);
        return;
    }
    m_device.Set("Manual Setpoint", kManualSetpoint);
    m_device.Set("Setpoint Type", kSetpointManual);
    m_device.Set("Setpoint Value", m_device.Get("Manual Setpoint"));
    if (!Send(kCmdWriteSetpoint)) {
        runner.EndTask(row, End::Failed);
        return;
    }
    // Has to happen before the tuning is sent, because a tuning overwrites slot 0 and the old set
    // could not be read afterwards.
    m_setBefore = SetBeforeTuning();
    m_device.Pause(kSetpointSettle);
    // Set last, when every step has succeeded. The paths that end the row early leave the phase
    // unchanged.
    m_phase = kAutoTuneStabilizing;
}

// An empty snapshot means the old set is unknown. The later steps take that as having nothing to
// put back, and do not fall back on the variables' present values.
TuningSnapshot PallasSetupTasks::SetBeforeTuning() {
    if (m_request.tuningReadByPage) {
        return m_request.deviceTuning.value_or(TuningSnapshot{});
    }
    // As a page does after its set point: the variables may hold what the device never took (an
    // edit, the values a reset keeps in memory over its writes), the device's own set goes back.
    return ReadSlotZeroSet(m_device).value_or(TuningSnapshot{});
}

void PallasSetupTasks::TellNotPutBack() {
    if (!m_request.tuningReadByPage) {
        m_hooks.message(kv::appkit::TuneFailedText(kTuningNotPutBack));
    }
}

// Second stage, entered from EvaluateAutoTune once the valve has settled. The hooks below keep
// m_phase and m_tuningSent in line with what the device is known to have begun, and AbortProcedure
// relies on that phase to decide whether a set must be restored.
void PallasSetupTasks::RunAutoTune(SetupRunner& runner, int row) {
    runner.SetTaskState(row, kv::appkit::kLampYellow, kTuning);
    m_device.Set("Default Supply Pressure", m_device.Get("Supply Pressure"));
    // A start without an answer is asked of the device: 251's busy flag, from answers only.
    kv::appkit::TuneStartHooks start;
    start.send = [this] { return SendAutoTune(); };
    start.poll = [this] {
        return kv::appkit::CheckTuningStartByBusyFlag(m_device, kCmdReadBusy, "Busy Flag");
    };
    start.markRunning = [this] { m_phase = kAutoTuneTuning; };
    // Refused, or idle at every check: no tuning ran, so nothing of one is put back.
    start.markNotTaken = [this] {
        m_phase = kAutoTuneDone;
        m_tuningSent = false;
    };
    start.message = [this](const std::string& text) { m_hooks.message(text); };
    kv::appkit::StartTuningOnDevice(runner, row, start);
}

// Calls the device directly because the callers need the exact outcome, which Send reduces to true
// or false. A refused command sets the failure flag but not m_tuningSent, a lost reply sets both,
// and an answered one sets m_tuningSent alone.
int PallasSetupTasks::SendAutoTune() {
    const int outcome = m_device.Send(kCmdAutoTune);
    // Only a refusal is the device's word that it began nothing: a reply lost, busy or delayed
    // may follow a 189 it took.
    m_tuningSent = m_tuningSent || outcome != kv::appkit::kSendRefused;
    m_failedCommand = m_failedCommand || outcome != kv::appkit::kSendAnswered;
    return outcome;
}

// Reads the variables and asks nothing of the device, so the result depends on what was last read
// or set. Whole values are truncated toward zero, not rounded: 12.9 becomes 12.
PidValues PallasSetupTasks::ReadPidValues() {
    const auto whole = [this](const char* name) { return static_cast<int>(m_device.Get(name)); };
    PidValues v;
    v.p = whole("PIDData P");
    v.i = whole("PIDData I");
    v.d = whole("PIDData D");
    v.padj = whole("PIDData PADJ");
    v.beta = whole("PIDData BETA");
    v.nonlin1 = whole("PIDData NONLIN1");
    v.posComp = whole("PIDData POS_COMP");
    v.deadZone =
        kv::hartcmds::StringPrintf("%0.2f", m_device.Get("PIDData DEADZONE") * kDeadZoneToPercent);
    return v;
}

std::string PallasSetupTasks::AutoTuneErrorText(int resultCode) {
    return kv::appkit::AutoTuneResultText(resultCode);
}

namespace {

// The values from before a tuning, in place of what it left there.
void PutBack(kv::appkit::SetupDevice& device, const TuningSnapshot& before) {
    for (const auto& [name, value] : before) {
        device.Set(name.c_str(), value);
    }
}

}  // namespace

// Both steps must succeed. If the slot choice is not answered, the second read is not made, as it
// could bring in another slot's values.
bool ReadSlotZeroTuning(kv::appkit::SetupDevice& device) {
    // Without the slot chosen 216 reads another one.
    return device.SendCanned("Read PID Slot 0") == kv::appkit::kSendAnswered &&
           kv::appkit::ReadTunedValues(device);
}

// Overwrites the PID variables as a side effect, so edits not yet sent are replaced by the
// device's values.
std::optional<TuningSnapshot> ReadSlotZeroSet(kv::appkit::SetupDevice& device) {
    if (!ReadSlotZeroTuning(device)) {
        return std::nullopt;
    }
    TuningSnapshot set;
    for (const char* name : kTuningSet) {
        set[name] = device.Get(name);
    }
    return set;
}

std::string EndSlotZeroTuning(kv::appkit::SetupDevice& device, const TuningSnapshot& before) {
    // The tuning leaves its values in slot 0.
    return kv::appkit::EndTuning(
        device, [&device] { return ReadSlotZeroTuning(device); },
        [&device, &before] {
            // The tuning reports its result code in the place of beta. It is copied out first
            // because putting the old set back may replace that variable, and the text returned
            // must still describe the code.
            const int resultCode = static_cast<int>(device.Get("PIDData BETA"));
            // Below kBetaError the value is taken as a real beta and the tuned set stays. With an
            // empty snapshot PutBack changes nothing, so the values read stay in the variables.
            if (resultCode >= kBetaError) {
                PutBack(device, before);
            }
            return kv::appkit::AutoTuneResultText(resultCode);
        });
}

// The variables take the old set even when the write fails, so after false they may differ from
// what the device holds.
bool WriteBackTuning(kv::appkit::SetupDevice& device, const TuningSnapshot& before) {
    PutBack(device, before);
    return kv::appkit::WriteTunedValues(device);
}

void PallasSetupTasks::FinishAutoTune(SetupRunner& runner, int row) {
    m_phase = kAutoTuneDone;
    // Taken before EndSlotZeroTuning reads the tuned set into the same variables. Later, the
    // dialog would show the new values on both sides.
    const PidValues before = ReadPidValues();
    const std::string error = EndSlotZeroTuning(m_device, m_setBefore);
    if (!error.empty()) {
        // Two kinds of failure share this path: a lost exchange, where it is unknown what the
        // device holds, and a result code, where the device answered and reported a bad tuning.
        const bool lost = kv::appkit::IsTuningExchangeLost(error);
        if (lost) {
            runner.EndLost();
        }
        // A result code: the set from before went back with the write of the tuned values.
        m_tuningPutBack = !lost && !m_setBefore.empty();
        m_hooks.message(kv::appkit::TuneFailedText(error));
        // With no earlier set known, nothing could be restored after the result code, so this is
        // told as a second message.
        if (!lost && m_setBefore.empty()) {
            TellNotPutBack();
        }
        runner.EndTask(row, End::Failed);
        return;
    }
    if (m_hooks.refreshPages) {
        m_hooks.refreshPages();
    }
    // The row ends here: a watch or a Cancel after the write-back must not judge the tuning
    // again, nor have the set from before put back over it.
    runner.EndTask(row, End::Finished);
    // Must be set before CheckStepRead, which passes the frame to AnalyseResponse.
    m_frame = {40.0, 45.0, 6.0};
    // Offline skips the check step altogether, so neither the graph nor the message about an
    // unread check appears. A missing hook means online.
    const bool offline = m_hooks.offline && m_hooks.offline();
    // The tuning was written back: a check step that cannot be read leaves it standing.
    if (!offline && CheckStepRead() && m_hooks.showGraph) {
        m_hooks.showGraph();
    }
    // Shown whatever became of the check step, since the tuned values are valid without it.
    if (m_hooks.showPidValues) {
        m_hooks.showPidValues(before, ReadPidValues());
    }
}

bool PallasSetupTasks::CheckStepRead() {
    // Without a revision hook the samples are read with revision 0. An analysis that succeeds
    // fills the diagnostics' curves, which the graph shown afterwards relies on.
    const std::vector<int> words = kv::appkit::ReadSampleWords(
        m_device, m_hooks.revision ? m_hooks.revision() : 0, m_hooks.responseOptions);
    if (kv::appkit::AnalyseResponse(words, m_frame, kv::appkit::Diagnostics().diagCurves,
                                    m_hooks.responseOptions)) {
        return true;
    }
    m_hooks.message(std::string(kv::appkit::kNoDataFound) + "\r\n" + kTunedNotChecked);
    return false;
}

void PallasSetupTasks::EvaluateAutoTune(SetupRunner& runner, int row) {
    // Only a running row is judged, and every end of the tuning (not taken, finished, failed,
    // stopped) ends it: the row still runs only while the valve steadies or the device tunes.
    if (m_phase == kAutoTuneStabilizing) {
        // The first evaluation means that the valve has settled, not that a result exists, so the
        // result bits are not looked at and the tuning is started instead.
        RunAutoTune(runner, row);
    } else if (ResultFailed(kTuneFailedBit)) {
        runner.EndTask(row, End::Failed);
    } else {
        FinishAutoTune(runner, row);
    }
}

// ---- signature and measurements -------------------------------------------------------------

void PallasSetupTasks::StartStandardSignature(SetupRunner& runner, int /*row*/) {
    // Also starts the response test, which has the same task code. The variables must hold the
    // speed level before kCmdStartSignature goes out.
    m_device.Set("Speed Level", m_request.speedLevel);
    if (m_hooks.setDiagTest) {
        m_hooks.setDiagTest(1);
    }
    m_device.Set("Param3", 0);
    Send(kCmdStartSignature);
    // The start command's own answer does not decide here: what counts is whether the measurement
    // is seen to begin. If it is not, the whole run is cancelled, not just this row.
    if (!StartMeasurement()) {
        m_hooks.message(kv::appkit::kMeasurementNotStarted);
        runner.CancelAll();
    }
}

bool PallasSetupTasks::StartMeasurement() {
    kv::appkit::MeasurementStart start;
    start.offline = m_hooks.offline && m_hooks.offline();
    start.softMux = m_hooks.softMux && m_hooks.softMux();
    start.deviceIdle = [this] { return IsDeviceIdle(); };
    return kv::appkit::WaitMeasurementStarted(m_device, start);
}

// m_ramp is a member so that it lasts from one call to the next. The recorded points go to the
// same curves the constructor emptied.
bool PallasSetupTasks::Drive(SetupRunner& runner, int row) {
    return kv::appkit::DriveRampRow(runner, row, m_ramp, m_device,
                                    kv::appkit::Diagnostics().diagCurves);
}

// ---- the watch -------------------------------------------------------------------------------

bool PallasSetupTasks::IsDeviceIdle() {
    return m_device.SendQuiet(kCmdReadBusy) == kv::appkit::kSendAnswered &&
           static_cast<int>(m_device.Get("Busy Flag")) == 0;
}

// Idle needs both an answer and a busy flag of 0. Statuses -2 and -3 count as lost; any other
// unanswered status is taken as busy, so the watch goes on and does not judge a procedure that may
// still run.
PallasSetupTasks::Poll PallasSetupTasks::PollDevice() {
    const int status = m_device.SendQuiet(kCmdReadBusy);
    if (status == -2 || status == -3) {
        return Poll::Lost;
    }
    return status == kv::appkit::kSendAnswered && static_cast<int>(m_device.Get("Busy Flag")) == 0
               ? Poll::Idle
               : Poll::Busy;
}

// Returns true even when the read failed. The failure is kept in m_resultRead, through which
// ResultFailed then fails the row.
bool PallasSetupTasks::ReadResultStatus() {
    m_resultRead = m_device.SendQuiet(kCmdReadStatus) == kv::appkit::kSendAnswered;
    return true;
}

bool PallasSetupTasks::ResultFailed(std::uint8_t bit) {
    const auto bits = m_device.GetAt("CurrentStatus", kResultByte);
    // Three cases count as failed: the read was not answered, the byte is missing, or the bit is
    // set. A byte of 0x14 fails a test of 0x04 or 0x10 but passes one of 0x08.
    return !m_resultRead || !bits.has_value() || (static_cast<std::uint8_t>(*bits) & bit) != 0;
}

void PallasSetupTasks::EvaluateFindStops(SetupRunner& runner, int row) {
    if (ResultFailed(kStopsFailedBit)) {
        runner.EndTask(row, End::Failed);
        // The dialog states that the stops failed, so it is shown only when the device really
        // reported it. After an unread status the row fails without the dialog.
        if (m_resultRead && m_hooks.errorDialog) {
            m_hooks.errorDialog(kStopsFailed);
        }
        // The following tasks are dropped, as they would otherwise run on a device whose stops are
        // not established.
        runner.CancelRemaining();
        return;
    }
    runner.EndTask(row, End::Finished);
    m_device.Send(kCmdReadOpenStop, 0);
    // Both sides are rounded to whole percent, so 99.6 passes as 100 while 99.4 brings up the
    // message. The row has already ended as finished, and this is a hint that does not change its
    // result.
    if (std::lround(m_device.Get("adj_OpenStopAdj")) != std::lround(kFullOpenStop)) {
        m_hooks.message(m_hooks.openStopMessage);
    }
}

void PallasSetupTasks::EvaluateResult(SetupRunner& runner, int row, int code) {
    switch (code) {
        case kTaskFindStops:
            EvaluateFindStops(runner, row);
            break;
        case kTaskAutoTune:
            EvaluateAutoTune(runner, row);
            break;
        case kTaskSignature:
            runner.EndTask(row, ResultFailed(kSignatureFailedBit) ? End::Failed : End::Finished);
            break;
        case kTaskStepTest:
            // The status is read afresh here, so the bit tested does not come from an earlier
            // read.
            ReadResultStatus();
            runner.EndTask(row, ResultFailed(kTestFailedBit) ? End::Failed : End::Finished);
            break;
        case kTaskExtendedSignature:
            runner.EndTask(row, ResultFailed(kTestFailedBit) ? End::Failed : End::Finished);
            break;
        case kTaskJmzTest:
            // Ends as finished without testing a result bit.
            runner.EndTask(row, End::Finished);
            break;
        default:
            break;
    }
}

void PallasSetupTasks::AbortProcedure(SetupRunner& runner, int code) {
    if (code == kTaskRampTest) {
        return;  // the runner drives the ramp itself: it stops with the next tick
    }
    // The stop must be confirmed before anything is written back, since a tuning still running
    // could overwrite the restored values.
    const kv::appkit::StopSeen stop = StopProcedure(runner);
    if (stop != kv::appkit::StopSeen::Confirmed) {
        // The device may still run the procedure: a tuning's values are not put back under it.
        runner.StopNotConfirmed(stop);
        m_hooks.message(ProgramString("sWAIT1"));
        return;
    }
    // While the valve is still settling no tuning has been sent, so slot 0 is unchanged and there
    // is nothing to restore.
    if (code == kTaskAutoTune && m_phase == kAutoTuneTuning) {
        PutBackStoppedTuning(runner);
    }
}

// Each try sends the abort, waits a second and then asks for the busy flag, which gives the device
// time to stop. A device that answers but stays busy gets ten tries with 10 seconds of pauses.
// Unanswered tries wait twice as long, up to 20 seconds in all.
kv::appkit::StopSeen PallasSetupTasks::StopProcedure(SetupRunner& runner) {
    // Quiet: a stop not taken is told once, by "sWAIT1", not by a box for each try.
    for (int attempt = 0; attempt < kAbortTries; ++attempt) {
        const int status = m_device.SendQuiet(kCmdAbort);
        m_device.Pause(kSecond);
        if (status == kv::appkit::kSendAnswered && IsDeviceIdle()) {
            return kv::appkit::StopSeen::Confirmed;
        }
        // A negative status is counted against the line together with the polls the watch has
        // already lost, so a dead line ends the loop early instead of using up all the tries.
        if (status < 0 && runner.LineLostWithOneMore()) {
            return kv::appkit::StopSeen::LineLost;
        }
        if (status != kv::appkit::kSendAnswered) {
            m_device.Pause(kSecond);
        }
    }
    return kv::appkit::StopSeen::NotConfirmed;
}

void PallasSetupTasks::PutBackStoppedTuning(SetupRunner& runner) {
    // Leaves the tuning phase first, so a second abort does not restore the set again.
    m_phase = kAutoTuneDone;
    if (m_setBefore.empty()) {
        // The variables may hold edits the device never took: none of them goes out.
        TellNotPutBack();
        return;
    }
    // Set before the write is tried: a failed attempt counts too, because it is reported right
    // below and a page should not repeat it.
    m_tuningPutBack = true;
    if (!WriteBackTuning(m_device, m_setBefore)) {
        m_hooks.message(kv::appkit::TuneFailedText(kv::appkit::kTunedValuesNotWritten));
        runner.EndLost();
        runner.EndTask(runner.CurrentRow(), End::Failed);
    }
}

}  // namespace kv::pallas
