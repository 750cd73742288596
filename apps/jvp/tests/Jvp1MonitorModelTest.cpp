#include "monitor/Jvp1MonitorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Jvp1MonitorFixture.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "monitor/Jvp1MonitorDisplay.h"

namespace kv::jvp::monitor_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kCmdReadVariables = 3;
constexpr int kCmdReadRawData = 141;
constexpr int kCmdReadMode = 249;
constexpr int kCmdReadConfig = 210;
// Ticks a test waits at most for a display of the live values.
constexpr int kMostTicks = 200;

int CountOf(const std::vector<int>& commands, int command) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

bool Called(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class Jvp1MonitorModelTest : public test::Jvp1MonitorLine {};

struct StartCase {
    const char* name;
    bool controller;
    std::vector<int> commands;  // after the connect's command 0
};

const StartCase kStartCases[] = {
    {"WithoutController", false, {253, 13, 13, 12, 16, 3, 128, 210, 212, 211, 213, 216, 249}},
    {"WithController",
     true,
     {253, 13, 13, 12, 16, 3, 128, 210, 212, 211, 213, 216, 214, 220, 221, 218, 219, 217, 249}},
};

// The order counts every request, a retry too: the device gets the server's default slave
// time-out, so that a loaded machine's slow reply is not taken for a lost one.
class MonitorStartTest : public test::Jvp1MonitorLine,
                         public ::testing::WithParamInterface<StartCase> {
protected:
    MonitorStartTest() { WriteSetting("HART", "STO", "10000"); }
};

TEST_P(MonitorStartTest, TheStartReadsTheDeviceInItsOrder) {
    const StartCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.controller = c.controller;
    StartLine(options);
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        const std::vector<int> seen = Commands(false);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0);
        EXPECT_EQ(std::vector<int>(seen.begin() + 1, seen.end()), c.commands);
        EXPECT_EQ(model.DisplayedMode(), kModeOperating);
        EXPECT_EQ(m_view.identity.tag.substr(0, 3), "JVP");
        EXPECT_EQ(m_view.caption.substr(0, 3 + Jvp1().sheetCaption.size()),
                  Jvp1().sheetCaption + "JVP");
        EXPECT_EQ(m_view.unitLabel, "(psi)");
        EXPECT_EQ(m_view.calls.front(), "ShowPicture");
        EXPECT_EQ(m_view.calls.back(), "ClosePicture");
        EXPECT_TRUE(Called(m_view.calls, "SetTimer 1"));
        EXPECT_TRUE(m_view.posted.empty());
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, MonitorStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp1MonitorModelTest, ASilentDeviceClosesTheProgram) {
    StartSilentLine();
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        EXPECT_FALSE(model.OnInitDialog());
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kConnectFailedText});
    EXPECT_TRUE(Called(m_view.calls, "CloseSheet"));
    EXPECT_FALSE(Called(m_view.calls, "SetTimer 1"));
}

TEST_F(Jvp1MonitorModelTest, AnotherDeviceTypeEndsTheProgram) {
    StartLine({}, {}, [](kv::hartsim::DeviceState& state) { state.deviceType = 201; });
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        EXPECT_FALSE(model.OnInitDialog());
        // Nothing after the identity check reaches the device.
        EXPECT_EQ(Commands(), std::vector<int>{0});
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sHC401"))});
    EXPECT_TRUE(Jvp1().startAborted);
    EXPECT_TRUE(Called(m_view.calls, "EndSheet"));
    EXPECT_FALSE(Called(m_view.calls, "SetTimer 1"));
}

struct FirstModeCase {
    const char* name;
    std::uint8_t mode;
    std::vector<int> posted;
    int displayed;
};

class MonitorFirstModeTest : public test::Jvp1MonitorLine,
                             public ::testing::WithParamInterface<FirstModeCase> {};

// A device found in a setup mode gets its mode command posted, so that it runs once the sheet
// is up; Manual holds the valve where it stands.
TEST_P(MonitorFirstModeTest, TheModeFoundAtStartIsShownOrPosted) {
    const FirstModeCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = c.mode;
    StartLine(options);
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        EXPECT_EQ(m_view.posted, c.posted);
        EXPECT_EQ(model.DisplayedMode(), c.displayed);
        EXPECT_EQ(Commands().back(), c.mode == kModeManual ? 156 : kCmdReadMode);
    });
}

const FirstModeCase kFirstModeCases[] = {
    {"Normal", 3, {}, 3},
    {"Manual", 4, {}, 4},
    {"Configure", 5, {kIdSetConfigureMode}, 4},
    {"Calibrate", 6, {kIdSetCalibrateMode}, 4},
    {"Diagnostic", 7, {kIdSetDiagnosticMode}, 4},
};

