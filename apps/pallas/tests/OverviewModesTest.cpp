/*
 * Checks the mode and set point routines of OverviewModes against a fake device that logs
 * commands, pauses and variables in memory. A test fills the variables and statuses, builds the
 * modes object with the fixture's hooks, runs one routine and compares the log with the expected
 * exchange. ModeState() is the mode the object has recorded, while "Device Mode" is the device's
 * own value, and several tests depend on the two being different. Message boxes are collected by
 * the fixture's notifier.
 */
#include "overview/OverviewModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::pallas {
namespace overview_modes_test {

// A device that records each command and answers from its variables; 249 reports `reported`.
class RecordingModeDevice final : public ModeDevice {
public:
    // Logs a command as "135", or as "170,177" when it has a subcommand. The reported mode is
    // stored before the status is looked up, so a failing 249 still changes "Device Mode" unless
    // reported is negative. A command with no entry in statuses answers 1.
    int Send(int command, int subCommand) override {
        sent.push_back(subCommand < 0 ? std::to_string(command)
                                      : std::to_string(command) + "," + std::to_string(subCommand));
        if (command == 249 && reported >= 0) {
            values["Device Mode"] = reported;
        }
        const auto status = statuses.find(command);
        return status != statuses.end() ? status->second : 1;
    }
    // Canned commands go into the same list as the numbered ones, so a test can check the order
    // between them.
    void SendCanned(const char* name) override { sent.push_back(name); }
    // Reading a name that was never set gives 0 and also creates the entry. Comparing two value
    // maps therefore compares which names were read, too.
    double Get(const char* name) override { return values[name]; }
    void Set(const char* name, double value) override { values[name] = value; }
    void PostProcess(int command) override { sent.push_back("post " + std::to_string(command)); }
    // Only notes the length and returns at once, so tests with twenty polls do not wait.
    void Pause(std::chrono::milliseconds pause) override { pauses.push_back(pause.count()); }

    // Matches the whole entry, so "170" would not count a logged "170,177".
    int Count(const std::string& command) const {
        return static_cast<int>(std::count(sent.begin(), sent.end(), command));
    }

    std::map<std::string, double> values;
    // Holds only the commands that should answer something other than the default 1.
    std::map<int, int> statuses;
    std::vector<std::string> sent;
    std::vector<long long> pauses;
    int reported = -1;  // the mode 249 reports; -1 leaves "Device Mode" alone
};

class OverviewModesTest : public ::testing::Test {
protected:
    // Uses EXPECT because the ASSERT macros cannot be used in a constructor. The texts stay loaded
    // for the whole process, so only the first test that finds none loads them. The default hooks
    // say online and count the bumpless refreshes.
    OverviewModesTest() {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            EXPECT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        m_hooks.offline = [] { return false; };
        m_hooks.startBumplessRefresh = [this] { ++m_bumplessRefreshes; };
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::platform::ScriptedNotifier m_notifier;
    RecordingModeDevice m_device;
    ModeHooks m_hooks;
    int m_bumplessRefreshes = 0;
};

// The routine leaves early when the device is already in normal mode, and it does not record that
// mode either, so ModeState() stays at none.
TEST_F(OverviewModesTest, NormalWhenAlreadyNormalSendsNothing) {
    m_device.values["Device Mode"] = kModeNormal;
    OverviewModes modes(m_device, m_hooks);
    modes.OnGoNormal();
    EXPECT_TRUE(m_device.sent.empty());
    EXPECT_EQ(modes.ModeState(), kModeNone);
}

TEST_F(OverviewModesTest, BumplessRequiredStartsTimerThreeWithoutAModePoll) {
    m_device.values["Device Mode"] = kModeManual;
    m_device.values["Bumpless Required"] = 1;
    OverviewModes modes(m_device, m_hooks);
    modes.OnGoNormal();
    // The set point goes out before the mode write and is read back after it. The limits are read
    // next, and then the timer hook takes over in place of polling with 249.
    EXPECT_EQ(m_device.sent, (std::vector<std::string>{"155", "135", "154", "170,177",
                                                       "Read Position Control Limits"}));
    EXPECT_EQ(m_device.Count("249"), 0);
    EXPECT_EQ(m_bumplessRefreshes, 1);
    EXPECT_EQ(modes.ModeState(), kModeBumpless);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sQ2MON7"))});
}

// When 135 fails with -3, the old mode has to be back in "Device Mode"; otherwise the program
// would show a mode the device never took. No poll follows a failed write, and EnsureNormalMode
// reports the same failure as 0.
TEST_F(OverviewModesTest, AFailedModeWriteRestoresTheModeSilently) {
    m_device.values["Device Mode"] = kModeManual;
    m_device.statuses[135] = -3;
    OverviewModes modes(m_device, m_hooks);
    modes.OnGoNormal();
    EXPECT_EQ(m_device.values["Device Mode"], kModeManual);
    EXPECT_EQ(m_device.Count("249"), 0);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(modes.EnsureNormalMode(), 0);
    EXPECT_EQ(m_device.values["Device Mode"], kModeManual);
}

TEST_F(OverviewModesTest, ManualPollsUntilReachedThenRereadsTheSetpoint) {
    m_device.values["Device Mode"] = kModeSetup;
    // The first 249 already reports manual, so one pause of 3000 ms and one poll are enough. The
    // set point is read again only after that.
    m_device.reported = kModeManual;
    OverviewModes modes(m_device, m_hooks);
    EXPECT_EQ(modes.GoManualMode(), 1);
    EXPECT_EQ(m_device.sent, (std::vector<std::string>{"135", "249", "154", "post 154"}));
    EXPECT_EQ(m_device.pauses, std::vector<long long>{3000});
    EXPECT_EQ(modes.ModeState(), kModeManual);
    m_device.sent.clear();
    // The second call relies on the mode recorded by the first one, so it succeeds without asking
    // the device.
    EXPECT_EQ(modes.GoManualMode(), 1) << "recorded manual: nothing to do";
    EXPECT_TRUE(m_device.sent.empty());
}

TEST_F(OverviewModesTest, AModeNeverReachedStopsAfterTwentyPollsWithItsText) {
    m_device.values["Device Mode"] = kModeNormal;
    // Every poll reports normal again, so setup is never seen and the routine has to stop at its
    // limit of 20.
    m_device.reported = kModeNormal;
    // Leaving normal mode asks first, and the queued answer lets the routine go on. That question
    // is the first of the two boxes checked below.
    m_notifier.QueueAnswer(IDOK);  // leaving normal mode is confirmed
    OverviewModes modes(m_device, m_hooks);
    modes.OnGoSetup();
    EXPECT_EQ(m_device.Count("249"), 20);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0], std::string(kv::rc::ProgramText("sNOR1")));
    EXPECT_EQ(boxes[1], std::string(kv::rc::ProgramText("sCL5_39")));
    EXPECT_EQ(modes.ModeState(), kModeNone);
}

