// The set-up task runner on a scripted task set and the fake clock: rows, lamps, the result row,
// the watch every five seconds with its lost polls, driven tasks, the cancels, the limit of
// seven tasks, and steps that throw (a failed server call, a hook's own error).

#include "setup/SetupRunner.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"

namespace kv::appkit {
namespace setup_runner_test {

using Poll = SetupTaskSet::Poll;
using End = SetupRunner::End;

// How a scripted task starts: ends at once, or runs until the watch (or its driver) ends it.
enum class Begin { Finish, Fail, Run };

struct Script {
    std::map<int, Begin> begin;             // by code; Finish when not listed
    std::map<int, End> result;              // the watch's verdict by code; Finished when not listed
    std::deque<Poll> polls;                 // Idle when used up
    int driveTicks = 0;                     // ticks a driven task (code 8) goes on
    int shortStatusAt = 0;                  // the status read that comes back short (1 = first)
    bool driveFailsRow = false;             // the driver ends its row "Failed" at its end
};

// What a step that throws throws.
enum class Thrown { ComError, HartError, HartErrorWithoutText, StdError };

[[noreturn]] void Throw(Thrown thrown) {
    switch (thrown) {
        case Thrown::ComError:
            throw KvComError(E_POINTER, "no HART I/O server");
        case Thrown::HartError: {
            CKvHartException error(10009);
            error.Format("Command %d failed", 180);
            throw error;
        }
        case Thrown::HartErrorWithoutText:
            throw CKvHartException(10009);
        case Thrown::StdError:
            break;
    }
    throw std::runtime_error("the report template is missing");
}

class ScriptedTasks final : public SetupTaskSet {
public:
    explicit ScriptedTasks(Script script) : m_script(std::move(script)) {}

    bool BeforeTask(SetupRunner& runner, int row) override {
        ThrowAt("before " + std::to_string(row));
        if (whilePreparing) {
            whilePreparing(runner);
        }
        return true;
    }
    void StartTask(SetupRunner& runner, int row, int code) override {
        log.push_back("start " + std::to_string(code));
        ThrowAt(log.back());
        if (whileStarting) {
            whileStarting(runner);
        }
        const auto it = m_script.begin.find(code);
        const Begin begin = it == m_script.begin.end() ? Begin::Finish : it->second;
        if (begin == Begin::Finish) {
            runner.EndTask(row, End::Finished);
        } else if (begin == Begin::Fail) {
            runner.EndTask(row, End::Failed);
        }
    }
    bool IsDriven(int code) const override { return code == 8; }
    bool Drive(SetupRunner& runner, int row) override {
        log.push_back("drive");
        ThrowAt(log.back());
        if (whileDriving) {
            whileDriving(runner);
            if (!runner.Running()) {
                return false;
            }
        }
        if (m_script.driveTicks-- > 0) {
            runner.Timer().Arm(500);
            return true;
        }
        if (m_script.driveFailsRow) {
            runner.EndTask(row, End::Failed);  // a ramp over a lost line
        }
        return false;
    }
    Poll PollDevice() override {
        log.push_back("poll");
        ThrowAt(log.back());
        if (whilePolling) {
            whilePolling();
        }
        if (m_script.polls.empty()) {
            return Poll::Idle;
        }
        const Poll poll = m_script.polls.front();
        m_script.polls.pop_front();
        return poll;
    }
    bool ReadResultStatus() override {
        log.push_back("status");
        ThrowAt(log.back());
        if (whileReadingStatus) {
            whileReadingStatus();
        }
        return --m_script.shortStatusAt != 0;
    }
    void EvaluateResult(SetupRunner& runner, int row, int code) override {
        log.push_back("evaluate " + std::to_string(code));
        ThrowAt(log.back());
        if (whileEvaluating) {
            whileEvaluating(runner);
            if (!runner.Running()) {
                return;
            }
        }
        const auto it = m_script.result.find(code);
        runner.EndTask(row, it == m_script.result.end() ? End::Finished : it->second);
    }
    bool FinishesAtStart(int code) const override {
        return code == 1 || code == 2 || code == 12 || code == 13 || code == 14;
    }
    void AbortProcedure(SetupRunner& runner, int code) override {
        log.push_back("abort " + std::to_string(code));
        ThrowAt(log.back());
        if (whileAborting) {
            whileAborting(runner);
        }
    }
    void BeforeResult(SetupRunner& /*runner*/, int /*resultRow*/) override {
        ++returns;
        ThrowAt("return");
    }
    bool WatchesFromFirstTick() const override { return watchesFromFirstTick; }
    bool WatchesOnlyRunningTasks() const override { return watchesOnlyRunning; }
    bool EarlyCancelCancelsAll() const override { return earlyCancelCancelsAll; }

    std::vector<std::string> log;
    bool watchesFromFirstTick = false;
    bool watchesOnlyRunning = false;
    bool earlyCancelCancelsAll = false;
    std::function<void(SetupRunner&)> whileStarting;
    std::function<void(SetupRunner&)> whileAborting;
    std::function<void(SetupRunner&)> whileDriving;
    std::function<void(SetupRunner&)> whileEvaluating;
    std::function<void(SetupRunner&)> whilePreparing;
    // The watch's hooks get no runner: the test's own reaches it.
    std::function<void()> whilePolling;
    std::function<void()> whileReadingStatus;
    int returns = 0;  // the returns to the starting mode
    // The steps that throw ("before <row>", a log entry, "return"), every time they come.
    std::set<std::string> throwAt;
    Thrown thrown = Thrown::ComError;

private:
    void ThrowAt(const std::string& step) const {
        if (throwAt.count(step) != 0) {
            Throw(thrown);
        }
    }