INSTANTIATE_TEST_SUITE_P(Modes, MonitorFirstModeTest, ::testing::ValuesIn(kFirstModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the controller off: the first tick sends 3 without showing anything, then 3 and 249
// once in every five ticks each, and no two accepted reads closer than 750 ms.
TEST_F(Jvp1MonitorModelTest, ThePollSpacesItsReadsAndWatchesTheMode) {
    StartLine();
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        ClearWire();
        Tick(model);
        // The read may reach the device only after the tick on a loaded machine: the wire is
        // looked at after the ticks.
        EXPECT_EQ(ReadsSent(), 1U);
        EXPECT_TRUE(m_view.readouts.empty());
        ASSERT_FALSE(m_view.modeTexts.empty());
        EXPECT_EQ(m_view.modeTexts.back(), "Normal");
        Tick(model, 19);
        const std::vector<int> commands = Commands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), kCmdReadVariables);
        EXPECT_EQ(CountOf(commands, kCmdReadVariables), 4);
        EXPECT_EQ(CountOf(commands, kCmdReadMode), 4);
        EXPECT_EQ(CountOf(commands, kCmdReadRawData), 0);
        EXPECT_GE(ReadsSent(), 2U);
        for (const std::chrono::milliseconds gap : ReadGaps()) {
            EXPECT_GE(gap, kReadSpacing);
        }
        EXPECT_EQ(m_view.readouts.size(), 3U);
    });
}

// With the controller on, 3 and 141 alternate, still 750 ms apart, and 249 keeps its turn.
TEST_F(Jvp1MonitorModelTest, TheControllerAddsItsRawDataRead) {
    StartLine();
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        Jvp1().derived.g_ControllerOn = 1;
        ClearWire();
        Tick(model, 20);
        // Every read sent reaches the device (3 and 141 alternate, so none is taken for a
        // repeat of the one before), the last perhaps only after the ticks.
        const auto liveReads = [this] {
            const std::vector<int> heard = Commands();
            return static_cast<std::size_t>(CountOf(heard, kCmdReadVariables) +
                                            CountOf(heard, kCmdReadRawData));
        };
        EXPECT_TRUE(AwaitWire([&] { return liveReads() >= ReadsSent(); }));
        EXPECT_EQ(liveReads(), ReadsSent());
        const std::vector<int> commands = Commands();
        EXPECT_EQ(CountOf(commands, kCmdReadMode), 4);
        EXPECT_GE(CountOf(commands, kCmdReadRawData), 2);
        for (const std::chrono::milliseconds gap : ReadGaps()) {
            EXPECT_GE(gap, kReadSpacing);
        }
        ASSERT_FALSE(m_view.readouts.empty());
        // The signal fields stay empty while the controller drives the valve.
        EXPECT_EQ(m_view.readouts.back().signalMa, "");
        EXPECT_EQ(m_view.readouts.back().signalPercent, "");
    });
}

// A loop signal below 2 mA is shown and used as 2 mA.
TEST_F(Jvp1MonitorModelTest, TheDisplayHoldsTheSignalAtItsLimit) {
    kv::hartsim::JvpOptions options;
    options.signalMa = 1.0F;
    StartLine(options);
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        // The live reads do not wait: on a loaded machine their replies may come some ticks late.
        for (int i = 0; i < kMostTicks && m_view.readouts.empty(); ++i) {
            Tick(model);
        }
        ASSERT_FALSE(m_view.readouts.empty());
        EXPECT_EQ(m_view.readouts.back().signalMa, "2.00");
        EXPECT_EQ(m_view.readouts.back().pressure, "  30.00");
    });
}

struct FailureCase {
    const char* name;
    int connectionState;
    int failuresBeforeNoAnswer;
    bool pulled = false;  // the port itself goes (a modem pulled out), else nothing answers
};

class MonitorFailureTest : public test::Jvp1MonitorLine,
                           public ::testing::WithParamInterface<FailureCase> {};

// The mode watch counts the mode reads that found no answer; past the limit of the connection
// the display shows no communication and the setup pages stop editing; the next answered read
// shows the device's mode again.
TEST_P(MonitorFailureTest, UnansweredModeReadsShowNoCommunication) {
    const FailureCase& c = GetParam();
    StartLine();
    RunStartup([&] {
        Jvp1().frameworkGlobals.ConnectionState = c.connectionState;
        Jvp1MonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        ASSERT_EQ(model.PollMode(), 1);
        // The line is lost: no try of any read is answered, or the port itself went away.
        const LineLossKind loss = c.pulled ? LineLossKind::Pulled : LineLossKind::Silent;
        LoseLine(loss);
        for (int i = 0; i < c.failuresBeforeNoAnswer; ++i) {
            (void)model.PollMode();
            EXPECT_EQ(model.DisplayedMode(), kModeOperating) << "read " << i + 1;
        }
        (void)model.PollMode();
        EXPECT_EQ(model.DisplayedMode(), kDisplayedNoAnswer);
        EXPECT_EQ(BoundValue<std::uint8_t>("Mode"), kDisplayedNoAnswer);
        EXPECT_EQ(m_view.modeTexts.back(), std::string(kv::rc::ProgramText("sQ1MON6")));
        // The device answers again on the same port: the first answered read shows its mode
        // again; the next clears the count.
        ASSERT_NO_FATAL_FAILURE(RestoreLine(loss));
        (void)model.PollMode();
        EXPECT_EQ(model.DisplayedMode(), kModeOperating);
        (void)model.PollMode();
        EXPECT_EQ(model.FailureCount(), 0);
    });
}

