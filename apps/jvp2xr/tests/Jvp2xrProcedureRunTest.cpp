// Orlent JVP II XR's procedure runs end to end: the shared tasks with the program's device and
// hooks through the real server to the simulated positioner on the fast clock. The stop and the
// first poll before a task, Find Stops (good with its open stop, failed with the Error dialog and
// More Info), the tuning's result codes with 173 on the wire, tuned values that cannot be read
// (nothing written over them) or written back, a device that never stops, a lost line, the
// Monitor's Cancel All on a failure in setup mode and the way back to the starting mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "Jvp2xrProcedureLine.h"
#include "TuneLossCases.h"
#include "diagnostics/DiagnosticsState.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/hartsim/FaultInjector.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/Jvp2xrSetupDevice.h"
#include "setup/Jvp2xrSetupRun.h"

namespace kv::jvp2xr::test {
namespace {

using kv::appkit::ProcedureRequest;
using kv::appkit::SetupRunner;

class Jvp2xrProcedureRunTest : public Jvp2xrMonitorLine {
protected:
    // Starts the Monitor on the simulated positioner and runs `request` to its end;
    // `afterTick` runs after every tick.
    int RunOnLine(const ProcedureRequest& request,
                  const std::function<void(SetupRunner&, Jvp2xrMonitorModel&)>& afterTick = {}) {
        int result = 0;
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            Jvp2xrMonitorCommands commands(monitor, m_view);
            ClearWire();
            m_run.texts = {"Setup", "Done", "Failed", "Heading"};
            if (afterTick) {
                m_run.afterTick = [&](SetupRunner& runner) { afterTick(runner, monitor); };
            }
            result = m_run.Run(commands, request);
        });
        messages = m_run.messages;
        calls = m_run.calls;
        modeCalls = m_run.modeCalls;
        rows = m_run.rows;
        return result;
    }

    std::vector<std::string> Statuses(std::size_t count) const {
        return kv::appkit::test::RowStatuses(rows, count);
    }
    static std::string Rc(const char* symbol) { return std::string(kv::rc::ProgramText(symbol)); }
    bool SentInOrder(const std::vector<int>& wanted) {
        return kv::appkit::test::InOrder(Commands(), wanted);
    }
    long Count(int command) {
        const std::vector<int> sent = Commands();
        return std::count(sent.begin(), sent.end(), command);
    }

    LineRun m_run{m_clock, [this] { return LineSpeedUp(); }};
    std::vector<std::string> messages;
    std::vector<std::string> calls;
    std::vector<std::string> modeCalls;
    std::vector<kv::appkit::SetupRow> rows;
};

struct FindStopsCase {
    const char* name;
    kv::hartsim::Jvp2XrOptions options;
    bool moreInfo;
    int result;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<std::string> calls;
};

kv::hartsim::Jvp2XrOptions OpenStop(float percent) {
    kv::hartsim::Jvp2XrOptions options;
    options.openStop = percent;
    return options;
}
kv::hartsim::Jvp2XrOptions StopsFail() {
    kv::hartsim::Jvp2XrOptions options;
    options.findStopsFails = true;
    return options;
}

const char kNot100[] =
    "The current setting of Open Stop Adjustment is not 100%. \r\nYou may need to modify its "
    "setting.";

class Jvp2xrFindStopsRunTest : public Jvp2xrProcedureRunTest,
                               public ::testing::WithParamInterface<FindStopsCase> {};