    Script m_script;
};

class RecordingTimer final : public SetupTimer {
public:
    void Arm(int ms) override { armedMs = ms; }
    void Kill() override { armedMs = 0; }
    int armedMs = 0;
};

struct RowState {
    std::uint32_t colour;
    std::string status;
    friend bool operator==(const RowState&, const RowState&) = default;
};

std::ostream& operator<<(std::ostream& out, const RowState& r) {
    return out << std::hex << r.colour << std::dec << " \"" << r.status << '"';
}

const SetupTexts kRunnerTexts{"Setup Wizard", "Setup Wizard Complete",
                              "Setup Wizard Failed or Cancelled", "Setup Wizard Progress"};

class SetupRunnerTest : public ::testing::Test {
protected:
    void Make(const std::vector<int>& codes, Script script) {
        m_tasks = std::make_unique<ScriptedTasks>(std::move(script));
        m_runner = std::make_unique<SetupRunner>(*m_tasks, m_timer, kRunnerTexts);
        for (int code : codes) {
            m_runner->AddTask("task " + std::to_string(code), code);
        }
    }
    // Ticks as the dialog's timer would until the run ends (or a tick limit).
    void RunToEnd(int maxTicks = 200) {
        for (int tick = 0; tick < maxTicks && !m_runner->Finished() && m_timer.armedMs > 0;
             ++tick) {
            Tick();
        }
    }
    void Tick() {
        m_clock.Advance(std::chrono::milliseconds(m_timer.armedMs));
        m_runner->OnTimer();
    }
    std::vector<RowState> States(int rows) const {
        std::vector<RowState> states;
        for (int row = 0; row < rows; ++row) {
            const SetupRow& r = m_runner->Rows()[static_cast<std::size_t>(row)];
            states.push_back({r.lit ? r.colour : 0, r.status});
        }
        return states;
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    RecordingTimer m_timer;
    std::unique_ptr<ScriptedTasks> m_tasks;
    std::unique_ptr<SetupRunner> m_runner;
};

struct RunCase {
    const char* name;
    std::vector<int> codes;
    Script script;
    std::vector<RowState> rows;  // the task rows and the result row
    int result;
};

const RowState kGreen{kLampGreen, kTaskFinished};
const RowState kRed{kLampRed, kTaskFailed};
const RowState kCanceledRow{kLampRed, kTaskCanceled};
const RowState kDone{kLampGreen, "Setup Wizard Complete"};
const RowState kFailedRun{kLampRed, "Setup Wizard Failed or Cancelled"};
const RowState kLost{kLampRed, kLostCommunications};

const std::vector<RunCase> kRunCases{
    {"NoTaskEndsWithTheCompletionInRowZero", {}, {}, {kDone}, IDOK},
    {"QuickTasksEachFinishInTheirTick",
     {1, 12, 13, 14},
     {},
     {kGreen, kGreen, kGreen, kGreen, kDone},
     IDOK},
    {"WatchedTaskEndsWhenTheDeviceIsIdle",
     {4, 1},
     {{{4, Begin::Run}}, {}, {Poll::Busy, Poll::Busy}, 0},
     {kGreen, kGreen, kDone},
     IDOK},
    {"WatchedTaskFailsByItsResult",
     {4},
     {{{4, Begin::Run}}, {{4, End::Failed}}, {}, 0},
     {kRed, kFailedRun},
     IDCANCEL},
    // A later good task does not hide an earlier failure in the run's result.
    {"EarlierFailureFailsTheRun",
     {1, 4, 14},
     {{{1, Begin::Fail}, {4, Begin::Run}}, {}, {}, 0},
     {kRed, kGreen, kGreen, kFailedRun},
     IDCANCEL},
    {"FiveLostPollsAreSurvived",
     {4},
     {{{4, Begin::Run}}, {}, {Poll::Lost, Poll::Lost, Poll::Lost, Poll::Lost, Poll::Lost}, 0},
     {kGreen, kDone},
     IDOK},
    {"SixthLostPollCancelsTheRun",
     {4, 1},
     {{{4, Begin::Run}},
      {},
      {Poll::Lost, Poll::Lost, Poll::Lost, Poll::Lost, Poll::Lost, Poll::Lost},
      0},
     {kCanceledRow, kCanceledRow, kLost},
     IDCANCEL},
    {"LostPollsCountOnlyInARow",
     {4},
     {{{4, Begin::Run}},
      {},
      {Poll::Lost, Poll::Lost, Poll::Lost, Poll::Busy, Poll::Lost, Poll::Lost, Poll::Lost,
       Poll::Idle},
      0},
     {kGreen, kDone},
     IDOK},
    {"DrivenTaskFinishesWhenItsDriverIsDone",
     {8},
     {{{8, Begin::Run}}, {}, {}, 3},
     {kGreen, kDone},
     IDOK},
    // A status short of what the device must hold ends the run as a lost line does.
    {"ShortStatusEndsTheRunAsLost",
     {4, 1},
     {{{4, Begin::Run}}, {}, {Poll::Busy}, 0, 1},
     {kCanceledRow, kCanceledRow, kLost},
     IDCANCEL},
};

class SetupRunnerRunTest : public SetupRunnerTest,
                           public ::testing::WithParamInterface<RunCase> {};

TEST_P(SetupRunnerRunTest, EndsWithTheRowsAndResult) {
    const RunCase& c = GetParam();
    SCOPED_TRACE(c.name);
    Make(c.codes, c.script);
    ASSERT_TRUE(m_runner->Start());
    EXPECT_EQ(m_timer.armedMs, kSetupTickMs);
    EXPECT_FALSE(m_runner->ContinueEnabled());
    RunToEnd();
    ASSERT_TRUE(m_runner->Finished());
    EXPECT_EQ(States(static_cast<int>(c.rows.size())), c.rows);
    EXPECT_EQ(m_runner->Result(), c.result);
    EXPECT_TRUE(m_runner->ContinueEnabled());
    EXPECT_FALSE(m_runner->CancelEnabled());
    EXPECT_EQ(m_timer.armedMs, 0);
    // The result row is no task's row; its lamp is lit in the result's colour.
    EXPECT_FALSE(m_runner->Rows()[c.codes.size()].used);
    EXPECT_TRUE(m_runner->Rows()[c.codes.size()].lit);
}

INSTANTIATE_TEST_SUITE_P(Runs, SetupRunnerRunTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- steps that throw ---------------------------------------------------------------------------

struct ThrowCase {
    const char* name;
    std::vector<int> codes;
    Script script;
    std::set<std::string> throwAt;
    Thrown thrown;
    std::vector<RowState> rows;  // the task rows and the result row
};

const std::string kNoServer = "Failed - no HART I/O server (0x80004003)";
const std::string kHartFailed = "Failed - Command 180 failed";
const std::string kNoTemplate = "Failed - the report template is missing";

const std::vector<ThrowCase> kThrowCases{
    {"TaskStart",
     {4, 1},
     {},
     {"start 4"},
     Thrown::ComError,
     {{kLampRed, kNoServer}, kGreen, kFailedRun}},
    {"TheWatchOfARunningTask",
     {4, 1},
     {{{4, Begin::Run}}, {}, {}, 0},
     {"poll"},
     Thrown::HartError,
     {{kLampRed, kHartFailed}, kGreen, kFailedRun}},
    {"TheStatusReadAfterIt",
     {4, 1},
     {{{4, Begin::Run}}, {}, {}, 0},
     {"status"},
     Thrown::HartErrorWithoutText,
     {{kLampRed, "Failed - error 10009"}, kGreen, kFailedRun}},
    {"TheEvaluation",
     {4, 1},
     {{{4, Begin::Run}}, {}, {}, 0},
     {"evaluate 4"},
     Thrown::StdError,
     {{kLampRed, kNoTemplate}, kGreen, kFailedRun}},
    {"ADrivenTasksStep",
     {8, 1},
     {{{8, Begin::Run}}, {}, {}, 3},
     {"drive"},
     Thrown::ComError,
     {{kLampRed, kNoServer}, kGreen, kFailedRun}},
    {"ThePreparationOfATask",
     {1, 4, 12},
     {},
     {"before 1"},
     Thrown::StdError,
     {kGreen, {kLampRed, kNoTemplate}, kGreen, kFailedRun}},
    // Every task finished, but the device may not be back in the mode it started in.
    {"TheReturnToTheStartingMode",
     {1},
     {},
     {"return"},
     Thrown::ComError,
     {kGreen, {kLampRed, "Setup Wizard Failed or Cancelled - no HART I/O server (0x80004003)"}}},
    // A server gone for good: every task fails in turn, then the return, and the run ends.
    {"EveryStep",
     {1, 12},
     {},
     {"start 1", "start 12", "return"},
     Thrown::ComError,
     {{kLampRed, kNoServer},
      {kLampRed, kNoServer},
      {kLampRed, "Setup Wizard Failed or Cancelled - no HART I/O server (0x80004003)"}}},
};

class SetupRunnerThrowTest : public SetupRunnerTest,
                             public ::testing::WithParamInterface<ThrowCase> {};

// The step's row ends "Failed" with the reason, the timer keeps ticking, the rows after it run,
// and the run ends failed with Continue enabled.
TEST_P(SetupRunnerThrowTest, FailsTheRowAndTheRunGoesOn) {
    const ThrowCase& c = GetParam();
    Make(c.codes, c.script);
    m_tasks->throwAt = c.throwAt;
    m_tasks->thrown = c.thrown;
    ASSERT_TRUE(m_runner->Start());
    int ticks = 0;
    for (; ticks < 200 && !m_runner->Finished(); ++ticks) {
        ASSERT_GT(m_timer.armedMs, 0) << "the timer stopped after tick " << ticks;
        Tick();
    }
    ASSERT_TRUE(m_runner->Finished());
    EXPECT_EQ(States(static_cast<int>(c.rows.size())), c.rows);
    EXPECT_EQ(m_runner->Result(), IDCANCEL);
    EXPECT_TRUE(m_runner->ContinueEnabled());
    EXPECT_FALSE(m_runner->CancelEnabled());
    EXPECT_EQ(m_timer.armedMs, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, SetupRunnerThrowTest, ::testing::ValuesIn(kThrowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop of a cancelled task that throws: the procedure may still run, so its row ends
// "Failed" with the reason; the cancel goes on and the run ends.
TEST_F(SetupRunnerTest, ACancelWhoseStopThrowsStillEndsTheRun) {
    struct CancelCase {
        bool all;
        std::vector<RowState> rows;
    };
    const CancelCase cases[] = {
        {false, {{kLampRed, kNoServer}, kGreen, kFailedRun}},
        {true, {{kLampRed, kNoServer}, kCanceledRow, kFailedRun}},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.all ? "Cancel All" : "Cancel Current Task");
        Make({4, 1}, {{{4, Begin::Run}}, {}, {}, 0});
        m_tasks->throwAt = {"abort 4"};
        ASSERT_TRUE(m_runner->Start());
        Tick();
        if (c.all) {
            m_runner->CancelAll();
        } else {
            m_runner->CancelCurrentTask();
        }
        EXPECT_EQ(m_timer.armedMs, kSetupTickMs);
        RunToEnd();
        ASSERT_TRUE(m_runner->Finished());
        EXPECT_EQ(States(3), c.rows);
        EXPECT_TRUE(m_runner->ContinueEnabled());
        EXPECT_EQ(m_runner->Result(), IDCANCEL);
    }
}

// How a run of one watched task ended, as the page that started it reads it: the task's own
// end, a stop the device confirmed, a stop given up or one that threw, a stop whose put-back
// ended the row itself, a task that told its end went wrong on the wire, and the line lost
// (which wins over the stop given up within it).
TEST_F(SetupRunnerTest, TheRunsEndTellsTheStopAndTheLineApart) {
    enum class Act { None, CancelCurrent, CancelAll };
    struct EndCase {
        const char* name;
        Script script;
        Act act;
        std::function<void(SetupRunner&)> whileAborting;
        std::function<void(SetupRunner&)> whileStarting;
        bool stopThrows;
        TaskEnd end;
    };
    const std::function<void(SetupRunner&)> none;
    const auto givenUp = [](SetupRunner& runner) { runner.StopGivenUp(); };
    const auto putBackNotTaken = [](SetupRunner& runner) {
        runner.EndLost();
        runner.EndTask(runner.CurrentRow(), End::Failed);
    };
    // A stop that ends the row itself tells no lost end by that alone.
    const auto endsRowItself = [](SetupRunner& runner) {
        runner.EndTask(runner.CurrentRow(), End::Failed);
    };
    const auto endLost = [](SetupRunner& runner) { runner.EndLost(); };
    const Script running{{{4, Begin::Run}}, {}, {Poll::Busy}, 0};
    const Script failing{{{4, Begin::Run}}, {{4, End::Failed}}, {}, 0};
    const Script lineGone{{{4, Begin::Run}}, {}, std::deque<Poll>(6, Poll::Lost), 0};
    const EndCase cases[] = {
        {"Finished", running, Act::None, none, none, false, TaskEnd::Finished},
        {"Failed", failing, Act::None, none, none, false, TaskEnd::Failed},
        {"EndLost", failing, Act::None, none, endLost, false, TaskEnd::EndLost},
        {"Cancelled", running, Act::CancelCurrent, none, none, false, TaskEnd::Cancelled},
        {"CancelledAll", running, Act::CancelAll, none, none, false, TaskEnd::Cancelled},
        {"StopGivenUp", running, Act::CancelCurrent, givenUp, none, false, TaskEnd::NotStopped},
        {"StopThrew", running, Act::CancelCurrent, none, none, true, TaskEnd::NotStopped},
        {"PutBackNotTaken", running, Act::CancelCurrent, putBackNotTaken, none, false,
         TaskEnd::EndLost},
        {"StopEndedTheRowItself", running, Act::CancelCurrent, endsRowItself, none, false,
         TaskEnd::Cancelled},
        {"LineLost", lineGone, Act::None, none, none, false, TaskEnd::LineLost},
        {"LineLostStopGivenUp", lineGone, Act::None, givenUp, none, false, TaskEnd::LineLost},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make({4}, c.script);
        m_tasks->whileAborting = c.whileAborting;
        m_tasks->whileStarting = c.whileStarting;
        if (c.stopThrows) {
            m_tasks->throwAt = {"abort 4"};
        }
        ASSERT_TRUE(m_runner->Start());
        Tick();
        // A run that has not ended has not finished; an end lost is told when it happens.
        EXPECT_EQ(m_runner->RunEnd(), c.whileStarting ? TaskEnd::EndLost : TaskEnd::Failed);
        if (c.act == Act::CancelCurrent) {
            m_runner->CancelCurrentTask();
        } else if (c.act == Act::CancelAll) {
            m_runner->CancelAll();
        }
        RunToEnd();
        ASSERT_TRUE(m_runner->Finished());
        EXPECT_EQ(m_runner->RunEnd(), c.end);
        EXPECT_EQ(m_runner->Outcome().result, c.end == TaskEnd::Finished ? IDOK : IDCANCEL);
    }
}

// A task whose own exchanges found the line lost (a tuning's start left unanswered until the
// line counts lost), in its start, its drive or the watch's evaluation: the run ends there as
// the watch's lost line ends it. The row "Failed", the rows after it "Canceled", the result
// "Lost Communications", nothing watched or ticked after it, and no return to the starting mode,
// whose exchanges would only be waited out over the dead line. The end tells the stop given up.
TEST_F(SetupRunnerTest, ATaskThatFoundTheLineLostEndsTheRunWithoutTheModeReturn) {
    enum class Where { Start, Drive, Evaluate };
    struct LostCase {
        const char* name;
        int code;
        Script script;
        Where where;
    };
    const LostCase cases[] = {
        {"in its start", 4, {{{4, Begin::Run}}, {}, {Poll::Busy}, 0}, Where::Start},
        {"in its drive", 8, {{{8, Begin::Run}}, {}, {}, 3}, Where::Drive},
        {"in the watch's evaluation", 4, {{{4, Begin::Run}}, {}, {Poll::Busy}, 0}, Where::Evaluate},
    };
    for (const LostCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make({c.code, 1}, c.script);
        int lostAt = -1;  // the log's length when the line was found lost
        const auto lineLost = [this, &lostAt](SetupRunner& runner) {
            if (runner.CurrentRow() != 0 || lostAt >= 0) {
                return;
            }
            lostAt = static_cast<int>(m_tasks->log.size());
            runner.StopGivenUp();
            runner.EndTask(0, End::Failed);
            runner.EndOverLostLine();
        };
        (c.where == Where::Start   ? m_tasks->whileStarting
         : c.where == Where::Drive ? m_tasks->whileDriving
                                   : m_tasks->whileEvaluating) = lineLost;
        ASSERT_TRUE(m_runner->Start());
        RunToEnd();
        ASSERT_TRUE(m_runner->Finished());
        ASSERT_GE(lostAt, 0);
        EXPECT_EQ(States(3), (std::vector<RowState>{kRed, kCanceledRow, kLost}));
        EXPECT_EQ(m_tasks->returns, 0) << "no return to the starting mode";
        EXPECT_EQ(m_tasks->log.size(), static_cast<std::size_t>(lostAt))
            << "nothing after the line was lost: " << ::testing::PrintToString(m_tasks->log);
        EXPECT_EQ(m_timer.armedMs, 0);
        EXPECT_EQ(m_runner->RunEnd(), TaskEnd::NotStopped);
        EXPECT_EQ(m_runner->Result(), IDCANCEL);
        EXPECT_FALSE(m_runner->CancelEnabled());
    }
}

// A cancel whose stop found the line lost (a stop unanswered after the watch's lost polls): the
// run ends there as over the watch's lost line. The stopped row and the rows after it "Canceled"
// (none of them started), the result "Lost Communications", no return to the starting mode, whose
// exchanges would go out over the dead line to a device that may still run the procedure, and the
// timer stopped as the cancel returns; the end tells the stop given up. A Cancel All clicked while
// that stop pumps changes none of it, and the watch's own lost line whose stop finds it lost ends
// as the watch ends it. A stop that an answering device did not confirm goes on as ever: Cancel
// Current starts the next task, and either cancel returns to the starting mode.
TEST_F(SetupRunnerTest, ACancelWhoseStopFoundTheLineLostEndsTheRunOverIt) {
    enum class Act { CancelCurrent, CancelAll, CancelAllInTheStop, Watch };
    struct LostStopCase {
        const char* name;
        Act act;
        bool lineLost;  // the stop found the line lost; else the device did not confirm it
        std::vector<RowState> rows;
        std::vector<std::string> log;
        int returns;
        TaskEnd end;
    };
    const std::vector<RowState> allCanceledOverTheLine{kCanceledRow, kCanceledRow, kLost};
    const std::vector<std::string> stopOnly{"start 4", "abort 4"};
    std::vector<std::string> watchedLost{"start 4"};
    watchedLost.insert(watchedLost.end(), kMaxLostPolls + 1, "poll");
    watchedLost.push_back("abort 4");
    const LostStopCase cases[] = {
        {"Cancel Current Task, line lost", Act::CancelCurrent, true, allCanceledOverTheLine,
         stopOnly, 0, TaskEnd::NotStopped},
        {"Cancel All, line lost", Act::CancelAll, true, allCanceledOverTheLine, stopOnly, 0,
         TaskEnd::NotStopped},
        {"Cancel All in Cancel Current Task's stop, line lost", Act::CancelAllInTheStop, true,
         allCanceledOverTheLine, stopOnly, 0, TaskEnd::NotStopped},
        {"the watch's lost line, its stop finds it lost", Act::Watch, true, allCanceledOverTheLine,
         watchedLost, 0, TaskEnd::LineLost},
        {"Cancel Current Task, stop not confirmed",
         Act::CancelCurrent,
         false,
         {kCanceledRow, kGreen, kFailedRun},
         {"start 4", "abort 4", "start 1"},
         1,
         TaskEnd::NotStopped},
        {"Cancel All, stop not confirmed",
         Act::CancelAll,
         false,
         {kCanceledRow, kCanceledRow, kFailedRun},
         stopOnly,
         1,
         TaskEnd::NotStopped},
    };
    for (const LostStopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Script running{{{4, Begin::Run}}, {}, {Poll::Busy}, 0};
        const Script lineGone{
            {{4, Begin::Run}}, {}, std::deque<Poll>(kMaxLostPolls + 1, Poll::Lost), 0};
        Make({4, 1}, c.act == Act::Watch ? lineGone : running);
        m_tasks->whileAborting = [&c](SetupRunner& runner) {
            if (c.act == Act::CancelAllInTheStop) {
                runner.CancelAll();
            }
            c.lineLost ? runner.StopFoundLineLost() : runner.StopGivenUp();
        };
        ASSERT_TRUE(m_runner->Start());
        Tick();
        if (c.act == Act::CancelAll) {
            m_runner->CancelAll();
        } else if (c.act != Act::Watch) {
            m_runner->CancelCurrentTask();
        }
        if (c.lineLost && c.act != Act::Watch) {
            EXPECT_TRUE(m_runner->Finished()) << "ended as the cancel returns";
            EXPECT_EQ(m_timer.armedMs, 0);
        }
        RunToEnd();
        ASSERT_TRUE(m_runner->Finished());
        EXPECT_EQ(States(3), c.rows);
        EXPECT_EQ(m_tasks->log, c.log);
        EXPECT_EQ(m_tasks->returns, c.returns) << "the returns to the starting mode";
        EXPECT_EQ(m_runner->RunEnd(), c.end);
        EXPECT_EQ(m_runner->Result(), IDCANCEL);
        EXPECT_EQ(m_runner->CurrentRow(), 2) << "the result row stays the current one";
        EXPECT_EQ(m_timer.armedMs, 0);
        EXPECT_TRUE(m_runner->ContinueEnabled());
        EXPECT_FALSE(m_runner->CancelEnabled());
    }
}

// The stop pumps the window's messages: a second click on Cancel Current Task or Cancel All
// while it runs starts no second stop inside it. The stop ends its row "Canceled" and the run
// ends Cancelled; a Cancel All among the clicks cancels the rows after it once the stop is done.
TEST_F(SetupRunnerTest, ACancelClickedWhileTheStopPumpsStartsNoSecondStop) {
    enum class Click { Current, All };
    struct ClickCase {
        const char* name;
        Click first;
        Click second;
        std::vector<RowState> rows;
        std::vector<std::string> log;
    };
    const std::vector<RowState> restRuns{kCanceledRow, kGreen, kFailedRun};
    const std::vector<RowState> allCanceled{kCanceledRow, kCanceledRow, kFailedRun};
    const std::vector<std::string> thenNext{"start 4", "abort 4", "start 1"};
    const std::vector<std::string> stopOnly{"start 4", "abort 4"};
    const ClickCase cases[] = {
        {"Cancel Current Task twice", Click::Current, Click::Current, restRuns, thenNext},
        {"Cancel All in Cancel Current Task's stop", Click::Current, Click::All, allCanceled,
         stopOnly},
        {"Cancel Current Task in Cancel All's stop", Click::All, Click::Current, allCanceled,
         stopOnly},
        {"Cancel All twice", Click::All, Click::All, allCanceled, stopOnly},
    };
    const auto click = [](SetupRunner& runner, Click which) {
        which == Click::All ? runner.CancelAll() : runner.CancelCurrentTask();
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make({4, 1}, {{{4, Begin::Run}}, {}, {}, 0});
        int clicks = 0;
        m_tasks->whileAborting = [&](SetupRunner& runner) {
            if (clicks++ == 0) {
                click(runner, c.second);
            }
        };
        ASSERT_TRUE(m_runner->Start());
        Tick();
        click(*m_runner, c.first);
        EXPECT_EQ(m_timer.armedMs, kSetupTickMs);
        RunToEnd();
        ASSERT_TRUE(m_runner->Finished());
        EXPECT_EQ(States(3), c.rows);
        EXPECT_EQ(m_tasks->log, c.log);
        EXPECT_EQ(m_runner->RunEnd(), TaskEnd::Cancelled);
    }
}

// The poll, the status read and a task's preparation may pump the window's messages (a poll
// that waits a second before it asks, the stop before each task): a cancel clicked there is
// handled inside them. A task stopped in the watch's poll or status read is not judged after it
// (the device it finds idle was just stopped); a task being prepared does not start: Cancel
// Current Task ends its row "Canceled" and the run goes on with the next, Cancel All cancels it
// and every row after it, and where the program cancels the whole run for a Cancel Current Task
// before the first task, the first task's preparation counts as before it.
TEST_F(SetupRunnerTest, ACancelHandledWhileTheRunnerPumpsIsNotFollowedByTheTask) {
    // (ThenThrows: the step fails after the click, as a server call may once the stop ran.)
    enum class Where { Poll, PollThenThrows, StatusRead, StatusReadThenThrows, Preparation };
    enum class Click { Current, All };
    struct PumpCase {
        const char* name;
        std::vector<int> codes;
        Where where;
        int row;  // the row current when the click comes
        Click click;
        bool earlyCancelCancelsAll;
        std::vector<std::string> log;
        std::vector<RowState> rows;
        TaskEnd end;
    };
    const PumpCase cases[] = {
        {"Cancel Current Task in the poll",
         {4, 1},
         Where::Poll,
         0,
         Click::Current,
         false,
         {"start 4", "poll", "abort 4", "start 1"},
         {kCanceledRow, kGreen, kFailedRun},
         TaskEnd::Cancelled},
        {"Cancel All in the poll",
         {4, 1},
         Where::Poll,
         0,
         Click::All,
         false,
         {"start 4", "poll", "abort 4"},
         {kCanceledRow, kCanceledRow, kFailedRun},
         TaskEnd::Cancelled},
        {"Cancel Current Task in the status read",
         {4, 1},
         Where::StatusRead,
         0,
         Click::Current,
         false,
         {"start 4", "poll", "status", "abort 4", "start 1"},
         {kCanceledRow, kGreen, kFailedRun},
         TaskEnd::Cancelled},
        {"Cancel Current Task in a poll that then throws",
         {4, 1},
         Where::PollThenThrows,
         0,
         Click::Current,
         false,
         {"start 4", "poll", "abort 4", "start 1"},
         {kCanceledRow, kGreen, kFailedRun},
         TaskEnd::Cancelled},
        {"Cancel All in a status read that then throws",
         {4, 1},
         Where::StatusReadThenThrows,
         0,
         Click::All,
         false,
         {"start 4", "poll", "status", "abort 4"},
         {kCanceledRow, kCanceledRow, kFailedRun},
         TaskEnd::Cancelled},
        {"Cancel Current Task in the preparation",
         {4, 1},
         Where::Preparation,
         0,
         Click::Current,
         false,
         {"start 1"},
         {kCanceledRow, kGreen, kFailedRun},
         TaskEnd::Failed},
        {"Cancel Current Task in the last task's preparation",
         {1, 4},
         Where::Preparation,
         1,
         Click::Current,
         false,
         {"start 1"},
         {kGreen, kCanceledRow, kFailedRun},
         TaskEnd::Failed},
        {"Cancel All in the first task's preparation",
         {4, 1},
         Where::Preparation,
         0,
         Click::All,
         false,
         {},
         {kCanceledRow, kCanceledRow, kFailedRun},
         TaskEnd::Failed},
        {"Cancel All in a later task's preparation",
         {1, 4, 12},
         Where::Preparation,
         1,
         Click::All,
         false,
         {"start 1"},
         {kGreen, kCanceledRow, kCanceledRow, kFailedRun},
         TaskEnd::Failed},
        {"Cancel All in the last task's preparation",
         {1, 4},
         Where::Preparation,
         1,
         Click::All,
         false,
         {"start 1"},
         {kGreen, kCanceledRow, kFailedRun},
         TaskEnd::Failed},
        {"Cancel Current Task in the first task's preparation, an early cancel cancelling all",
         {4, 1},
         Where::Preparation,
         0,
         Click::Current,
         true,
         {},
         {kCanceledRow, kCanceledRow, kFailedRun},
         TaskEnd::Failed},
        {"Cancel Current Task in a later task's preparation, an early cancel cancelling all",
         {1, 4, 12},
         Where::Preparation,
         1,
         Click::Current,
         true,
         {"start 1", "start 12"},
         {kGreen, kCanceledRow, kGreen, kFailedRun},
         TaskEnd::Failed},
    };
    for (const PumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.codes, {{{4, Begin::Run}}, {}, {}, 0});
        m_tasks->earlyCancelCancelsAll = c.earlyCancelCancelsAll;
        bool clicked = false;
        const auto click = [this, &c, &clicked] {
            if (clicked || m_runner->CurrentRow() != c.row) {
                return;
            }
            clicked = true;
            c.click == Click::All ? m_runner->CancelAll() : m_runner->CancelCurrentTask();
        };
        const auto clickThenThrow = [&click, &clicked] {
            const bool before = clicked;
            click();
            if (!before && clicked) {
                Throw(Thrown::ComError);
            }
        };
        switch (c.where) {
            case Where::Poll:
                m_tasks->whilePolling = click;
                break;
            case Where::PollThenThrows:
                m_tasks->whilePolling = clickThenThrow;
                break;
            case Where::StatusRead:
                m_tasks->whileReadingStatus = click;
                break;
            case Where::StatusReadThenThrows:
                m_tasks->whileReadingStatus = clickThenThrow;
                break;
            case Where::Preparation:
                m_tasks->whilePreparing = [&click](SetupRunner&) { click(); };
                break;
        }
        ASSERT_TRUE(m_runner->Start());
        RunToEnd();
        ASSERT_TRUE(m_runner->Finished());
        EXPECT_TRUE(clicked);
        EXPECT_EQ(m_tasks->log, c.log);
        EXPECT_EQ(States(static_cast<int>(c.rows.size())), c.rows);
        EXPECT_EQ(m_runner->RunEnd(), c.end);
        EXPECT_EQ(m_runner->Result(), IDCANCEL);
        EXPECT_EQ(m_timer.armedMs, 0);
    }
}

TEST_F(SetupRunnerTest, NoTaskEndsAtTheFirstTick) {
    Make({}, {});
    ASSERT_TRUE(m_runner->Start());
    Tick();
    EXPECT_TRUE(m_runner->Finished());
    EXPECT_EQ(m_runner->Rows()[0].status, "Setup Wizard Complete");
}

TEST_F(SetupRunnerTest, TheWatchPollsEveryFiveSecondsAndReadsTheStatusWhenIdle) {
    Make({4}, {{{4, Begin::Run}}, {}, {Poll::Busy}, 0});
    ASSERT_TRUE(m_runner->Start());
    for (int second = 1; second <= 10; ++second) {
        Tick();
    }
    EXPECT_EQ(m_tasks->log, (std::vector<std::string>{"start 4", "poll", "poll", "status",
                                                      "evaluate 4"}));
}

// A tick in which no task runs any more, the watch due: a task set whose watch is a mode command
// sends none there, another watches as ever. The tag ends in its start tick, and a watched task
// after it then brings the watch; a driven task (the ramp) ends in its last step, whether it
// finished, ended its row itself over a lost line or threw, and the run's end follows with no
// watch in between.
TEST_F(SetupRunnerTest, AWatchOnlyForRunningTasksSkipsTheTickInWhichNoTaskRuns) {
    struct WatchCase {
        const char* name;
        std::vector<int> codes;
        Script script;
        std::set<std::string> throwAt;
        bool onlyRunning;
        std::vector<std::string> log;
    };
    const Script tagThenWatched{{{4, Begin::Run}}, {}, {}, 0};
    const Script ramp{{{8, Begin::Run}}, {}, {}, 2};
    const Script rampOverALostLine{{{8, Begin::Run}}, {}, {}, 2, 0, true};
    const std::vector<std::string> drives{"start 8", "drive", "drive", "drive"};
    const std::vector<std::string> drivesThenWatch{"start 8", "drive", "drive",
                                                   "drive",   "poll",  "status"};
    const WatchCase cases[] = {
        {"a tag, every tick",
         {1, 4},
         tagThenWatched,
         {},
         false,
         {"start 1", "poll", "status", "start 4", "poll", "status", "evaluate 4"}},
        {"a tag, only running tasks",
         {1, 4},
         tagThenWatched,
         {},
         true,
         {"start 1", "start 4", "poll", "status", "evaluate 4"}},
        {"a ramp, every tick", {8}, ramp, {}, false, drivesThenWatch},
        {"a ramp, only running tasks", {8}, ramp, {}, true, drives},
        {"a ramp over a lost line, every tick", {8}, rampOverALostLine, {}, false, drivesThenWatch},
        {"a ramp over a lost line, only running tasks", {8}, rampOverALostLine, {}, true, drives},
        {"a ramp whose first step throws, only running tasks",
         {8},
         ramp,
         {"drive"},
         true,
         {"start 8", "drive"}},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.codes, c.script);
        m_tasks->watchesFromFirstTick = true;
        m_tasks->watchesOnlyRunning = c.onlyRunning;
        m_tasks->throwAt = c.throwAt;
        ASSERT_TRUE(m_runner->Start());
        RunToEnd();
        ASSERT_TRUE(m_runner->Finished()) << "the run goes on to its end";
        EXPECT_EQ(m_tasks->log, c.log);
    }
}

TEST_F(SetupRunnerTest, TheRunningRowBlinksYellowAndTheTimesCount) {
    Make({4, 1}, {{{4, Begin::Run}}, {}, {Poll::Busy, Poll::Busy}, 0});
    ASSERT_TRUE(m_runner->Start());
    for (int second = 1; second <= 7; ++second) {
        Tick();
    }
    const SetupRow& row = m_runner->Rows()[0];
    EXPECT_EQ(row.colour, kLampYellow);
    EXPECT_EQ(row.status, kTaskRunning);
    EXPECT_EQ(row.blinkMs, kSetupBlinkMs);
    EXPECT_FALSE(m_runner->Rows()[1].lit);
    EXPECT_EQ(m_runner->TotalTime(), "00:00:07");
    EXPECT_EQ(m_runner->TaskTime(), "00:00:06");
    RunToEnd();
    EXPECT_EQ(m_runner->Rows()[0].blinkMs, 0);
}

TEST_F(SetupRunnerTest, CancelCurrentTaskAbortsAWatchedProcedureAndGoesOn) {
    Make({4, 1}, {{{4, Begin::Run}}, {}, {}, 0});
    ASSERT_TRUE(m_runner->Start());
    Tick();
    m_runner->CancelCurrentTask();
    EXPECT_EQ(m_timer.armedMs, kSetupTickMs);
    RunToEnd();
    EXPECT_EQ(States(3), (std::vector<RowState>{kCanceledRow, kGreen, kFailedRun}));
    EXPECT_EQ(m_tasks->log, (std::vector<std::string>{"start 4", "abort 4", "start 1"}));
    EXPECT_EQ(m_runner->Result(), IDCANCEL);
}

// The quick tasks pump messages while they send: a cancel pressed meanwhile does not stop
// them, and a cancel after a task has ended leaves its row as it ended.
TEST_F(SetupRunnerTest, CancelDoesNotStopTasksThatFinishInTheirTick) {
    for (int code : {1, 2, 13, 14}) {
        SCOPED_TRACE(code);
        Make({code}, {});
        m_tasks->whileStarting = [](SetupRunner& runner) { runner.CancelCurrentTask(); };
        ASSERT_TRUE(m_runner->Start());
        RunToEnd();
        EXPECT_EQ(States(2), (std::vector<RowState>{kGreen, kDone}));
        EXPECT_EQ(std::count(m_tasks->log.begin(), m_tasks->log.end(),
                             "abort " + std::to_string(code)),
                  0);
    }
}

TEST_F(SetupRunnerTest, CancelAfterATaskEndedKeepsItsRow) {
    Make({4, 1}, {{{4, Begin::Fail}}, {}, {}, 0});
    ASSERT_TRUE(m_runner->Start());
    Tick();
    m_runner->CancelCurrentTask();
    EXPECT_EQ(States(1), (std::vector<RowState>{kRed}));
    EXPECT_EQ(std::count(m_tasks->log.begin(), m_tasks->log.end(), "abort 4"), 0);
}

TEST_F(SetupRunnerTest, CancelAllCancelsTheRestAndFailsTheRun) {
    Make({4, 1, 14}, {{{4, Begin::Run}}, {}, {}, 0});
    ASSERT_TRUE(m_runner->Start());
    Tick();
    m_runner->CancelAll();
    RunToEnd();
    EXPECT_EQ(States(4),
              (std::vector<RowState>{kCanceledRow, kCanceledRow, kCanceledRow, kFailedRun}));
    EXPECT_EQ(m_tasks->log, (std::vector<std::string>{"start 4", "abort 4"}));
    EXPECT_EQ(m_runner->Result(), IDCANCEL);
}

TEST_F(SetupRunnerTest, CancelAllBeforeTheFirstTickCancelsEveryRow) {
    Make({1, 12}, {});
    ASSERT_TRUE(m_runner->Start());
    m_runner->CancelAll();
    RunToEnd();
    EXPECT_EQ(States(3), (std::vector<RowState>{kCanceledRow, kCanceledRow, kFailedRun}));
    EXPECT_TRUE(m_tasks->log.empty());
}

TEST_F(SetupRunnerTest, MoreThanSevenTasksAreRefused) {
    Make({1, 1, 1, 1, 1, 1, 1}, {});
    EXPECT_FALSE(m_runner->AddTask("eighth", 1));
    EXPECT_FALSE(m_runner->Start());
    EXPECT_EQ(m_timer.armedMs, 0);
    EXPECT_TRUE(m_tasks->log.empty());
    EXPECT_EQ(m_runner->Result(), IDCANCEL);
}

TEST_F(SetupRunnerTest, SpansAreHoursMinutesSeconds) {
    EXPECT_EQ(SetupRunner::FormatSpan(std::chrono::seconds(0)), "00:00:00");
    EXPECT_EQ(SetupRunner::FormatSpan(std::chrono::seconds(3723)), "01:02:03");
    EXPECT_EQ(SetupRunner::FormatSpan(std::chrono::milliseconds(59999)), "00:00:59");
}

}  // namespace setup_runner_test
}  // namespace kv::appkit
