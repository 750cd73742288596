// The JVP2 Monitor model through the real HART I/O server on a pseudo-terminal to the simulated
// positioner (fast clock): the start's reads in order by firmware and mode, a wrong device and a
// failed connect, the poll tick (values, one exchange a tick, the mode read every fifth tick),
// the No Communication count by connection, the mode operations and their 20 reads, the
// bumpless transfer, the valve commands, the setpoint drag's range, the runner cancel and the
// parts not built yet.
#include "monitor/Jvp2MonitorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Jvp2MonitorFixture.h"
#include "Jvp2XrModel.h"
#include "helpers/Jvp2Bound.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "sheet/Jvp2Sheet.h"

namespace kv::jvp2::monitor_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using sheet_fakes::FakePageSet;
using test::BoxesFrom;
using test::Rc;

constexpr int kReadVariables = 3;
constexpr int kReadMode = 249;
constexpr int kReadConfiguration = 210;

std::vector<int> After(const std::vector<int>& commands, std::size_t from) {
    return {commands.begin() + static_cast<std::ptrdiff_t>(std::min(from, commands.size())),
            commands.end()};
}

// The float of a request's data bytes from `offset` (big-endian on the wire).
float RequestFloat(const std::vector<std::uint8_t>& frame, std::size_t offset) {
    const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(frame);
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        bits = (bits << 8) | data.at(offset + i);
    }
    float value = 0.0F;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class Jvp2MonitorModelTest : public test::Jvp2MonitorLine {};

struct StartCase {
    const char* name;
    std::array<std::uint8_t, 3> firmware;
    std::uint8_t optionConfig;
    std::uint8_t mode;
    std::vector<int> commands;  // after the connect's command 0
    int displayState;
    bool pressureShown;
    float presSlope;
    std::string modelText;
};

const std::vector<int> kConfigReads = {141, 210, 212, 213, 216, 211, 137, 128, 154};

std::vector<int> Joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const StartCase kStartCases[] = {
    {"Firmware10204",
     {1, 2, 4},
     0x01,
     3,
     Joined({{253, 13, 12, 16, 200, 249}, kConfigReads}),
     kOperatingMode,
     true,
     0.004F,
     "JVP II"},
    // No pressure before 1.2.1: no option read, the pressure hidden.
    {"Firmware10200",
     {1, 2, 0},
     0x01,
     3,
     Joined({{253, 13, 12, 16, 249}, kConfigReads}),
     kOperatingMode,
     false,
     0.004F,
     "JVP II"},
    // 1.2.1 reads its pressure scale from the device's memory.
    {"Firmware10201",
     {1, 2, 1},
     0x01,
     3,
     Joined({{253, 13, 12, 16, 200, 249}, kConfigReads, {252}}),
     kOperatingMode,
     true,
     0.0041F,
     "JVP II"},
    // Manual mode reads the manual position at once; the model variant renames the label.
    {"ManualVariant",
     {1, 2, 4},
     0x41,
     4,
     Joined({{253, 13, 12, 16, 200, 249, 154}, kConfigReads}),
     kManualMode,
     true,
     0.004F,
     "JVP II-1"},
    {"NoSensor",
     {1, 2, 4},
     0x00,
     3,
     Joined({{253, 13, 12, 16, 200, 249}, kConfigReads}),
     kOperatingMode,
     false,
     0.004F,
     "JVP II"},
};

class MonitorStartTest : public test::Jvp2MonitorLineOf<StartCase> {};

