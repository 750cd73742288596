#include "setup/SetupMeasurements.h"

#include <algorithm>
#include <cmath>

#include "hart/NoWaitBlock.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/SetupRunner.h"
#include "status/LampColors.h"

namespace kv::appkit {

namespace {

constexpr int kCmdReadDynamics = 3;
constexpr int kMeasureWriteSetpoint = 155;
constexpr int kCmdReadSamples = 193;
constexpr int kSetpointTypeSignal = 0;
constexpr double kRampStartOffset = 0.1;
constexpr double kRampIncrement = 0.05;
constexpr double kRampTolerance = 0.01;
constexpr double kRampHalf = 50.0;
constexpr int kMinRampIntervals = 2;

// The samples start after the low reading, the high reading, the span and the count.
constexpr std::size_t kLowWord = 0;
constexpr std::size_t kHighWord = 1;
constexpr std::size_t kSpanWord = 2;
constexpr std::size_t kCountWord = 3;
constexpr std::size_t kHeaderWords = 4;
constexpr std::size_t kMinResponseWords = 5;
constexpr int kStepThreshold = 80;
constexpr int kSlowRunLength = 5;
constexpr int kMarkSpacing = 2;
constexpr int kSmoothingWeight = 4;

constexpr int kCmdStopProcess = 253;
constexpr int kCmdReadTunedValues = 216;
constexpr int kMeasureWritePid = 173;
constexpr int kIdleChecks = 11;
constexpr int kReturnModeSetup = 0;
constexpr int kReturnModeNormal = 3;
constexpr auto kCheckPause = std::chrono::milliseconds{1000};
constexpr auto kMeasureStopSettle = std::chrono::milliseconds{200};

// The response word: the response code in its high byte over the device status.
constexpr int kResponseCodeShift = 8;
constexpr int kMeasureByteMask = 0xFF;
constexpr int kRcBusy = 32;
constexpr int kRcDelayedDead = 35;  // 33 initiated, 34 running, 35 dead: asked again
// The server's status of an exchange it did not finish (a busy device on the table-driven
// server, which also leaves its response code in the word).
constexpr int kStatusUnfinished = 0;
// A first byte with bit 7 set is no response code: the device tells of a request it received
// garbled (parity, overrun, checksum ...).
constexpr int kCommErrorByte = 0x80;

constexpr int ResponseCodeOf(int responseWord) {
    return (responseWord >> kResponseCodeShift) & kMeasureByteMask;
}

// What became of one exchange of the ramp; Lost: not done, to be taken again.
enum class Exchange { Answered, Refused, Lost };

// One exchange of the ramp. A host-side failure (no answer, the server busy, no line: a negative
// status) and a device busy or delayed (kSendBusy) leave the exchange not done; an answer with
// another error code is the device's refusal, which ends a run of unanswered exchanges as any
// answer does. The first refusal shows its error box; a device that refuses the set points past
// its range would otherwise show one on every tick, so the ramp's exchanges after it show none.
Exchange Exchanged(SetupDevice& device, RampState& ramp, int command) {
    const int status = ramp.refusalShown ? device.SendQuiet(command) : device.Send(command);
    if (status < 0 || status == kSendBusy) {
        return Exchange::Lost;
    }
    ramp.lostInRow = 0;
    if (status == kSendAnswered) {
        return Exchange::Answered;
    }
    ramp.refusalShown = true;
    return Exchange::Refused;
}

Exchange SendSetpoint(SetupDevice& device, RampState& ramp) {
    if (ramp.names.type != nullptr) {
        device.Set(ramp.names.type, kSetpointTypeSignal);
    }
    device.Set(ramp.names.value,
               ramp.limitSetpoint ? ClampRampSetpoint(ramp.setpoint) : ramp.setpoint);
    const Exchange sent = Exchanged(device, ramp, kMeasureWriteSetpoint);
    if (sent != Exchange::Lost) {
        ramp.setpointRefused = sent == Exchange::Refused;
    }
    return sent;
}

// The position at the set point as a point of `input`/`position`; none when it was not read
// (the variable still holds an older position). None either, and nothing read, when the device
// refused the set point: the valve stands at the set point before, which lies off the record
// points (several back after refusals in a row), so a point there would stand where no point is
// due; the point is left out as a refused read's is.
Exchange Record(SetupDevice& device, RampState& ramp, std::vector<float>& input,
                std::vector<float>& position) {
    if (ramp.setpointRefused) {
        return Exchange::Refused;
    }
    const Exchange read = Exchanged(device, ramp, kCmdReadDynamics);
    if (read == Exchange::Answered) {
        input.push_back(static_cast<float>(ramp.setpoint));
        position.push_back(static_cast<float>(device.Get(ramp.names.position)));
    }
    return read;
}

// The tick is taken again on the next one, until the line counts as lost; then the points so
// far are dropped, so that a part of a ramp never passes for a measured one.
RampTick Unanswered(RampState& ramp, DiagCurveSet& curves) {
    if (!LineLost(++ramp.lostInRow)) {
        return {RampTick::Kind::Next, kRampStepMs};
    }
    for (std::vector<float>* curve : {&curves.A1, &curves.A2, &curves.A3, &curves.A4}) {
        curve->clear();
    }
    return {RampTick::Kind::LineLost, 0};
}

constexpr TuneReason kAutoTuneResults[] = {
    {45, "sCL2_16"}, {46, "sCL2_17"}, {55, "sCL2_12"}, {66, "sCL2_13"}, {77, "sCL2_14"},
};

}  // namespace

bool IsCommErrorReply(int responseWord) {
    return (ResponseCodeOf(responseWord) & kCommErrorByte) != 0;
}

bool IsBusyReply(int responseWord) {
    // A communication-error byte (bit 7) lies above the range: never busy.
    const int code = ResponseCodeOf(responseWord);
    return code >= kRcBusy && code <= kRcDelayedDead;
}

int SendOutcomeOf(const CmdCtrlBlock& block) {
    if (block.IsResponseOk()) {
        return kSendAnswered;
    }
    if (block.m_Status != kBlockAnswered && block.m_Status != kStatusUnfinished) {
        return block.m_Status;
    }
    // Status 0 without a response code carries no answer of the device's to refuse with (the
    // server's own text for it is "Device Busy").
    const bool unfinished =
        block.m_Status == kStatusUnfinished && ResponseCodeOf(block.m_RspWord) == 0;
    // A request the device received garbled was not done either: it is asked again.
    const bool garbled = IsCommErrorReply(block.m_RspWord);
    return IsBusyReply(block.m_RspWord) || unfinished || garbled ? kSendBusy : kSendRefused;
}

RampState MakeRamp(double start, double end, double points, RampNames names) {
    RampState ramp;
    ramp.names = names;
    ramp.start = std::min(start, end);
    ramp.end = std::max(start, end);
    const int wanted = static_cast<int>(points);
    const int intervals = wanted < kMinRampIntervals + 1 ? kMinRampIntervals : wanted - 1;
    ramp.step = (ramp.end - ramp.start) / intervals;
    ramp.nextRecord = ramp.start;
    ramp.setpoint = ramp.start - kRampStartOffset;
    return ramp;
}

double ClampRampSetpoint(double setpoint) {
    return std::clamp(setpoint, kRampLowest, kRampHighest);
}

RampTick DriveRamp(RampState& ramp, SetupDevice& device, DiagCurveSet& curves,
                   std::string& progress) {
    if (ramp.first || ramp.resend) {
        if (SendSetpoint(device, ramp) == Exchange::Lost) {
            return Unanswered(ramp, curves);
        }
        const int delay = ramp.first ? kRampSettleMs : kRampStepMs;
        ramp.first = ramp.resend = false;
        return {RampTick::Kind::Next, delay};
    }
    if (ramp.up) {
        if (ramp.setpoint + kRampTolerance >= ramp.nextRecord) {
            if (Record(device, ramp, curves.A1, curves.A2) == Exchange::Lost) {
                return Unanswered(ramp, curves);
            }
            ramp.nextRecord += ramp.step;
        }
        const bool turn = ramp.turnWithinEnd ? ramp.setpoint > ramp.end - kRampTolerance
                                             : ramp.setpoint > ramp.end + kRampTolerance;
        if (turn) {
            ramp.up = false;
            ramp.nextRecord = ramp.end;
            ramp.setpoint += kRampStartOffset;
        }
        if (!turn || ramp.turnWithinEnd) {
            ramp.setpoint += kRampIncrement;
        }
    } else {
        if (ramp.nextRecord + kRampTolerance >= ramp.setpoint) {
            if (Record(device, ramp, curves.A3, curves.A4) == Exchange::Lost) {
                return Unanswered(ramp, curves);
            }
            ramp.nextRecord -= ramp.step;
        }
        if (ramp.start + kRampTolerance > ramp.setpoint) {
            return {RampTick::Kind::Done, 0};
        }
        ramp.setpoint -= kRampIncrement;
    }
    const double span = ramp.end - ramp.start;
    const double half =
        span > 0.0 ? std::clamp((ramp.setpoint - ramp.start) * kRampHalf / span, 0.0, kRampHalf)
                   : kRampHalf;
    progress = kv::hartcmds::StringPrintf("Running - %3.0f%% complete",
                                          ramp.up ? half : 2 * kRampHalf - half);
    if (SendSetpoint(device, ramp) == Exchange::Lost) {
        ramp.resend = true;
        return Unanswered(ramp, curves);
    }
    return {RampTick::Kind::Next, kRampStepMs};
}

bool DriveRampRow(SetupRunner& runner, int row, RampState& ramp, SetupDevice& device,
                  DiagCurveSet& curves) {
    std::string progress;
    const RampTick tick = DriveRamp(ramp, device, curves, progress);
    if (tick.kind == RampTick::Kind::LineLost) {
        runner.EndTask(row, SetupRunner::End::Failed);
        return false;
    }
    if (tick.kind == RampTick::Kind::Done) {
        return false;
    }
    if (!progress.empty()) {
        runner.SetTaskState(row, kLampYellow, progress);
    }
    runner.Timer().Arm(tick.delayMs);
    return true;
}

namespace {

// Checks of a device's start: up to kMeasurementChecks answers that find it idle before it counts
// as not started, `beforeCheck` (may be empty) ahead of each, lost polls counted from
// `lostInRow` on (an answer begins the count anew) until the line counts as lost. The checks end
// as soon as `stopped` holds (they pump the window's messages, where a cancel may be handled).
TuneStartSeen CheckStart(const std::function<SetupTaskSet::Poll()>& poll,
                         const std::function<void()>& beforeCheck,
                         const std::function<bool()>& stopped, int lostInRow) {
    int lost = lostInRow;
    int idle = 0;
    while (idle < kMeasurementChecks && !LineLost(lost)) {
        if (beforeCheck) {
            beforeCheck();
            if (stopped()) {
                return TuneStartSeen::Stopped;
            }
        }
        const SetupTaskSet::Poll seen = poll();
        if (stopped()) {
            return TuneStartSeen::Stopped;
        }
        switch (seen) {
            case SetupTaskSet::Poll::Busy:
                return TuneStartSeen::Taken;
            case SetupTaskSet::Poll::Idle:
                ++idle;
                lost = 0;
                break;
            case SetupTaskSet::Poll::Lost:
                ++lost;
                break;
        }
    }
    return LineLost(lost) ? TuneStartSeen::LineLost : TuneStartSeen::NotTaken;
}

}  // namespace

bool WaitMeasurementStarted(SetupDevice& device, const MeasurementStart& start) {
    if (start.offline) {
        return true;
    }
    const auto stopped = [&start] { return start.taskRunning && !start.taskRunning(); };
    if (stopped()) {
        return false;
    }
    // A check that finds the device not idle counts as started, whatever kept it from idle.
    const auto poll = [&start] {
        return start.deviceIdle() ? SetupTaskSet::Poll::Idle : SetupTaskSet::Poll::Busy;
    };
    std::function<void()> pause;
    if (start.softMux) {
        pause = [&device] { device.Pause(kCheckPause); };
    }
    return CheckStart(poll, pause, stopped, 0) == TuneStartSeen::Taken;
}

bool StopDeviceProcess(SetupDevice& device, const std::function<bool()>& deviceIdle,
                       const std::function<void(const std::string&)>& message) {
    const int status = device.Send(kCmdStopProcess);
    device.Pause(kMeasureStopSettle);
    if (status != kSendAnswered) {
        return false;
    }
    for (int check = 0; check < kIdleChecks; ++check) {
        if (deviceIdle()) {
            return true;
        }
        device.Pause(kCheckPause);
    }
    message(kCannotStopProcess);
    return false;
}

std::string AutoTuneResultText(int resultCode) {
    return resultCode < kFirstTuneError ? std::string()
                                        : TuneReasonText(resultCode, kAutoTuneResults);
}

std::string TuneFailedText(const std::string& reason) {
    return std::string(kv::rc::ProgramText("sCL2_15")) + reason;
}

bool ReadTunedValues(SetupDevice& device) {
    if (device.Send(kCmdReadTunedValues) != kSendAnswered) {
        return false;
    }
    device.PostProcess(kCmdReadTunedValues);
    return true;
}

bool WriteTunedValues(SetupDevice& device) {
    device.PostProcess(kMeasureWritePid);
    return device.Send(kMeasureWritePid) == kSendAnswered;
}

namespace {

// A start that was no refusal: marked running before anything pumps, so a stop from a cancel
// handled from here on puts back what the 189 may have overwritten, then checked as it needs.
TuneStartSeen SeeMarkedStart(int outcome, int lostBefore, const TuneStartHooks& hooks,
                             const std::function<bool()>& stopped) {
    if (hooks.markRunning) {
        hooks.markRunning();
    }
    if (hooks.pump) {
        hooks.pump();
    }
    if (stopped()) {
        return TuneStartSeen::Stopped;
    }
    if (outcome == kSendAnswered && !hooks.checkAnswered) {
        return TuneStartSeen::Taken;
    }
    // A start without an answer (or not done) counts towards the lost line.
    const int lost = outcome == kSendAnswered ? 0 : lostBefore + 1;
    return CheckStart(hooks.poll, hooks.beforeCheck, stopped, lost);
}

}  // namespace

TuneStartSeen SeeTuneStart(int outcome, int lostBefore, const TuneStartHooks& hooks,
                           const std::function<bool()>& taskRunning) {
    const std::function<bool()> stopped = [&taskRunning] { return taskRunning && !taskRunning(); };
    // A cancel handled while 189 went out has stopped the task before anything was marked: its
    // row stands as the stop ended it.
    if (stopped()) {
        return TuneStartSeen::Stopped;
    }
    // A refusal is the device's answer that it does not tune.
    const TuneStartSeen seen = outcome == kSendRefused
                                   ? TuneStartSeen::NotTaken
                                   : SeeMarkedStart(outcome, lostBefore, hooks, stopped);
    if (seen == TuneStartSeen::NotTaken && hooks.markNotTaken) {
        hooks.markNotTaken();
    }
    return seen;
}

SetupTaskSet::Poll StartCheckOf(int outcome, double busyFlag) {
    if (outcome != kSendAnswered) {
        return SetupTaskSet::Poll::Lost;
    }
    return busyFlag == 0.0 ? SetupTaskSet::Poll::Idle : SetupTaskSet::Poll::Busy;
}

void AskPastBusyMultiplexer(const std::function<bool()>& ask, const std::function<void()>& pause) {
    for (int asked = 1; ask() && asked < kMeasurementChecks; ++asked) {
        if (pause) {
            pause();
        }
    }
}

SetupTaskSet::Poll CheckTuningStart(const std::function<int()>& ask,
                                    const std::function<void()>& pause,
                                    const std::function<SetupTaskSet::Poll(int outcome)>& judge) {
    int outcome = 0;
    AskPastBusyMultiplexer(
        [&ask, &outcome] {
            outcome = ask();
            return outcome == kSendMuxBusy;
        },
        pause);
    return judge(outcome);
}

SetupTaskSet::Poll CheckTuningStartByBusyFlag(SetupDevice& device, int command,
                                              const char* busyFlag) {
    return CheckTuningStart(
        [&device, command] { return device.SendQuiet(command); },
        [&device] { device.Pause(kCheckPause); },
        [&device, busyFlag](int outcome) { return StartCheckOf(outcome, device.Get(busyFlag)); });
}

bool StartTuningOnDevice(SetupRunner& runner, int row, const TuneStartHooks& hooks) {
    // Marked running before 189 goes out: a cancel handled while it does stops a tuning the
    // device may have taken at its first try, and the stop puts back what it overwrites. A
    // refusal, or a device found idle, unmarks it.
    if (hooks.markRunning) {
        hooks.markRunning();
    }
    const int outcome = hooks.send();
    switch (
        SeeTuneStart(outcome, runner.LostPolls(), hooks, [&runner] { return runner.Running(); })) {
        case TuneStartSeen::Taken:
            return true;
        case TuneStartSeen::Stopped:
            // The cancel's stop has ended the row (and put back what the tuning may have
            // overwritten): nothing more is told.
            return false;
        case TuneStartSeen::LineLost:
            runner.StopGivenUp();
            hooks.message(std::string(kv::rc::ProgramText("sWAIT1")));
            runner.EndTask(row, SetupRunner::End::Failed);
            // No task goes on over a line counted lost, nor the return to the starting mode.
            runner.EndOverLostLine();
            return false;
        case TuneStartSeen::NotTaken:
            break;
    }
    if (hooks.notTaken) {
        hooks.notTaken();
    } else {
        runner.EndTask(row, SetupRunner::End::Failed);
    }
    return false;
}

bool IsTuningExchangeLost(const std::string& reason) {
    return reason == kTunedValuesNotRead || reason == kTunedValuesNotWritten;
}

std::string EndTuning(SetupDevice& device, const std::function<bool()>& read,
                      const std::function<std::string()>& judge) {
    if (!read()) {
        return kTunedValuesNotRead;
    }
    const std::string reason = judge();
    return WriteTunedValues(device) ? reason : std::string(kTunedValuesNotWritten);
}

std::string TuneReasonText(int code, std::span<const TuneReason> reasons) {
    for (const TuneReason& r : reasons) {
        if (r.code == code) {
            // A code is a failure even when the text library lacks its reason.
            const std::string reason(kv::rc::ProgramText(r.symbol));
            return reason.empty() ? std::string(" ") : reason;
        }
    }
    return " ";
}

void ReturnToStartingMode(int startingMode, const ModeReturn& hooks) {
    if (startingMode == kReturnModeSetup) {
        if (hooks.setupMode) {
            (void)hooks.setupMode();
        }
        return;
    }
    if (startingMode != kReturnModeNormal) {
        if (hooks.goManual) {
            hooks.goManual();
        }
        return;
    }
    const bool wasSetup = hooks.mode() == kReturnModeSetup;
    if (wasSetup && hooks.saveChanges && hooks.saveChanges() == 0) {
        return;  // the user keeps the device in setup mode
    }
    if (hooks.goNormal) {
        hooks.goNormal();
    }
    const bool transfer = hooks.transferShown && hooks.transferShown();
    if (wasSetup && hooks.mode() == kReturnModeSetup && !transfer && hooks.pagesForSetup) {
        hooks.pagesForSetup();
    }
}

std::vector<int> ReadRecordingBlocks(const RecordingBlockRead& next, bool dropRepeatedBlocks,
                                     bool* cut) {
    std::vector<int> words;
    if (cut != nullptr) {
        *cut = false;
    }
    RepeatedReplyGuard<std::vector<int>> repeats(dropRepeatedBlocks);
    while (words.size() <= kMaxSampleWords) {
        // A failed read ends the list: the same block would only fail again.
        const std::optional<std::vector<int>> block = next();
        if (!block && cut != nullptr) {
            *cut = true;
        }
        if (!block || block->empty()) {
            break;
        }
        const auto verdict = repeats.Check(*block);
        if (verdict == RepeatedReplyGuard<std::vector<int>>::Verdict::AskAgain) {
            continue;
        }
        if (verdict == RepeatedReplyGuard<std::vector<int>>::Verdict::GiveUp) {
            if (cut != nullptr) {
                *cut = true;
            }
            break;
        }
        words.insert(words.end(), block->begin(), block->end());
    }
    return words;
}

std::vector<int> ReadSampleWords(SetupDevice& device, int revision,
                                 const ResponseOptions& options) {
    if (options.lastRevisionWithSamples != 0 && revision > options.lastRevisionWithSamples) {
        return {};
    }
    return ReadRecordingBlocks(
        [&device]() -> std::optional<std::vector<int>> {
            if (device.Send(kCmdReadSamples) != kSendAnswered) {
                return std::nullopt;
            }
            const int count = static_cast<int>(device.Get("Number Of Samples"));
            std::vector<int> block;
            for (int taken = 0; taken < count; ++taken) {
                const std::optional<double> word = device.GetAt("Diagnostic Data", taken);
                if (!word) {
                    break;
                }
                block.push_back(static_cast<int>(*word));
            }
            return block;
        },
        options.dropRepeatedBlocks);
}

namespace {

// The walk over the sample differences: where a rise or a fall starts or ends.
class BoundaryWalk {
public:
    BoundaryWalk(const ResponseOptions& options) : m_options(options) {}

