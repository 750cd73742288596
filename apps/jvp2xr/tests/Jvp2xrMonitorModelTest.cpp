#include "monitor/Jvp2xrMonitorModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClockHelpers.h"
#include "Jvp2xrMonitorFixture.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"

namespace kv::jvp2xr::monitor_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kCmdReadVariables = 3;
constexpr int kCmdReadMode = 249;

int CountOf(const std::vector<int>& commands, int command) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

// The pages the Monitor calls, recorded.
class MonitorPagesFake final : public CalibrateHooks, public ConfigureHooks, public CheckHooks,
                               public DiagnosticsHooks {
public:
    std::vector<std::string> calls;
    bool ValidateTuning() override { return true; }
    bool IsTuningChanged() const override { return false; }
    void StoreTuningValues() override {}
    bool WriteTuning() override { return true; }
    void LoadTuningValues() override { calls.push_back("Cal.LoadTuningValues"); }
    void EnableControls(bool enable) override {
        calls.push_back(std::string("EnableControls ") + (enable ? "1" : "0"));
    }
    void LoadInfoFields() override {}
    void SetModeState(int code) override { modeStates.push_back(code); }
    bool ValidateEdits() override { return true; }
    bool IsModified() const override { return false; }
    void StoreEdits() override {}
    bool WriteDeviceValues() override { return true; }
    void ReadDeviceValues() override { calls.push_back("Config.ReadDeviceValues"); }
    void LoadDeviceValues() override { calls.push_back("Config.LoadDeviceValues"); }
    void EnableEditing(bool enable) override {
        calls.push_back(std::string("Config.EnableEditing ") + (enable ? "1" : "0"));
    }
    void RefreshIdentity() override {}
    void UnsetIPIfSet() override { calls.push_back("Check.UnsetIPIfSet"); }
    void EnableTests(bool enable) override {
        calls.push_back(std::string("Diag.EnableTests ") + (enable ? "1" : "0"));
    }
    void ShowDeviceIdentity() override {}
    std::vector<int> modeStates;

    Jvp2xrPageSet Set() {
        Jvp2xrPageSet set;
        set.configure = this;
        set.calibrate = this;
        set.check = this;
        set.diagnostics = this;
        return set;
    }
};

class RecordingProcedure final : public RunningProcedure {
public:
    int cancels = 0;
    void Cancel() override { ++cancels; }
};

class Jvp2xrMonitorModelTest : public test::Jvp2xrMonitorLine {};

struct StartCase {
    const char* name;
    std::uint8_t deviceType;
    std::uint8_t revision;
    std::array<std::uint8_t, 3> firmware;
    std::vector<int> commands;  // after the connect's command 0
    bool longTag;
    bool extraPressures;
};

const StartCase kStartCases[] = {
    // 20 only for the HART 6 device type or from firmware 4.1.1; a second one above 3.3.0.
    {"Hart5Firmware30300", 202, 5, {3, 3, 0}, {253, 13, 12, 16, 15, 200, 249, 154}, false, true},
    {"Type206", 206, 6, {3, 3, 0}, {253, 13, 20, 12, 16, 15, 200, 249, 154}, true, true},
    {"Firmware40101", 202, 6, {4, 1, 1}, {253, 13, 20, 20, 12, 16, 15, 200, 249, 154}, true,
     true},
    {"Firmware30103", 202, 5, {3, 1, 3}, {253, 13, 12, 16, 15, 200, 249, 154}, false, false},
};

class MonitorStartTest : public test::Jvp2xrMonitorLine,
                         public ::testing::WithParamInterface<StartCase> {};

