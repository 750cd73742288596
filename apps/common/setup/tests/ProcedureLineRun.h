#pragma once
// For the line tests of the programs' procedure runs: a run of the shared tasks on a runner
// (TickedTaskRun) ticked on the clock in force, with a record of the boxes, dialogs and help it
// opened. A program's fixture makes the tasks with its own device, options and hooks and hands them
// to RunTasks. Also what a run behind a busy multiplexer must show.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MapSetupDevice.h"
#include "TickedTaskRun.h"
#include "hart/TableCommand.h"
#include "kv/platform/Clock.h"
#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/ScopedClockRate.h"
#include "kv/platform/TestClocks.h"
#include "setup/BoundProcedureTasks.h"
#include "status/LampColors.h"

namespace kv::appkit::test {

// The rate of a line test's fast clock between two ticks of a run.
inline constexpr double kIdleLineSpeedUp = 50.0;

// Lets a tick's period go by on the line test's fast `clock`, then puts its rate back: between
// two ticks nothing is on the line (the tasks' exchanges end within their tick), so the clock
// runs kIdleLineSpeedUp times faster meanwhile without hurrying any answer, and the device's
// procedures go on at that pace on the same clock.
inline PassTime IdleLineSleep(kv::platform::GatedTimeSource& clock) {
    return [&clock](std::chrono::milliseconds period) {
        const kv::platform::ScopedClockRate idle{clock, kIdleLineSpeedUp};
        kv::platform::Sleep(period);
    };
}

// The server's tries of one request, as the program set them (0, and a failure, when the server
// does not tell).
inline int ServerTries() {
    int tries = 0;
    EXPECT_EQ(RequireServer().GetRetryCount(&tries), S_OK);
    EXPECT_GT(tries, 0);
    return tries;
}

// Makes `run` (a program's line run: its texts and its request) the Automatic PID Tuning run the
// programs start: the tuning's row texts, and the request with the tuning ticked.
template <class Run>
ProcedureRequest AutoTuneRun(Run& run) {
    run.texts =
        ProcedureRunTexts("Automatic PID Tuning", "Automatic PID Tuning", "Autotune Complete");
    ProcedureRequest request;
    request.autoTune = true;
    return request;
}

class ProcedureLineRun : public TickedTaskRun {
public:
    std::vector<std::string> messages;
    // The dialogs in order: "error " and the Error dialog's text, "help " and the topic, "graph"
    // and "pid".
    std::vector<std::string> calls;
    bool moreInfo = false;  // the Error dialog's More Info
    // Changes the program's hooks before the run (a test's own backup writer, say).
    std::function<void(ProcedureHooks&)> adjustHooks;

protected:
    explicit ProcedureLineRun(PassTime pass = SleepOnClock) : TickedTaskRun(std::move(pass)) {}

    // Points the boxes and dialogs of `hooks` at the record, then lets adjustHooks change them.
    void Record(ProcedureHooks& hooks) {
        hooks.message = [this](const std::string& text) { messages.push_back(text); };
        hooks.errorDialog = [this](const std::string& text) {
            calls.push_back("error " + text);
            return moreInfo;
        };
        hooks.showHelp = [this](int topic) { calls.push_back("help " + std::to_string(topic)); };
        hooks.showGraph = [this] { calls.push_back("graph"); };
        hooks.showPidValues = [this](const ProcedurePid&, const ProcedurePid&) {
            calls.push_back("pid");
        };
        if (adjustHooks) {
            adjustHooks(hooks);
        }
    }
};

// A run behind a multiplexer whose first `count` polls it refused as busy (`refused` their
// verdicts, `refusals` the multiplexer's count of refused tries): each was a busy device, not a
// lost poll, through all of the server's tries, and the run's one task then ended green, its
// result row green with `done`.
inline void ExpectRefusedPollsWaitedFor(const std::vector<SetupTaskSet::Poll>& refused,
                                        std::size_t count, std::size_t refusals,
                                        const std::vector<SetupRow>& rows, const char* done) {
    ASSERT_EQ(refused.size(), count);
    for (const SetupTaskSet::Poll poll : refused) {
        EXPECT_EQ(poll, SetupTaskSet::Poll::Busy)
            << "a busy multiplexer is a busy device, not a lost one";
    }
    EXPECT_GE(refusals, count) << "every try of those polls was refused by the multiplexer";
    ASSERT_GE(rows.size(), 2U);
    EXPECT_EQ(rows[0].status, kTaskFinished);
    EXPECT_EQ(rows[0].colour, kLampGreen);
    EXPECT_EQ(rows[1].status, done) << "the result row";
    EXPECT_EQ(rows[1].colour, kLampGreen);
}

}  // namespace kv::appkit::test
