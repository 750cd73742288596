// Orlent JVP's procedure runs on the simulated positioner through the real HART I/O server when
// a step throws: the server goes in the middle of find stops (its row ends "Failed" with the
// reason, the next task fails the same way, the run ends red and Continue comes), Cancel All
// pressed while the server is gone (its stop throws; every row left is canceled and the run
// ends), and a task hook that throws (its row fails, the run still returns the device to the
// mode it started in).

#include <gtest/gtest.h>

#include <stdexcept>

#include "Jvp1SetupRunFixture.h"
#include "ServerGoneMidTask.h"

namespace kv::jvp::test {
namespace {

using kv::appkit::ProcedureRequest;

constexpr int kFindStopsCommand = 180;

class Jvp1SetupRunFailSimTest : public Jvp1SetupRunLine {
protected:
    friend kv::appkit::test::ServerGoneMidTask<Jvp1SetupRunFailSimTest>;
    friend kv::appkit::test::ServerGone<Jvp1SetupRunFailSimTest>;

    Jvp1SetupRunFailSimTest() { m_clock.SetFactor(kv::appkit::test::kSimSpeedUp); }

    static kv::hartsim::JvpOptions InManual() {
        kv::hartsim::JvpOptions options;
        options.mode = 4;
        return options;
    }
    // Find stops and the automatic tuning, the server gone once the device runs find stops.
    void RunWithServerGone(bool cancelAll, const std::string& secondRow) {
        WithMonitor(InManual(), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
            Jvp1LineRun run;
            kv::appkit::test::RunFindStopsWithServerGone(
                *this, run, kFindStopsCommand, cancelAll, secondRow,
                [&](const ProcedureRequest& request) { return run.Run(monitor, request); });
        });
    }
};

TEST_F(Jvp1SetupRunFailSimTest, AServerGoneDuringFindStopsFailsItsRowAndTheRunEnds) {
    // The next task meets the gone server too.
    RunWithServerGone(false, kv::appkit::test::kNoServerRow);
}

TEST_F(Jvp1SetupRunFailSimTest, CancelAllWhileTheServerIsGoneEndsTheRun) {
    // The procedure could not be stopped: its row failed; the rest is canceled.
    RunWithServerGone(true, kv::appkit::kTaskCanceled);
}

TEST_F(Jvp1SetupRunFailSimTest, AHookThatThrowsFailsItsRowAndTheDeviceReturnsToItsMode) {
    WithMonitor(InManual(), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        run.adjustHooks = [](kv::appkit::ProcedureHooks& hooks) {
            hooks.writeBackup = []() -> std::pair<bool, bool> {
                throw std::runtime_error("the report template is missing");
            };
        };
        EXPECT_EQ(run.Run(monitor, kv::appkit::test::FindStopsAndBackup()), IDCANCEL);
        kv::appkit::test::ExpectBackupHookFailedRows(run.rows, run.texts,
                                                     "the report template is missing");
        ASSERT_FALSE(monitor.calls.empty());
        EXPECT_EQ(monitor.calls.back(), "manual") << "back to the starting mode";
    });
}

}  // namespace
}  // namespace kv::jvp::test
