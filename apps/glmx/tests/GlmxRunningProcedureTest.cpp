// Orlent GLMX's Running Procedure dialog model against the simulated transmitter through the real
// server (fast clock): Manual mode asked for until the transmitter is no longer busy, then the
// mode read and, from Manual, Diagnostic mode; a transmitter left in another mode; lost, late,
// busy and stray replies and a line that vanishes at each step. Also the options by connection
// state.

#include "dialogs/GlmxRunningProcedure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "GlmxLineFixture.h"
#include "cmdline/LaunchParameters.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::glmx_running_procedure_test {
namespace {

using kv::appkit::RunningProcedureModel;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using TickEnd = RunningProcedureModel::TickEnd;
using CommandList = std::vector<int>;

// The procedures run this long on the simulated transmitter: two or three ticks.
constexpr std::chrono::milliseconds kGrpProcedureTime{7000};
constexpr int kGrpMaxTicks = 20;
// More lost replies than the server tries a request.
constexpr int kGrpLostReplies = 8;

class GlmxRunningProcedureTest : public test::GlmxLineTest {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }

    void StartGlmx(std::uint8_t mode, kv::hartsim::GlmxOptions options = {}) {
        options.mode = mode;
        options.procedureTime = kGrpProcedureTime;
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
    }
    // A procedure started as the Transmitter Diagnostics page starts it.
    void StartProcedure(IKVHartIO& server, int command) {
        CmdCtrlBlock block(1, 0);
        ASSERT_EQ(server.HartCmd(command, &block), S_OK);
        ASSERT_EQ(block.m_Status, 1);
        ASSERT_EQ((block.m_RspWord >> 8) & 0xFF, 0);
        ClearWire();
    }
    // The dialog's timer: a tick, then the pause the options give before the next one.
    TickEnd RunToEnd(RunningProcedureModel& model) {
        for (int tick = 0; tick < kGrpMaxTicks; ++tick) {
            const TickEnd end = model.Tick();
            if (end != TickEnd::Again) {
                return end;
            }
            Pause(model);
        }
        ADD_FAILURE() << "the procedure dialog did not end";
        return TickEnd::Again;
    }
    // The transmitter's mode read now through the server.
    static int ReadMode(IKVHartIO& server) {
        CmdCtrlBlock block(1, 0);
        EXPECT_EQ(server.HartCmd(160, &block), S_OK);
        return block.m_Status == 1 ? BoundMode() : -1;
    }
    static int BoundMode() { return Bound<std::uint8_t>("Mode"); }
    // The pause between two of the dialog's ticks, of the transmitter's time too when the test
    // holds it.
    void Pause(const RunningProcedureModel& model) {
        const std::chrono::milliseconds pause{model.Options().nextTickMs};
        kv::platform::Sleep(pause);
        m_deviceTime.Advance(pause);
    }
    static RunningProcedureModel GlmxModel() {
        return RunningProcedureModel(GlmxRunningProcedureOptions({}, {}));
    }
    // The commands after the asks for Manual mode (which repeat one frame, seen once).
    CommandList AfterTheAsks() {
        CommandList commands = Commands();
        EXPECT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), 163);
        return CommandList(commands.begin() + (commands.empty() ? 0 : 1), commands.end());
    }
};