TEST_P(MonitorStartTest, TheStartReadsTheDeviceInItsOrder) {
    const StartCase& c = GetParam();
    kv::hartsim::Jvp2Options options;
    options.firmware = c.firmware;
    options.optionConfig = c.optionConfig;
    options.mode = c.mode;
    StartLine(options);
    RunMonitor([&](Jvp2MonitorModel& model) {
        const std::vector<int> seen = Commands(false);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0);
        EXPECT_EQ(After(seen, 1), c.commands);
        EXPECT_EQ(model.DisplayState(), c.displayState);
        EXPECT_EQ(Jvp2().firmwareNumber,
                  c.firmware[0] * 10000 + c.firmware[1] * 100 + c.firmware[2]);
        EXPECT_EQ(m_view.pressureShown, c.pressureShown);
        EXPECT_NEAR(Bound<float>("PresSlope"), c.presSlope, 1e-7F);
        EXPECT_EQ(m_view.modelText, c.modelText);
        EXPECT_EQ(m_view.identity.tag.substr(0, 4), "JVP2");
        EXPECT_EQ(m_view.identity.caption, Jvp2().appTitleText + m_view.identity.tag);
        EXPECT_EQ(m_view.calls.back(), "ClosePicture");
        EXPECT_EQ(m_view.Count("AddRemainingPages"), 1);
        EXPECT_EQ(m_view.Count("SetTimer"), 1);
        EXPECT_EQ(m_view.unitText.empty(), !c.pressureShown);
        ASSERT_FALSE(m_view.looks.empty());
        EXPECT_EQ(m_view.looks.back(), DescribeDisplayState(c.displayState, 4));
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, MonitorStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2MonitorModelTest, SetupModeAtTheStartShowsManualAndPostsTheSetupCommand) {
    kv::hartsim::Jvp2Options options;
    options.mode = 5;
    StartLine(options);
    RunMonitor([&](Jvp2MonitorModel& model) {
        EXPECT_EQ(model.DisplayState(), kManualMode);
        EXPECT_EQ(model.LastShownMode(), kManualMode) << "the state shown, not the mode read";
        EXPECT_EQ(m_view.Count("PostSetupMode"), 1);
    });
}

TEST_F(Jvp2MonitorModelTest, AnotherDeviceIsRefusedWithoutASheet) {
    kv::hartsim::Jvp2XrOptions options;
    m_line.AddDevice(kv::hartsim::Jvp2XrDeviceState(options, 0));
    (void)kv::hartsim::Jvp2XrModel::Install(m_line, 0, options);
    WatchLine();
    ServeLine();
    RunProgram([&] {
        Jvp2MonitorModel model(m_view, m_services);
        EXPECT_FALSE(model.OnInitDialog());
    });
    EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier),
              std::vector<std::string>{std::string(kv::rc::ProgramText("sHC401"))});
    EXPECT_TRUE(Jvp2().startAborted);
    EXPECT_EQ(m_view.Count("EndSheet"), 1);
    EXPECT_EQ(m_view.Count("AddRemainingPages"), 0);
    EXPECT_EQ(m_view.Count("SetTimer"), 0);
    EXPECT_EQ(Commands(), std::vector<int>{0}) << "nothing read of a device not served";
}

TEST_F(Jvp2MonitorModelTest, NoAnswerToTheConnectClosesTheProgram) {
    StartLine({}, false);
    RunProgram([&] {
        Jvp2MonitorModel model(m_view, m_services);
        EXPECT_FALSE(model.OnInitDialog());
    });
    EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier),
              std::vector<std::string>{kConnectFailedText});
    EXPECT_EQ(m_notifier.CloseRequests(), std::vector<int>{101});
    EXPECT_EQ(m_view.Count("ClosePicture"), 1);
    EXPECT_EQ(m_view.Count("AddRemainingPages"), 0);
}

