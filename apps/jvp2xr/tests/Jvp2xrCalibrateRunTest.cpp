// The Calibrate page's Run Find Stops and Run Auto Tune with the program's procedure runner on the
// simulated positioner: the caller's texts and request, the device's search and tuning, and the
// page's values afterwards, also after a tuning cancelled while it ran or just after its start, and
// nothing read or written after a run that lost the line or could not stop the tuning.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CancelWhileTuning.h"
#include "Jvp2xrCalibrateFixture.h"
#include "Jvp2xrProcedureLine.h"
#include "TuneLeftCases.h"
#include "TuneLossCases.h"
#include "hart/TableCommand.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/GatedTimeSource.h"
#include "setup/BoundProcedureRun.h"
#include "setup/SetupMeasurements.h"

namespace kv::jvp2xr::test {
namespace {

// The page's runner: the request of its task run on the line, the texts kept.
class LineProcedureRunner final : public CalibrateProcedureRunner {
public:
    LineProcedureRunner(Jvp2xrMonitorCommands& commands, kv::platform::GatedTimeSource& clock,
                        std::function<double()> lineSpeedUp)
        : line(clock, std::move(lineSpeedUp)), m_commands(commands) {}
    kv::appkit::TaskRun Run(int task, const CalibrateRun& run) override {
        line.texts = {run.caption, run.done, run.failed, run.caption};
        requests.push_back(kv::appkit::ProcedureRequestOf(task, run.supplyPressure));
        const int result = line.Run(m_commands, requests.back());
        if (afterRun) {
            afterRun();
        }
        return {result, line.end};
    }
    LineRun line;
    std::vector<kv::appkit::ProcedureRequest> requests;
    std::function<void()> afterRun;  // once the run has ended, before the page goes on

private:
    Jvp2xrMonitorCommands& m_commands;
};

class Jvp2xrCalibrateRunTest : public Jvp2xrCalibrateLine {};

TEST_F(Jvp2xrCalibrateRunTest, RunFindStopsRunsTheSearchWithThePositionCalibrationTexts) {
    kv::hartsim::Jvp2XrOptions options;
    options.openStop = 80.0F;
    ASSERT_NO_FATAL_FAILURE(StartCalLine(options));
    WithCalibrate([&](CalibrateRig& rig) {
        LineProcedureRunner runner(rig.monitorCommands, m_clock, [this] { return LineSpeedUp(); });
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
        LineProcedureRunner runner(rig.monitorCommands, m_clock, [this] { return LineSpeedUp(); });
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

using kv::appkit::test::PutBackCase;

// Where the cancel is handled: after a tick of the tuning, or inside the pump of the runner
// window's bring-to-front right after 189 went out (the set-point tuning is not running yet for
// the tasks: its measurement start is checked after the pump).
enum class CancelFrom { Tick, PumpAfter189 };

class Jvp2xrStoppedTuneTest
    : public Jvp2xrCalibrateLine,
      public ::testing::WithParamInterface<std::tuple<PutBackCase, CancelFrom>> {};

// Cancel Current Task while the positioner tunes: the tuning holds its result code in Beta, and
// once the device has stopped the runner writes the values from before the tuning back, so the
// device and then the page (which reads the device back after the run) hold them again, whether
// the cancel came on a tick or from the pump just after 189. A put-back the device does not take
// fails the row with the shared reason; the runner has told it, so the page reads and writes
// nothing and still shows the values from before the tuning.
TEST_P(Jvp2xrStoppedTuneTest, RunAutoTuneCancelledWhileTuningPutsTheValuesFromBeforeBack) {
    const auto& [c, from] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartCalLine());
    Device([](kv::hartsim::Jvp2XrModel& d) {
        d.Table().SetNumber("Beta", 3);
        d.Table().SetNumber("P", 2345);
    });
    WithCalibrate([&](CalibrateRig& rig) {
        LineProcedureRunner runner(rig.monitorCommands, m_clock, [this] { return LineSpeedUp(); });
        rig.commands.SetRunner(&runner);
        int tries = 0;
        ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
        kv::appkit::test::TuneCancel tuneCancel;
        runner.line.beforeSend = [&](int command) {
            tuneCancel.tuning = tuneCancel.tuning || command == 189;
            if (command == kv::appkit::test::kTuneWriteBack && c.fault) {
                m_line.ScriptFaults(
                    0, std::vector<kv::hartsim::Fault>(static_cast<std::size_t>(tries), *c.fault));
            }
        };
        const auto cancel = kv::appkit::test::CancelOnceWhileTuning(
            tuneCancel,
            [&] {
                std::uint32_t beta = 0;
                Device([&](kv::hartsim::Jvp2XrModel& d) { beta = d.Table().Number("Beta"); });
                return beta;
            },
            // A refusal takes one try: the rest are not the page's.
            [&] { m_line.ScriptFaults(0, {}); });
        SetupRunner* inRun = nullptr;
        if (from == CancelFrom::Tick) {
            runner.line.afterTick = cancel;
        } else {
            runner.line.beforeRun = [&](SetupRunner& r) { inRun = &r; };
            runner.line.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
                hooks.bringToFront = [&, front = hooks.bringToFront](bool pump) {
                    front(pump);
                    if (pump && inRun != nullptr) {
                        cancel(*inRun);
                    }
                };
            };
        }
        m_notifier.QueueAnswer(IDOK);  // the valve will move
        m_dialogs.inputs = {0.0};      // aggressiveness
        rig.commands.OnRunAutoTune();
        ASSERT_TRUE(tuneCancel.cancelled);
        EXPECT_EQ(tuneCancel.codeWhileTuning, 99U) << "the tuning's result code while it runs";
        EXPECT_EQ(kv::appkit::test::RowStatuses(runner.line.rows, 2),
                  (std::vector<std::string>{c.reason != nullptr ? "Failed" : "Canceled",
                                            "Autotune Failed"}));
        const std::vector<std::string> told =
            c.reason != nullptr ? std::vector<std::string>{kv::appkit::TuneFailedText(c.reason)}
                                : std::vector<std::string>{};
        EXPECT_EQ(runner.line.messages, told);
        std::uint32_t beta = 0;
        std::uint32_t p = 0;
        Device([&](kv::hartsim::Jvp2XrModel& d) {
            beta = d.Table().Number("Beta");
            p = d.Table().Number("P");
        });
        EXPECT_EQ(beta, c.reason != nullptr ? 99U : 3U);
        EXPECT_EQ(p, 2345U);
        EXPECT_EQ(rig.model.Values().beta, 3) << "the values from before the tuning";
        EXPECT_EQ(m_calView.shown.p, 2345);
    });
    const std::vector<int> sent = Commands();
    const auto tune = std::find(sent.begin(), sent.end(), 189);
    const auto stop = std::find(tune, sent.end(), 253);
    ASSERT_NE(stop, sent.end());
    const auto putBack = std::find(stop, sent.end(), kv::appkit::test::kTuneWriteBack);
    ASSERT_NE(putBack, sent.end()) << "the put-back after the stop";
    EXPECT_EQ(std::find(putBack, sent.end(), 216) != sent.end(), c.reason == nullptr)
        << "the page reads the device back after a put-back it took only";
}

INSTANTIATE_TEST_SUITE_P(PutBack, Jvp2xrStoppedTuneTest,
                         ::testing::Combine(::testing::ValuesIn(kv::appkit::test::PutBackCases()),
                                            ::testing::Values(CancelFrom::Tick,
                                                              CancelFrom::PumpAfter189)),
                         [](const auto& info) {
                             const bool onTick =
                                 std::get<CancelFrom>(info.param) == CancelFrom::Tick;
                             return std::string(std::get<PutBackCase>(info.param).name) +
                                    (onTick ? "_on_a_tick" : "_in_the_pump");
                         });

class Jvp2xrTuneLeftTest : public Jvp2xrCalibrateLine,
                           public ::testing::WithParamInterface<kv::appkit::test::TuneLeftCase> {};

// The line silent while the positioner tunes, or a stop it never takes: the runner has told the
// engineer ("Lost Communications", "sWAIT1") and the device may tune on, so the page reads
// nothing of it (no mid-tuning values taken as the device's) and writes nothing over it.
TEST_P(Jvp2xrTuneLeftTest, RunAutoTuneLeavesTheDeviceAloneAfterARunThatLostIt) {
    ASSERT_NO_FATAL_FAILURE(StartCalLine());
    WithCalibrate([&](CalibrateRig& rig) {
        LineProcedureRunner runner(rig.monitorCommands, m_clock, [this] { return LineSpeedUp(); });
        rig.commands.SetRunner(&runner);
        kv::appkit::test::TuneLeft left(m_line, GetParam());
        runner.line.beforeSend = [&](int command) { left.BeforeSend(command); };
        runner.line.afterTick = [&](SetupRunner& r) { left.AfterTick(r); };
        runner.afterRun = [&] { left.RunEnded(Commands(false).size(), m_notifier.Boxes().size()); };
        m_notifier.QueueAnswer(IDOK);  // the valve will move
        m_dialogs.inputs = {0.0};      // aggressiveness
        rig.commands.OnRunAutoTune();
        left.ExpectLeftAlone(Commands(false), m_notifier.Boxes().size(), runner.line.end);
    });
}

INSTANTIATE_TEST_SUITE_P(Ends, Jvp2xrTuneLeftTest,
                         ::testing::ValuesIn(kv::appkit::test::TuneLeftCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2xr::test