TEST_P(Jvp2xrFindStopsRunTest, EndsByTheDevicesFaultAndOpenStop) {
    const FindStopsCase& c = GetParam();
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartLine(c.options));
    m_run.moreInfo = c.moreInfo;
    ProcedureRequest request;
    request.findStops = true;
    request.autoTune = true;
    if (c.result == IDCANCEL) {
        EXPECT_EQ(RunOnLine(request), IDCANCEL);
    } else {
        // Only Find Stops: the tuning's check step is the collection's.
        request.autoTune = false;
        EXPECT_EQ(RunOnLine(request), IDOK);
    }
    EXPECT_EQ(Statuses(c.statuses.size()), c.statuses);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(calls, c.calls);
    // The stop and its idle check, setup mode, the search, the first poll at once, the status.
    EXPECT_TRUE(SentInOrder({253, 251, 135, 180, 251, 136}))
        << ::testing::PrintToString(Commands());
    // Back to normal, where the device started.
    ASSERT_FALSE(modeCalls.empty());
    EXPECT_EQ(modeCalls.front(), "setup");
    EXPECT_EQ(modeCalls.back(), "normal");
    EXPECT_EQ(m_model->Mode(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Jvp2xrFindStopsRunTest,
    ::testing::Values(
        FindStopsCase{"OpenStop100", OpenStop(100), false, IDOK, {"Finished", "Done"}, {}, {}},
        FindStopsCase{"OpenStop80", OpenStop(80), false, IDOK, {"Finished", "Done"}, {kNot100}, {}},
        FindStopsCase{"FailedWithOk",
                      StopsFail(),
                      false,
                      IDCANCEL,
                      {"Failed", "Canceled", "Failed"},
                      {},
                      {"error Find Stops Failed"}},
        FindStopsCase{"FailedWithMoreInfo",
                      StopsFail(),
                      true,
                      IDCANCEL,
                      {"Failed", "Canceled", "Failed"},
                      {},
                      {"error Find Stops Failed", "help 59"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TuneCase {
    int code;
    const char* reason;  // the library's text after sCL2_15; none: a blank
};

class Jvp2xrAutoTuneRunTest : public Jvp2xrProcedureRunTest,
                              public ::testing::WithParamInterface<TuneCase> {};

TEST_P(Jvp2xrAutoTuneRunTest, AFailingCodeRestoresBetaAndWritesThePidSet) {
    const TuneCase& c = GetParam();
    SCOPED_TRACE(c.code);
    kv::hartsim::Jvp2XrOptions options;
    options.autoTune = kv::hartsim::Jvp2XrOptions::AutoTune::ResultCode;
    options.autoTuneCode = static_cast<std::uint8_t>(c.code);
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    ProcedureRequest request;
    request.autoTune = true;
    request.supplyPressure = 35.0;
    const std::int16_t betaBefore = Jvp2xr().parameters.Value<std::int16_t>("Beta");
    EXPECT_EQ(RunOnLine(request), IDCANCEL);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Failed", "Failed"}));
    const std::string reason = c.reason != nullptr ? Rc(c.reason) : std::string(" ");
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(messages, std::vector<std::string>{Rc("sCL2_15") + reason});
    EXPECT_TRUE(SentInOrder({253, 251, 135, 155, 251, 189, 251, 136, 216, 173}))
        << ::testing::PrintToString(Commands());
    EXPECT_EQ(Jvp2xr().parameters.Value<std::int16_t>("Beta"), betaBefore);
    EXPECT_EQ(Jvp2xr().parameters.Value<float>("SupplyPres"), 35.0F);
    EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);
}

INSTANTIATE_TEST_SUITE_P(Codes, Jvp2xrAutoTuneRunTest,
                         ::testing::Values(TuneCase{10, nullptr}, TuneCase{45, "sCL2_16"},
                                           TuneCase{46, "sCL2_17"}, TuneCase{55, "sCL2_12"},
                                           TuneCase{66, "sCL2_13"}, TuneCase{77, "sCL2_14"}));

using kv::appkit::test::TuneLossCase;

class Jvp2xrTuneLossRunTest : public Jvp2xrProcedureRunTest,
                              public ::testing::WithParamInterface<TuneLossCase> {};

// After a good tuning, 216 lost on every try: the program holds the values from before the
// tuning, and writing them would undo it, so no 173 reaches the device. 173 lost or refused: the
// device may keep the tuning's result code in a tuning parameter. Either way the tuned values
// stay in the device and the row fails with a reason that says which, without the check step's
// graph or the PID values.
TEST_P(Jvp2xrTuneLossRunTest, AnEndNotReadOrNotWrittenBackFailsTheRow) {
    const TuneLossCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine());
    m_run.beforeSend = [this, &c](int command) {
        if (command == c.command) {
            int tries = 0;
            ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
            m_line.ScriptFaults(0, kv::appkit::test::TuneLossFaults(c, tries));
        }
    };
    ProcedureRequest request;
    request.autoTune = true;
    // The program holds a P from before the tuning, which a write of its values would put back.
    SetBound<std::int16_t>("P", 2000);
    EXPECT_EQ(RunOnLine(request), IDCANCEL);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Failed", "Failed"}));
    EXPECT_EQ(messages, std::vector<std::string>{kv::appkit::TuneFailedText(c.reason)});
    EXPECT_TRUE(SentInOrder({189, 251, 136, 216})) << ::testing::PrintToString(Commands());
    EXPECT_EQ(Count(173) > 0, c.writeSent);
    std::uint32_t tunedP = 0;
    Device([&](kv::hartsim::Jvp2XrModel& m) { tunedP = m.Table().Number("P"); });
    EXPECT_EQ(tunedP, 3400U) << "the tuned value stays in the device";
    EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);
}

INSTANTIATE_TEST_SUITE_P(Lost, Jvp2xrTuneLossRunTest,
                         ::testing::ValuesIn(kv::appkit::test::TuneLossCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrProcedureRunTest, AGoodTuningShowsItsCheckStepAndThePidValues) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    kv::appkit::Diagnostics().diagCurves = {};
    ProcedureRequest request;
    request.autoTune = true;
    EXPECT_EQ(RunOnLine(request), IDOK);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Done"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"graph", "pid"}));
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    // The device's recording of the check step: the response, and the commanded 40 -> 45 %.
    const kv::appkit::DiagCurveSet& curves = kv::appkit::Diagnostics().diagCurves;
    EXPECT_GT(curves.A2.size(), 10U);
    EXPECT_EQ(curves.A4, (std::vector<float>{40.0F, 40.0F, 45.0F, 45.0F}));
    EXPECT_TRUE(SentInOrder({189, 251, 136, 216, 173})) << ::testing::PrintToString(Commands());
    EXPECT_EQ(Jvp2xr().parameters.Value<std::int16_t>("P"), 3400);
}

TEST_F(Jvp2xrProcedureRunTest, ADeviceThatNeverStopsHaltsTheRun) {
    // The device refuses to stop its process.
    kv::hartsim::Jvp2XrOptions options;
    options.refusedCommand = 253;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    ProcedureRequest request;
    request.findStops = true;
    EXPECT_EQ(RunOnLine(request), IDCANCEL);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Failed to stop processor", ""}));
    EXPECT_EQ(Count(180), 0);
}

TEST_F(Jvp2xrProcedureRunTest, ALostLineCancelsEverything) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    ProcedureRequest request;
    request.findStops = true;
    request.autoTune = true;
    bool cut = false;
    EXPECT_EQ(RunOnLine(request,
                        [&](SetupRunner&, Jvp2xrMonitorModel&) {
                            if (!cut && Count(180) > 0) {
                                cut = true;
                                m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(
                                                           400, {kv::hartsim::FaultKind::NoReply}));
                            }
                        }),
              IDCANCEL);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Canceled",
                                                     "Lost Communications - all canceled"}));
}

TEST_F(Jvp2xrProcedureRunTest, AFailureInSetupModeCancelsTheRunFromTheMonitor) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    ProcedureRequest request;
    request.findStops = true;
    request.autoTune = true;
    bool failed = false;
    EXPECT_EQ(RunOnLine(request,
                        [&](SetupRunner& runner, Jvp2xrMonitorModel& monitor) {
                            if (!failed && Count(180) > 0) {
                                failed = true;
                                // The loop signal drops to fail-safe; the Monitor's mode check
                                // sees it in setup mode.
                                Device([](kv::hartsim::Jvp2XrModel& m) { m.SetSignal(3.0F); });
                                struct Canceller final : RunningProcedure {
                                    SetupRunner& run;
                                    explicit Canceller(SetupRunner& r) : run(r) {}
                                    void Cancel() override { run.CancelAll(); }
                                } cancel(runner);
                                Monitor().runningProcedure = &cancel;
                                monitor.CheckDeviceMode();
                                Monitor().runningProcedure = nullptr;
                            }
                        }),
              IDCANCEL);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Canceled", "Failed"}));
}

}  // namespace
}  // namespace kv::jvp2xr::test