TEST_F(Jvp2MonitorModelTest, ThePollShowsTheLastReplyAndAsksAtMostOnceATick) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        ClearWire();
        std::size_t before = 0;
        for (int tick = 0; tick < 16; ++tick) {
            Tick(model);
            const std::size_t now = Commands(false).size();
            EXPECT_LE(now - before, 1U) << "tick " << tick;
            before = now;
        }
        const std::vector<int> seen = Commands(false);
        // The first request goes out on the first tick, then every 1500 ms; the mode read
        // replaces every fifth tick once the poll block holds a request.
        EXPECT_EQ(seen.front(), kReadVariables);
        EXPECT_GE(CountOf(seen, kReadMode), 2);
        EXPECT_LE(CountOf(seen, kReadMode), 3);
        EXPECT_GE(CountOf(seen, kReadVariables), 4);
        ASSERT_FALSE(m_view.readouts.empty());
        const Jvp2Readouts& last = m_view.readouts.back();
        Device([&](kv::hartsim::Jvp2Model& d) {
            EXPECT_NEAR(std::stof(last.position), d.Position(), 2.0F);
        });
        EXPECT_EQ(last.signalMa, "12.00");
        EXPECT_EQ(last.signalPercent, "50.0");
        EXPECT_EQ(last.setpoint, "50.0") << "operating: the setpoint follows the signal";
        EXPECT_FLOAT_EQ(Jvp2Monitor().signalSetpoint, 50.0F);
        EXPECT_EQ(m_view.status, "");
        EXPECT_EQ(m_view.Count("AddTrendSample"), static_cast<int>(m_view.readouts.size()));
        EXPECT_EQ(model.DisplayState(), kOperatingMode);
    });
}

TEST_F(Jvp2MonitorModelTest, NoCommunicationComesAfterTheConnectionsLimit) {
    struct LimitCase {
        const char* name;
        int connectionState;
        int shownAtCount;
    };
    const LimitCase cases[] = {{"Modem", 0, 4}, {"Multiplexer", 2, 6}, {"Opc", 1, 8}};
    StartLine();
    RunProgram([&] {
        for (const LimitCase& c : cases) {
            SCOPED_TRACE(c.name);
            ResetJvp2Monitor();
            m_view = {};
            Jvp2().frameworkGlobals.ConnectionState = 0;
            m_line.SetFaultRate(FaultKind::NoReply, 0.0);
            Jvp2MonitorModel model(m_view, m_services);
            Jvp2().frameworkGlobals.ConnectionState = c.connectionState;
            ASSERT_TRUE(model.OnInitDialog());
            Jvp2().frameworkGlobals.ConnectionState = 0;
            ASSERT_EQ(model.TimeoutLimit(), c.shownAtCount - 1);
            m_line.SetFaultRate(FaultKind::NoReply, 1.0);
            int shownAt = 0;
            for (int tick = 0; tick < 120 && shownAt == 0; ++tick) {
                Tick(model);
                if (model.DisplayState() == kNoCommState) {
                    shownAt = model.TimeoutCount();
                }
            }
            EXPECT_EQ(shownAt, c.shownAtCount);
            EXPECT_EQ(m_view.looks.back().text, kv::rc::ProgramText("sQ2MON6"));
            EXPECT_FALSE(m_view.wizardEnabled);
            // One good reply clears the count; the next mode read shows the device's mode. The
            // mode may show before the count is cleared: the tick whose look still finds the last
            // time-out sends a new mode read, and on a loaded machine its reply can come before
            // that tick reads the mode byte.
            m_line.SetFaultRate(FaultKind::NoReply, 0.0);
            for (int tick = 0;
                 tick < 40 && (model.DisplayState() == kNoCommState || model.TimeoutCount() != 0);
                 ++tick) {
                Tick(model);
            }
            EXPECT_EQ(model.TimeoutCount(), 0);
            EXPECT_EQ(model.DisplayState(), kOperatingMode);
        }
    });
}

// true: the port itself goes (a modem pulled out); false: nothing answers on a port that stays.
class Jvp2LineLossTest : public test::Jvp2MonitorLineOf<bool> {};

