#pragma once
// The measurements the set-up task runner drives, shared by the positioner programs: the
// host-driven ramp test (one set point a tick, clamped to 3.8..20.2 mA, recorded at its points
// into the four diagnostic curves), the read of a recorded response (command 193 block by
// block) and its analysis into a response curve and the set-point step. The device is reached
// through SetupDevice, so every rule is tested on a recording device. UI thread only.

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diagnostics/DiagCurveSet.h"
#include "setup/SetupRunner.h"

class CmdCtrlBlock;

namespace kv::appkit {

// The device as the runner's tasks use it. Send returns 1 for an answer without an error code (a
// warning code, such as 8 "set to nearest", is an answer), kSendBusy for a device that did not
// carry the request out yet (busy or a delayed response: ask again), 0 for an answer with any
// other error code (a refusal), else the control block's host-side status (-2 server busy, -3
// time-out ...).
class SetupDevice {
public:
    virtual ~SetupDevice() = default;
    virtual int Send(int command, int subCommand = -1) = 0;
    // The same without an error box (the watch's polls).
    virtual int SendQuiet(int command, int subCommand = -1) = 0;
    // Send for a request that carries secrets (join keys): the server's frame dumps mask its
    // data.
    virtual int SendSecret(int command, int subCommand) { return Send(command, subCommand); }
    // A canned command's steps in order, up to the first that fails; kSendAnswered when all
    // were answered with success, else as Send.
    virtual int SendCanned(const char* name) = 0;
    virtual double Get(const char* name) = 0;
    // Stores the value and marks the variable initialised.
    virtual void Set(const char* name, double value) = 0;
    // Stores zero and marks the variable not initialised, so no later request carries the value
    // it held (secrets).
    virtual void Forget(const char* name) = 0;
    virtual std::string GetText(const char* name) = 0;
    virtual void SetText(const char* name, const std::string& text) = 0;
    // Element `index` of an array variable; none past its elements.
    virtual std::optional<double> GetAt(const char* name, int index) = 0;
    virtual void PostProcess(int command) = 0;
    virtual void Pause(std::chrono::milliseconds pause) = 0;
};

inline constexpr int kSendAnswered = 1;
// The device answered with an error code: it refused the request and began nothing.
inline constexpr int kSendRefused = 0;
// The device answered but has not done the request: it is busy (32), its answer is delayed
// (33..35), it received the request garbled (a communication-error byte), or the server left the
// exchange unfinished (status 0 without a response code). Not a
// refusal: the request is to be sent again, and where exchanges are counted it counts as one
// unanswered. Positive, as the device (or the server for it) did answer: a caller that only asks
// whether the line carries answers takes it as one.
inline constexpr int kSendBusy = 2;
// The server's status for a request a multiplexer refused because it was busy with the device's
// loop: the device never saw it.
inline constexpr int kSendMuxBusy = -8;

// How far a read of a recording in the device's memory came: whole, part of it (a long
// recording is read a few blocks a tick, the rest on the next ticks), or failed.
enum class SegmentRead { Read, Pending, Failed };

// Whether a response word (response code x 256 + device status) says "not done, ask again": the
// device busy (32) or a delayed response (33 initiated, 34 running, 35 dead). The one rule for
// both device layers, whatever status the server ended the exchange with (the table-driven server
// ends it with status 0, the device object's with 1), and for the runner's busy probe. A first
// byte with bit 7 set is a communication-error byte and no response code: never busy.
bool IsBusyReply(int responseWord);
// Whether a response word's first byte is a communication-error byte (bit 7 set): the device (or
// the server in its place) tells of a request received garbled, and no response code follows.
bool IsCommErrorReply(int responseWord);

// What Send returns for the outcome in `block`: kSendAnswered for an answer with response code 0
// or a warning (the set on which the server stops its tries and the device object unpacks the
// reply), kSendBusy for a busy reply (IsBusyReply), a communication-error byte or an exchange the
// server left unfinished, kSendRefused for an answer with another error code, else the block's
// host-side status.
int SendOutcomeOf(const CmdCtrlBlock& block);

inline constexpr double kRampLowest = 3.8;
inline constexpr double kRampHighest = 20.2;
inline constexpr int kRampSettleMs = 5000;
inline constexpr int kRampStepMs = 500;

// The variables the ramp writes (set point type and value) and reads (the position).
struct RampNames {
    const char* type = "Setpoint Type";  // none: the set point carries no type
    const char* value = "Setpoint Value";
    const char* position = "Position";
};

struct RampState {
    RampNames names;
    // The table-driven positioners turn round once the signal is within 0.01 mA of the end (not
    // past it), and go on by one increment more on the turning tick.
    bool turnWithinEnd = false;
    // The set point is sent within 3.8..20.2 mA; off, as it stands.
    bool limitSetpoint = true;
    double start = 0.0;
    double end = 0.0;
    double step = 0.0;  // between record points
    double nextRecord = 0.0;
    double setpoint = 0.0;
    bool up = true;
    bool first = true;
    // The last set point went unanswered: the next tick sends it again before the ramp moves on.
    bool resend = false;
    // The device refused the last set point: the valve still stands at the one before, so the
    // record point the ramp reaches with it is left out.
    bool setpointRefused = false;
    int lostInRow = 0;          // exchanges of the ramp unanswered in a row
    bool refusalShown = false;  // the device refused one: the ramp's exchanges show no box
};

// What one tick of the ramp came to: the next tick due after delayMs, the ramp back at its
// start, or the line lost (LineLost: more than kMaxLostPolls exchanges unanswered in a row, the
// runner's rule for its polls); a lost ramp has emptied its curves.
struct RampTick {
    enum class Kind { Next, Done, LineLost };
    Kind kind = Kind::Done;
    int delayMs = 0;
};

// The ramp from its request: start and end in order, points - 1 intervals (at least 2).
RampState MakeRamp(double start, double end, double points, RampNames names = {});
// The set point as sent: within 3.8..20.2 mA.
double ClampRampSetpoint(double setpoint);

// One tick of the ramp: sends the next set point, records at the record points into
// A1/A2 (going up) and A3/A4 (going down) and sets the progress text. An exchange that goes
// unanswered (a host-side failure) or that the device answers busy or delayed (kSendBusy)
// records nothing and moves the ramp on by nothing: the next tick takes the same step again (a
// set point not taken is sent again, a position not read is read again), so one lost reply on a
// noisy line costs one tick and no point, and such exchanges in a row count toward LineLost. An
// exchange the device refuses (an answer with an error code) is no lost line: a refused set
// point is passed over, a refused read records no point, and the ramp moves on. A record point
// reached with a refused set point records no point either: the position read there belongs to
// the set point before, not to the signal the point would carry. Only the first refusal of a
// ramp shows its error box.
RampTick DriveRamp(RampState& ramp, SetupDevice& device, DiagCurveSet& curves,
                   std::string& progress);

// The runner's drive of a ramp's row (SetupTaskSet::Drive): one tick of DriveRamp, the row's
// progress text and the timer armed while the ramp goes on; false once it is done. A lost line
// ends the row "Failed" with the curves empty, and the run goes on to its next task or its way
// back to the starting mode.
bool DriveRampRow(SetupRunner& runner, int row, RampState& ramp, SetupDevice& device,
                  DiagCurveSet& curves);

// What differs in the response read between the programs.
struct ResponseOptions {
    // Devices above this revision (SWRev + 100 x TxRev + 10000 x HWRev) keep no samples to
    // read; 0 reads every device.
    int lastRevisionWithSamples = 30105;
    int walkMarks = 9;   // boundaries the walk may place
    int totalMarks = 9;  // with the end
    // A SoftMux multiplexer (type 5) may hand back the previous block again: a block equal to
    // the one before it is dropped and asked for again, at most kMaxRepeatedBlocks times in a
    // row (then the read ends with what it holds).
    bool dropRepeatedBlocks = false;
    // How the walk finds the transitions. RunSums: a slow run is judged by the sum of its own
    // steps, a jump clears both runs, the direction follows a boundary even where one is too
    // close to be placed, and the walk goes on to the end. SampleSpans: a slow run (flat steps
    // counted with the falls) is judged by the span of the samples it covers, a jump starts its
    // run at 1, a boundary too close changes nothing (the direction stays), and the walk stops
    // once it holds walkMarks boundaries.
    enum class Transitions { RunSums, SampleSpans };
    Transitions transitions = Transitions::RunSums;
    // How a run of equal values in the new part of the response curve is bridged towards the
    // next different value. Straight: a straight line from the run's first value. Stepwise:
    // each value in turn moves from the one before it by its share of the rest, from the curve's
    // last point before the new part on.
    enum class FlatRuns { Straight, Stepwise };
    FlatRuns flatRuns = FlatRuns::Straight;
};

inline constexpr int kMaxRepeatedBlocks = 10;

inline constexpr char kMeasurementNotStarted[] = "The measurement process can not be started.";
inline constexpr char kCannotStopProcess[] = "Can not stop the process";
inline constexpr char kStopProcessorFailed[] = "Failed to stop processor";
inline constexpr char kReturningToStart[] = "Returning to starting mode.";

// The checks a device gets to show a measurement (or a tuning) it started as busy.
inline constexpr int kMeasurementChecks = 11;

// How a runner waits for a device measurement to start.
struct MeasurementStart {
    bool offline = false;
    bool softMux = false;  // a SoftMux multiplexer (type 5): a second before each check
    std::function<bool()> deviceIdle;
    // Whether the task still runs (empty: it does). The pauses and checks pump the window's
    // messages, and a cancel handled there ends the task: the checks stop with it.
    std::function<bool()> taskRunning;
};
// Up to kMeasurementChecks checks until the device reports busy; true at once offline. False when
// it never did (the caller tells "The measurement process can not be started.") or when the task
// stopped running meanwhile (the caller asks the runner which of the two it was). The runner's
// count of lost polls has no say here: a run whose line it counts lost (LineLost) has ended
// already, and a task that starts after fewer (one that follows a cancelled task) is checked on the
// line as it is.
bool WaitMeasurementStarted(SetupDevice& device, const MeasurementStart& start);

// Stops a leftover device process before a task: 253, 200 ms, then up to 11 idle checks a second
// apart. False when 253 was not answered or the device stayed busy (then after the box
// "Can not stop the process").
bool StopDeviceProcess(SetupDevice& device, const std::function<bool()>& deviceIdle,
                       const std::function<void(const std::string&)>& message);

// The reason shown after "sCL2_15" for an automatic tuning's result code: empty for a success
// (below 10), the library's text of 45, 46, 55, 66 and 77, else a blank.
std::string AutoTuneResultText(int resultCode);
// A tuning result code and the library's symbol of its reason.
struct TuneReason {
    int code;
    const char* symbol;
};
// The library's text of `code` among `reasons`; a blank when the code is not among them or the
// library lacks its text (a failure is always told with a reason).
std::string TuneReasonText(int code, std::span<const TuneReason> reasons);
inline constexpr int kFirstTuneError = 10;
// The reason told after "sCL2_15" when the tuned values could not be read (216 unanswered).
inline constexpr char kTunedValuesNotRead[] =
    "The tuned values could not be read from the positioner; nothing was written to it.";
// The reason told after "sCL2_15" when the device did not take the PID set written back after
// the tuning (173 unanswered or refused): its damping or beta may still hold the tuning's result
// code instead of a tuning value.
inline constexpr char kTunedValuesNotWritten[] =
    "The tuned values could not be written back to the positioner; its tuning parameters may "
    "still hold the tuning's result code.";
// Whether a reason of EndTuning is its exchange gone wrong (the tuned values not read or not
// written back) rather than the device's result code: what the device holds then is not to be
// written over.
bool IsTuningExchangeLost(const std::string& reason);
// A failed tuning as the box tells it: "sCL2_15" and the reason.
std::string TuneFailedText(const std::string& reason);
// The values a finished tuning left in the device (216) read into the variables; false when 216
// went unanswered. The variables then still hold the values from before the tuning, and writing
// them (173) would undo the tuning: the caller writes nothing and fails with kTunedValuesNotRead.
bool ReadTunedValues(SetupDevice& device);
// The PID set in the variables written to the device (173, prepared first); false when the
// device did not take it (unanswered or answered with an error).
bool WriteTunedValues(SetupDevice& device);
// The end of an automatic tuning on the device, once the device has finished it: `read` reads
// the tuned values (ReadTunedValues and whatever the program reads with it); `judge` then puts
// back what a failed tuning must not leave in the device and gives the failure's reason (empty
// for a success), and the PID set is written back. Returns the reason the tuning fails with,
// empty for a success: kTunedValuesNotRead (nothing written) when `read` failed, and
// kTunedValuesNotWritten when the write-back was not taken, before any reason of the judge's
// (what the device now holds is what the engineer must see to first).
std::string EndTuning(SetupDevice& device, const std::function<bool()>& read,
                      const std::function<std::string()>& judge);

// The start of an automatic tuning (189) and how the program marks and checks it. A start left
// unanswered, or answered busy or delayed, may have reached the device all the same: its answer
// lost on the way back, or the server's retry answered busy by a device that has been tuning since
// the first try. Only the device can tell, so the program's poll asks it.
// A check of a tuning's start by the device's busy flag (`busyFlag` as the exchange left it):
// only an answer tells idle or busy. Anything else (no reply, a garbled one, a refusal, busy or
// delayed) says nothing of a tuning and counts as lost, so that a spoilt reply is never taken for
// a tuning that runs.
SetupTaskSet::Poll StartCheckOf(int outcome, double busyFlag);
// A start check's exchange past a multiplexer busy with the device's loop: `ask` (true when the
// multiplexer refused it so, kSendMuxBusy) is asked again after `pause` while it was, up to
// kMeasurementChecks times. A multiplexer busy for a while costs the checks no lost exchange; one
// still busy then leaves the check as the last refusal left it (a lost one).
void AskPastBusyMultiplexer(const std::function<bool()>& ask, const std::function<void()>& pause);
// The check of a tuning's start, the poll after 189: `ask` sends the check's exchange and gives
// its outcome (as Send gives it, or the host-side status); it is asked past a busy multiplexer
// (AskPastBusyMultiplexer, `pause` between two asks), and `judge` gives the verdict on the last
// outcome.
SetupTaskSet::Poll CheckTuningStart(const std::function<int()>& ask,
                                    const std::function<void()>& pause,
                                    const std::function<SetupTaskSet::Poll(int outcome)>& judge);
// The check by `command` sent without an error box and the busy flag its answer leaves in
// `busyFlag` (StartCheckOf), a second's Pause of the device between two asks: the check of a
// program that has no busy probe of its own.
SetupTaskSet::Poll CheckTuningStartByBusyFlag(SetupDevice& device, int command,
                                              const char* busyFlag);

struct TuneStartHooks {
    std::function<int()> send;  // 189, Send's outcome
    std::function<SetupTaskSet::Poll()> poll;
    // The tuning marked running (a stop then puts back what it may overwrite), and unmarked when
    // the checks found the device idle: nothing of it is then in the device to put back.
    std::function<void()> markRunning;
    std::function<void()> markNotTaken;
    // Once the start is marked (may be empty): the window's messages handled, so a cancel
    // clicked meanwhile stops a tuning already marked and puts back.
    std::function<void()> pump;
    // Before each check (may be empty): a SoftMux line's pause.
    std::function<void()> beforeCheck;
    // An answered start is checked too: the device must show its tuning busy.
    bool checkAnswered = false;
    std::function<void(const std::string&)> message;
    // What a start the device did not take does to the run (empty: its row fails).
    std::function<void()> notTaken;
};

// What became of a tuning's start. Taken: answered (or checked and) seen busy; the tuning runs on
// and its end is judged by its result code. NotTaken: refused, or the device found idle at every
// one of its kMeasurementChecks checks. LineLost: the checks went unanswered until the line counts
// as lost (the start itself and `lostBefore`, the watch's lost polls, counted in; an answer in
// between begins the count anew). Stopped: `taskRunning` (empty: it runs) turned false while the
// checks pumped: a cancel handled there has stopped the task and ended its row.
enum class TuneStartSeen { Taken, NotTaken, LineLost, Stopped };
// The one rule of a tuning's start for `outcome` (189's): any start but a refusal is marked
// running before the device is asked, and unmarked again when found not taken.
TuneStartSeen SeeTuneStart(int outcome, int lostBefore, const TuneStartHooks& hooks,
                           const std::function<bool()>& taskRunning = {});

// Sends 189 for the tuning on `row` (by `hooks.send`) and settles on the runner what SeeTuneStart
// makes of it; true when the tuning runs on. A start the device did not take fails the row (or
// does hooks.notTaken); the device is idle, so the pages may put their values back. With the line
// lost the stop is given up ("sWAIT1"), the row fails and the run ends as over a lost line (the
// rows after it cancelled, no return to the starting mode): the device may still tune, and the
// pages write nothing into it. A task stopped during the checks
// is left as its stop left it.
bool StartTuningOnDevice(SetupRunner& runner, int row, const TuneStartHooks& hooks);

// The way back to the mode a run opened in, through the Monitor's mode commands: setup (0),
// normal (3, after the sheet's save question; the pages follow the mode when the device stayed
// in setup and shows no bumpless transfer), anything else manual.
struct ModeReturn {
    std::function<int()> mode;
    std::function<bool()> setupMode;
    std::function<void()> goNormal;
    std::function<void()> goManual;
    std::function<int()> saveChanges;  // 0: the user keeps the device in setup mode
    std::function<bool()> transferShown;
    std::function<void()> pagesForSetup;
};
void ReturnToStartingMode(int startingMode, const ModeReturn& hooks);

inline constexpr std::size_t kMaxSampleWords = 2000;
inline constexpr char kNoDataFound[] = "No data found!";

// The previous reply of one read through a SoftMux multiplexer, which may hand back the reply to
// the previous request again: a reply equal to it is to be asked for again, at most
// kMaxRepeatedBlocks times in a row. Inactive (every reply taken) on other lines.
template <class Words>
class RepeatedReplyGuard {
public:
    enum class Verdict { Take, AskAgain, GiveUp };
    explicit RepeatedReplyGuard(bool active) : m_active(active) {}
    Verdict Check(const Words& reply) {
        if (!m_active) {
            return Verdict::Take;
        }
        if (reply == m_previous) {
            return ++m_repeats > kMaxRepeatedBlocks ? Verdict::GiveUp : Verdict::AskAgain;
        }
        m_previous = reply;
        m_repeats = 0;
        return Verdict::Take;
    }

private:
    bool m_active;
    Words m_previous;
    int m_repeats = 0;
};

// One block of a recording: its words, or none when the read was not answered.
using RecordingBlockRead = std::function<std::optional<std::vector<int>>()>;
// Block after block until a block is empty, a read fails, more than 2000 words are held or (with
// dropRepeatedBlocks) a block keeps coming back unchanged. `cut`, when given, is set when the
// recording ended early: a read failed or a block kept coming back.
std::vector<int> ReadRecordingBlocks(const RecordingBlockRead& next, bool dropRepeatedBlocks,
                                     bool* cut = nullptr);

// Command 193 block by block as ReadRecordingBlocks reads.
std::vector<int> ReadSampleWords(SetupDevice& device, int revision,
                                 const ResponseOptions& options = {});

// The test frame of the response: set-point values and duration (seconds).
struct ResponseFrame {
    double low = 40.0;
    double high = 50.0;
    double duration = 20.0;
};

// Runs of equal values of `values` from `from` on bridged towards the next different value.
void BridgeFlatRuns(std::vector<float>& values, std::size_t from, ResponseOptions::FlatRuns how);
// The commanded step of a recorded step appended to A3/A4: four points from `startTime`, the
// step after 9 intervals, the end one interval before the step's duration.
void AppendCommandedStep(DiagCurveSet& curves, double startTime, double interval,
                         const ResponseFrame& frame);
// Samples before the step in a recording.
inline constexpr int kLeadIntervals = 9;
// One recorded step appended: its positions (%) to A2 with their times to A1, `interval` apart,
// going on one interval after the last time (from kLeadIntervals intervals before the step when
// A1 is empty); runs of equal values in the new part bridged stepwise; the commanded step to
// A3/A4.
void AppendRecordedStep(DiagCurveSet& curves, const std::vector<float>& positions, double interval,
                        const ResponseFrame& step);

// The boundaries of the recorded samples (indexes into the samples after the four header words).
std::vector<int> ResponseBoundaries(const std::vector<int>& samples, int count,
                                    const ResponseOptions& options = {});

// The recorded words into the response curve (A1 time, A2 value) and the set-point step
// (A3 time, A4 value). False, changing nothing, when the words hold no response (fewer than 5
// words or a sample count of 0).
bool AnalyseResponse(const std::vector<int>& words, const ResponseFrame& frame,
                     DiagCurveSet& curves, const ResponseOptions& options = {});

}  // namespace kv::appkit
