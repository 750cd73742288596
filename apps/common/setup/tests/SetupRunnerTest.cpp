// The set-up task runner on a scripted task set and the fake clock: rows, lamps, the result row,
// the watch every five seconds with its lost polls, driven tasks, the cancels and the limit of
// seven tasks.

#include "setup/SetupRunner.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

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
};

class ScriptedTasks final : public SetupTaskSet {
public:
    explicit ScriptedTasks(Script script) : m_script(std::move(script)) {}

    void StartTask(SetupRunner& runner, int row, int code) override {
        log.push_back("start " + std::to_string(code));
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
    bool Drive(SetupRunner& runner, int /*row*/) override {
        log.push_back("drive");
        if (m_script.driveTicks-- > 0) {
            runner.Timer().Arm(500);
            return true;
        }
        return false;
    }
    Poll PollDevice() override {
        log.push_back("poll");
        if (m_script.polls.empty()) {
            return Poll::Idle;
        }
        const Poll poll = m_script.polls.front();
        m_script.polls.pop_front();
        return poll;
    }
    bool ReadResultStatus() override {
        log.push_back("status");
        return --m_script.shortStatusAt != 0;
    }
    void EvaluateResult(SetupRunner& runner, int row, int code) override {
        log.push_back("evaluate " + std::to_string(code));
        const auto it = m_script.result.find(code);
        runner.EndTask(row, it == m_script.result.end() ? End::Finished : it->second);
    }
    bool FinishesAtStart(int code) const override {
        return code == 1 || code == 2 || code == 12 || code == 13 || code == 14;
    }
    void AbortProcedure(SetupRunner& /*runner*/, int code) override {
        log.push_back("abort " + std::to_string(code));
    }

    std::vector<std::string> log;
    std::function<void(SetupRunner&)> whileStarting;

private:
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
    // The result row shows no lamp.
    EXPECT_FALSE(m_runner->Rows()[c.codes.size()].used);
}

INSTANTIATE_TEST_SUITE_P(Runs, SetupRunnerRunTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