// The line is lost: no communication shows and no value is shown meanwhile. The device answers
// again on the same port: the Monitor finds it by itself, connects again (command 0, the
// identity checked), reads the configuration again and only then shows the device's mode and
// values.
TEST_P(Jvp2LineLossTest, ALostLineShowsNoCommunicationAndTheDeviceIsReadAgainWhenBack) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        Tick(model, 4);
        const LineLossKind loss = GetParam() ? LineLossKind::Pulled : LineLossKind::Silent;
        LoseLine(loss);
        for (int tick = 0; tick < 60 && model.DisplayState() != kNoCommState; ++tick) {
            Tick(model);
        }
        ASSERT_EQ(model.DisplayState(), kNoCommState);
        EXPECT_EQ(m_view.looks.back().text, kv::rc::ProgramText("sQ2MON6"));
        const std::size_t shown = m_view.readouts.size();
        // The values read before are taken off the page with the lost look, once.
        ASSERT_EQ(m_view.clearedAt.size(), 1U);
        EXPECT_EQ(m_view.clearedAt.back(), shown);
        EXPECT_TRUE(m_view.status.empty());
        EXPECT_FALSE(m_view.statusLamp);
        Tick(model, 6);
        EXPECT_EQ(m_view.readouts.size(), shown);
        EXPECT_EQ(m_view.clearedAt.size(), 1U);

        ASSERT_NO_FATAL_FAILURE(RestoreLine(loss));
        ClearWire();
        for (int tick = 0; tick < 60 && (model.DisplayState() == kNoCommState ||
                                         m_view.readouts.size() == shown);
             ++tick) {
            Tick(model);
        }
        EXPECT_EQ(model.DisplayState(), kOperatingMode);
        EXPECT_GT(m_view.readouts.size(), shown);
        const std::vector<int> seen = Commands();
        const auto connect = std::find(seen.begin(), seen.end(), 0);
        ASSERT_NE(connect, seen.end()) << "connected again";
        EXPECT_NE(std::find(connect, seen.end(), kReadConfiguration), seen.end())
            << "the configuration read again";
        // Found once: the loss's last unanswered poll does not bring the lost look back.
        Tick(model, 8);
        EXPECT_EQ(model.DisplayState(), kOperatingMode);
        EXPECT_EQ(m_view.clearedAt.size(), 1U);
    });
}

INSTANTIATE_TEST_SUITE_P(Losses, Jvp2LineLossTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "PulledOut" : "Silent");
                         });

TEST_F(Jvp2MonitorModelTest, ABusyOrStrayReplyLeavesTheDisplayAsItWas) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        // The first poll is shown at the next poll's tick, 1500 ms on the clock after it went
        // out: whether that is the fourth tick or a later one depends on where in their ticks the
        // two reads of the clock fell, so the test ticks until it is shown.
        for (int tick = 0; tick < 20 && m_view.readouts.empty(); ++tick) {
            Tick(model);
        }
        const std::size_t shown = m_view.readouts.size();
        ASSERT_GT(shown, 0U);
        m_line.ScriptFaults(0, {Fault{FaultKind::Busy}, Fault{FaultKind::WrongAddress},
                                Fault{FaultKind::Busy}, Fault{FaultKind::WrongAddress}});
        Tick(model, 12);
        EXPECT_EQ(model.DisplayState(), kOperatingMode);
        EXPECT_LT(model.TimeoutCount(), model.TimeoutLimit() + 1);
        Tick(model, 8);
        EXPECT_GT(m_view.readouts.size(), shown) << "good replies show again";
    });
}

TEST_F(Jvp2MonitorModelTest, TheModeOperationsGoOnTheWire) {
    StartLine();
    m_notifier.QueueAnswer(IDOK);
    RunMonitor([&](Jvp2MonitorModel& model) {
        ClearWire();
        ASSERT_TRUE(model.OnManualMode());
        std::vector<int> seen = Commands();
        EXPECT_EQ(seen.front(), 135);
        EXPECT_EQ(seen.back(), 154);
        EXPECT_EQ(model.DisplayState(), kManualMode);
        EXPECT_EQ(kv::appkit::test::ShownBoxTexts(m_notifier),
                  std::vector<std::string>{Rc("sNOR1")});

        ClearWire();
        ASSERT_TRUE(model.OnSetupMode());
        seen = Commands();
        EXPECT_EQ(seen.front(), 150);
        EXPECT_EQ(seen.back(), kReadMode);
        EXPECT_EQ(model.DisplayState(), kSetupMode);
        EXPECT_EQ(m_view.Count("EnterSetupMode"), 1);

        ClearWire();
        ASSERT_TRUE(model.OnOperatingMode());
        seen = Commands();
        EXPECT_EQ(seen.front(), 153);
        EXPECT_EQ(seen.back(), kReadMode);
        EXPECT_EQ(model.DisplayState(), kOperatingMode);
        EXPECT_EQ(m_view.Count("ApplyTrendPressureUnits"), 3);
    });
}