TEST_P(MonitorStartTest, TheStartReadsTheDeviceInItsOrder) {
    const StartCase& c = GetParam();
    kv::hartsim::Jvp2XrOptions options;
    options.deviceType = c.deviceType;
    options.universalRevision = c.revision;
    options.firmware = c.firmware;
    StartLine(options);
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        const std::vector<int> seen = Commands(false);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0);
        EXPECT_EQ(std::vector<int>(seen.begin() + 1, seen.end()), c.commands);
        EXPECT_EQ(model.DisplayMode(), kDisplayNormal);
        EXPECT_EQ(m_view.longTag, c.longTag);
        EXPECT_EQ(m_view.extraPressures, c.extraPressures);
        EXPECT_EQ(Jvp2xr().firmwareNumber,
                  c.firmware[0] * 10000 + c.firmware[1] * 100 + c.firmware[2]);
        EXPECT_EQ(m_view.identity.tag.substr(0, 6), "JVP2XR");
        EXPECT_EQ(m_view.calls.back(), "ClosePicture");
        EXPECT_NE(std::find(m_view.calls.begin(), m_view.calls.end(), "AddRemainingPages"),
                  m_view.calls.end());
        EXPECT_NE(std::find(m_view.calls.begin(), m_view.calls.end(), "SetTimer 1"),
                  m_view.calls.end());
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, MonitorStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrMonitorModelTest, AFailedConnectClosesTheProgram) {
    StartLine({}, false);
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        EXPECT_FALSE(model.OnInitDialog());
    });
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kConnectFailedText);
    EXPECT_EQ(m_notifier.CloseRequests(), std::vector<int>{101});
    EXPECT_EQ(std::find(m_view.calls.begin(), m_view.calls.end(), "AddRemainingPages"),
              m_view.calls.end());
}

TEST_F(Jvp2xrMonitorModelTest, AnotherDeviceEndsTheSheet) {
    StartLine();
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        // The connect lands the identity; a device of another maker answers there.
        auto* server = kv::devframework::ProcessHartIO().Get();
        ASSERT_NE(server, nullptr);
        m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
            device.State().manufacturerId = 0x26;
        });
        EXPECT_FALSE(model.OnInitDialog());
        EXPECT_EQ(Commands(), std::vector<int>{0});
    });
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sHC401")));
    EXPECT_FALSE(m_notifier.Boxes()[0].text.empty());
    EXPECT_TRUE(Jvp2xr().noSheet);
    EXPECT_NE(std::find(m_view.calls.begin(), m_view.calls.end(), "EndSheet"),
              m_view.calls.end());
}

TEST_F(Jvp2xrMonitorModelTest, OfflineStartsInManualWithoutTheLine) {
    StartLine();
    RunProgram([&] {
        KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        ASSERT_TRUE(server);
        ASSERT_EQ(server->SetOfflineMode(1), S_OK);
        Jvp2xr().frameworkGlobals.Offline = 1;
        // What a device data file leaves.
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 202);
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(model.DisplayMode(), kDisplayManual);
        EXPECT_EQ(BoundByte("Mode"), kDisplayManual);
        ASSERT_FALSE(m_view.looks.empty());
        EXPECT_EQ(m_view.looks.back().text, "Manual");
    });
}

TEST_F(Jvp2xrMonitorModelTest, ThePollReadsEvery1500MsAndChecksTheModeEveryFifthTick) {
    StartLine();
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        // The signal range the Configure page reads.
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        ClearWire();
        Tick(model, 16);
        const std::vector<int> seen = Commands();
        // 16 ticks of 500 ms: the ticks that count towards the mode check start once the first
        // poll went out, so three of them are mode checks; the device is read on every third of
        // the others at most.
        EXPECT_EQ(CountOf(seen, kCmdReadMode), 3);
        EXPECT_GE(CountOf(seen, kCmdReadVariables), 3);
        EXPECT_LE(CountOf(seen, kCmdReadVariables), 5);
        EXPECT_EQ(CountOf(seen, kCmdReadMode) + CountOf(seen, kCmdReadVariables),
                  static_cast<int>(seen.size()));
        ASSERT_FALSE(m_view.readouts.empty());
        // The simulated valve follows 12 mA: half open.
        EXPECT_EQ(m_view.readouts.back().signalMa, "12.00");
        EXPECT_EQ(m_view.readouts.back().signalPercent, "50.0");
        EXPECT_EQ(m_view.readouts.back().supply, "30.0");
        EXPECT_EQ(model.TimeoutCount(), 0);
    });
}

