/*
 * Carries out the rows of a setup run on a positioner: each row is started, watched until the
 * device is idle, then judged or led into its next part. StartTask clears the row's state and
 * sends the first commands; EvaluateResult picks up after the device's own run and either ends the
 * row or starts the next recording. Between those calls m_phase, m_tunePhase, m_readingSegment and
 * the step ends remember how far the row has come. m_taskDone tells a finished row from one that
 * has started another part. What differs between programs comes in through optional hooks and
 * options.
 */
#include "setup/BoundProcedureTasks.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/PaddedText.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "status/LampColors.h"

namespace kv::appkit {

using End = SetupRunner::End;

namespace {

namespace cmd {
constexpr int kReadDynamics = 3;
constexpr int kWriteMessage = 17;
constexpr int kWriteTag = 18;
constexpr int kReadAddlStatus = 48;
constexpr int kReadStatus = 136;
constexpr int kClearFaults = 138;
constexpr int kSetManualMode = 135;
constexpr int kSetSetupMode = 150;
constexpr int kSetValvePosition = 156;
constexpr int kWriteOpenStop = 167;
constexpr int kRunExtDiag = 195;
constexpr int kWriteSetpoint = 155;
constexpr int kWriteConfig = 165;
constexpr int kReadOpenStop = 169;
constexpr int kWriteErrorLimits = 175;
constexpr int kFindStops = 180;
constexpr int kWriteSignals = 181;
constexpr int kAutoTune = 189;
constexpr int kRunDiag = 190;
constexpr int kTestProcess = 251;
constexpr int kStopProcess = 253;
}  // namespace cmd

constexpr int kTaskModeSetup = 0;
constexpr std::size_t kTaskTagWidth = 8;
constexpr std::size_t kDescriptorWidth = 16;
constexpr std::size_t kMessageWidth = 32;

// The name fits while airBitMeansClose is false; with that option true, RunAirActionTask sets this
// bit for air to close.
constexpr std::uint8_t kAirToOpenBit = 0x02;  // "ConfigFlags1"
// "FaultCode2" bits of the device's own runs.
constexpr std::uint8_t kStopsFailedBit = 0x02;
constexpr std::uint8_t kTuneFailedBit = 0x04;
constexpr std::uint8_t kSignatureFailedBit = 0x08;
constexpr std::uint8_t kTestFailedBit = 0x10;
constexpr std::uint8_t kStopsFlagBit = 0x80;
// "FaultCode4" bits of the memory-recording positioners.
constexpr std::uint8_t kStopsFailedBit4 = 0x01;
constexpr std::uint8_t kRecordingFailedBit4 = 0x08;
constexpr int kTypeStep = 1;
constexpr int kTypeExtended = 2;
constexpr int kTypeJmz = 4;
// The JMZ test's way back, read from its own blocks after the way out.
constexpr int kJmzWayOut = 1;
constexpr int kJmzWayBack = 3;
// Between two parts of a long recording's read: the runner's dialog takes its input and
// repaints before the next part holds the line.
constexpr int kSegmentReadTickMs = 50;
constexpr double kCentredLow = 40.0;
constexpr double kCentredHigh = 60.0;
constexpr int kErrorLimitsCommand = 175;
// Follows the first stop taken by the device; the longer settle time below follows the second,
// before the outcome is judged.
constexpr auto kRepeatStopPause = std::chrono::milliseconds{2000};
constexpr auto kTaskStopSettle = std::chrono::milliseconds{4000};

constexpr int kDiagSignature = 1;
constexpr int kDiagExtended = 2;
constexpr int kDiagStep = 3;
constexpr int kDiagJmz = 5;
constexpr int kSetpointPercent = 1;
constexpr double kTuneSetpoint = 50.0;
constexpr double kFullOpenStop = 100.0;
constexpr double kStepTolerance = 0.01;
constexpr int kTaskFineSpeedFactor = 8;  // buffer firmware: rate x 8
constexpr int kCoarseSpeedFactor = 4;  // older firmware: rate x 4
// Bounds both ways of stopping, and unanswered or busy sends use up tries too. With the idle
// check, ten stops taken by a device that stays busy cost 10 x 2 = 20 seconds of pauses before the
// stop is given up.
constexpr int kAbortTries = 10;

// The tuning's check step that the device records at its end.
constexpr double kCheckStepStart = 40.0;
constexpr double kCheckStepEnd = 45.0;
constexpr double kLongCheckStepEnd = 60.0;
constexpr int kCheckStepSeconds = 6;

constexpr auto kSecond = std::chrono::milliseconds{1000};
constexpr auto kConfigSettle = std::chrono::milliseconds{2000};
constexpr auto kWriteSettle = std::chrono::milliseconds{500};
constexpr auto kSetpointSettle = std::chrono::milliseconds{200};

// The factory values "Set Air Action and Defaults" writes (besides "ConfigFlags1").
constexpr FactoryValue kFactoryValues[] = {
    {"PresUnits", 6},          {"ConfigFlags2", 1},
    {"ConfigFlags3", 0},       {"ConfigFlags4", 0},
    {"NearPosition", 1.0},     {"PositionErrorBand", 5.0},
    {"LowPositionLimit", 0.0}, {"HighPositionLimit", 100.0},
    {"PositionTime1", -1.0},   {"PositionTime2", -1.0},
    {"PosErr1Enable", 0},      {"PosErr2Enable", 0},
    {"Switch1Value", 0.0},     {"Switch2Value", 0.0},
    {"TightShutoff", 0.0},     {"BumplessSpeed", 10},
    {"Language", 0},           {"Switch1Type", 0},
    {"Switch2Type", 0},        {"LowSignal", 4.0},
    {"HighSignal", 20.0},
};

// The field starts at its full width in blanks, so a tag shorter than 8 characters has something
// to stand in; the descriptor uses 16 and the message 32.
std::string Upper(const std::string& text, std::size_t width) {
    std::string field(width, ' ');
    kv::devframework::CopyUpperPadded(text, field);
    return field;
}

}  // namespace

// The table's order is the order of the rows, whatever order the choices were made in: with
// findStops and autoTune set, Find Stops comes before AutoTune. The standard signature and the
// response test share one code, so both are started and judged alike and differ only in their
// row's name. A request with nothing set gives an empty list.
std::vector<SetupTask> ProcedureTaskList(const ProcedureRequest& r, const char* rampName) {
    const std::pair<bool, SetupTask> rows[] = {
        {r.setTag, {"Set Tag and Descriptor", kProcTagAndDescriptor}},
        {r.airAction,
         {r.defaults ? "Set Air Action and Defaults" : "Set Air Action", kProcAirAction}},
        {r.findStops, {"Find Stops", kProcFindStops}},
        {r.autoTune, {"AutoTune", kProcAutoTune}},
        {r.reportAndBackup, {"Create Report & Backup", kProcReportAndBackup}},
        {r.standardSignature, {"Standard Actuator Signature", kProcSignature}},
        {r.responseTest, {"Response Test", kProcSignature}},
        {r.stepTest, {"Step Response Test", kProcStepTest}},
        {r.rampTest, {rampName, kProcRampTest}},
        {r.extendedSignature, {"Extended Actuator Signature", kProcExtendedSignature}},
        {r.jmzTest, {"JMZ Test", kProcJmzTest}},
    };
    std::vector<SetupTask> tasks;
    for (const auto& [wanted, task] : rows) {
        if (wanted) {
            tasks.push_back(task);
        }
    }
    return tasks;
}

std::pair<SetupTexts, ProcedureRequest> DiagTestProcedure(const DiagTestRequest& test) {
    SetupTexts texts;
    texts.caption = test.caption;
    texts.done = test.completeText;
    texts.failed = test.failedText;
    texts.title = test.heading;
    ProcedureRequest request;
    // Comparing the task with each kind sets at most one of these flags, so the request leads to a
    // single row.
    request.standardSignature = test.task == DiagTestTask::StandardSignature;
    request.responseTest = test.task == DiagTestTask::ResponseTest;
    request.stepTest = test.task == DiagTestTask::StepResponse;
    request.rampTest = test.task == DiagTestTask::RampTest;
    request.extendedSignature = test.task == DiagTestTask::ExtendedSignature;
    request.speedCode = test.speedLevel;
    request.startValue = test.start;
    request.endValue = test.end;
    // stepOrPoints has a different meaning for each test: the size of a step, the length of the
    // ramp or the speed of the extended signature. Only the code that runs the matching task may
    // interpret it.
    switch (test.task) {
        case DiagTestTask::StepResponse:
            request.stepOrPoints = test.stepSize;
            request.stepDuration = test.time;
            request.roundTrip = test.direction == 1;
            request.sampleRate = test.sampleRate;
            break;
        case DiagTestTask::RampTest:
            request.stepOrPoints = test.rampLength;
            break;
        case DiagTestTask::ExtendedSignature:
            request.stepOrPoints = test.speed;
            request.stepDuration = 0;
            request.sampleRate = test.sampleRate;
            break;
        case DiagTestTask::ResponseTest:
        case DiagTestTask::StandardSignature:
            break;
    }
    return {texts, request};
}

SetupTexts ProcedureRunTexts(const std::string& caption, const std::string& heading,
                             const std::string& completion) {
    SetupTexts texts;
    texts.caption = caption;
    texts.title = heading;
    texts.done = completion;
    texts.failed = completion + kProcedureFailedSuffix;
    return texts;
}

// Turns the status and response word of one probe into a verdict, and the order of the tests
// matters. A lost exchange is settled first, because its response word says nothing about the
// device. With status 1 and no communication error, word 0x2000 gives Busy and word 0 gives Idle.
SetupTaskSet::Poll BusyProbeOf(int status, int responseWord, bool multiplexer) {
    constexpr int kServerBusy = -2;
    constexpr int kTimeOut = -3;
    constexpr int kBusyBit = 0x2000;
    using Poll = SetupTaskSet::Poll;
    if (status == kServerBusy || status == kTimeOut) {
        return Poll::Lost;
    }
    if (multiplexer && status == kSendMuxBusy) {
        return Poll::Busy;
    }
    // Comes before the busy bit, so that a word reporting a communication error is not also read
    // as the device's answer about being busy.
    if (IsCommErrorReply(responseWord)) {
        return Poll::Lost;
    }
    if ((responseWord & kBusyBit) != 0) {
        return Poll::Busy;
    }
    // Idle needs the one good status; any other status that got this far is Lost, so an odd reply
    // does not let a run be judged as ended.
    return status == 1 ? Poll::Idle : Poll::Lost;
}

// A busy multiplexer shows nothing about whether the device took the start, so it counts as Lost
// here, while the ordinary watch may count it as Busy.
SetupTaskSet::Poll StartCheckOfProbe(int status, int responseWord) {
    return status == kSendMuxBusy ? SetupTaskSet::Poll::Lost
                                  : BusyProbeOf(status, responseWord, /*multiplexer=*/false);
}

SetupTaskSet::Poll CheckTuningStartByProbe(
    const std::function<CmdCtrlBlock()>& probe, const std::function<void()>& pause,
    const std::function<void(const CmdCtrlBlock&, SetupTaskSet::Poll)>& seen) {
    // Shared by the two lambdas below: the check hands its judge only the status, and the response
    // word of the same probe has to be taken from here. It is replaced at each probe, so `seen`
    // gets the block that belongs to the verdict.
    CmdCtrlBlock block(1, 0);
    return CheckTuningStart(
        [&probe, &block] {
            block = probe();
            return static_cast<int>(block.m_Status);
        },
        pause,
        [&block, &seen](int status) {
            const SetupTaskSet::Poll poll = StartCheckOfProbe(status, block.m_RspWord);
            if (seen) {
                seen(block, poll);
            }
            return poll;
        });
}

// The starting mode is read here, before a task can change it, because BeforeResult leads the
// device back to it after the last row.
BoundProcedureTasks::BoundProcedureTasks(SetupDevice& device, ProcedureHooks hooks,
                                         ProcedureRequest request, ProcedureOptions options)
    : m_device(device),
      m_hooks(std::move(hooks)),
      m_request(std::move(request)),
      m_options(options),
      m_startingMode(static_cast<int>(m_device.Get("Mode"))) {
    const ProcedureRequest& r = m_request;
    if (r.stepTest) {
        // Every step moves towards the end value first; a size of 0 is one step over the range.
        const double range = r.endValue - r.startValue;
        // Both ends begin at the start value because NextStep first makes the old end the new
        // start. For a test from 80 to 20 a size of 10 becomes -10, and a size of 0 becomes the
        // whole range, -60.
        m_stepStart = m_stepEnd = r.startValue;
        m_stepSize = range >= 0 ? std::fabs(r.stepOrPoints) : -std::fabs(r.stepOrPoints);
        if (m_stepSize == 0.0) {
            m_stepSize = range;
        }
    }
    if (r.rampTest) {
        m_ramp = MakeRamp(r.startValue, r.endValue, r.stepOrPoints, m_options.rampNames);
        m_ramp.turnWithinEnd = true;
        m_ramp.limitSetpoint = m_options.limitRampSetpoint;
    }
    // The measured tasks record into slot 0; the response test alone keeps what it holds.
    if (r.extendedSignature || r.stepTest || r.standardSignature || r.autoTune || r.rampTest) {
        Diagnostics().diagCurves = {};
    }
}

// ---- helpers -----------------------------------------------------------------------------------

bool BoundProcedureTasks::Send(int command) {
    // A refused, busy or unanswered command counts as failed. m_commandFailed keeps the first
    // failure until StartTask clears it, so a task that writes several things can send them all
    // and look at the flag once at its end.
    const bool answered = m_device.Send(command) == kSendAnswered;
    m_commandFailed = m_commandFailed || !answered;
    return answered;
}

// A command that starts the device's part of a task (a recording, the tuning) and that the device
// did not take (refused, busy or unanswered) leaves it idle, so the next poll would judge what the
// device still holds of the run before: the row ends "Failed" (task done) instead. A tuning's
// start without an answer is first asked of the device (StartTuningOnDevice).
bool BoundProcedureTasks::StartCommandTaken(SetupRunner& runner, int row, int command) {
    if (command == cmd::kAutoTune) {
        // A tuning goes through its own hooks and not through Send, so m_commandFailed stays as it
        // was. When the tuning is taken, m_taskDone becomes false and the row stays open for the
        // watch.
        m_taskDone = !StartTuningOnDevice(runner, row, TuningStartHooks());
        return !m_taskDone;
    }
    if (Send(command)) {
        return true;
    }
    runner.EndTask(row, End::Failed);
    m_taskDone = true;
    return false;
}

// Binds the tuning's start to this object: the hooks record in m_tuneTaken and m_tunePhase how the
// start went, and EvaluateResult and a later cancel go by that. The lambdas hold `this`, so they
// must not outlive the tasks. RunAutoTune adds further hooks to the set returned here.
TuneStartHooks BoundProcedureTasks::TuningStartHooks() {
    TuneStartHooks hooks;
    hooks.send = [this] { return m_device.Send(cmd::kAutoTune); };
    // The program's own check where it has one (by its busy probe); else 251's busy flag, read
    // only from an answer. Never the watch's poll: it takes a busy multiplexer for a busy device,
    // and so a start never taken for a tuning that runs.
    hooks.poll = m_hooks.checkStart ? m_hooks.checkStart : [this] {
        return CheckTuningStartByBusyFlag(m_device, cmd::kTestProcess, "BusyFlag");
    };
    hooks.markRunning = [this] {
        m_tuneTaken = true;
        m_tunePhase = kTuneRunning;
    };
    // The device did not take the start: nothing of a tuning is in it to put back or judge.
    hooks.markNotTaken = [this] {
        m_tuneTaken = false;
        m_tunePhase = kTuneDone;
    };
    hooks.message = [this](const std::string& text) { Message(text); };
    return hooks;
}

// Only a clear Idle gives true; a busy device and a lost line both give false. Code that must tell
// these two apart uses PollDevice. The fallback needs an answer to the test command as well as a
// busy flag of 0, since without an answer the flag is an old one.
bool BoundProcedureTasks::IsDeviceIdle() {
    if (m_hooks.pollDevice) {
        return m_hooks.pollDevice() == Poll::Idle;
    }
    return m_device.SendQuiet(cmd::kTestProcess) == kSendAnswered &&
           static_cast<int>(m_device.Get("BusyFlag")) == 0;
}

// A program without this hook counts as online, so the checks that offline work skips are made.
bool BoundProcedureTasks::Offline() const {
    return m_hooks.offline && m_hooks.offline();
}

int BoundProcedureTasks::Firmware() const {
    // Without the hook the firmware counts as 0, which lies below any positive betaResultFirmware,
    // so the tuning is then judged by "Damping".
    return m_hooks.firmware ? m_hooks.firmware() : 0;
}

void BoundProcedureTasks::Message(const std::string& text) {
    if (m_hooks.message) {
        m_hooks.message(text);
    }
}

void BoundProcedureTasks::Front(bool pump) {
    if (m_hooks.bringToFront) {
        m_hooks.bringToFront(pump);
    }
}

// The first hook present decides alone: enterTaskMode, then enterSetupMode. Without either,
// goSetup is asked only when the device is in another mode, and the result comes from reading
// "Mode" again, not from the attempt. enterTaskMode gets m_code, so StartTask must have set the
// code before this runs.
bool BoundProcedureTasks::SetSetupMode() {
    if (m_hooks.enterTaskMode) {
        return m_hooks.enterTaskMode(m_code);
    }
    if (m_hooks.enterSetupMode) {
        return m_hooks.enterSetupMode();
    }
    if (static_cast<int>(m_device.Get("Mode")) != kTaskModeSetup && m_hooks.goSetup) {
        m_hooks.goSetup();
    }
    return static_cast<int>(m_device.Get("Mode")) == kTaskModeSetup;
}

// A status that was not read counts as failed: a lost reply never passes a test.
bool BoundProcedureTasks::FaultBit(std::uint8_t bit, const char* name) {
    // Tests the value that the last status command left in the store, so a caller refreshes it
    // first and notes in m_statusRead whether that worked. With the bit 0x04, a value of 0x06
    // counts as failed and 0x02 does not.
    return !m_statusRead || (static_cast<int>(m_device.Get(name)) & bit) != 0;
}

// Waits until the device shows that it took a recording. Callers move their phase or step on only
// after true. After false the run has been cancelled or stopped already, so they must return
// without starting or ending anything more.
bool BoundProcedureTasks::MeasurementStarted(SetupRunner& runner) {
    MeasurementStart start;
    start.offline = Offline();
    start.softMux = m_hooks.softMux && m_hooks.softMux();
    start.deviceIdle = [this] { return IsDeviceIdle(); };
    start.taskRunning = [&runner] { return runner.Running(); };
    const bool started = WaitMeasurementStarted(m_device, start);
    // A cancel handled while the checks pumped has stopped the task and ended its row (and put
    // back what a tuning may have overwritten): neither its start nor its absence is told.
    if (!runner.Running()) {
        return false;
    }
    if (started) {
        return true;
    }
    Message(kMeasurementNotStarted);
    // Cancels the whole run and not just this row, so the rows after it do not start either.
    runner.CancelAll();
    return false;
}

double BoundProcedureTasks::Param3() const {
    if (!BufferFirmware()) {
        return 0.0;
    }
    // Maps the program's setting by its sign: 3 gives 1.0, 0 gives 0.0 and -2 gives -1.0. Without
    // the hook the setting counts as 1; firmware without the buffer has returned 0.0 above.
    const int setting = m_hooks.param3Setting ? m_hooks.param3Setting() : 1;
    return setting >= 1 ? 1.0 : setting == 0 ? 0.0 : -1.0;
}

// ---- the runner's hooks ----------------------------------------------------------------------

bool BoundProcedureTasks::FinishesAtStart(int code) const {
    // These tasks end their row within StartTask, so there is no run of the device to wait for or
    // to judge afterwards.
    return code == kProcTagAndDescriptor || code == kProcAirAction || code == 3 ||
           code == kProcReportAndBackup;
}

bool BoundProcedureTasks::BeforeTask(SetupRunner& runner, int row) {
    // Without the option a row starts at once. With it, whatever the device still runs is stopped
    // first, and the row starts only when that succeeded.
    if (!m_options.stopBeforeTask || StopDeviceProcess(
                                         m_device, [this] { return IsDeviceIdle(); },
                                         [this](const std::string& text) { Message(text); })) {
        return true;
    }
    // The run cannot go on with the device busy: it halts here, failed, with only Continue left.
    // The device may still run what it ran: the pages write nothing under it.
    runner.StopGivenUp();
    runner.FailTask(row, kStopProcessorFailed);
    return false;
}

// Ends the row one way or the other: with a text from the program it fails under that text,
// without one it counts as canceled.
void BoundProcedureTasks::FailModeChange(SetupRunner& runner, int row) {
    if (m_options.modeChangeFailedText.empty()) {
        runner.EndTask(row, End::Canceled);
    } else {
        runner.FailTask(row, m_options.modeChangeFailedText);
    }
}

// False means that the row has already been ended, so the caller has to return without touching
// it. The held and the set-point tuning call SetSetupMode themselves and end as canceled, whatever
// text the options hold.
bool BoundProcedureTasks::EnterModeFor(SetupRunner& runner, int row) {
    if (SetSetupMode()) {
        return true;
    }
    FailModeChange(runner, row);
    return false;
}

void BoundProcedureTasks::StartTask(SetupRunner& runner, int row, int code) {
    // Set before anything else, because the mode change and the reading of memory segments both
    // look at the code of the current task.
    m_code = code;
    m_readingSegment = 0;
    m_commandFailed = false;
    m_taskDone = false;
    // Cleared for each row, so that a cancel does not act on a tuning taken in an earlier row.
    m_tuneTaken = false;
    switch (code) {
        case kProcTagAndDescriptor:
            RunSetTagTask(runner, row);
            break;
        case kProcAirAction:
            RunAirActionTask(runner, row);
            break;
        case kProcFindStops:
            RunFindStops(runner, row);
            break;
        case kProcAutoTune:
            // The direct way sends the tuning at once. The other two first bring the valve to the
            // middle and leave m_tunePhase at stabilizing; EvaluateResult starts the tuning after
            // a later poll.
            if (m_options.tuneStart == ProcedureOptions::TuneStart::Direct) {
                StartDirectAutoTune(runner, row);
            } else if (HeldTuning()) {
                StartHeldAutoTune(runner, row);
            } else {
                StartAutoTune(runner, row);
            }
            break;
        case kProcSignature:
            StartStandardSignature(runner, row);
            break;
        case kProcStepTest:
            if (MemoryRecordings()) {
                RunMemoryStep(runner, row);
            } else {
                RunStepTest(runner, row);
            }
            // Reached when there is no step to make: a one-way test from 50 to 50 ends here
            // without a recording. The check of Running keeps a row that a failed start has
            // already ended from being ended again as finished.
            if (m_taskDone && runner.Running()) {
                runner.EndTask(row, End::Finished);
            }
            break;
        case kProcExtendedSignature:
            // Phase 0 makes the function below start the first recording. The same function is
            // called again from EvaluateResult and finds its place by the phase.
            m_phase = 0;
            if (MemoryRecordings()) {
                RunMemoryExtended(runner, row, kTypeExtended);
            } else {
                RunExtendedSignature(runner, row);
            }
            break;
        case kProcJmzTest:
            m_phase = 0;
            if (MemoryRecordings()) {
                RunMemoryExtended(runner, row, kTypeJmz);
            } else {
                RunJmzTest(runner, row);
            }
            break;
        case kProcReportAndBackup:
            RunReportAndBackup(runner, row);
            break;
        case kProcRampTest:
            // The ramp itself is driven tick by tick; the mode change's outcome is not judged.
            if (m_options.manualBeforeRamp && m_hooks.goManual) {
                m_hooks.goManual();
            }
            break;
        default:
            break;
    }
}

bool BoundProcedureTasks::Drive(SetupRunner& runner, int row) {
    // Tells who the tick belongs to: with no segment being read it drives the ramp, otherwise it
    // resumes the read that was left pending. m_readingSegment must therefore go back to 0 as soon
    // as a read ends.
    if (m_readingSegment == 0) {
        return DriveRampRow(runner, row, m_ramp, m_device, Diagnostics().diagCurves);
    }
    // A tick of a segment's read sends no watch: the device was idle when the read began, and the
    // tick after the read watches its next run or, when the row ended, starts the next task.
    const SegmentRead read = ReadMemorySegments(runner, row, true);
    runner.Timer().Arm(read == SegmentRead::Pending ? kSegmentReadTickMs : kSetupTickMs);
    return true;
}

BoundProcedureTasks::Poll BoundProcedureTasks::PollDevice() {
    if (m_hooks.pollDevice) {
        return m_hooks.pollDevice();
    }
    // Only the two codes below count as a lost line. Other failures and a set busy flag give Busy,
    // so the watch goes on and the task is not judged on a reply that said nothing.
    const int status = m_device.SendQuiet(cmd::kTestProcess);
    if (status == -2 || status == -3) {
        return Poll::Lost;
    }
    // An answer with an error code leaves the busy flag as it was: no verdict from it.
    return status == kSendAnswered && static_cast<int>(m_device.Get("BusyFlag")) == 0 ? Poll::Idle
                                                                                      : Poll::Busy;
}

// The return value does not tell whether the status was read; m_statusRead does, and FaultBit
// turns a failed read into a failed result. The command goes to the device directly and leaves
// m_commandFailed alone.
bool BoundProcedureTasks::ReadResultStatus() {
    if (!m_options.statusBeforeResult) {
        return true;
    }
    m_statusRead = m_device.Send(cmd::kReadStatus) == kSendAnswered;
    return true;
}

void BoundProcedureTasks::EvaluateResult(SetupRunner& runner, int row, int code) {
    // Assumed done until shown otherwise: a function below that starts another recording, or still
    // waits for something, sets this back to false. Where a start was cancelled it stays true, and
    // the checks of Running below keep the row as the cancel left it.
    m_taskDone = true;
    switch (code) {
        case kProcFindStops:
            if (m_options.findStopsCheck == ProcedureOptions::FindStopsCheck::StopsFlag) {
                EvaluateStopsFlag(runner, row);
            } else if (m_options.findStopsCheck == ProcedureOptions::FindStopsCheck::FaultCode4) {
                EvaluateFindStopsByFaultCode4(runner, row);
            } else {
                EvaluateFindStops(runner, row);
            }
            break;
        case kProcAutoTune:
            if (m_options.tuneStart == ProcedureOptions::TuneStart::Direct) {
                if (m_tunePhase != kTuneRunning) {
                    runner.EndTask(row, End::Finished);
                } else if (m_hooks.finishAutoTune) {
                    // The program's own finish takes over from here. Nothing below ends the row
                    // after it, so the hook has to do that with the runner and row it gets.
                    m_tunePhase = kTuneDone;
                    m_hooks.finishAutoTune(runner, row);
                } else {
                    FinishAutoTune(runner, row);
                }
            } else if (HeldTuning()) {
                // The same poll result means two things: while stabilizing, an idle device may be
                // ready for the tuning; while running, it means that the tuning is over and can be
                // judged. In the done phase nothing is left to do.
                if (m_tunePhase == kTuneStabilizing) {
                    RunHeldAutoTune(runner, row);
                } else if (m_tunePhase == kTuneRunning) {
                    FinishAutoTune(runner, row);
                }
            } else if (m_tunePhase == kTuneStabilizing) {
                RunAutoTune(runner, row);
            } else if (FaultBit(kTuneFailedBit)) {
                runner.EndTask(row, End::Failed);
            } else {
                FinishAutoTune(runner, row);
            }
            break;
        case kProcSignature:
            // The fault bit is consulted only for positioners without memory recordings; for the
            // others the row finishes once the device's run is over.
            runner.EndTask(row, !MemoryRecordings() && FaultBit(kSignatureFailedBit)
                                    ? End::Failed
                                    : End::Finished);
            break;
        case kProcStepTest:
            if (MemoryRecordings()) {
                RunMemoryStep(runner, row);
                if (m_taskDone && runner.Running()) {
                    runner.EndTask(row, End::Finished);
                }
                break;
            }
            // The fault is checked before RunStepTest, which collects the step just recorded and
            // sends off the next one. After a failed step neither may happen.
            ReadResultStatus();
            if (FaultBit(kTestFailedBit)) {
                runner.EndTask(row, End::Failed);
                return;
            }
            RunStepTest(runner, row);
            if (m_taskDone && runner.Running()) {
                runner.EndTask(row, End::Finished);
            }
            break;
        case kProcExtendedSignature:
            if (MemoryRecordings()) {
                RunMemoryExtended(runner, row, kTypeExtended);
            } else {
                RunExtendedSignature(runner, row);
            }
            if (m_taskDone && runner.Running()) {
                runner.EndTask(row, End::Finished);
            }
            break;
        case kProcJmzTest:
            if (MemoryRecordings()) {
                RunMemoryExtended(runner, row, kTypeJmz);
            } else {
                RunJmzTest(runner, row);
            }
            // A row the test marked "Canceled" stays so.
            if (m_taskDone && runner.Running()) {
                runner.EndTask(row, End::Finished);
            }
            break;
        default:
            break;
    }
}

void BoundProcedureTasks::AbortProcedure(SetupRunner& runner, int code) {
    // The runner drives the ramp itself: it stops with the next tick. A recording read from the
    // device's memory is the host's work alone: the device runs nothing a stop could end.
    if (code == kProcRampTest || m_readingSegment != 0) {
        m_readingSegment = 0;
        return;
    }
    // Decided before the stop goes out, because a tuning whose values must go back needs stronger
    // proof that the device has ended: StopConfirmed then asks for a device seen idle.
    const bool putBack = code == kProcAutoTune && TuningToPutBack();
    const StopSeen stop = StopConfirmed(runner, putBack);
    if (stop != StopSeen::Confirmed) {
        // The device may still run the procedure: a tuning's values are not put back under it.
        runner.StopNotConfirmed(stop);
        Message(std::string(kv::rc::ProgramText("sWAIT1")));
        return;
    }
    // Reached only with the stop confirmed, so the values are not written into a tuning that still
    // runs.
    if (putBack) {
        PutBackStoppedTuning(runner, runner.CurrentRow());
    }
}

// Sends the stop until the device is seen idle. A status of 0 or above shows that the device
// replied, so it gets a second before the idle check and another before the next stop. A send
// without a reply goes to the runner's count of losses, which may end the tries early as a lost
// line.
StopSeen BoundProcedureTasks::AbortByIdleCheck(SetupRunner& runner) {
    for (int attempt = 0; attempt < kAbortTries; ++attempt) {
        const int status = m_device.SendQuiet(cmd::kStopProcess);
        if (status >= 0) {
            m_device.Pause(kSecond);
            if (IsDeviceIdle()) {
                return StopSeen::Confirmed;
            }
            m_device.Pause(kSecond);
        } else if (runner.LineLostWithOneMore()) {
            return StopSeen::LineLost;
        }
    }
    return StopSeen::NotConfirmed;
}

StopSeen BoundProcedureTasks::StopConfirmed(SetupRunner& runner, bool putBack) {
    if (m_options.abort == ProcedureOptions::Abort::IdleCheck) {
        return AbortByIdleCheck(runner);  // it has seen the device idle
    }
    // The device's answers confirm the repeated stop unless it refused one; a tuning's values go
    // back only under a device seen idle.
    const StopPair pair = AbortByRepeatedStop(runner);
    if (pair == StopPair::LineLost) {
        return StopSeen::LineLost;
    }
    // Two answered stops are enough by themselves when nothing has to be put back. A refused stop,
    // or a tuning to put back, also needs an idle device. If fewer than two stops were taken, the
    // stop stays unconfirmed and the device is not asked.
    const bool confirmed =
        pair != StopPair::NotTaken && ((pair == StopPair::Answered && !putBack) || IsDeviceIdle());
    return confirmed ? StopSeen::Confirmed : StopSeen::NotConfirmed;
}

// Wants two stops taken by the device. Replies of busy, answered, answered use three tries, with
// pauses of 1, 2 and 4 seconds, and give Answered. If the tries run out after one taken stop, the
// result is NotTaken.
BoundProcedureTasks::StopPair BoundProcedureTasks::AbortByRepeatedStop(SetupRunner& runner) {
    constexpr int kPair = 2;
    int taken = 0;
    bool refused = false;
    for (int attempt = 0; attempt < kAbortTries && taken < kPair; ++attempt) {
        const int status = m_device.SendQuiet(cmd::kStopProcess);
        // Tested before the negative codes, so a busy reply does not add to the count of a lost
        // line.
        if (status == kSendBusy) {
            // A busy device did not carry the stop out: the same stop goes again.
            m_device.Pause(kSecond);
            continue;
        }
        if (status < 0) {
            if (runner.LineLostWithOneMore()) {
                return StopPair::LineLost;
            }
            continue;
        }
        // A refused stop still counts towards the two, but it is remembered, and the caller then
        // asks the device whether it is idle.
        refused = refused || status != kSendAnswered;
        m_device.Pause(++taken < kPair ? kRepeatStopPause : kTaskStopSettle);
    }
    if (taken < kPair) {
        return StopPair::NotTaken;
    }
    return refused ? StopPair::Refused : StopPair::Answered;
}

void BoundProcedureTasks::BeforeResult(SetupRunner& runner, int resultRow) {
    runner.SetTaskState(resultRow, kLampYellow, kReturningToStart);
    // Armed only here, just before the mode return that asks it: a run that ends without that
    // return (a lost line) leaves the engineer's next save question asked.
    if (m_pagesReloaded && m_startingMode != m_options.setupModeCode &&
        m_hooks.skipNextSaveQuestion) {
        m_hooks.skipNextSaveQuestion();
    }
    // The program's own way back replaces the shared one entirely. In the shared one the mode is
    // read through a lambda, so each look at it gets the value of that moment and not the one from
    // before the return.
    if (m_hooks.restoreStartingMode) {
        m_hooks.restoreStartingMode(m_startingMode);
        return;
    }
    ModeReturn hooks;
    hooks.mode = [this] { return static_cast<int>(m_device.Get("Mode")); };
    hooks.setupMode = [this] { return SetSetupMode(); };
    hooks.goNormal = m_hooks.goNormal;
    hooks.goManual = m_hooks.goManual;
    hooks.saveChanges = m_hooks.saveChanges;
    hooks.transferShown = m_hooks.transferShown;
    hooks.pagesForSetup = m_hooks.updatePagesForMode;
    ReturnToStartingMode(m_startingMode, hooks);
}

// ---- tasks 1 and 2 -----------------------------------------------------------------------------

void BoundProcedureTasks::RunSetTagTask(SetupRunner& runner, int row) {
    // All three texts are in the store before the first command, since command 18 writes the tag
    // and descriptor and command 17 the message. Both are sent even if the first fails, and one
    // failure is enough to fail the row.
    m_device.SetText("Tag", Upper(m_request.tag, kTaskTagWidth));
    m_device.SetText("Descriptor", Upper(m_request.descriptor, kDescriptorWidth));
    m_device.SetText("Message", Upper(m_request.message, kMessageWidth));
    Send(cmd::kWriteTag);
    Send(cmd::kWriteMessage);
    runner.EndTask(row, m_commandFailed ? End::Failed : End::Finished);
}

void BoundProcedureTasks::RunAirActionTask(SetupRunner& runner, int row) {
    if (!EnterModeFor(runner, row)) {
        return;
    }
    const int flags = static_cast<int>(m_device.Get("ConfigFlags1"));
    // For air to open with airBitMeansClose false the bit is set: flags 0x01 become 0x03. With
    // airBitMeansClose true the same wish clears it, and 0x03 becomes 0x01. The other bits of the
    // device's flags stay.
    const bool bitSet = (m_request.airToOpen != 0) != m_options.airBitMeansClose;
    const int wanted = bitSet ? flags | kAirToOpenBit : flags & ~kAirToOpenBit;
    // With the defaults the whole flags value comes from the options and `wanted` is not used.
    // Without them the device is written only if the bit has to change; flags that already fit
    // cost neither a command nor a pause.
    if (m_request.defaults) {
        m_device.Set("ConfigFlags1", m_request.airToOpen != 0 ? m_options.factoryFlagsAirToOpen
                                                              : m_options.factoryFlagsAirToClose);
        WriteFactoryValues();
    } else if (wanted != flags) {
        m_device.Set("ConfigFlags1", wanted);
        Send(cmd::kWriteConfig);
        m_device.Pause(kConfigSettle);
    }
    // The pages are reloaded: the save step of the return to the starting mode has nothing of
    // the user's to ask about (BeforeResult arms its skip).
    m_pagesReloaded = true;
    if (m_hooks.reloadConfigure) {
        m_hooks.reloadConfigure();
    }
    if (m_hooks.reloadTuning) {
        m_hooks.reloadTuning();
    }
    runner.EndTask(row, m_commandFailed ? End::Failed : End::Finished);
}

void BoundProcedureTasks::WriteFactoryValues() {
    // A program's own list replaces the built-in one as a whole; the two are not merged, so its
    // list must name every value it wants written.
    const std::span<const FactoryValue> values =
        m_options.factoryValues.empty() ? std::span<const FactoryValue>(kFactoryValues)
                                        : std::span<const FactoryValue>(m_options.factoryValues);
    for (const FactoryValue& v : values) {
        m_device.Set(v.name, v.value);
    }
    // Runs after the table, whose times of -1.0 it may replace, and before the commands that write
    // the values. setFactoryTimes wins over setPositionTimes; with neither hook the times stay as
    // the list set them.
    if (m_hooks.setFactoryTimes) {
        m_hooks.setFactoryTimes(m_options.factoryTime1, m_options.factoryTime2);
        m_device.PostProcess(kErrorLimitsCommand);
    } else if (m_hooks.setPositionTimes) {
        m_hooks.setPositionTimes(-1.0);
        m_device.PostProcess(kErrorLimitsCommand);
    }
    // Each write is followed by a pause before the next command. A failure does not stop the later
    // writes; it stays in m_commandFailed, and RunAirActionTask fails the row for it at the end.
    Send(cmd::kWriteConfig);
    m_device.Pause(kConfigSettle);
    Send(cmd::kWriteErrorLimits);
    m_device.Pause(kWriteSettle);
    if (m_hooks.beforeFactorySignals) {
        m_hooks.beforeFactorySignals();
    }
    // A program that cannot tell which commands its device supports has the signals written; only
    // a clear no leaves them out.
    if (!m_hooks.commandSupported || m_hooks.commandSupported(cmd::kWriteSignals)) {
        Send(cmd::kWriteSignals);
        m_device.Pause(kWriteSettle);
    }
}

// ---- task 4 ------------------------------------------------------------------------------------

bool BoundProcedureTasks::ClearStopsFlag(SetupRunner& runner, int row) {
    m_statusRead = Send(cmd::kReadStatus);
    // True means go on with the task. A flag that is clear, or a status that was not read, needs
    // no question and no change of mode.
    if (!m_statusRead || (static_cast<int>(m_device.Get("FaultCode2")) & kStopsFlagBit) == 0) {
        return true;
    }
    // Without an `ask` hook the flag is cleared unasked. A no ends the row, and the caller then
    // sends no find stops.
    if (m_hooks.ask && !m_hooks.ask(kClearStopsFlagQuestion)) {
        runner.EndTask(row, End::Canceled);
        return false;
    }
    if (m_hooks.enterManualMode && !m_hooks.enterManualMode()) {
        FailModeChange(runner, row);
        return false;
    }
    Send(cmd::kClearFaults);
    return true;
}

void BoundProcedureTasks::RunFindStops(SetupRunner& runner, int row) {
    if (m_options.clearStopsFlagFirst && !ClearStopsFlag(runner, row)) {
        return;
    }
    // Comes after the flag's clearing, because that may have put the device into manual mode.
    if (!EnterModeFor(runner, row)) {
        return;
    }
    if (m_options.clearStopsFlagFirst) {
        m_device.Set("Range", 0.0);
        // A find stops the device did not take would be judged by the flags of an earlier one.
        if (!StartCommandTaken(runner, row, cmd::kFindStops)) {
            return;
        }
    } else {
        Send(cmd::kFindStops);
    }
    if (m_hooks.waitCursor) {
        m_hooks.waitCursor(true);
    }
}

void BoundProcedureTasks::EvaluateFindStops(SetupRunner& runner, int row) {
    // Uses the status as it was last read and sends none itself, unlike the two other checks of
    // this task.
    if (FaultBit(kStopsFailedBit)) {
        runner.EndTask(row, End::Failed);
        // Help opens only if the dialog was shown and answered with true; without a dialog hook
        // the failure shows in the row alone.
        if (m_hooks.errorDialog && m_hooks.errorDialog(kFindStopsFailedText) && m_hooks.showHelp) {
            m_hooks.showHelp(m_options.findStopsHelp);
        }
        // Ends the rows still to come as well. The two other checks of this task end only their
        // own row.
        runner.CancelRemaining();
        return;
    }
    if (runner.FailureFlag()) {
        // Left by an earlier row: cleared, and the next poll finishes this one.
        runner.SetFailureFlag(false);
        return;
    }
    runner.EndTask(row, End::Finished);
    Send(cmd::kReadOpenStop);
    // Adding 0.5 before the cut rounds to whole percent: 99.5 passes as 100, while 99.4 becomes 99
    // and brings the message. The row stays finished in either case.
    if (static_cast<int>(m_device.Get("OpenStopPercentage") + 0.5) !=
        static_cast<int>(kFullOpenStop)) {
        Message(kOpenStopNotFull);
    }
}

void BoundProcedureTasks::EvaluateStopsFlag(SetupRunner& runner, int row) {
    // Read afresh, because the verdict lies in the same flag that ClearStopsFlag looks at before
    // the start. Where that flag was cleared then, finding it set now speaks of this run.
    m_statusRead = Send(cmd::kReadStatus);
    if (FaultBit(kStopsFlagBit)) {
        runner.EndTask(row, End::Failed);
        if (m_hooks.errorDialog && m_hooks.errorDialog(kFindStopsFailedText) && m_hooks.showHelp) {
            m_hooks.showHelp(m_options.findStopsHelp);
        }
        return;
    }
    runner.EndTask(row, End::Finished);
}

void BoundProcedureTasks::EvaluateFindStopsByFaultCode4(SetupRunner& runner, int row) {
    // The failure bit and a failure flag left by an earlier row are settled first, so the full
    // open stop is written only on the poll that ends the row as finished.
    m_statusRead = Send(cmd::kReadStatus);
    if (FaultBit(kStopsFailedBit4, "FaultCode4")) {
        runner.EndTask(row, End::Failed);
        if (m_hooks.errorDialog && m_hooks.errorDialog(kFindStopsFailedText) && m_hooks.showHelp) {
            m_hooks.showHelp(m_options.findStopsHelp);
        }
        return;
    }
    if (runner.FailureFlag()) {
        // Left by an earlier row: cleared, and the next poll finishes this one.
        runner.SetFailureFlag(false);
        return;
    }
    m_device.Set("OpenStopPercentage", kFullOpenStop);
    // The stops were found, but an open stop the device did not take is no finished calibration.
    runner.EndTask(row, Send(cmd::kWriteOpenStop) ? End::Finished : End::Failed);
}

// ---- task 5 ------------------------------------------------------------------------------------

void BoundProcedureTasks::StartDirectAutoTune(SetupRunner& runner, int row) {
    // Must come before the start: the tuning reports through "Beta" and "Damping", and once it has
    // done so the earlier values can be had only from this copy.
    SaveTuning();
    if (!EnterModeFor(runner, row)) {
        return;
    }
    runner.SetTaskState(row, kLampYellow, kRunningTuning);
    (void)StartCommandTaken(runner, row, cmd::kAutoTune);
}

void BoundProcedureTasks::StartHeldAutoTune(SetupRunner& runner, int row) {
    SaveTuning();
    runner.SetTaskState(row, kLampYellow, kStabilizingValve);
    // A request without a supply pressure, given as 0, takes the default, so the device does not
    // tune with a pressure of 0.
    const double supply =
        m_request.supplyPressure == 0.0 ? kDefaultSupplyPressure : m_request.supplyPressure;
    m_device.Set("TuneParameter2", supply);
    m_device.Set("TuneParameter1", 0.0);
    if (!SetSetupMode()) {
        runner.EndTask(row, End::Canceled);
        return;
    }
    // Moving the valve to 50 takes manual mode, and the tuning takes setup mode, hence the way
    // there and back. The replies are not judged here; RunHeldAutoTune starts the tuning only once
    // it has read a position near the middle.
    Send(cmd::kSetManualMode);
    m_device.Set("ManualPos", kTuneSetpoint);
    Send(cmd::kSetValvePosition);
    Send(cmd::kSetSetupMode);
    m_tunePhase = kTuneStabilizing;
}

void BoundProcedureTasks::RunHeldAutoTune(SetupRunner& runner, int row) {
    // Set back first, because EvaluateResult has just marked the task done and a valve that is
    // still moving keeps the row open.
    m_taskDone = false;
    const bool read = Send(cmd::kReadDynamics);
    const double position = m_device.Get("Pos");
    // Until the valve has settled about the middle the next poll tries again; a position not
    // read is no settled valve.
    if (!Offline() && (!read || position < kCentredLow || position > kCentredHigh)) {
        return;
    }
    runner.SetTaskState(row, kLampYellow, kRunningTuning);
    // A tuning the device did not start leaves its old result in 216: nothing to judge (the
    // start's hooks mark the phase done).
    (void)StartCommandTaken(runner, row, cmd::kAutoTune);
}

void BoundProcedureTasks::StartAutoTune(SetupRunner& runner, int row) {
    SaveTuning();
    runner.SetTaskState(row, kLampYellow, kStabilizingValve);
    m_device.Set("SupplyPres", m_request.supplyPressure);
    if (!SetSetupMode()) {
        runner.EndTask(row, End::Canceled);
        return;
    }
    // The program's own set point and the device's are both brought to 50, the hook's first.
    if (m_hooks.setManualSetpoint) {
        m_hooks.setManualSetpoint(kTuneSetpoint);
    }
    m_device.Set("Type", kSetpointPercent);
    m_device.Set("Setpoint", kTuneSetpoint);
    Send(cmd::kWriteSetpoint);
    m_device.Pause(kSetpointSettle);
    // Leaves the row open: the next time the device is found idle, EvaluateResult sees this phase
    // and calls RunAutoTune.
    m_tunePhase = kTuneStabilizing;
}

void BoundProcedureTasks::RunAutoTune(SetupRunner& runner, int row) {
    runner.SetTaskState(row, kLampYellow, kRunningTuning);
    // A cancel handled while the window pumps has stopped the task (and put back what a tuning
    // the device took may have overwritten): nothing more of it goes out.
    Front(true);
    if (!runner.Running()) {
        return;
    }
    if (BufferFirmware() && m_hooks.collection.resetDiagBuffer) {
        m_hooks.collection.resetDiagBuffer();
    }
    Front(false);
    // The set-point tuning checks even an answered start: the device must show it busy, on a
    // SoftMux line a second before each check, and a start it did not take ends the run as a
    // measurement that did not start.
    TuneStartHooks start = TuningStartHooks();
    start.pump = [this] { Front(true); };
    // Offline there is no device that could show itself busy, so an answered start is taken as it
    // is.
    start.checkAnswered = !Offline();
    if (m_hooks.softMux && m_hooks.softMux()) {
        start.beforeCheck = [this] { m_device.Pause(kSecond); };
    }
    start.notTaken = [this, &runner] {
        Message(kMeasurementNotStarted);
        runner.CancelAll();
    };
    (void)StartTuningOnDevice(runner, row, start);
}

// Takes the values from the store as it stands, so a caller who wants those from before and after
// a tuning has to call it on either side of the tuning's read. Fractions are cut off, except for
// the dead zone, which comes from the caller and becomes text with two decimals: 0.5 gives "0.50".
ProcedurePid ReadProcedurePid(SetupDevice& device, double deadZonePercent) {
    const auto whole = [&device](const char* name) { return static_cast<int>(device.Get(name)); };
    ProcedurePid pid;
    pid.p = whole("P");
    pid.i = whole("I");
    pid.d = whole("D");
    pid.padj = whole("PAdj");
    pid.posComp = whole("PosComp");
    pid.beta = whole("Beta");
    pid.boost = whole("NonLin1");
    pid.deadZone = kv::hartcmds::StringPrintf("%0.2f", deadZonePercent);
    return pid;
}

void BoundProcedureTasks::FailTuning(SetupRunner& runner, int row, const std::string& reason) {
    Message(TuneFailedText(reason));
    m_tunePhase = kTuneDone;
    // A lost exchange ends the run as lost before the row is marked, while any other reason fails
    // only this row.
    if (IsTuningExchangeLost(reason)) {
        runner.EndLost();
    }
    runner.EndTask(row, End::Failed);
}

ProcedurePid BoundProcedureTasks::ReadPid() {
    return ReadProcedurePid(m_device, m_hooks.deadZonePercent ? m_hooks.deadZonePercent() : 0.0);
}

// An empty text means success. Which value holds the result depends on the firmware, and
// FinishAutoTune decides that. On failure the saved settings go back into the store, because the
// value that was judged holds an error code and not a setting.
std::string BoundProcedureTasks::JudgeTuning(bool byDamping) {
    const int code = byDamping
                         ? static_cast<std::int16_t>(static_cast<int>(m_device.Get("Damping")))
                         : static_cast<int>(m_device.Get("Beta"));
    // "Damping" fails with any code above 0; "Beta" below 10 counts as success.
    const bool failed = byDamping ? code > 0 : code >= kFirstTuneError;
    if (!failed) {
        return {};
    }
    PutBackTuning();
    // Raises low codes to the first one that has a text: a "Damping" of 3 is told like code 10,
    // while a "Beta" that failed is at least 10 and stays as it is.
    return AutoTuneResultText(std::max(code, kFirstTuneError));
}

void BoundProcedureTasks::SaveTuning() {
    m_savedBeta = static_cast<int>(m_device.Get("Beta"));
    m_savedDamping = m_device.Get("Damping");
}

// Changes only the store; the device gets the values when they are written, as
// PutBackStoppedTuning does. SaveTuning must have run in the same row, or older values return.
void BoundProcedureTasks::PutBackTuning() {
    m_device.Set("Damping", m_savedDamping);
    m_device.Set("Beta", m_savedBeta);
}

// Called only once the stop is confirmed. The phase is closed first, so that the stopped tuning is
// not judged later. If the write fails, the user is told, because the device may then hold values
// from the broken tuning.
void BoundProcedureTasks::PutBackStoppedTuning(SetupRunner& runner, int row) {
    m_tunePhase = kTuneDone;
    PutBackTuning();
    if (!WriteTunedValues(m_device)) {
        FailTuning(runner, row, kTunedValuesNotWritten);
    }
}

void BoundProcedureTasks::FinishAutoTune(SetupRunner& runner, int row) {
    // Taken before EndTuning reads the tuned values over the old ones, so that both sets can be
    // shown side by side at the end.
    const ProcedurePid before = ReadPid();
    const bool byDamping = Firmware() < m_options.betaResultFirmware;
    const std::string reason = EndTuning(
        m_device, [this] { return ReadTunedValues(m_device); },
        [this, byDamping] { return JudgeTuning(byDamping); });
    // An empty reason is the only sign of success; JudgeTuning has by then put the saved settings
    // back if the device reported a failure.
    if (!reason.empty()) {
        FailTuning(runner, row, reason);
        return;
    }
    if (m_hooks.reloadTuning) {
        m_hooks.reloadTuning();
    }
    runner.EndTask(row, End::Finished);
    if (!Offline()) {
        // The check step runs from 40 to 60 where "Damping" holds the result and from 40 to 45
        // where "Beta" does. The row is already marked finished, and step data that cannot be
        // collected turns it into a failure afterwards.
        const double checkEnd = byDamping ? kLongCheckStepEnd : kCheckStepEnd;
        const bool data =
            m_hooks.collection.collectStepResponse &&
            m_hooks.collection.collectStepResponse(kCheckStepStart, checkEnd, kCheckStepSeconds);
        if (!data) {
            Message(TuneFailedText({}));
            m_tunePhase = kTuneDone;
            runner.FailTask(row, kTaskFailed);
            return;
        }
        if (m_hooks.showGraph) {
            m_hooks.showGraph();
        }
    }
    if (m_hooks.showPidValues) {
        m_hooks.showPidValues(before, ReadPid());
    }
    m_tunePhase = kTuneDone;
}

// ---- tasks 6 and 7 -----------------------------------------------------------------------------

void BoundProcedureTasks::StartStandardSignature(SetupRunner& runner, int row) {
    m_device.Set("Speed", m_request.speedCode);
    if (MemoryRecordings()) {
        // No start check follows: a signature the device did not take fails here.
        (void)StartCommandTaken(runner, row, cmd::kRunDiag);
        return;
    }
    // The parameters have to be in the store before the command that starts the recording. Its
    // reply is not judged here: MeasurementStarted looks at the device itself and cancels the run
    // if nothing began.
    m_device.Set("DiagTest", kDiagSignature);
    Front(true);
    m_device.Set("Param3", 0.0);
    Send(cmd::kRunDiag);
    Front(true);
    (void)MeasurementStarted(runner);
}

// Moves on to the next step and returns false when none is left. From 20 to 80 with size 25 and a
// round trip it gives 20-45, 45-70 and 70-80, then 80-55, 55-30 and 30-20. The last step each way
// is cut short at the end value. Reaching an end is tested with a tolerance, because repeated
// additions may miss it by a tiny fraction.
bool BoundProcedureTasks::NextStep() {
    const ProcedureRequest& r = m_request;
    m_stepStart = m_stepEnd;
    if (m_outbound) {
        if (std::fabs(m_stepStart - r.endValue) < kStepTolerance) {
            if (!r.roundTrip) {
                return false;
            }
            // Turns the test round once; with m_outbound false, the next end to reach is the start
            // value.
            m_stepSize = -m_stepSize;
            m_outbound = false;
        }
    } else if (std::fabs(m_stepStart - r.startValue) < kStepTolerance) {
        return false;
    }
    m_stepEnd = std::clamp(m_stepStart + m_stepSize, std::min(r.startValue, r.endValue),
                           std::max(r.startValue, r.endValue));
    return true;
}

void BoundProcedureTasks::RunStepTest(SetupRunner& runner, int /*row*/) {
    const ProcedureRequest& r = m_request;
    // Collects the step just recorded, which must happen before NextStep moves the two ends on.
    // The first call has nothing to collect.
    if (!m_firstStep && IsDeviceIdle() && m_hooks.collection.collectStepResponse) {
        (void)m_hooks.collection.collectStepResponse(m_stepStart, m_stepEnd, r.stepDuration);
    }
    if (!NextStep()) {
        m_taskDone = true;
        return;
    }
    m_device.Set("StartPos", m_stepStart);
    m_device.Set("EndPos", m_stepEnd);
    // Only the low byte goes out: a duration of 260 would be sent as 4, so longer times than 255
    // cannot be asked for this way.
    m_device.Set("Speed", r.stepDuration & 0xFF);
    m_device.Set("Param", r.sampleRate);
    m_device.Set("DiagTest", kDiagStep);
    Front(true);
    if (BufferFirmware() && m_hooks.collection.resetDiagBuffer) {
        m_hooks.collection.resetDiagBuffer();
    }
    m_device.Set("Param3", 0.0);
    Send(cmd::kRunDiag);
    Front(true);
    // Only a recording seen to start keeps the row open and makes the next call collect its data.
    if (MeasurementStarted(runner)) {
        m_firstStep = false;
        m_taskDone = false;
    }
}

void BoundProcedureTasks::RunMemoryStep(SetupRunner& runner, int row) {
    const ProcedureRequest& r = m_request;
    if (!m_firstStep) {
        // Unlike RunStepTest, a step that cannot be read fails the row, and no further step is
        // sent. A missing hook counts as such a failure.
        const bool read =
            m_hooks.collection.collectStepResponse &&
            m_hooks.collection.collectStepResponse(m_stepStart, m_stepEnd, r.stepDuration);
        if (!read) {
            runner.EndTask(row, End::Failed);
            m_taskDone = true;
            return;
        }
    }
    if (!NextStep()) {
        m_taskDone = true;
        return;
    }
    m_device.Set("StartPos", m_stepStart);
    m_device.Set("EndPos", m_stepEnd);
    // The name of the value that takes the seconds comes from the options, since the programs do
    // not share one.
    m_device.Set(m_options.memoryTests.stepSeconds, r.stepDuration);
    m_device.Set("Type", kTypeStep);
    if (!StartCommandTaken(runner, row, cmd::kRunExtDiag)) {
        return;
    }
    m_firstStep = false;
    m_taskDone = false;
}

// ---- task 9 ------------------------------------------------------------------------------------

bool BoundProcedureTasks::MemoryTestFailed(SetupRunner& runner, int row) {
    // A status that cannot be read counts as a failed recording as well. The row then ends as
    // canceled, and the caller must not read the memory.
    m_statusRead = Send(cmd::kReadAddlStatus);
    if (!FaultBit(kRecordingFailedBit4, "FaultCode4")) {
        return false;
    }
    runner.EndTask(row, End::Canceled);
    m_taskDone = true;
    return true;
}

// Reads what a finished recording left in the device's memory. A part still pending returns with
// m_readingSegment set, so that Drive comes back with `resume` true. The JMZ test goes through
// segment 1 and then 3 in this loop; the extended signature reads one segment for each of its
// recordings. A missing hook counts as a failed read.
SegmentRead BoundProcedureTasks::ReadMemorySegments(SetupRunner& runner, int row, bool resume) {
    const auto& read = m_hooks.collection.readMemorySegment;
    for (;;) {
        const SegmentRead got = read ? read(m_readingSegment, resume) : SegmentRead::Failed;
        if (got == SegmentRead::Pending) {
            m_taskDone = false;
            return got;
        }
        if (got == SegmentRead::Failed) {
            m_readingSegment = 0;
            runner.EndTask(row, End::Failed);
            m_taskDone = true;
            return got;
        }
        if (m_code != kProcJmzTest || m_readingSegment == kJmzWayBack) {
            break;
        }
        m_readingSegment = kJmzWayBack;
        // The way back is a new segment, so its read begins afresh even if the way out was
        // resumed.
        resume = false;
    }
    // Cleared before the next recording is started, because Drive and AbortProcedure take any
    // other value for a read in progress, and a stop would then not reach the device.
    m_readingSegment = 0;
    AfterMemorySegments(runner, row);
    return SegmentRead::Read;
}

void BoundProcedureTasks::AfterMemorySegments(SetupRunner& runner, int row) {
    const ProcedureRequest& r = m_request;
    // The way out of the extended signature has been read, so the way back is started: either
    // "Param" 1 asks for it or the two ends are swapped. Everything else goes to phase 3, where
    // the next call of RunMemoryExtended finds nothing left to do.
    if (m_code == kProcExtendedSignature && m_phase == 1) {
        if (m_options.memoryTests.secondRun == ProcedureOptions::MemoryTests::SecondRun::ByParam) {
            m_device.Set("Param", 1);
        } else {
            m_device.Set("StartPos", r.endValue);
            m_device.Set("EndPos", r.startValue);
        }
        if (!StartCommandTaken(runner, row, cmd::kRunExtDiag)) {
            return;
        }
        m_phase = 2;
    } else {
        m_phase = 3;
    }
    // Holds for phase 3 too: the row stays open until the next poll, which then ends it.
    m_taskDone = false;
}

// Led by m_phase. Phase 0 starts the recording; after that each call checks the one just ended and
// reads it. The extended signature passes phases 0, 1, 2 and 3, the JMZ test 0, 1 and 3, and a
// phase beyond the last recording ends the task.
void BoundProcedureTasks::RunMemoryExtended(SetupRunner& runner, int row, int type) {
    const ProcedureRequest& r = m_request;
    const ProcedureOptions::MemoryTests& tests = m_options.memoryTests;
    const bool byParam = type == kTypeExtended &&
                         tests.secondRun == ProcedureOptions::MemoryTests::SecondRun::ByParam;
    if (m_phase == 0) {
        m_device.Set("StartPos", r.startValue);
        m_device.Set("EndPos", r.endValue);
        if (byParam) {
            m_device.Set("Param", 0);
        }
        m_device.Set(type == kTypeExtended ? tests.extendedRate : "Param",
                     static_cast<int>(r.stepOrPoints));
        m_device.Set("Type", type == kTypeExtended ? tests.extendedType : type);
        if (!StartCommandTaken(runner, row, cmd::kRunExtDiag)) {
            return;
        }
        m_phase = 1;
        m_taskDone = false;
        return;
    }
    // The JMZ test records both ways in one run; the extended signature runs the way back as a
    // second recording.
    const int lastPhase = type == kTypeJmz ? 1 : 2;
    if (m_phase > lastPhase) {
        m_phase = 3;
        m_taskDone = true;
        return;
    }
    if (tests.faultCheck && MemoryTestFailed(runner, row)) {
        return;
    }
    // For the extended signature the phase is also the number of the segment: 1 for the way out
    // and 2 for the way back.
    m_readingSegment = type == kTypeJmz ? kJmzWayOut : m_phase;
    ReadMemorySegments(runner, row, false);
}

// Runs at each call of RunExtendedSignature, so the range, speed and rate are in the store again
// before every segment. For 10 and 90, a set bit gives a start of 10 and a clear one a start of
// 90, in whichever order the request names them.
void BoundProcedureTasks::PrepareExtended() {
    const ProcedureRequest& r = m_request;
    const bool lowToHigh = (static_cast<int>(m_device.Get("ConfigFlags1")) & kAirToOpenBit) != 0;
    const double low = std::min(r.startValue, r.endValue);
    const double high = std::max(r.startValue, r.endValue);
    m_device.Set("StartPos", lowToHigh ? low : high);
    m_device.Set("EndPos", lowToHigh ? high : low);
    m_device.Set("DiagTest", kDiagExtended);
    const int factor = BufferFirmware() ? kTaskFineSpeedFactor : kCoarseSpeedFactor;
    // The factor keeps fractions of the rate: 2.5 is sent as 20 with the buffer firmware and as 10
    // with the older one. What is still left after the point is cut off.
    m_device.Set("Speed", static_cast<int>(r.stepOrPoints * factor));
    m_device.Set("Param", r.sampleRate);
    Front(true);
}

// The phase moves on only once the segment is seen to run; otherwise MeasurementStarted has
// already stopped the run.
void BoundProcedureTasks::StartSegment(SetupRunner& runner, int segment, int nextPhase) {
    m_device.Set("Param2", segment);
    m_device.Set("Param3", Param3());
    Send(cmd::kRunDiag);
    Front(true);
    if (MeasurementStarted(runner)) {
        m_phase = nextPhase;
    }
}

// True means that the segment's words can be stored. Older firmware hands over its samples while
// polls go on, and it takes both the complete mark and an idle device to end the segment. With the
// buffer firmware nothing is read until the device is idle, and then the buffer is read in one go.
bool BoundProcedureTasks::ReadSegment() {
    const ProcedureCollection& c = m_hooks.collection;
    if (!BufferFirmware()) {
        bool complete = false;
        if (c.readSignatureSamples) {
            (void)c.readSignatureSamples(m_words, complete);
        }
        return complete && IsDeviceIdle();
    }
    if (!IsDeviceIdle()) {
        return false;
    }
    if (c.readDiagBuffer) {
        (void)c.readDiagBuffer(m_words);
    }
    return true;
}

// Makes three runs and stores two segments. Phase 0 starts run 1, phase 1 starts run 2, phase 2
// stores segment 1 and starts run 3, phase 3 stores segment 2. Phase 4 ends the task on the poll
// after that. A phase that still has to wait returns with m_taskDone false and is entered again.
void BoundProcedureTasks::RunExtendedSignature(SetupRunner& runner, int row) {
    PrepareExtended();
    const ProcedureCollection& c = m_hooks.collection;
    if (m_phase == 0) {
        if (BufferFirmware() && c.resetDiagBuffer) {
            c.resetDiagBuffer();
        }
        m_device.Set("Param2", 1);
        m_device.Set("Param3", Param3());
        Send(cmd::kRunDiag);
        Front(true);
        if (MeasurementStarted(runner)) {
            m_phase = 1;
            m_words.clear();
            m_taskDone = false;
        }
        return;
    }
    if (m_phase > 3) {
        m_phase = 4;
        m_taskDone = true;
        return;
    }
    m_taskDone = false;
    // Asked at each poll of phases 1 to 3, so a fault ends the row before more words are stored or
    // another run is started.
    m_statusRead = Send(cmd::kReadAddlStatus);
    if (FaultBit(kTestFailedBit)) {
        runner.EndTask(row, End::Failed);
        m_taskDone = true;
        return;
    }
    if (m_phase == 1) {
        if (!IsDeviceIdle()) {
            return;
        }
        // What the first run recorded is read only if the program asks for it. m_words is not
        // cleared here, unlike after a stored segment.
        const bool collectFirst = m_hooks.collectStep1 && m_hooks.collectStep1() != 0;
        if (BufferFirmware() && collectFirst && c.readDiagBuffer) {
            (void)c.readDiagBuffer(m_words);
        }
        // Only the late buffer firmware has its buffer reset again between runs; the others with a
        // buffer get the one reset before the first run.
        if (LateBufferFirmware() && c.resetDiagBuffer) {
            c.resetDiagBuffer();
        }
        StartSegment(runner, 2, 2);
        return;
    }
    if (!ReadSegment()) {
        return;  // the words read so far stay for the next poll
    }
    // Must come before the words are cleared below. The segment number is one less than the phase:
    // phase 2 stores segment 1 and phase 3 stores segment 2.
    if (c.storeSignatureSegment) {
        c.storeSignatureSegment(m_words, m_phase - 1);
    }
    if (m_phase == 3) {
        m_phase = 4;
        return;
    }
    if (LateBufferFirmware() && c.resetDiagBuffer) {
        c.resetDiagBuffer();
    }
    m_words.clear();
    StartSegment(runner, 3, 3);
}

// ---- tasks 11 and 12 ---------------------------------------------------------------------------

void BoundProcedureTasks::RunJmzTest(SetupRunner& runner, int row) {
    const ProcedureCollection& c = m_hooks.collection;
    // Starts the only recording of the test, which holds both ways. The phase stays 0 unless the
    // start was seen.
    if (m_phase == 0) {
        m_device.Set("StartPos", m_request.startValue);
        m_device.Set("EndPos", m_request.endValue);
        m_device.Set("Param", static_cast<int>(m_request.stepOrPoints));
        if (BufferFirmware() && c.resetDiagBuffer) {
            c.resetDiagBuffer();
        }
        m_device.Set("DiagTest", kDiagJmz);
        m_device.Set("Param3", 0.0);
        Send(cmd::kRunDiag);
        if (MeasurementStarted(runner)) {
            m_phase = 1;
            m_taskDone = false;
        }
        return;
    }
    if (m_phase == 1) {
        m_statusRead = Send(cmd::kReadAddlStatus);
        if (FaultBit(kTestFailedBit)) {
            runner.EndTask(row, End::Canceled);
            m_taskDone = true;
            return;
        }
        // Both ways are stored after the one recording, under the numbers 1 and 3.
        if (IsDeviceIdle() && c.storeJmzSegment) {
            c.storeJmzSegment(1);
            c.storeJmzSegment(3);
        }
        // Leaves the row open for one more poll, which passes the phase 1 branch and marks the
        // task done.
        m_phase = 3;
        m_taskDone = false;
        return;
    }
    m_phase = 3;
    m_taskDone = true;
}

void BoundProcedureTasks::RunReportAndBackup(SetupRunner& runner, int row) {
    // The first value tells whether the backup was written, the second whether the report was
    // made. Only both together finish the row. Without the hook both are false and the row fails.
    const auto [written, reported] =
        m_hooks.writeBackup ? m_hooks.writeBackup() : std::pair{false, false};
    if (written && !reported) {
        // The backup is there; the row says that the report is not.
        runner.FailTask(row, kNoReportMade);
        return;
    }
    runner.EndTask(row, written ? End::Finished : End::Failed);
}

}  // namespace kv::appkit
