#pragma once
// For the tests that run a program's tasks on the set-up runner: the runner over a list of tasks,
// started and ticked as the Setup Progress dialog's timer would until the run ends, each tick's
// period going by on the test's clock, and the rows the run left. A test's fixture makes the
// tasks with its program's device and hooks and hands them to RunTasks.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MapSetupDevice.h"
#include "setup/SetupRunner.h"

namespace kv::appkit::test {

class TickedTaskRun {
public:
    std::vector<SetupRow> rows;  // as the run left them
    TaskEnd end = TaskEnd::Failed;  // how the last run ended
    int ticks = 0;
    // Before the first tick and after each tick.
    std::function<void(SetupRunner&)> beforeRun;
    std::function<void(SetupRunner&)> afterTick;

    // The status texts of the first `count` rows.
    std::vector<std::string> Statuses(std::size_t count) const { return RowStatuses(rows, count); }

    // An afterTick that does `act` once, after the tick numbered `tick` (the first is 0).
    static std::function<void(SetupRunner&)> AfterTickNumber(
        int tick, std::function<void(SetupRunner&)> act) {
        return [tick, act = std::move(act), done = 0](SetupRunner& runner) mutable {
            if (done++ == tick) {
                act(runner);
            }
        };
    }

protected:
    // Each tick's period goes by through `pass`.
    explicit TickedTaskRun(PassTime pass = SleepOnClock) : m_pass(std::move(pass)) {}

    // How a run must end: finished, or also halted with Continue enabled (a task that stopped the
    // timer, as a device procedure that never stops does).
    enum class Ends { Finished, FinishedOrHalted };

    // Runs `tasks` over `list` with `texts` until the run has ended as `ends` says (which it
    // must) or `maxTicks` ticks ran; `watch` (may be empty) sees the runner before its start.
    // Its result.
    int RunTasks(SetupTaskSet& tasks, const SetupTexts& texts, const std::vector<SetupTask>& list,
                 int maxTicks, const std::function<void(SetupRunner&)>& watch = {},
                 Ends ends = Ends::Finished) {
        SetupRunner runner(tasks, m_timer, texts);
        for (const SetupTask& task : list) {
            runner.AddTask(task.name, task.code);
        }
        if (watch) {
            watch(runner);
        }
        EXPECT_TRUE(runner.Start());
        if (beforeRun) {
            beforeRun(runner);
        }
        ticks = TickRun(runner, m_timer, m_pass, maxTicks, {}, afterTick);
        EXPECT_TRUE(ends == Ends::Finished ? runner.Finished() : runner.ContinueEnabled());
        rows.assign(runner.Rows().begin(), runner.Rows().end());
        end = runner.RunEnd();
        return runner.Result();
    }

private:
    PassTime m_pass;
    RecordingSetupTimer m_timer;
};

}  // namespace kv::appkit::test
