// The Calibrate page's Run Find Stops and Run Auto Tune with the program's procedure runner on the
// simulated positioner: the caller's texts and request, the device's search and tuning, and the
// page's values afterwards.

#include <gtest/gtest.h>

#include "Jvp2xrCalibrateFixture.h"
#include "Jvp2xrProcedureLine.h"
#include "setup/BoundProcedureRun.h"

namespace kv::jvp2xr::test {
namespace {

// The page's runner: the request of its task run on the line, the texts kept.
class LineProcedureRunner final : public CalibrateProcedureRunner {
public:
    explicit LineProcedureRunner(Jvp2xrMonitorCommands& commands) : m_commands(commands) {}
    int Run(int task, const CalibrateRun& run) override {
        line.texts = {run.caption, run.done, run.failed, run.caption};
        requests.push_back(kv::appkit::ProcedureRequestOf(task, run.supplyPressure));
        return line.Run(m_commands, requests.back());
    }
    LineRun line;
    std::vector<kv::appkit::ProcedureRequest> requests;

private:
    Jvp2xrMonitorCommands& m_commands;
};

class Jvp2xrCalibrateRunTest : public Jvp2xrCalibrateLine {};

TEST_F(Jvp2xrCalibrateRunTest, RunFindStopsRunsTheSearchWithThePositionCalibrationTexts) {
    kv::hartsim::Jvp2XrOptions options;
    options.openStop = 80.0F;
    ASSERT_NO_FATAL_FAILURE(StartCalLine(options));
    WithCalibrate([&](CalibrateRig& rig) {
        LineProcedureRunner runner(rig.monitorCommands);
        rig.commands.SetRunner(&runner);
        m_notifier.QueueAnswer(IDOK);  // the valve will move
        rig.commands.OnRunFindStops();
        ASSERT_EQ(runner.requests.size(), 1U);
        EXPECT_TRUE(runner.requests[0].findStops);
        EXPECT_EQ(runner.line.texts.caption, "Position Calibration");
        EXPECT_EQ(runner.line.texts.done, "Find Stops Complete");
        EXPECT_EQ(runner.line.texts.failed, "Find Stops Failed");
        EXPECT_EQ(kv::appkit::test::RowStatuses(runner.line.rows, 2),
                  (std::vector<std::string>{"Finished", "Find Stops Complete"}));
        // The open stop the search left is on the page.
        EXPECT_EQ(m_calView.shown.openStop, "80.0");
    });
    const std::vector<int> sent = Commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), 180), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), 169), sent.end());
}

TEST_F(Jvp2xrCalibrateRunTest, RunAutoTuneHandsTheSupplyPressureAndWritesThePidSet) {
    kv::hartsim::Jvp2XrOptions options;
    options.autoTune = kv::hartsim::Jvp2XrOptions::AutoTune::ResultCode;
    options.autoTuneCode = 66;
    ASSERT_NO_FATAL_FAILURE(StartCalLine(options));
    WithCalibrate([&](CalibrateRig& rig) {
        LineProcedureRunner runner(rig.monitorCommands);
        rig.commands.SetRunner(&runner);
        m_notifier.QueueAnswer(IDOK);  // the valve will move
        m_dialogs.inputs = {0.0};      // aggressiveness
        rig.commands.OnRunAutoTune();
        ASSERT_EQ(runner.requests.size(), 1U);
        EXPECT_TRUE(runner.requests[0].autoTune);
        EXPECT_GT(runner.requests[0].supplyPressure, 0.0);
        EXPECT_EQ(runner.line.texts.caption, "Automatic PID Tuning");
        EXPECT_EQ(runner.line.texts.failed, "Autotune Failed");
        EXPECT_EQ(kv::appkit::test::RowStatuses(runner.line.rows, 2),
                  (std::vector<std::string>{"Failed", "Autotune Failed"}));
        EXPECT_EQ(runner.line.messages, std::vector<std::string>{Rc("sCL2_15") + Rc("sCL2_13")});
    });
    const std::vector<int> sent = Commands();
    const auto tune = std::find(sent.begin(), sent.end(), 189);
    ASSERT_NE(tune, sent.end());
    EXPECT_NE(std::find(tune, sent.end(), 173), sent.end());
}

}  // namespace
}  // namespace kv::jvp2xr::test
