// Orlent JVP started over the simulator's MTL multiplexer, its procedure run through the real
// HART I/O server, which wraps every request for the positioner in the multiplexer's command
// 134: busy probes the multiplexer refuses (the server's -8) are waited for, also more of them
// in a row than the runner takes for lost communications, and the run then finishes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Jvp1SetupRunFixture.h"
#include "cmdline/LaunchParameters.h"
#include "setup/SetupRunner.h"
#include "status/LampColors.h"

namespace kv::jvp::test {
namespace {

using kv::appkit::ProcedureRequest;
using kv::appkit::SetupTaskSet;

constexpr std::uint8_t kManualMode = 4;
// More refused probes in a row than the runner takes for lost communications.
constexpr int kRefusedProbes = kv::appkit::kMaxLostPolls + 2;

class Jvp1SetupRunMuxTest : public Jvp1SetupRunLine {};

TEST_F(Jvp1SetupRunMuxTest, FindStopsWaitsWhileTheMultiplexerIsBusyAndThenFinishes) {
    kv::hartsim::JvpOptions options;
    options.mode = kManualMode;
    WithMonitorOverMux(options, [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        ASSERT_EQ(Jvp1().frameworkGlobals.ConnectionState, kv::devframework::ConnMux);
        Jvp1LineRun run;
        std::vector<SetupTaskSet::Poll> refused;  // the verdicts of the refused probes
        run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
            hooks.pollDevice = [&, poll = hooks.pollDevice] {
                // The multiplexer is busy with the positioner's loop for the first probes (the
                // first comes in the start's tick, after 180), through all of the server's tries
                // of each.
                const bool busy = refused.size() < static_cast<std::size_t>(kRefusedProbes);
                m_mux->SetBusy(busy);
                const SetupTaskSet::Poll verdict = poll();
                m_mux->SetBusy(false);
                if (busy) {
                    refused.push_back(verdict);
                }
                return verdict;
            };
        };
        ProcedureRequest request;
        request.findStops = true;
        EXPECT_EQ(run.Run(monitor, request), IDOK);

        ASSERT_EQ(refused.size(), static_cast<std::size_t>(kRefusedProbes));
        EXPECT_TRUE(std::all_of(refused.begin(), refused.end(), [](SetupTaskSet::Poll p) {
            return p == SetupTaskSet::Poll::Busy;
        })) << "a busy multiplexer is a busy device, not a lost one";
        EXPECT_GE(m_mux->BusyRefusals(), static_cast<std::size_t>(kRefusedProbes))
            << "every try of those probes was refused by the multiplexer";
        ASSERT_GE(run.rows.size(), 2U);
        EXPECT_EQ(run.rows[0].status, "Finished");
        EXPECT_EQ(run.rows[0].colour, kv::appkit::kLampGreen);
        EXPECT_EQ(run.rows[1].status, "Find Stops Complete") << "the summary row";
        EXPECT_EQ(run.rows[1].colour, kv::appkit::kLampGreen);
        EXPECT_TRUE(run.calls.empty());
        EXPECT_TRUE(run.questions.empty());
        EXPECT_EQ(monitor.calls, (std::vector<std::string>{"calibrate", "manual"}));
    });
}

}  // namespace
}  // namespace kv::jvp::test