const FailureCase kFailureCases[] = {
    {"Modem", 0, 4},
    {"OpcSnapOn", 1, 8},
    {"Multiplexer", 2, 6},
    {"ModemPulledOut", 0, 4, true},
};

INSTANTIATE_TEST_SUITE_P(Connections, MonitorFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

class MonitorLineLossTest : public test::Jvp1MonitorLine,
                            public ::testing::WithParamInterface<FailureCase> {};

// The Monitor's own poll (its timer ticks) on a line that is lost, the port staying or going
// away with the modem: the mode watch goes on and shows no communication, no value read before
// is shown again meanwhile, and when the device answers again on the same port the poll finds
// it by itself and shows its mode and values again.
TEST_P(MonitorLineLossTest, ThePollNoticesALostLineAndFindsTheDeviceAgain) {
    const FailureCase& c = GetParam();
    StartLine();
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        Tick(model, 10);
        ASSERT_FALSE(m_view.readouts.empty());
        const LineLossKind loss = c.pulled ? LineLossKind::Pulled : LineLossKind::Silent;
        LoseLine(loss);
        int ticks = 0;
        while (model.DisplayedMode() != kDisplayedNoAnswer && ticks < kMostTicks) {
            Tick(model);
            ++ticks;
        }
        ASSERT_EQ(model.DisplayedMode(), kDisplayedNoAnswer) << "after " << ticks << " ticks";
        EXPECT_EQ(m_view.modeTexts.back(), std::string(kv::rc::ProgramText("sQ1MON6")));
        const std::size_t shown = m_view.readouts.size();
        // The values read before are taken off the page with the lost look, once.
        ASSERT_EQ(m_view.clearedAt.size(), 1U);
        EXPECT_EQ(m_view.clearedAt.back(), shown);
        EXPECT_TRUE(m_view.status.empty());
        EXPECT_FALSE(m_view.statusLamp);
        Tick(model, 10);
        EXPECT_EQ(m_view.readouts.size(), shown);
        EXPECT_EQ(m_view.clearedAt.size(), 1U);

        ClearWire();
        ASSERT_NO_FATAL_FAILURE(RestoreLine(loss));
        ticks = 0;
        while ((model.DisplayedMode() != kModeOperating || m_view.readouts.size() == shown) &&
               ticks < kMostTicks) {
            Tick(model);
            ++ticks;
        }
        EXPECT_EQ(model.DisplayedMode(), kModeOperating);
        EXPECT_GT(m_view.readouts.size(), shown);
        // Connected again (the identity checked) and the configuration read again.
        const std::vector<int> commands = Commands();
        const auto connect = std::find(commands.begin(), commands.end(), 0);
        ASSERT_NE(connect, commands.end());
        EXPECT_NE(std::find(connect, commands.end(), kCmdReadConfig), commands.end());
        // Found once: the lost look does not come back on a line that answers.
        Tick(model, 10);
        EXPECT_EQ(model.DisplayedMode(), kModeOperating);
        EXPECT_EQ(m_view.clearedAt.size(), 1U);
    });
}

const FailureCase kLossCases[] = {
    {"Silent", 0, 4},
    {"PulledOut", 0, 4, true},
};

INSTANTIATE_TEST_SUITE_P(Losses, MonitorLineLossTest, ::testing::ValuesIn(kLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lost, late, stray and busy replies of the live reads are not shown; the display keeps the
// last good values and the reads go on.
TEST_F(Jvp1MonitorModelTest, BadLiveRepliesAreNotShown) {
    StartLine();
    RunStartup([&] {
        Jvp1MonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        Tick(model, 10);
        const std::size_t shown = m_view.readouts.size();
        ASSERT_GT(shown, 0U);
        m_line.ScriptFaults(0, {Fault{FaultKind::NoReply}, Fault{FaultKind::Busy},
                                Fault{FaultKind::WrongAddress}, Fault{FaultKind::BadChecksum}});
        Tick(model, 20);
        EXPECT_GT(m_view.readouts.size(), shown);
        EXPECT_EQ(model.DisplayedMode(), kModeOperating);
        EXPECT_EQ(m_view.readouts.back().signalMa, "12.00");
    });
}

}  // namespace
}  // namespace kv::jvp::monitor_model_test