TEST_F(GlmxRunningProcedureTest, AnAutotuneEndsWithTheTransmitterInDiagnosticMode) {
    m_deviceTime.Hold();  // the autotune still runs at the first tick, however slow the machine
    ASSERT_NO_FATAL_FAILURE(StartGlmx(7));
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(StartProcedure(server, 174));
        RunningProcedureModel model = GlmxModel();
        // The transmitter answers busy while its procedure runs.
        EXPECT_EQ(model.Tick(), TickEnd::Again);
        EXPECT_FALSE(model.Complete());
        EXPECT_EQ(Commands(), CommandList{163});
        Pause(model);
        EXPECT_EQ(RunToEnd(model), TickEnd::Ok);
        EXPECT_TRUE(model.Complete());
        EXPECT_EQ(AfterTheAsks(), (CommandList{160, 169}));
        // Set without reading it back; the transmitter is there once its mode has settled.
        EXPECT_EQ(BoundMode(), 7);
        m_deviceTime.Advance(std::chrono::seconds{1});
        EXPECT_EQ(ReadMode(server), 7);
    });
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(GlmxRunningProcedureTest, ATransmitterLeftOutOfManualEndsWithCancelAndNoModeCommand) {
    kv::hartsim::GlmxOptions options;
    options.sensorTest = kv::hartsim::GlmxSensorTest::Failure;
    ASSERT_NO_FATAL_FAILURE(StartGlmx(7, options));
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(StartProcedure(server, 173));
        RunningProcedureModel model = GlmxModel();
        EXPECT_EQ(RunToEnd(model), TickEnd::Cancel);
        EXPECT_FALSE(model.Complete());
        // The failed test leaves mode 8, where 163 is refused (not busy): the mode is read.
        EXPECT_EQ(AfterTheAsks(), (CommandList{160}));
        EXPECT_EQ(BoundMode(), 8);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// --- A noisy line when the procedure has ended ---------------------------------------------------

struct GrpLineCase {
    const char* name;
    // On every request while set (the line gone, a stuck answer), or once each as scripted.
    FaultKind rate = FaultKind::None;
    std::vector<Fault> script;
    // The first tick's end: Again while nothing usable came back.
    TickEnd firstEnd = TickEnd::Again;
};

const GrpLineCase kGrpLineCases[] = {
    {"LineGone", FaultKind::NoReply, {}, TickEnd::Again},
    {"AlwaysBusy", FaultKind::Busy, {}, TickEnd::Again},
    {"AlwaysWrongAddress", FaultKind::WrongAddress, {}, TickEnd::Again},
    // Later than the server's tries of one tick.
    {"LateReply",
     FaultKind::None,
     {{FaultKind::Delayed, 0, 0, std::chrono::seconds{6}}},
     TickEnd::Again},
    // The server's retries ride out one bad reply.
    {"OneLostReply", FaultKind::None, {{FaultKind::NoReply}}, TickEnd::Ok},
    {"OneBusyReply", FaultKind::None, {{FaultKind::Busy}}, TickEnd::Ok},
    {"OneStrayReply", FaultKind::None, {{FaultKind::WrongAddress}}, TickEnd::Ok},
};

class GrpLineTest : public GlmxRunningProcedureTest,
                    public ::testing::WithParamInterface<GrpLineCase> {};

TEST_P(GrpLineTest, NothingUsableKeepsWaitingWithoutABox) {
    const GrpLineCase& c = GetParam();
    // As a procedure leaves it.
    ASSERT_NO_FATAL_FAILURE(StartGlmx(4));
    RunProgram([&](IKVHartIO& server) {
        (void)server;
        ClearWire();
        RunningProcedureModel model = GlmxModel();
        if (c.rate != FaultKind::None) {
            m_line.SetFaultRate(c.rate, 1.0);
        }
        m_line.ScriptFaults(0, c.script);
        const TickEnd first = model.Tick();
        m_line.SetFaultRate(c.rate == FaultKind::None ? FaultKind::NoReply : c.rate, 0.0);
        EXPECT_EQ(first, c.firstEnd);
        if (first == TickEnd::Again) {
            EXPECT_EQ(Commands(), CommandList{163});
            EXPECT_FALSE(model.Complete());
            EXPECT_NE(BoundMode(), 7);
            Pause(model);
            EXPECT_EQ(RunToEnd(model), TickEnd::Ok);
        }
        EXPECT_EQ(AfterTheAsks(), (CommandList{160, 169}));
        EXPECT_EQ(BoundMode(), 7);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, GrpLineTest, ::testing::ValuesIn(kGrpLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct GrpLostStepCase {
    const char* name;
    // Requests answered before the line goes.
    int answered;
    CommandList commands;
    int boundMode;
};

const GrpLostStepCase kGrpLostSteps[] = {
    // The mode is not known: nothing is sent on and the bound mode is the one from before.
    {"BeforeTheModeRead", 1, {163, 160}, 0},
    // Diagnostic mode not confirmed: the bound mode stays Manual.
    {"BeforeTheDiagnosticMode", 2, {163, 160, 169}, 4},
};

class GrpLostStepTest : public GlmxRunningProcedureTest,
                        public ::testing::WithParamInterface<GrpLostStepCase> {};

TEST_P(GrpLostStepTest, ALineThatVanishesEndsWithCancel) {
    const GrpLostStepCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartGlmx(4));
    RunProgram([&](IKVHartIO& server) {
        (void)server;
        ClearWire();
        SetBound<std::uint8_t>("Mode", 0);
        RunningProcedureModel model = GlmxModel();
        std::vector<Fault> script(static_cast<std::size_t>(c.answered), Fault{});
        script.insert(script.end(), kGrpLostReplies, Fault{FaultKind::NoReply});
        m_line.ScriptFaults(0, script);
        EXPECT_EQ(model.Tick(), TickEnd::Cancel);
        EXPECT_FALSE(model.Complete());
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(BoundMode(), c.boundMode);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, GrpLostStepTest, ::testing::ValuesIn(kGrpLostSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlmxRunningProcedureTest, ARefusedDiagnosticModeEndsWithCancel) {
    ASSERT_NO_FATAL_FAILURE(StartGlmx(4));
    RunProgram([&](IKVHartIO& server) {
        (void)server;
        ClearWire();
        RunningProcedureModel model = GlmxModel();
        // Refused more often than the server tries it.
        std::vector<Fault> script{Fault{}, Fault{}};
        script.insert(script.end(), kGrpLostReplies, Fault{FaultKind::ResponseCode, 16, 0});
        m_line.ScriptFaults(0, script);
        EXPECT_EQ(model.Tick(), TickEnd::Cancel);
        EXPECT_EQ(Commands(), (CommandList{163, 160, 169}));
        EXPECT_EQ(BoundMode(), 4);
    });
}

// --- The options ---------------------------------------------------------------------------------

struct GrpStateCase {
    const char* name;
    std::int32_t connectionState;
    bool pollRests;
};

const GrpStateCase kGrpStates[] = {
    {"Modem", kv::devframework::ConnModem, false},
    {"SnapOn", kv::devframework::ConnAmsSnapOn, true},
    {"Mux", kv::devframework::ConnMux, false},
    {"HartServer", kv::devframework::ConnHartServer, false},
};

class GrpOptionsTest : public ::testing::TestWithParam<GrpStateCase> {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }
};

TEST_P(GrpOptionsTest, TheMonitorPollRestsOnlyInConnectionStateOne) {
    Glmx().launch.connectionState = GetParam().connectionState;
    std::vector<const char*> calls;
    const auto options = GlmxRunningProcedureOptions([&] { calls.push_back("stop"); },
                                                     [&] { calls.push_back("start"); });
    EXPECT_EQ(static_cast<bool>(options.pausePolling), GetParam().pollRests);
    EXPECT_EQ(static_cast<bool>(options.resumePolling), GetParam().pollRests);
    if (GetParam().pollRests) {
        options.pausePolling();
        options.resumePolling();
        EXPECT_EQ(calls, (std::vector<const char*>{"stop", "start"}));
    }
    EXPECT_EQ(options.tableVariables, &Glmx().parameters);
}

INSTANTIATE_TEST_SUITE_P(States, GrpOptionsTest, ::testing::ValuesIn(kGrpStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::glmx::glmx_running_procedure_test