    void Step(int i, int d) {
        if (d > kStepThreshold) {
            Enter(i, State::Rising);
        } else if (d < -kStepThreshold) {
            Enter(i, State::Falling);
        } else if (d > 0) {
            SmallRise(i, d);
        } else {
            FallOrFlat(i, d);
        }
    }
    std::vector<int> Finish(int end) {
        if (end - m_last > kMarkSpacing && static_cast<int>(m_marks.size()) < m_options.totalMarks) {
            m_marks.push_back(end);
        }
        return m_marks;
    }

private:
    enum class State { Neutral, Rising, Falling };

    void Mark(int i) {
        if (i - m_last > kMarkSpacing && static_cast<int>(m_marks.size()) < m_options.walkMarks) {
            m_marks.push_back(i);
            m_last = i;
        }
    }
    void Enter(int i, State state) {
        if (m_state != state) {
            Mark(i);
            m_state = state;
        }
        m_riseRun = m_fallRun = 0;
        m_riseSum = m_fallSum = 0;
    }
    void SmallRise(int i, int d) {
        if (m_state == State::Falling) {
            Mark(i);
            m_state = State::Neutral;
        } else if (m_state == State::Neutral && m_fallRun > kSlowRunLength &&
                   m_fallSum > kStepThreshold) {
            Mark(i);
            m_state = State::Falling;
        }
        ++m_riseRun;
        m_riseSum += d;
        m_fallRun = 0;
        m_fallSum = 0;
    }
    void FallOrFlat(int i, int d) {
        if (m_state == State::Rising && m_riseRun <= kSlowRunLength) {
            Mark(i);
            m_state = State::Neutral;
        } else if (m_state == State::Neutral && m_riseRun > kSlowRunLength &&
                   m_riseSum > kStepThreshold) {
            Mark(i);
            m_state = State::Rising;
        }
        if (d < 0) {
            ++m_fallRun;
            m_fallSum -= d;
        }
        m_riseRun = 0;
        m_riseSum = 0;
    }