TEST_F(OverviewModesTest, AModeReadThatFailsConfirmsNothing) {
    // The write's value stays in "Device Mode" while every 249 goes unanswered.
    m_device.values["Device Mode"] = kModeManual;
    // reported stays at -1, so the failing polls do not touch the variable. It already holds the
    // wanted mode from the write, and a routine that looked at the value without the status would
    // wrongly take setup as reached.
    m_device.statuses[249] = -1;
    OverviewModes modes(m_device, m_hooks);
    modes.OnGoSetup();
    EXPECT_EQ(m_device.Count("249"), 20);
    // Only the failure text appears here. The device starts in manual, so there is no question
    // about leaving normal mode.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sCL5_39"))});
    EXPECT_EQ(modes.ModeState(), kModeNone) << "setup was not recorded";
}

// What the device reports after a cancelled transfer, the mode that must be recorded for it, and
// whether the set point is read again.
struct TransferCase {
    const char* name;
    int mode;
    int submode;
    int recorded;
    bool rereadsSetpoint;
};

class OverviewCancelTransferTest : public OverviewModesTest,
                                   public ::testing::WithParamInterface<TransferCase> {};

TEST_P(OverviewCancelTransferTest, RecordsTheModeTheDeviceReports) {
    const TransferCase& c = GetParam();
    SCOPED_TRACE(c.name);
    m_device.reported = c.mode;
    m_device.values["Device Submode"] = c.submode;
    OverviewModes modes(m_device, m_hooks);
    modes.OnCancelTransfer();
    EXPECT_EQ(modes.ModeState(), c.recorded);
    EXPECT_EQ(m_device.Count("154"), c.rereadsSetpoint ? 1 : 0);
    // The cancel command 253 has to go out before the mode is asked for, with a single pause of
    // 1000 ms.
    EXPECT_EQ(m_device.sent.front(), "253");
    EXPECT_EQ(m_device.pauses, std::vector<long long>{1000});
    // Marginal power is bit 0x80 of the submode and is checked in every row, whichever mode is
    // recorded.
    EXPECT_EQ(modes.MarginalPower(), (c.submode & 0x80) != 0);
}

