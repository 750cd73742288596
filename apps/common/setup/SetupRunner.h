#pragma once
// The set-up task runner without widgets: a list of device tasks run one after the other on one
// timer (killed at the start of each tick and re-armed at its end, so ticks never overlap), one
// row per task with a lamp and a status text, the elapsed times, the device watch at most every
// five seconds with its count of lost polls, Cancel Current Task, Cancel All and the result row.
// What each task does on the device is the program's: it comes through SetupTaskSet. The
// dialog arms its timer through SetupTimer and shows the rows. UI thread only; times come from
// the platform clock.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kv/platform/Clock.h"
#include "status/LampColors.h"

namespace kv::appkit {

inline constexpr int kSetupTimerId = 8;
inline constexpr int kSetupTickMs = 1000;
inline constexpr int kSetupBlinkMs = 500;
inline constexpr int kSetupRows = 8;
// The result is written into the row after the last task.
inline constexpr int kMaxSetupTasks = kSetupRows - 1;
// Lost polls in a row that the run survives; the next one cancels it.
inline constexpr int kMaxLostPolls = 5;
// The runner's rule for a line: it counts as lost once more than kMaxLostPolls exchanges in a row
// went unanswered (the sixth). The tasks' own exchanges (the ramp's, a stop's) follow it too.
constexpr bool LineLost(int unansweredInRow) {
    return unansweredInRow > kMaxLostPolls;
}
inline constexpr std::chrono::seconds kWatchInterval{5};

// How the stop of a cancelled task came out: the device confirmed it, it did not (it refused,
// stayed busy or answered every stop busy), or a stop went unanswered over a line counted lost.
enum class StopSeen { Confirmed, NotConfirmed, LineLost };

inline constexpr char kTaskRunning[] = "Running";
inline constexpr char kTaskFinished[] = "Finished";
inline constexpr char kTaskFailed[] = "Failed";
inline constexpr char kTaskCanceled[] = "Canceled";
inline constexpr char kLostCommunications[] = "Lost Communications - all canceled";
inline constexpr char kSetupDefaultCaption[] = "Setup Progress";

// How a run came to its end, as the page that started it must know it before it writes anything
// to the device after it. The runner tells each apart; the first that holds wins in this order:
// LineLost, NotStopped, EndLost, Cancelled, then Finished or Failed.
enum class TaskEnd {
    Finished,    // the run ended well
    Failed,      // a task failed (the device's result, a refused or unanswered command)
    Cancelled,   // a task was cancelled and the device stopped its procedure
    NotStopped,  // the stop was given up ("sWAIT1"): the procedure may still run on the device
    LineLost,    // "Lost Communications": the watch lost the line and cancelled the run
    EndLost,     // a task's own end went wrong on the wire (what it had to write or put back was
                 // not taken); the task has told why
};

// A run's result (IDOK, else IDCANCEL) and its end, whether its automatic tuning went out (the
// start command sent, answered or not): before it nothing of a tuning is in the device to put
// back, and whether the run's own end of the tuning put the set from before it back: the page
// writes it no second time. Only the runs whose page puts a tuning set back fill these in.
struct TaskRun {
    int result;
    TaskEnd end;
    bool tuningSent = false;
    bool tuningPutBack = false;
};

// Whether a page leaves the device alone after a run that ended so, neither reading nor writing:
// the procedure may still run on it, the line is gone, or the run's own end went wrong on the
// wire. The runner has told the engineer why.
constexpr bool LeavesDeviceAlone(TaskEnd end) {
    return end == TaskEnd::NotStopped || end == TaskEnd::LineLost || end == TaskEnd::EndLost;
}

struct SetupTask {
    std::string name;
    int code = 0;
};

// The caller's caption, the result texts and the title over the rows.
struct SetupTexts {
    std::string caption = kSetupDefaultCaption;
    std::string done;
    std::string failed;
    std::string title;
};

struct SetupRow {
    std::string name;
    std::string status;
    int code = 0;
    bool used = false;  // the lamp is shown
    bool lit = false;
    std::uint32_t colour = 0;
    int blinkMs = 0;  // 0: steady
};

// The dialog's timer 8: armed for `ms` (replacing a pending one) or killed.
class SetupTimer {
public:
    virtual ~SetupTimer() = default;
    virtual void Arm(int ms) = 0;
    virtual void Kill() = 0;
};

class SetupRunner;

// What a program's tasks do on the device. The routines report through the runner
// (SetTaskState, EndTask, CancelAll).
class SetupTaskSet {
public:
    virtual ~SetupTaskSet() = default;
    enum class Poll { Lost, Busy, Idle };