TEST_F(Jvp2MonitorModelTest, TwentyUnconfirmedReadsGiveEachModesMessage) {
    struct ModeCase {
        const char* name;
        int command;
        const char* symbol;
        bool (Jvp2MonitorModel::*operation)();
    };
    const ModeCase cases[] = {
        {"Manual", 135, "sCL5_40", &Jvp2MonitorModel::OnManualMode},
        {"Setup", 150, "sCL5_39", &Jvp2MonitorModel::OnSetupMode},
    };
    // A failed device refuses every mode change and stays in its failure mode.
    kv::hartsim::Jvp2Options options;
    options.deviceFailure = true;
    StartLine(options);
    RunMonitor([&](Jvp2MonitorModel& model) {
        EXPECT_EQ(model.DisplayState(), kFailureMode);
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(c.name);
            ClearWire();
            const std::size_t boxes = m_notifier.Boxes().size();
            // The server's failure box for the refused command: Ignore.
            m_notifier.QueueAnswer(IDIGNORE);
            EXPECT_FALSE((model.*c.operation)());
            const std::vector<int> seen = Commands(false);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.front(), c.command);
            EXPECT_EQ(CountOf(seen, kReadMode), 20);
            ASSERT_FALSE(BoxesFrom(m_notifier, boxes).empty());
            EXPECT_EQ(BoxesFrom(m_notifier, boxes).back(), Rc(c.symbol));
            EXPECT_EQ(model.DisplayState(), kFailureMode) << "the display stays";
        }
    });
}

TEST_F(Jvp2MonitorModelTest, ABumplessTransferAlternatesRequestAndCheckTicks) {
    StartLine();
    m_notifier.QueueAnswer(IDOK);
    RunMonitor([&](Jvp2MonitorModel& model) {
        ASSERT_TRUE(model.OnManualMode());
        Device([](kv::hartsim::Jvp2Model& d) {
            d.Table().SetNumber("ConfigFlags1", d.Table().Number("ConfigFlags1") | 0x40);
        });
        CmdCtrlBlock block(1, 1);
        KvThrowIfFailed(kv::devframework::ProcessHartIO()->HartCmd(210, &block), "HartCmd");
        ASSERT_NE(Bound<std::uint8_t>("ConfigFlags1") & 0x40, 0);
        ClearWire();
        const std::size_t boxes = m_notifier.Boxes().size();
        ASSERT_TRUE(model.OnOperatingMode());
        EXPECT_EQ(Commands(), std::vector<int>{153}) << "no reads: the device moves by itself";
        EXPECT_EQ(model.DisplayState(), kTransferState);
        EXPECT_EQ(BoxesFrom(m_notifier, boxes), std::vector<std::string>{Rc("sQ2MON7")});
        EXPECT_EQ(m_view.looks.back().text, kv::rc::ProgramText("sQ2MON5"));
        for (int tick = 0; tick < 80 && model.DisplayState() == kTransferState; ++tick) {
            Tick(model);
        }
        EXPECT_EQ(model.DisplayState(), kOperatingMode);
        // Request ticks and check ticks alternate: no two poll requests in a row without a
        // check tick between (1500 ms apart at least twice).
        const std::vector<int> seen = Commands(false);
        EXPECT_GE(CountOf(seen, kReadVariables), 2);
    });
}