// In setup mode the submode bits choose the recorded value: 0x0A (8 + 2) gives 10, 0x03 (2 + 1)
// gives 8, 0x01 alone gives 9 and 0 leaves plain setup. Manual is the only mode that reads the set
// point again, and an unknown mode such as 7 records none.
const TransferCase kTransferCases[] = {
    {"SetupFailsafeAndFailure", kModeSetup, 0x0A, 10, false},
    {"SetupFailsafeLowPower", kModeSetup, 0x03, 8, false},
    {"SetupLowPower", kModeSetup, 0x01, 9, false},
    {"SetupPlain", kModeSetup, 0x00, kModeSetup, false},
    {"ManualWithMarginalPower", kModeManual, 0x80, kModeManual, true},
    {"Normal", kModeNormal, 0, kModeNormal, false},
    {"OtherMode", 7, 0, kModeNone, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, OverviewCancelTransferTest, ::testing::ValuesIn(kTransferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One set point command, online or offline, with the type, value and pauses it must produce.
struct SetpointCase {
    const char* name;
    void (OverviewModes::*command)();
    bool offline;
    double type;
    double value;
    std::vector<long long> pauses;
    double positionAfter;  // "Position" afterwards (starts at 42)
};

class OverviewSetpointTest : public OverviewModesTest,
                             public ::testing::WithParamInterface<SetpointCase> {};

TEST_P(OverviewSetpointTest, WritesTheSetpointThenReadsItBack) {
    const SetpointCase& c = GetParam();
    SCOPED_TRACE(c.name);
    // Replaces the fixture's online default. It has to happen before the modes object is built,
    // because the hooks are passed to its constructor.
    m_hooks.offline = [&c] { return c.offline; };
    // 42 differs from both values the commands write, 100 and 0, so the later checks can tell a
    // changed variable from an untouched one.
    m_device.values["Position"] = 42;
    m_device.values["Manual Setpoint"] = 42;
    OverviewModes modes(m_device, m_hooks);

    (modes.*c.command)();

    EXPECT_EQ(m_device.sent, (std::vector<std::string>{"155", "154", "post 154"}));
    EXPECT_EQ(m_device.values["Setpoint Type"], c.type);
    EXPECT_EQ(m_device.values["Setpoint Value"], c.value);
    EXPECT_EQ(m_device.pauses, c.pauses);
    EXPECT_EQ(m_device.values["Position"], c.positionAfter);
    // Offline no device moves, so the routine itself copies the value to the position and the
    // manual set point. Online both stay at 42, since the fake device sends nothing back.
    EXPECT_EQ(m_device.values["Manual Setpoint"], c.offline ? c.value : 42);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(modes.ModeState(), kModeNone) << "no mode change";
}

// Fail position is the row with a pause, 500 ms; the full open and full closed commands read back
// without waiting.
const SetpointCase kSetpointCases[] = {
    {"FullOpen", &OverviewModes::OnFullOpen, false, 3, 100, {}, 42},
    {"FullOpenOffline", &OverviewModes::OnFullOpen, true, 3, 100, {}, 100},
    {"FullClosed", &OverviewModes::OnFullClosed, false, 2, 0, {}, 42},
    {"FullClosedOffline", &OverviewModes::OnFullClosed, true, 2, 0, {}, 0},
    {"FailPosition", &OverviewModes::OnSetToFailPosition, false, 4, 0, {500}, 42},
};

INSTANTIATE_TEST_SUITE_P(Commands, OverviewSetpointTest, ::testing::ValuesIn(kSetpointCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The menus' mode commands run the routines they name, with the same exchange; any other
// command is left to the page and sends nothing.
TEST_F(OverviewModesTest, MenuCommandsRunTheRoutinesTheyName) {
    struct Case {
        int id;
        void (OverviewModes::*routine)();
    };
    const Case cases[] = {
        {kModeCmdGoNormal, &OverviewModes::OnGoNormal},
        {kModeCmdFullOpen, &OverviewModes::OnFullOpen},
        {kModeCmdFullClosed, &OverviewModes::OnFullClosed},
        {kModeCmdSetToFailPosition, &OverviewModes::OnSetToFailPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each way of starting the routine gets its own device with the same start values, so the
        // two logs can be compared without one run affecting the other.
        RecordingModeDevice byMenu;
        RecordingModeDevice byCall;
        for (RecordingModeDevice* device : {&byMenu, &byCall}) {
            device->values["Device Mode"] = kModeManual;
            device->values["Position"] = 42;
        }
        OverviewModes menuModes(byMenu, m_hooks);
        OverviewModes callModes(byCall, m_hooks);

        EXPECT_TRUE(menuModes.RunCommand(c.id));
        (callModes.*c.routine)();

        // Two empty logs would also be equal, so this makes sure that the menu command sent
        // something.
        EXPECT_FALSE(byMenu.sent.empty());
        EXPECT_EQ(byMenu.sent, byCall.sent);
        EXPECT_EQ(byMenu.values, byCall.values);
        EXPECT_EQ(menuModes.ModeState(), callModes.ModeState());
    }
    OverviewModes modes(m_device, m_hooks);
    constexpr int kResetCommand = 32778;
    // For a command it does not know, RunCommand returns false, which tells the page to handle it.
    EXPECT_FALSE(modes.RunCommand(kResetCommand));
    EXPECT_TRUE(m_device.sent.empty());
}

}  // namespace overview_modes_test
}  // namespace kv::pallas