// Time-outs of the poll are counted on every tick that finds its block timed out; beyond the
// modem's limit of 3 the display shows No Communication, and one good answer starts over.
TEST_F(Jvp2xrMonitorModelTest, LostRepliesGiveNoCommunicationAndOneAnswerResetsTheCount) {
    StartLine();
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        EXPECT_EQ(model.TimeoutLimit(), 3);
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        for (int i = 0; i < 40 && model.DisplayMode() != kDisplayNoComm; ++i) {
            Tick(model);
        }
        EXPECT_EQ(model.DisplayMode(), kDisplayNoComm);
        EXPECT_EQ(BoundByte("Mode"), kDisplayNoComm);
        EXPECT_GT(model.TimeoutCount(), model.TimeoutLimit());
        ASSERT_FALSE(m_view.looks.empty());
        EXPECT_EQ(m_view.looks.back().text, std::string(kv::rc::ProgramText("sQ2MON6")));
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        for (int i = 0; i < 20 && model.TimeoutCount() != 0; ++i) {
            Tick(model);
        }
        EXPECT_EQ(model.TimeoutCount(), 0);
        // The next mode check brings the mode back.
        Tick(model, 6);
        EXPECT_EQ(model.DisplayMode(), kDisplayNormal);
    });
}

struct FaultCase {
    const char* name;
    Fault fault;
    bool counted;  // the poll's outcome counts as a time-out
};

class MonitorFaultTest : public test::Jvp2xrMonitorLine,
                         public ::testing::WithParamInterface<FaultCase> {};

// One disturbed poll: a lost reply counts as a time-out; a late, busy or misaddressed answer is
// an answer (the count starts over) and the display keeps its values.
TEST_P(MonitorFaultTest, ADisturbedPollKeepsThePageRunning) {
    const FaultCase& c = GetParam();
    StartLine();
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        Tick(model, 4);
        const std::size_t shown = m_view.readouts.size();
        // Right after a poll went out: the next request on the line is the next poll, three
        // ticks later, and the tick after it looks at its outcome.
        const int polls = CountOf(Commands(), kCmdReadVariables);
        for (int i = 0; i < 4 && CountOf(Commands(), kCmdReadVariables) == polls; ++i) {
            Tick(model);
        }
        Monitor().modeCheckTicks = 0;
        m_line.ScriptFaults(0, {c.fault});
        int most = 0;
        for (int i = 0; i < 6; ++i) {
            Tick(model);
            most = std::max(most, model.TimeoutCount());
        }
        EXPECT_EQ(most > 0, c.counted);
        EXPECT_LE(most, model.TimeoutLimit());
        EXPECT_NE(model.DisplayMode(), kDisplayNoComm);
        Tick(model, 8);
        EXPECT_EQ(model.TimeoutCount(), 0);
        EXPECT_GT(m_view.readouts.size(), shown);
        EXPECT_EQ(model.DisplayMode(), kDisplayNormal);
    });
}

const FaultCase kFaultCases[] = {
    {"Lost", {FaultKind::NoReply}, true},
    {"Busy", {FaultKind::Busy}, false},
    {"Late", {FaultKind::Delayed}, false},
    {"WrongAddress", {FaultKind::WrongAddress}, false},
};

INSTANTIATE_TEST_SUITE_P(Faults, MonitorFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrMonitorModelTest, AGoneLineEndsInNoCommunication) {
    StartLine();
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        Tick(model, 4);
        LoseLine();
        for (int i = 0; i < 40 && model.DisplayMode() != kDisplayNoComm; ++i) {
            Tick(model);
        }
        EXPECT_EQ(model.DisplayMode(), kDisplayNoComm);
    });
}

// true: the port itself goes (a modem pulled out); false: nothing answers on a port that stays.
class MonitorLineLossTest : public test::Jvp2xrMonitorLine,
                            public ::testing::WithParamInterface<bool> {};

