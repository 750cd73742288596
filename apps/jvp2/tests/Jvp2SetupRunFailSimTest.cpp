// Orlent JVP2's procedure runs on the simulated positioner through the real HART I/O server when
// a step throws: the server goes in the middle of find stops (its row ends "Failed" with the
// reason, the next task fails the same way, the run ends red and Continue comes), Cancel All
// pressed while the server is gone (its stop throws; every row left is canceled and the run
// ends), and a task hook that throws (its row fails, the run still returns the device to the
// mode it started in).

#include <gtest/gtest.h>

#include "Jvp2SetupRunFixture.h"
#include "ServerGoneMidTask.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartcmds/support/CKvHartException.h"

namespace kv::jvp2::test {
namespace {

using kv::appkit::ProcedureRequest;

constexpr int kFindStopsCommand = 180;

class Jvp2SetupRunFailSimTest : public Jvp2MonitorLine {
protected:
    friend kv::appkit::test::ServerGoneMidTask<Jvp2SetupRunFailSimTest>;
    friend kv::appkit::test::ServerGone<Jvp2SetupRunFailSimTest>;

    Jvp2SetupRunFailSimTest() { kv::appkit::ResetDiagnostics(); }

    // Find stops and the automatic tuning, the server gone once the device runs find stops.
    void RunWithServerGone(bool cancelAll, const std::string& secondRow) {
        StartLine();
        RunMonitor([&](Jvp2MonitorModel& model) {
            Jvp2LineRun run(m_notifier, m_clock);
            kv::appkit::test::RunFindStopsWithServerGone(
                *this, run, kFindStopsCommand, cancelAll, secondRow,
                [&](const ProcedureRequest& request) { return run.Run(model, request); });
        });
    }
};

TEST_F(Jvp2SetupRunFailSimTest, AServerGoneDuringFindStopsFailsItsRowAndTheRunEnds) {
    // The next task meets the gone server too.
    RunWithServerGone(false, kv::appkit::test::kNoServerRow);
}

TEST_F(Jvp2SetupRunFailSimTest, CancelAllWhileTheServerIsGoneEndsTheRun) {
    // The procedure could not be stopped: its row failed; the rest is canceled.
    RunWithServerGone(true, kv::appkit::kTaskCanceled);
}

TEST_F(Jvp2SetupRunFailSimTest, AHookThatThrowsFailsItsRowAndTheDeviceReturnsToItsMode) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        Jvp2LineRun run(m_notifier, m_clock);
        run.adjustHooks = [](kv::appkit::ProcedureHooks& hooks) {
            hooks.writeBackup = []() -> std::pair<bool, bool> {
                CKvHartException error(10009);
                error.Format("Backup reads: command %d failed", 252);
                throw error;
            };
        };
        EXPECT_EQ(run.Run(model, kv::appkit::test::FindStopsAndBackup()), IDCANCEL);
        kv::appkit::test::ExpectBackupHookFailedRows(run.rows, run.texts,
                                                     "Backup reads: command 252 failed");
        ASSERT_FALSE(run.modeCalls.empty());
        EXPECT_EQ(run.modeCalls.back(), "operating") << "back to the starting mode";
    });
}

}  // namespace
}  // namespace kv::jvp2::test