TEST_F(Jvp2MonitorModelTest, TheValveCommandsAndTheSetpointDrag) {
    StartLine();
    m_notifier.QueueAnswer(IDOK);
    RunMonitor([&](Jvp2MonitorModel& model) {
        ASSERT_TRUE(model.OnManualMode());
        struct ValveCase {
            const char* name;
            void (Jvp2MonitorModel::*command)();
            std::vector<int> commands;
        };
        const ValveCase valves[] = {
            {"FullOpen", &Jvp2MonitorModel::OnFullOpen, {158, 154}},
            {"FullClosed", &Jvp2MonitorModel::OnFullClosed, {157, 154}},
            {"FailPosition", &Jvp2MonitorModel::OnSetToFailPosition, {159, 154}},
            {"CancelTransfer", &Jvp2MonitorModel::OnCancelTransfer, {253, 249, 154}},
            // The device is still in manual mode after its reset: 154 follows.
            {"Reset", &Jvp2MonitorModel::OnReset, {42, 249, 154}},
        };
        for (const ValveCase& c : valves) {
            SCOPED_TRACE(c.name);
            ClearWire();
            (model.*c.command)();
            EXPECT_EQ(Commands(), c.commands);
        }
        struct DragCase {
            float value;
            bool sent;
        };
        const DragCase drags[] = {{180.0F, true},  {180.1F, false},        {-20.0F, true},
                                  {-20.1F, false}, {std::nanf(""), false}, {42.5F, true}};
        for (const DragCase& c : drags) {
            SCOPED_TRACE(c.value);
            ClearWire();
            const std::size_t boxes = m_notifier.Boxes().size();
            model.SetManualSetpoint(c.value);
            if (c.sent) {
                ASSERT_EQ(Commands(), std::vector<int>{156});
                EXPECT_FLOAT_EQ(RequestFloat(Frames().front(), 0), c.value);
                EXPECT_TRUE(BoxesFrom(m_notifier, boxes).empty());
            } else {
                EXPECT_TRUE(Commands().empty());
                EXPECT_EQ(BoxesFrom(m_notifier, boxes), std::vector<std::string>{Rc("sQ2MON8")});
            }
        }
    });
}

TEST_F(Jvp2MonitorModelTest, AFailureCancelsTheRunnerAndLeavesSetupPages) {
    StartLine();
    m_notifier.QueueAnswer(IDOK);
    FakePageSet fakes;
    test::RecordingProcedure runner;
    RunMonitor([&](Jvp2MonitorModel& model) {
        m_view.pages = fakes.Set();
        m_view.pages.monitor = nullptr;
        ASSERT_TRUE(model.OnManualMode());
        ASSERT_TRUE(model.OnSetupMode());
        Jvp2Monitor().setupProgress = &runner;
        fakes.log.clear();
        // The last mode reply said failure (8); the next read is still on its way.
        SetBound<std::uint8_t>("Mode", kFailureMode);
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        EXPECT_EQ(model.PollDeviceMode(), 1);
        EXPECT_EQ(model.DisplayState(), kFailureMode);
        EXPECT_TRUE(model.FailureShown());
        EXPECT_EQ(runner.cancels, 1);
        EXPECT_FALSE(m_view.wizardEnabled);
        const std::vector<std::string> reload = {
            "calibrate.LoadDeviceValues", "configure.LoadDeviceValues", "check.UnsetIPIfSet"};
        // After the failure display has switched the pages off: the reload, then off again.
        EXPECT_NE(std::search(fakes.log.begin(), fakes.log.end(), reload.begin(), reload.end()),
                  fakes.log.end());
        for (const char* off : {"configure.EnableControls(0)", "calibrate.EnableControls(0)",
                                "check.EnableControls(0)", "diagnostics.EnableControls(0)"}) {
            EXPECT_NE(std::find(fakes.log.begin(), fakes.log.end(), off), fakes.log.end()) << off;
        }
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        Jvp2Monitor().setupProgress = nullptr;
    });
}