// The Monitor's own ticks on a line that is lost, the server showing its failure boxes as in the
// program (answered Ignore): within the modem's limit the page shows No Communication with the
// red lamp, empties its values and status and shows nothing of the device while the line is
// gone, and no further box comes while it looks for the device. When the device answers again
// on the same port, the page connects again (command 0, the identity checked), reads the
// identity texts, the options and the configuration again, and shows the device's mode and
// values by itself.
TEST_P(MonitorLineLossTest, ALostLineShowsNoCommunicationAndTheDeviceIsFoundAgain) {
    const LineLossKind loss = GetParam() ? LineLossKind::Pulled : LineLossKind::Silent;
    constexpr int kMostTicks = 200;
    constexpr int kMostTicksToTheLook = 20;
    constexpr int kBoxAnswers = 8;
    StartLine();
    RunProgram([&] {
        MonitorPagesFake pages;
        m_view.pages = pages.Set();
        m_view.window = 1;
        for (int i = 0; i < kBoxAnswers; ++i) {
            m_notifier.QueueAnswer(IDIGNORE);
        }
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog()) << StartSeen();
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        Tick(model, 10);
        ASSERT_EQ(model.DisplayMode(), kDisplayNormal);
        ASSERT_FALSE(m_view.readouts.empty());

        LoseLine(loss);
        int ticks = 0;
        while (model.DisplayMode() != kDisplayNoComm && ticks < kMostTicks) {
            Tick(model);
            ++ticks;
        }
        ASSERT_EQ(model.DisplayMode(), kDisplayNoComm) << "after " << ticks << " ticks";
        // At the limit of a modem: the look comes with the fourth time-out in a row, counted on
        // the ticks that find the poll or the mode check unanswered (a poll goes out every third
        // tick; every fifth tick is a mode check, whose tries and box the server runs while the
        // page waits).
        EXPECT_EQ(model.TimeoutCount(), model.TimeoutLimit() + 1);
        EXPECT_LE(ticks, kMostTicksToTheLook);
        ASSERT_FALSE(m_view.looks.empty());
        EXPECT_EQ(m_view.looks.back().text, std::string(kv::rc::ProgramText("sQ2MON6")));
        EXPECT_EQ(m_view.looks.back().colour, kLampRed);
        EXPECT_TRUE(model.LineLost());
        ASSERT_EQ(m_view.clearedAt.size(), 1U);
        const std::size_t shown = m_view.readouts.size();
        EXPECT_EQ(m_view.clearedAt.back(), shown);
        EXPECT_TRUE(m_view.status.empty());
        EXPECT_FALSE(m_view.statusLamp);

        // Still lost: nothing of the device comes back, and no box holds the page.
        const std::size_t boxes = m_notifier.Boxes().size();
        const std::size_t looks = m_view.looks.size();
        Tick(model, 12);
        EXPECT_EQ(m_view.readouts.size(), shown);
        EXPECT_EQ(model.DisplayMode(), kDisplayNoComm);
        for (std::size_t i = looks; i < m_view.looks.size(); ++i) {
            EXPECT_EQ(m_view.looks[i].text, std::string(kv::rc::ProgramText("sQ2MON6")));
        }
        EXPECT_EQ(m_notifier.Boxes().size(), boxes);

        ClearWire();
        pages.calls.clear();
        ASSERT_NO_FATAL_FAILURE(RestoreLine(loss));
        ticks = 0;
        while ((model.DisplayMode() != kDisplayNormal || m_view.readouts.size() == shown) &&
               ticks < kMostTicks) {
            Tick(model);
            ++ticks;
        }
        EXPECT_EQ(model.DisplayMode(), kDisplayNormal) << "after " << ticks << " ticks";
        EXPECT_GT(m_view.readouts.size(), shown);
        EXPECT_FALSE(model.LineLost());
        // Connected again (the identity checked), then the identity texts, the options, the
        // configuration and the setpoints read again before the first value is shown.
        const std::vector<int> seen = Commands();
        const auto connect = std::find(seen.begin(), seen.end(), 0);
        ASSERT_NE(connect, seen.end());
        for (const int command : {13, 12, 16, 200, 154}) {
            EXPECT_NE(std::find(connect, seen.end(), command), seen.end()) << command;
        }
        EXPECT_NE(std::find(pages.calls.begin(), pages.calls.end(), "Config.ReadDeviceValues"),
                  pages.calls.end());
        // Found once: the loss's last unanswered poll does not bring the lost look back.
        const std::size_t returnedLooks = m_view.looks.size();
        Tick(model, 12);
        EXPECT_EQ(model.DisplayMode(), kDisplayNormal);
        EXPECT_EQ(m_view.clearedAt.size(), 1U);
        for (std::size_t i = returnedLooks; i < m_view.looks.size(); ++i) {
            EXPECT_NE(m_view.looks[i].text, std::string(kv::rc::ProgramText("sQ2MON6")));
        }
        EXPECT_EQ(CountOf(Commands(), 0), 1);
        EXPECT_EQ(m_notifier.Unexpected(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Losses, MonitorLineLossTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "PulledOut" : "Silent");
                         });

TEST_F(Jvp2xrMonitorModelTest, FailsafeInSetupCancelsTheProcedureAndLocksThePages) {
    kv::hartsim::Jvp2XrOptions options;
    options.mode = 0;
    StartLine(options);
    MonitorPagesFake pages;
    m_view.pages = pages.Set();
    RecordingProcedure procedure;
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        // Plain setup starts as Manual; the first check finds Setup.
        EXPECT_EQ(model.DisplayMode(), kDisplayManual);
        Tick(model, 6);
        EXPECT_EQ(model.DisplayMode(), kDisplaySetup);
        EXPECT_EQ(m_view.updatePagesForMode, 1);
        Monitor().runningProcedure = &procedure;
        pages.calls.clear();
        Device([](kv::hartsim::Jvp2XrModel& device) { device.SetSignal(3.0F); });
        Tick(model, 6);
        EXPECT_EQ(model.DisplayMode(), kDisplayFailsafe);
        EXPECT_EQ(procedure.cancels, 1);
        EXPECT_EQ(m_view.looks.back().text, "FailSafe");
        EXPECT_FALSE(m_view.wizardEnabled);
        const std::vector<std::string> expected{
            // rule B of the display, then the pages leave setup mode
            "Config.EnableEditing 0", "EnableControls 0",         "EnableControls 0",
            "Diag.EnableTests 0",     "Cal.LoadTuningValues",     "Config.LoadDeviceValues",
            "Check.UnsetIPIfSet",     "Config.EnableEditing 0",   "EnableControls 0",
            "EnableControls 0",       "Diag.EnableTests 0"};
        EXPECT_EQ(pages.calls, expected);
        EXPECT_EQ(pages.modeStates.back(), kDisplayFailsafe);
    });
    Monitor().runningProcedure = nullptr;
}

TEST_F(Jvp2xrMonitorModelTest, MarginalPowerFollowsTheModeText) {
    kv::hartsim::Jvp2XrOptions options;
    options.signalMa = 3.85F;
    StartLine(options);
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        Tick(model, 2);
        ASSERT_FALSE(m_view.looks.empty());
        EXPECT_EQ(m_view.looks.back().text, "Normal / Marginal Power");
        Device([](kv::hartsim::Jvp2XrModel& device) { device.SetSignal(12.0F); });
        Tick(model, 6);
        EXPECT_EQ(m_view.looks.back().text, "Normal");
    });
}

TEST_F(Jvp2xrMonitorModelTest, NothingIsShownBeforeTheSheetIsReady) {
    StartLine();
    m_view.sheetReady = false;
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        EXPECT_TRUE(m_view.looks.empty());
        EXPECT_EQ(model.CheckDeviceMode(), 1);
        m_view.sheetReady = true;
        // The first tick shows the first mode.
        Tick(model);
        ASSERT_EQ(m_view.looks.size(), 1U);
        EXPECT_EQ(m_view.looks[0].text, "Normal");
    });
}

}  // namespace
}  // namespace kv::jvp2xr::monitor_model_test