    // The start routine of the row's task: ends it with EndTask or leaves it running for the
    // watch (or for Drive).
    virtual void StartTask(SetupRunner& runner, int row, int code) = 0;
    // A task the runner drives on every tick while this holds for its code (a ramp, a long read):
    // true when the tick ends there (it has re-armed the timer itself: the task goes on, or it
    // has ended its row and the next tick starts the next task); false when it is done (the row
    // then ends "Finished" unless the task ended it itself).
    virtual bool IsDriven(int /*code*/) const { return false; }
    virtual bool Drive(SetupRunner& /*runner*/, int /*row*/) { return false; }
    // The watch's status poll; Lost for a server busy or a time-out.
    virtual Poll PollDevice() = 0;
    // A task whose result is evaluated even while the device reports busy.
    virtual bool WatchedWhileBusy(int /*code*/) const { return false; }
    // The device is idle: its result status read, then the running task's result evaluated.
    // False when the device answered with less status than it must hold: the run ends as
    // when the line is lost.
    virtual bool ReadResultStatus() = 0;
    virtual void EvaluateResult(SetupRunner& runner, int row, int code) = 0;
    // Tasks that finish within their start tick: cancelling does not stop them.
    virtual bool FinishesAtStart(int code) const = 0;
    // Stops the device procedure of a cancelled task; its row then ends "Canceled" unless the
    // routine ended it itself. A routine whose put-back after the stop was not taken says so
    // through the runner's EndLost before it ends the row; one that gives the stop up says so
    // through StopGivenUp, one whose stop went unanswered over a line counted lost through
    // StopFoundLineLost. Cancels clicked while it pumps start no second stop.
    virtual void AbortProcedure(SetupRunner& runner, int code) = 0;
    // Before a task starts; false ends the tick with the timer stopped (the routine has shown
    // why on the row). A cancel clicked while it pumps ends the row "Canceled" once it has
    // returned: the task does not start.
    virtual bool BeforeTask(SetupRunner& /*runner*/, int /*row*/) { return true; }
    // After the last task, before the result row is written (a program returns the device to
    // the mode it started in).
    virtual void BeforeResult(SetupRunner& /*runner*/, int /*resultRow*/) {}
    // The first watch comes on the first tick instead of five seconds after the start.
    virtual bool WatchesFromFirstTick() const { return false; }
    // A tick in which no task runs any more (one that ended in its start tick, or a driven task
    // that ended in its last step) is not watched: that tick ends there (a program whose watch is
    // a mode command would otherwise change the mode of a device no task works on).
    virtual bool WatchesOnlyRunningTasks() const { return false; }
    // The elapsed times are shown on every tick, also once the last task has ended.
    virtual bool TimesEveryTick() const { return false; }
    // Cancel Current Task before the first task has started (also while it is being prepared)
    // cancels the whole run.
    virtual bool EarlyCancelCancelsAll() const { return false; }
};

class SetupRunner {
public:
    SetupRunner(SetupTaskSet& tasks, SetupTimer& timer, SetupTexts texts);

    // Adds a task row; false when the rows are full (the task is not added).
    bool AddTask(const std::string& name, int code);
    // The run's start: lamps off, clocks and counters cleared, timer 8 at 1000 ms. False for a
    // request of more tasks than the rows hold: nothing starts and the run has failed.
    bool Start();
    // Timer 8.
    void OnTimer();
    void CancelCurrentTask();
    void CancelAll();
    // "Continue": IDOK when every task finished well, else IDCANCEL.
    int Result() const;
    // How the run ended (Failed while it has not).
    TaskEnd RunEnd() const;
    TaskRun Outcome() const { return {Result(), RunEnd()}; }