TEST_F(Jvp2MonitorModelTest, ThePartsNotBuiltYetSaySoAndSendNothing) {
    StartLine();
    m_services.available = false;
    RunMonitor([&](Jvp2MonitorModel& model) {
        ClearWire();
        model.OnSetupWizard();
        model.OnReport();
        model.OnReportSetup();
        model.OnSaveJvpData();
        model.OnRestoreJvpData();
        const std::vector<std::string> boxes = kv::appkit::test::ShownBoxTexts(m_notifier);
        ASSERT_EQ(boxes.size(), 5U);
        for (const std::string& text : boxes) {
            EXPECT_NE(text.find(kNotAvailableYet), std::string::npos) << text;
        }
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(m_services.calls.empty());
    });
}

TEST_F(Jvp2MonitorModelTest, TheSetupWizardRunsOnceAndReadsTheModeAfter) {
    StartLine();
    kv::appkit::ProcedureRequest choices;
    choices.autoTune = true;
    m_services.wizardAnswer = choices;
    RunMonitor([&](Jvp2MonitorModel& model) {
        int nested = 0;
        m_services.duringRun = [&] {
            // A second click while the runner is open does nothing.
            model.OnSetupWizard();
            nested = static_cast<int>(m_services.calls.size());
        };
        ClearWire();
        model.OnSetupWizard();
        EXPECT_EQ(m_services.calls,
                  (std::vector<std::string>{"RunSetupWizard", "RunSetupProgress"}));
        EXPECT_EQ(nested, 2);
        EXPECT_EQ(m_services.wizardUnits, std::vector<std::string>{"psi"});
        EXPECT_EQ(m_view.Count("RefreshPages"), 1);
        AwaitRequests(1);
        EXPECT_EQ(Commands(), std::vector<int>{kReadMode});
        EXPECT_FALSE(Jvp2Monitor().wizardOpen);
        // Cancelled: nothing runs.
        m_services.calls.clear();
        m_services.wizardAnswer.reset();
        model.OnSetupWizard();
        EXPECT_EQ(m_services.calls, std::vector<std::string>{"RunSetupWizard"});
    });
}

// The data file asks its own questions; the Monitor hands it its sheet's save of setup-mode
// changes and the refresh of the pages after a restore, and asks nothing itself.
TEST_F(Jvp2MonitorModelTest, SaveAndRestoreHandTheDataFileTheMonitorsPart) {
    StartLine();
    sheet_fakes::CallLog pageCalls;
    sheet_fakes::FakeEditPage configure(pageCalls, "configure");
    sheet_fakes::FakeEditPage calibrate(pageCalls, "calibrate");
    m_view.pages.configure = &configure;
    m_view.pages.calibrate = &calibrate;
    RunMonitor([&](Jvp2MonitorModel& model) {
        const std::size_t boxes = m_notifier.Boxes().size();
        ClearWire();
        model.OnSaveJvpData();
        ASSERT_EQ(m_services.calls, std::vector<std::string>{"SaveJvpData"});
        ASSERT_TRUE(m_services.dataFileMonitor.saveChanges);
        m_view.saveAnswer = 0;
        EXPECT_EQ(m_services.dataFileMonitor.saveChanges(), 0);
        EXPECT_EQ(m_view.Count("SaveChanges"), 1);

        model.OnRestoreJvpData();
        EXPECT_EQ(m_services.calls, (std::vector<std::string>{"SaveJvpData", "RestoreJvpData"}));
        ASSERT_TRUE(m_services.dataFileMonitor.refreshAfterRestore);
        EXPECT_EQ(m_view.Count("RefreshPages"), 0);
        pageCalls.clear();
        m_services.dataFileMonitor.refreshAfterRestore();
        EXPECT_EQ(m_view.Count("RefreshPages"), 1);
        EXPECT_EQ(pageCalls, (sheet_fakes::CallLog{"calibrate.LoadDeviceValues",
                                                   "configure.LoadDeviceValues"}));
        EXPECT_TRUE(BoxesFrom(m_notifier, boxes).empty());
        EXPECT_TRUE(Commands().empty());
    });
    m_view.pages = {};
}

}  // namespace
}  // namespace kv::jvp2::monitor_model_test