    const ResponseOptions& m_options;
    State m_state = State::Neutral;
    std::vector<int> m_marks;
    int m_last = 0;
    int m_riseRun = 0;
    int m_fallRun = 0;
    int m_riseSum = 0;
    int m_fallSum = 0;
};

// Replaces runs of equal values from `from` on by a straight ramp towards the next different
// value; a run at the end stays.
void RampFlatRuns(std::vector<float>& values, std::size_t from) {
    std::size_t i = from;
    while (i < values.size()) {
        std::size_t j = i + 1;
        while (j < values.size() && values[j] == values[i]) {
            ++j;
        }
        if (j < values.size() && j - i > 1) {
            const float first = values[i];
            const float step = (values[j] - first) / static_cast<float>(j - i);
            for (std::size_t k = i + 1; k < j; ++k) {
                values[k] = first + step * static_cast<float>(k - i);
            }
        }
        i = j;
    }
}

// The walk that judges a slow run by the span of the samples it covers (see
// ResponseOptions::Transitions::SampleSpans).
std::vector<int> SampleSpanBoundaries(const std::vector<int>& samples, int count,
                                      const ResponseOptions& options) {
    enum class Direction { None, Rising, Falling };
    std::vector<int> marks;
    int last = 0;
    Direction direction = Direction::None;
    // A boundary too close to the last one changes nothing, the direction included.
    const auto take = [&](int i, Direction next) {
        if (i - last > kMarkSpacing) {
            marks.push_back(i);
            last = i;
            direction = next;
        }
    };
    const auto span = [&](int i, int run) {
        return samples[static_cast<std::size_t>(i)] -
               samples[static_cast<std::size_t>(std::max(i - run, 0))];
    };
    const int end = std::min(count, static_cast<int>(samples.size()) - 1);
    int riseRun = 0;
    int fallRun = 0;
    int i = 0;
    for (; i < end && static_cast<int>(marks.size()) < options.walkMarks; ++i) {
        const int d =
            samples[static_cast<std::size_t>(i) + 1] - samples[static_cast<std::size_t>(i)];
        if (d > kStepThreshold) {
            riseRun = 1;
            fallRun = 0;
            if (direction != Direction::Rising) {
                take(i, Direction::Rising);
            }
        } else if (d < -kStepThreshold) {
            riseRun = 0;
            fallRun = 1;
            if (direction != Direction::Falling) {
                take(i, Direction::Falling);
            }
        } else if (d <= 0) {
            ++fallRun;
            if (riseRun > kSlowRunLength) {
                if (span(i, riseRun) <= kStepThreshold) {
                    direction = Direction::None;
                    riseRun = 0;
                    continue;
                }
                if (direction != Direction::Rising) {
                    take(i, Direction::Rising);
                }
            }
            if (direction == Direction::Rising) {
                take(i, Direction::None);
            }
            riseRun = 0;
        } else {
            ++riseRun;
            if (fallRun > kSlowRunLength) {
                if (span(i, fallRun) >= -kStepThreshold) {
                    direction = Direction::None;
                } else if (direction != Direction::Falling) {
                    take(i, Direction::Falling);
                }
            }
            fallRun = 0;
            if (direction == Direction::Falling) {
                take(i, Direction::None);
            }
        }
    }
    if (i - last > kMarkSpacing && static_cast<int>(marks.size()) < options.totalMarks) {
        marks.push_back(i);
    }
    return marks;
}

// Each value of a flat run in turn moves from the one before it towards the next different
// value by its share of the rest; the run may begin at the point before `from`. A run at the end
// stays.
void BridgeFlatRunsStepwise(std::vector<float>& values, std::size_t from) {
    std::size_t k = std::max<std::size_t>(from, 1);
    while (k < values.size()) {
        if (values[k] != values[k - 1]) {
            ++k;
            continue;
        }
        const std::size_t first = k;
        std::size_t next = k;
        while (next < values.size() && values[next] == values[first - 1]) {
            ++next;
        }
        if (next == values.size()) {
            return;
        }
        const double parts = static_cast<double>(next - first + 1);
        for (std::size_t j = first; j < next; ++j) {
            const double before = values[j - 1];
            values[j] = static_cast<float>(before + (values[next] - before) *
                                                        static_cast<double>(j - first + 1) / parts);
        }
        k = next + 1;
    }
}

}  // namespace

void BridgeFlatRuns(std::vector<float>& values, std::size_t from, ResponseOptions::FlatRuns how) {
    if (how == ResponseOptions::FlatRuns::Stepwise) {
        BridgeFlatRunsStepwise(values, from);
    } else {
        RampFlatRuns(values, from);
    }
}

void AppendRecordedStep(DiagCurveSet& curves, const std::vector<float>& positions, double interval,
                        const ResponseFrame& step) {
    const double t0 = curves.A1.empty() ? -kLeadIntervals * interval : curves.A1.back() + interval;
    const std::size_t firstNew = curves.A2.size();
    for (std::size_t k = 0; k < positions.size(); ++k) {
        curves.A1.push_back(static_cast<float>(t0 + static_cast<double>(k) * interval));
        curves.A2.push_back(positions[k]);
    }
    BridgeFlatRuns(curves.A2, firstNew, ResponseOptions::FlatRuns::Stepwise);
    AppendCommandedStep(curves, t0, interval, step);
}

void AppendCommandedStep(DiagCurveSet& curves, double startTime, double interval,
                         const ResponseFrame& frame) {
    const double stepTime = startTime + kLeadIntervals * interval;
    const double endTime = startTime + frame.duration - interval;
    for (const auto& [time, value] :
         {std::pair{startTime, frame.low}, std::pair{stepTime, frame.low},
          std::pair{stepTime, frame.high}, std::pair{endTime, frame.high}}) {
        curves.A3.push_back(static_cast<float>(time));
        curves.A4.push_back(static_cast<float>(value));
    }
}

std::vector<int> ResponseBoundaries(const std::vector<int>& samples, int count,
                                    const ResponseOptions& options) {
    if (options.transitions == ResponseOptions::Transitions::SampleSpans) {
        return SampleSpanBoundaries(samples, count, options);
    }
    BoundaryWalk walk(options);
    const int last = std::min(count, static_cast<int>(samples.size()) - 1);
    int i = 0;
    for (; i < last; ++i) {
        walk.Step(i, samples[static_cast<std::size_t>(i) + 1] - samples[static_cast<std::size_t>(i)]);
    }
    return walk.Finish(std::max(i, 0));
}

bool AnalyseResponse(const std::vector<int>& words, const ResponseFrame& frame,
                     DiagCurveSet& curves, const ResponseOptions& options) {
    if (words.size() < kMinResponseWords || words[kCountWord] <= 0) {
        return false;
    }
    const int lowReading = words[kLowWord];
    const int highReading =
        words[kHighWord] == lowReading ? words[kHighWord] + 1 : words[kHighWord];
    const int count = words[kCountWord];
    const double interval = static_cast<double>(words[kSpanWord]) / count;
    std::vector<int> samples(words.begin() + kHeaderWords, words.end());
    const std::vector<int> marks = ResponseBoundaries(samples, count, options);

    // Every even-numbered segment (the first, the third, ...) is smoothed in place.
    int segmentStart = 0;
    for (std::size_t segment = 0; segment < marks.size(); ++segment) {
        const int segmentEnd = marks[segment];
        if (segment % 2 == 0) {
            for (int j = segmentStart + 1; j <= segmentEnd; ++j) {
                auto& sample = samples[static_cast<std::size_t>(j)];
                sample = (sample + kSmoothingWeight * samples[static_cast<std::size_t>(j) - 1]) /
                         (kSmoothingWeight + 1);
            }
        }
        segmentStart = segmentEnd;
    }

    const std::size_t used = std::min(samples.size(), static_cast<std::size_t>(count));
    const double startTime =
        curves.A1.empty() ? -kLeadIntervals * interval : curves.A1.back() + interval;
    const std::size_t firstNew = curves.A2.size();
    for (std::size_t j = 0; j < used; ++j) {
        const double value = frame.low + static_cast<double>(samples[j] - lowReading) /
                                             (highReading - lowReading) *
                                             (frame.high - frame.low);
        curves.A1.push_back(static_cast<float>(startTime + static_cast<double>(j) * interval));
        curves.A2.push_back(static_cast<float>(value));
    }
    BridgeFlatRuns(curves.A2, firstNew, options.flatRuns);
    AppendCommandedStep(curves, startTime, interval, frame);
    return true;
}

}  // namespace kv::appkit
