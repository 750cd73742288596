// Orlent JVP2 started over the simulator's MTL multiplexer, its procedure run through the real
// HART I/O server, which wraps every request for the positioner in the multiplexer's command
// 134: probes the multiplexer refuses as busy (the server's -8) are waited for, also more of
// them in a row than the runner takes for lost communications, and the run then finishes. A busy
// multiplexer at the checks after a tuning's start shows no tuning of the positioner's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "Jvp2SetupRunFixture.h"
#include "MuxBusyTuneStart.h"
#include "cmdline/LaunchParameters.h"
#include "hart/TableCommand.h"
#include "setup/SetupRunner.h"

namespace kv::jvp2::test {
namespace {

using kv::appkit::ProcedureRequest;
using kv::appkit::SetupTaskSet;

constexpr int kFindStopsStart = 180;
// More refused probes in a row than the runner takes for lost communications.
constexpr std::size_t kRefusedProbes = kv::appkit::kMaxLostPolls + 2;

class Jvp2SetupRunMuxTest : public Jvp2MonitorLine {};

TEST_F(Jvp2SetupRunMuxTest, FindStopsWaitsWhileTheMultiplexerIsBusyAndThenFinishes) {
    StartMuxLine();
    RunMonitor(
        [&](Jvp2MonitorModel& model) {
            ASSERT_EQ(Jvp2().launch.connectionState, kv::devframework::ConnMux);
            Device(
                [](kv::hartsim::Jvp2Model& d) { d.Table().SetFloat("OpenStopPercentage", 80.0F); });
            ClearWire();
            Jvp2LineRun run(m_notifier, m_clock);
            bool started = false;
            std::vector<SetupTaskSet::Poll> refused;  // the verdicts of the refused probes
            run.beforeSend = [&started](int command) {
                started = started || command == kFindStopsStart;
            };
            run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
                // The multiplexer is busy with the positioner's loop for the first probes after
                // the start.
                hooks.pollDevice = m_mux->BusyForPolls(hooks.pollDevice, kRefusedProbes, refused,
                                                       [&started] { return started; });
            };
            ProcedureRequest request;
            request.findStops = true;
            EXPECT_EQ(run.Run(model, request), IDOK);

            kv::appkit::test::ExpectRefusedPollsWaitedFor(
                refused, kRefusedProbes, m_mux->BusyRefusals(), run.rows, "Find Stops Complete");
            // The positioner itself heard the start, then the end's reads, once the loop was
            // free.
            const std::vector<int> heard = Commands();
            const auto start = std::find(heard.begin(), heard.end(), kFindStopsStart);
            ASSERT_NE(start, heard.end());
            EXPECT_NE(std::find(start, heard.end(), 136), heard.end());
            EXPECT_EQ(CountOf(heard, 167), 1);
            Device([](kv::hartsim::Jvp2Model& d) {
                EXPECT_FLOAT_EQ(d.Table().Float("OpenStopPercentage"), 100.0F);
            });
            EXPECT_TRUE(run.calls.empty());
            EXPECT_EQ(m_notifier.Unexpected(), 0);
        },
        kv::appkit::test::MtlInstrumentLine::Switch());
}

// The positioner misses the tuning's start and the multiplexer is busy at the first checks after
// it: no tuning is seen (MuxBusyTuneStart).
TEST_F(Jvp2SetupRunMuxTest, AMultiplexerBusyAtTheTuningStartsChecksShowsNoTuning) {
    StartMuxLine();
    RunMonitor(
        [&](Jvp2MonitorModel& model) {
            ClearWire();
            Jvp2LineRun run(m_notifier, m_clock);
            const ProcedureRequest request = kv::appkit::test::AutoTuneRun(run);
            kv::appkit::test::MuxBusyTuneStart start(*m_mux, kv::appkit::test::ServerTries());
            run.beforeSend = [&start](int command) { start.BeforeSend(command); };
            run.adjustHooks = [&start](kv::appkit::ProcedureHooks& hooks) { start.Adjust(hooks); };
            EXPECT_EQ(run.Run(model, request, 600), IDCANCEL);
            start.ExpectNotTaken(run.rows, run.end);
            EXPECT_EQ(m_notifier.Unexpected(), 0);
        },
        kv::appkit::test::MtlInstrumentLine::Switch());
}

}  // namespace
}  // namespace kv::jvp2::test
