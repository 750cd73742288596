// Orlent JVP started over the simulator's MTL multiplexer, its procedure run through the real
// HART I/O server, which wraps every request for the positioner in the multiplexer's command
// 134: busy probes the multiplexer refuses (the server's -8) are waited for, also more of them
// in a row than the runner takes for lost communications, and the run then finishes. A busy
// multiplexer at the checks after a tuning's start shows no tuning of the positioner's.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Jvp1SetupRunFixture.h"
#include "MuxBusyTuneStart.h"
#include "cmdline/LaunchParameters.h"
#include "hart/TableCommand.h"
#include "setup/SetupRunner.h"

namespace kv::jvp::test {
namespace {

using kv::appkit::ProcedureRequest;
using kv::appkit::SetupTaskSet;

constexpr std::uint8_t kManualMode = 4;
// More refused probes in a row than the runner takes for lost communications.
constexpr std::size_t kRefusedProbes = kv::appkit::kMaxLostPolls + 2;

class Jvp1SetupRunMuxTest : public Jvp1SetupRunLine {};

TEST_F(Jvp1SetupRunMuxTest, FindStopsWaitsWhileTheMultiplexerIsBusyAndThenFinishes) {
    kv::hartsim::JvpOptions options;
    options.mode = kManualMode;
    WithMonitorOverMux(options, [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        ASSERT_EQ(Jvp1().frameworkGlobals.ConnectionState, kv::devframework::ConnMux);
        Jvp1LineRun run;
        std::vector<SetupTaskSet::Poll> refused;  // the verdicts of the refused probes
        run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
            // The multiplexer is busy with the positioner's loop for the first probes (the first
            // comes in the start's tick, after 180).
            hooks.pollDevice = m_mux->BusyForPolls(hooks.pollDevice, kRefusedProbes, refused);
        };
        ProcedureRequest request;
        request.findStops = true;
        EXPECT_EQ(run.Run(monitor, request), IDOK);

        kv::appkit::test::ExpectRefusedPollsWaitedFor(
            refused, kRefusedProbes, m_mux->BusyRefusals(), run.rows, "Find Stops Complete");
        EXPECT_TRUE(run.calls.empty());
        EXPECT_TRUE(run.questions.empty());
        EXPECT_EQ(monitor.calls, (std::vector<std::string>{"calibrate", "manual"}));
    });
}

// The positioner misses the tuning's start and the multiplexer is busy at the first checks after
// it: no tuning is seen (MuxBusyTuneStart).
TEST_F(Jvp1SetupRunMuxTest, AMultiplexerBusyAtTheTuningStartsChecksShowsNoTuning) {
    kv::hartsim::JvpOptions options;
    options.mode = kManualMode;
    WithMonitorOverMux(options, [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        const ProcedureRequest request = kv::appkit::test::AutoTuneRun(run);
        kv::appkit::test::MuxBusyTuneStart start(*m_mux, kv::appkit::test::ServerTries());
        run.beforeSend = [&start](int command) { start.BeforeSend(command); };
        run.adjustHooks = [&start](kv::appkit::ProcedureHooks& hooks) { start.Adjust(hooks); };
        EXPECT_EQ(run.Run(monitor, request, {}, 600), IDCANCEL);
        start.ExpectNotTaken(run.rows, run.end);
    });
}

}  // namespace
}  // namespace kv::jvp::test