    // For the task routines.
    void SetTaskState(int row, std::uint32_t colour, const std::string& text);
    // Ends the running task: green "Finished" (failure flag cleared), red "Failed" or red
    // "Canceled" (failure flag set).
    enum class End { Finished, Failed, Canceled };
    void EndTask(int row, End end);
    // Ends the task's row red with a text of the routine's own.
    void FailTask(int row, const std::string& text);
    // Leaves the run: the next tick writes the result. Every later row is "Canceled".
    void CancelRemaining();
    // For AbortProcedure: the device did not confirm the stop, and the routine has said so.
    void StopGivenUp() { m_stopGivenUp = true; }
    // For AbortProcedure: the stop went unanswered over a line counted lost (LineLost), and the
    // routine has said so. The stop is given up, and once it has returned the run ends as over a
    // lost line (EndOverLostLine): no later task starts and no return to the starting mode goes
    // out, while the device may still run the procedure.
    void StopFoundLineLost() {
        m_stopGivenUp = true;
        m_stopFoundLineLost = true;
    }
    // For AbortProcedure: a stop not confirmed, by how it was not (StopGivenUp or
    // StopFoundLineLost).
    void StopNotConfirmed(StopSeen seen) {
        seen == StopSeen::LineLost ? StopFoundLineLost() : StopGivenUp();
    }
    // A task's own exchange (a stop) went unanswered after the watch's lost polls in a row:
    // whether it is the one that counts the line lost.
    bool LineLostWithOneMore() const { return LineLost(m_lostPolls + 1); }
    // A task's own end went wrong on the wire and the task has told why.
    void EndLost() { m_endLost = true; }
    // A task's own exchanges found the line lost (it has ended its row and said why): every
    // later row "Canceled" and the result written at once, as the watch ends a run over a lost
    // line. The return to the starting mode is not tried: over a dead line each of its exchanges
    // would only be waited out, while the device may still run what the task started.
    void EndOverLostLine();
    // The watch lost the line (the run is being cancelled for it).
    bool CommunicationsLost() const { return m_communicationsLost; }
    bool Aborting() const { return m_aborting; }
    bool FailureFlag() const { return m_failure; }
    void SetFailureFlag(bool failed) { m_failure = failed; }
    int LostPolls() const { return m_lostPolls; }
    SetupTimer& Timer() { return m_timer; }

    // For the view.
    const std::array<SetupRow, kSetupRows>& Rows() const { return m_rows; }
    const SetupTexts& Texts() const { return m_texts; }
    int TaskCount() const { return m_count; }
    int CurrentRow() const { return m_current; }
    bool Running() const { return m_step; }
    bool Finished() const { return m_finished; }
    bool ContinueEnabled() const { return m_finished || m_stalled; }
    bool CancelEnabled() const { return !m_finished && !m_stalled; }
    const std::string& TotalTime() const { return m_totalText; }
    const std::string& TaskTime() const { return m_taskText; }
    // Tells the view to repaint after each change.
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // "%H:%M:%S" of a span.
    static std::string FormatSpan(kv::platform::Duration span);

private:
    void Changed();
    // Runs one step of the run on the device (a task's start, its drive, the watch, the stop of
    // a cancelled task, the return to the starting mode). A step that throws (a server call that
    // failed, a hook's own error) does not end the run: a task on `row` ends red "Failed - " and
    // the reason (unless a cancel handled during the step stopped the row), any other row fails
    // the run. The reason when it threw.
    template <class Step>
    std::optional<std::string> Guard(int row, Step&& step);
    void StartNextTask();
    // Cancel Current Task's stop of the running task.
    void StopCurrentTask();
    // Cancel All after the stop: every later row "Canceled", the run failed.
    void CancelRest();
    void WriteResult(std::uint32_t colour, const std::string& text);
    void Watch();
    // After a poll the device answered: the status read and the verdict on the watched row (-1:
    // none ran when the watch began).
    void Judge(int row, SetupTaskSet::Poll poll);
    bool StillRuns(int row) const;
    void LoseCommunications();
    void MarkFailed();

    SetupTaskSet& m_tasks;
    SetupTimer& m_timer;
    SetupTexts m_texts;
    std::array<SetupRow, kSetupRows> m_rows;
    int m_count = 0;
    bool m_overfull = false;
    int m_current = -1;
    bool m_step = false;
    bool m_failure = false;
    bool m_anyFailed = false;
    bool m_aborting = false;         // a stop is under way (it pumps: clicks come in)
    bool m_cancelAllWanted = false;  // Cancel All clicked during the stop: done after it
    bool m_preparing = false;        // BeforeTask runs (it may pump: clicks come in)
    bool m_cancelledWhilePreparing = false;  // a cancel came in then: the task does not start
    bool m_finished = false;
    bool m_stalled = false;  // a task refused to start: the run waits for Continue
    // What the run's end tells the page (End).
    bool m_communicationsLost = false;
    bool m_stopGivenUp = false;
    bool m_endLost = false;
    int m_stops = 0;                   // running tasks' procedures stopped so far
    bool m_stopFoundLineLost = false;  // the stop under way found the line lost: ends the run
    int m_lostPolls = 0;
    kv::platform::TimePoint m_runStart{};
    kv::platform::TimePoint m_taskStart{};
    kv::platform::TimePoint m_lastWatch{};
    bool m_watchDue = false;  // the next tick watches whatever the time since the last watch
    std::string m_totalText = "00:00:00";
    std::string m_taskText = "00:00:00";
    std::function<void()> m_changed;
};

}  // namespace kv::appkit
