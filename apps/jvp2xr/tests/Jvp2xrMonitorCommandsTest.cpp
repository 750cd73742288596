/*
 * Drives the Monitor's commands against a simulated device and compares three things: the command
 * numbers seen on the wire, the message boxes and the display that results. A test sets the device
 * options and starts the line, and WithCommands then starts the Monitor and hands over a command
 * object with an empty wire log. Answers to message boxes and line faults must be queued before
 * the command that meets them. The last tests need no device: they compute the menu from a plain
 * state and compare its items, their order and their greying.
 */
#include "monitor/Jvp2xrMonitorCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "helpers/Jvp2xrBound.h"
#include "monitor/Jvp2xrMonitorMenu.h"

namespace kv::jvp2xr::monitor_commands_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// Two bits of ConfigFlags1, 0x40 and 0x02. The tests write the value both to the device's table
// and to the bound variable, so that the program and the device agree on the configuration.
constexpr std::uint8_t kAirToOpenAndBumpless = 0x42;

// Looks the expected text up by its symbol, so the tests check which message is shown and not its
// wording.
std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Counts one command in the wire log, for tests where the full sequence depends on how often a
// request is repeated.
int Occurrences(const std::vector<int>& commands, int command) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

class Jvp2xrMonitorCommandsTest : public test::Jvp2xrMonitorLine {
protected:
    // Starts the Monitor on the simulated device and runs `body` with its commands.
    void WithCommands(const std::function<void(Jvp2xrMonitorModel&, Jvp2xrMonitorCommands&)>& body) {
        RunProgram([&] {
            Jvp2xrMonitorModel model(m_view);
            // A failed start leaves the lambda here, so the body does not run on a Monitor that is
            // not ready.
            ASSERT_TRUE(model.OnInitDialog());
            Jvp2xrMonitorCommands commands(model, m_view);
            // Removes the start's own requests; what Commands() returns in the body was sent by
            // the body.
            ClearWire();
            body(model, commands);
        });
    }
};

TEST_F(Jvp2xrMonitorCommandsTest, NormalWithBumplessTransferShowsTransferWithoutModeReads) {
    // The transfer is still running when Manual cancels it, however slowly the machine runs.
    m_deviceTime.Hold();
    kv::hartsim::Jvp2XrOptions options;
    options.mode = 1;
    StartLine(options);
    Device([](kv::hartsim::Jvp2XrModel& device) {
        device.Table().SetNumber("ConfigFlags1", kAirToOpenAndBumpless);
    });
    WithCommands([&](Jvp2xrMonitorModel& model, Jvp2xrMonitorCommands& commands) {
        SetBound<std::uint8_t>("ConfigFlags1", kAirToOpenAndBumpless);
        commands.OnNormalMode();
        // The setpoint write 155 goes before the mode write 135. No 249 follows, because the
        // command shows the Transfer display without reading the mode back.
        EXPECT_EQ(Commands(), (std::vector<int>{155, 135}));
        EXPECT_EQ(model.DisplayMode(), kDisplayTransfer);
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_EQ(m_notifier.Boxes()[0].text, Text("sQ2MON7"));
        // Manual from the Transfer display only cancels the transfer.
        ClearWire();
        // The return value 1 reports success; the test of unanswered mode reads below gets 0 from
        // the same call.
        EXPECT_EQ(commands.OnManualMode(), 1);
        const std::vector<int> seen = Commands();
        ASSERT_GE(seen.size(), 2U);
        // 253 cancels the transfer and 249 then reads the mode. A 135 here would mean that Manual
        // was written as a new mode instead of the transfer being cancelled.
        EXPECT_EQ(seen[0], 253);
        EXPECT_EQ(seen[1], 249);
        EXPECT_EQ(Occurrences(seen, 135), 0);
        EXPECT_EQ(model.DisplayMode(), kDisplayManual);
    });
}

// One mode command whose confirming reads fail. The start mode differs from the target, so the
// command really has a change to make.
struct ModeReadCase {
    const char* name;
    std::uint8_t startMode;
    int target;
    bool confirm;  // sNOR1 comes first
    const char* message;
};

class MonitorModeReadTest : public Jvp2xrMonitorCommandsTest,
                            public ::testing::WithParamInterface<ModeReadCase> {};

// The mode write is answered, then no mode read gets through: after 20 reads the command says
// that the mode did not change.
TEST_P(MonitorModeReadTest, TwentyUnansweredReadsGiveTheModeMessage) {
    const ModeReadCase& c = GetParam();
    kv::hartsim::Jvp2XrOptions options;
    options.mode = c.startMode;
    StartLine(options);
    WithCommands([&](Jvp2xrMonitorModel& /*model*/, Jvp2xrMonitorCommands& commands) {
        if (c.confirm) {
            m_notifier.QueueAnswer(IDOK);
        }
        // The default faults at the front let the writes through: two for Normal (155, then 135)
        // and one for the others (135). With one too few, the mode write itself would fail and the
        // test would take another path.
        std::vector<Fault> faults(c.target == kDisplayNormal ? 2 : 1);  // 155 first for Normal
        // Far more Busy answers than the 20 reads need, so that repeated requests do not use up
        // the script and let a read succeed.
        faults.insert(faults.end(), 200, Fault{FaultKind::Busy});
        m_line.ScriptFaults(0, faults);
        switch (c.target) {
            case kDisplayNormal:
                commands.OnNormalMode();
                break;
            case kDisplayManual:
                EXPECT_EQ(commands.OnManualMode(), 0);
                break;
            default:
                commands.OnSetupMode();
                break;
        }
        // Takes the remaining faults away before the Monitor is closed, so they cannot spill over
        // into later requests.
        m_line.ScriptFaults(0, {});
        const std::vector<int> seen = Commands(false);
        EXPECT_EQ(Occurrences(seen, 135), 1);
        // A lower bound, since a busy read may be repeated and would then be in the log more than
        // once. The mode write above must appear exactly once.
        EXPECT_GE(Occurrences(seen, 249), 20);
        ASSERT_FALSE(m_notifier.Boxes().empty());
        // The last box is compared because Manual shows its confirmation first.
        EXPECT_EQ(m_notifier.Boxes().back().text, Text(c.message));
    });
}

const ModeReadCase kModeReadCases[] = {
    {"Normal", 1, kDisplayNormal, false, "sCL5_36"},
    {"Manual", 3, kDisplayManual, true, "sCL5_40"},
    {"Setup", 1, kDisplaySetup, false, "sCL5_39"},
};

INSTANTIATE_TEST_SUITE_P(Modes, MonitorModeReadTest, ::testing::ValuesIn(kModeReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SliderCase {
    const char* name;
    double value;
    bool sent;
};

// Both ends, -5 and 160, belong to the range. NaN has its own row because every ordered comparison
// with it is false: a check for "below the bottom or above the top" would let it pass.
const SliderCase kSliderCases[] = {
    {"Top", 160.0, true},
    {"AboveTop", 160.5, false},
    {"Bottom", -5.0, true},
    {"BelowBottom", -5.1, false},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), false},
};

TEST_F(Jvp2xrMonitorCommandsTest, TheSliderSendsOnlyValuesInRange) {
    kv::hartsim::Jvp2XrOptions options;
    options.mode = 1;
    StartLine(options);
    WithCommands([&](Jvp2xrMonitorModel& /*model*/, Jvp2xrMonitorCommands& commands) {
        for (const SliderCase& c : kSliderCases) {
            SCOPED_TRACE(c.name);
            ClearWire();
            // The notifier keeps the boxes of earlier rows, so each row is measured against the
            // count before its own call.
            const std::size_t boxes = m_notifier.Boxes().size();
            commands.SetManualSetpoint(c.value);
            if (c.sent) {
                // An accepted value first asks the device whether it is busy (251) and then writes
                // the setpoint (155).
                EXPECT_EQ(Commands(), (std::vector<int>{251, 155}));
                EXPECT_FLOAT_EQ(Bound<float>("Setpoint"), static_cast<float>(c.value));
                EXPECT_FLOAT_EQ(Monitor().setpointPercent, static_cast<float>(c.value));
                EXPECT_EQ(m_notifier.Boxes().size(), boxes);
            } else {
                // A value out of range is refused before the busy question, so nothing at all
                // reaches the wire.
                EXPECT_TRUE(Commands().empty());
                ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
                EXPECT_EQ(m_notifier.Boxes().back().text, Text("sQ2MON8"));
            }
        }
    });
}

// Held device time makes the five-second transfer independent of the machine's speed: it moves on
// only when the test advances it. After 2 s the device is still busy; after 5 s more, 7 s in all,
// the transfer is over.
TEST_F(Jvp2xrMonitorCommandsTest, ABusyDeviceIgnoresTheSlider) {
    // The device's bumpless transfer lasts this long of its own time.
    constexpr auto kTransfer = std::chrono::seconds{5};
    m_deviceTime.Hold();
    kv::hartsim::Jvp2XrOptions options;
    options.mode = 1;
    StartLine(options);
    Device([](kv::hartsim::Jvp2XrModel& device) {
        device.Table().SetNumber("ConfigFlags1", kAirToOpenAndBumpless);
    });
    WithCommands([&](Jvp2xrMonitorModel& /*model*/, Jvp2xrMonitorCommands& commands) {
        // The bumpless transfer keeps the device busy for seconds; two of them have passed.
        SetBound<std::uint8_t>("ConfigFlags1", kAirToOpenAndBumpless);
        commands.OnNormalMode();
        m_deviceTime.Advance(std::chrono::seconds{2});
        ClearWire();
        commands.SetManualSetpoint(40.0);
        // The busy answer ends the command after 251. A 155 in this list would mean that the
        // setpoint was written in the middle of a transfer.
        EXPECT_EQ(Commands(), std::vector<int>{251});
        EXPECT_NE(BoundByte("BusyFlag"), 0);
        // Once the transfer is over the same slider reaches the device.
        m_deviceTime.Advance(kTransfer);
        ClearWire();
        commands.SetManualSetpoint(40.0);
        EXPECT_EQ(Commands(), (std::vector<int>{251, 155}));
        EXPECT_EQ(BoundByte("BusyFlag"), 0);
    });
}

TEST_F(Jvp2xrMonitorCommandsTest, TheDebugReadShowsTheMemoryAtTheAddress) {
    StartLine();
    WithCommands([&](Jvp2xrMonitorModel& /*model*/, Jvp2xrMonitorCommands& /*commands*/) {
        // The simulated memory answers the reads of this kind.
        SetBound<std::uint8_t>("Type", 130);
        std::vector<std::uint8_t> memory;
        Device([&memory](kv::hartsim::Jvp2XrModel& device) { memory = device.Memory(); });
        // The comparison below indexes up to 0x23, so at least 0x24 bytes must be there.
        ASSERT_GE(memory.size(), 0x24U);
        const kv::dialogs::MemoryBytes bytes = Jvp2xrMonitorCommands::ReadDeviceMemory(0x20);
        // One request is enough for the four bytes shown.
        EXPECT_EQ(Commands(), std::vector<int>{129});
        EXPECT_EQ(Bound<std::uint16_t>("Address"), 0x20);
        EXPECT_EQ(bytes, (kv::dialogs::MemoryBytes{memory[0x20], memory[0x21], memory[0x22],
                                                   memory[0x23]}));
        // No address typed: the last one is read again.
        EXPECT_EQ(Jvp2xrMonitorCommands::ReadDeviceMemory(std::nullopt), bytes);
        EXPECT_EQ(Bound<std::uint16_t>("Address"), 0x20);
    });
    // "Floating Point" of 42 C8 00 00.
    EXPECT_EQ(kv::dialogs::FormatMemoryBytes(3, {0x42, 0xC8, 0x00, 0x00}), "  100.000");
}

struct HartRevCase {
    const char* name;
    std::uint8_t burstCmd;
    std::uint8_t pollingAddress;
    const char* refusal;  // nullptr: the switch goes on
};

// Each refusal row breaks one condition and keeps the other: the burst rows use address 0 and the
// address row uses burst command 3. Addresses 15 and 16 mark the limit, as HART 5 has polling
// addresses 0 to 15.
const HartRevCase kHartRevCases[] = {
    {"Burst9", 9, 0, kHartRevBurstText},
    {"Burst33", 33, 0, kHartRevBurstText},
    {"Address16", 3, 16, kHartRevAddressText},
    {"Address15", 3, 15, nullptr},
};

class MonitorHartRevTest : public Jvp2xrMonitorCommandsTest,
                           public ::testing::WithParamInterface<HartRevCase> {};

// Covers both outcomes. A refusal shows its one box and sends nothing; otherwise two questions are
// confirmed, 223 is sent, the closing text appears and the program is asked to close.
TEST_P(MonitorHartRevTest, AHart6DeviceSwitchesOnlyWhenItCanBeHart5) {
    const HartRevCase& c = GetParam();
    StartLine();  // 202 at revision 6, firmware 3.3.0
    WithCommands([&](Jvp2xrMonitorModel& /*model*/, Jvp2xrMonitorCommands& commands) {
        ASSERT_EQ(BoundByte("CmdRev"), 6);
        SetBound<std::uint8_t>("BurstCmd", c.burstCmd);
        SetBound<std::uint8_t>("PollingAddress", c.pollingAddress);
        // Answers for the two questions, OK and then Yes. A refused switch ends before it asks
        // them.
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDYES);
        commands.OnChangeHARTRev();
        if (c.refusal != nullptr) {
            ASSERT_EQ(m_notifier.Boxes().size(), 1U);
            EXPECT_EQ(m_notifier.Boxes()[0].text, c.refusal);
            EXPECT_TRUE(Commands().empty());
            EXPECT_TRUE(m_notifier.CloseRequests().empty());
            return;
        }
        // The two questions and the closing text. The count is asserted because the lines below
        // index into the boxes.
        ASSERT_EQ(m_notifier.Boxes().size(), 3U);
        EXPECT_EQ(m_notifier.Boxes()[0].text.substr(0, 38), "Changing HART Revision from 6 to 5 wil");
        EXPECT_EQ(m_notifier.Boxes()[2].text, kHartRevClosing);
        EXPECT_EQ(Commands(), std::vector<int>{223});
        EXPECT_EQ(BoundByte("HARTRevision"), 1);
        EXPECT_EQ(m_notifier.CloseRequests(), std::vector<int>{101});
        // The device answers as a HART 5 device from the next request on.
        EXPECT_EQ(Jvp2xrMonitorModel::SendWaited(0), 1);
        EXPECT_EQ(BoundByte("CmdRev"), 5);
    });
}

// The same confirmed switch, but with 223 left unanswered. Without an answer neither the closing
// text nor the close request may come, otherwise the program would close on a change that was not
// confirmed.
TEST_F(Jvp2xrMonitorCommandsTest, AnUnansweredHartRevChangeKeepsTheProgramOpen) {
    StartLine();  // 202 at revision 6, firmware 3.3.0
    WithCommands([&](Jvp2xrMonitorModel& /*model*/, Jvp2xrMonitorCommands& commands) {
        SetBound<std::uint8_t>("BurstCmd", 3);
        SetBound<std::uint8_t>("PollingAddress", 0);
        m_notifier.QueueAnswer(IDOK);
        m_notifier.QueueAnswer(IDYES);
        // Silence starts only now, since the line and the Monitor need a working device to start.
        // The rate returns to zero afterwards so that the rest of the run is answered again.
        m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
        commands.OnChangeHARTRev();
        m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
        EXPECT_TRUE(m_notifier.CloseRequests().empty());
        // Looks through all boxes, because the number and wording of the failure messages are not
        // fixed here.
        for (const auto& box : m_notifier.Boxes()) {
            EXPECT_NE(box.text, kHartRevClosing);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Refusals, MonitorHartRevTest, ::testing::ValuesIn(kHartRevCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The greyed items of the pop-up by display, access level and menu.
struct GreyCase {
    const char* name;
    // The rows fill this state by position: display, access level, the offline and detached flags,
    // menu bar, write protection, firmware as a number (30300 for 3.3.0), the kind of connection
    // and the HART revision. Values left out at the end take the members' defaults, so a new
    // member in the middle would shift every row.
    MonitorMenuState state;
    std::vector<int> greyed;
};

// Some rules to read from the rows: cancelling a transfer is enabled only in the Transfer display,
// restoring data only in Setup at level 9, and write protection greys the restore item in the
// pop-up but not in the menu bar.
const GreyCase kGreyCases[] = {
    {"NormalLevel2", {3, 2}, {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdCancelTransfer,
                              kIdSaveJvpData, kIdRestoreJvpData}},
    {"NormalLevel0", {3, 0}, {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdCancelTransfer,
                              kIdReset, kIdSaveJvpData, kIdRestoreJvpData}},
    {"NormalLevel9", {3, 9}, {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdCancelTransfer,
                              kIdRestoreJvpData}},
    {"ManualLevel0", {1, 0}, {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdCancelTransfer,
                              kIdReset, kIdSaveJvpData, kIdRestoreJvpData}},
    {"ManualLevel9", {1, 9}, {kIdCancelTransfer, kIdRestoreJvpData}},
    {"SetupLevel9", {0, 9}, {kIdSetToFailPosition, kIdCancelTransfer, kIdReset}},
    {"SetupLevel9WriteProtected", {0, 9, false, false, false, true},
     {kIdSetToFailPosition, kIdCancelTransfer, kIdReset, kIdRestoreJvpData}},
    {"SetupMenuBarWriteProtected", {0, 9, false, false, true, true},
     {kIdSetToFailPosition, kIdCancelTransfer, kIdReset}},
    {"SetupLevel0", {0, 0}, {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdCancelTransfer,
                             kIdReset, kIdSaveJvpData, kIdRestoreJvpData}},
    {"TransferMenuBar", {56, 9, false, false, true, false, 30300, 0, 6},
     {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdReset, kIdSaveJvpData,
      kIdRestoreJvpData, kIdBackupNvm, kIdChangeHartRev, kIdUpdateConfiguredData}},
    {"FailsafeMenuBar", {8, 9, false, false, true}, {kIdFullOpen, kIdFullClosed,
     kIdSetToFailPosition, kIdCancelTransfer, kIdSaveJvpData, kIdRestoreJvpData,
     kIdUpdateConfiguredData}},
    {"NoCommLevel0", {100, 0}, {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition,
     kIdCancelTransfer, kIdReset, kIdSaveJvpData, kIdRestoreJvpData}},
    {"OfflineDetached", {1, 9, true, true, false, false, 30300, 0, 6},
     {kIdCancelTransfer, kIdRestoreJvpData, kIdBackupNvm, kIdChangeHartRev, kIdDetachTrend}},
};

class MonitorMenuGreyTest : public ::testing::TestWithParam<GreyCase> {};

TEST_P(MonitorMenuGreyTest, TheItemsAreGreyedByTheTable) {
    const GreyCase& c = GetParam();
    std::vector<int> greyed;
    for (const MonitorMenuItem& item : MonitorMenuItems(c.state)) {
        // Separators are entries with id 0. No row lists 0, so they have to come back as enabled
        // or the comparison fails.
        if (!item.enabled) {
            greyed.push_back(item.id);
        }
    }
    // The rows list the ids in reading order and the menu has its own, so both sides are sorted
    // and compared as sets. An item greyed beyond the row fails the test just as a missing one
    // does.
    std::vector<int> want = c.greyed;
    std::sort(want.begin(), want.end());
    std::sort(greyed.begin(), greyed.end());
    EXPECT_EQ(greyed, want);
}

INSTANTIATE_TEST_SUITE_P(Displays, MonitorMenuGreyTest, ::testing::ValuesIn(kGreyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MenuOrderCase {
    const char* name;
    MonitorMenuState state;
    std::vector<int> ids;
};

// Here the order counts, and 0 marks a separator. Firmware 30202 loses the HART revision switch,
// and so does connection kind 2. Without the switch its separator goes too: the multiplexer row
// has a single 0 between the backup and the trend item.
const MenuOrderCase kMenuOrderCases[] = {
    {"PopUpHart6Modem", {3, 9, false, false, false, false, 30300, 0, 6},
     {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, 0, kIdCancelTransfer, kIdReset, 0,
      kIdReportSetup, kIdReport, 0, kIdSaveJvpData, kIdRestoreJvpData, 0, kIdBackupNvm, 0,
      kIdChangeHartRev, 0, kIdDetachTrend, kIdHelp}},
    {"MenuBarOldFirmware", {3, 9, false, false, true, false, 30202, 0, 6},
     {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, 0, kIdCancelTransfer, kIdReset, 0,
      kIdReportSetup, kIdReport, 0, kIdSaveJvpData, kIdRestoreJvpData, 0, kIdBackupNvm, 0,
      kIdUpdateConfiguredData, 0, kIdDetachTrend, kIdHelp}},
    {"MultiplexerHasNoHartRevSwitch", {3, 9, false, false, false, false, 30300, 2, 6},
     {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, 0, kIdCancelTransfer, kIdReset, 0,
      kIdReportSetup, kIdReport, 0, kIdSaveJvpData, kIdRestoreJvpData, 0, kIdBackupNvm, 0,
      kIdDetachTrend, kIdHelp}},
};

class MonitorMenuOrderTest : public ::testing::TestWithParam<MenuOrderCase> {};

// Compares the whole list unsorted, so an extra, missing or doubled separator shows up as well.
TEST_P(MonitorMenuOrderTest, TheItemsComeInTheirOrder) {
    const MenuOrderCase& c = GetParam();
    std::vector<int> ids;
    for (const MonitorMenuItem& item : MonitorMenuItems(c.state)) {
        ids.push_back(item.id);
    }
    EXPECT_EQ(ids, c.ids);
}

INSTANTIATE_TEST_SUITE_P(Menus, MonitorMenuOrderTest, ::testing::ValuesIn(kMenuOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The item offers the revision the device does not have: at revision 5 it reads "to 6".
TEST(MonitorMenuText, TheHartRevItemNamesTheOtherRevision) {
    MonitorMenuState state{3, 9, false, false, false, false, 30300, 0, 5};
    const auto items = MonitorMenuItems(state);
    const auto item = std::find_if(items.begin(), items.end(),
                                   [](const MonitorMenuItem& i) { return i.id == kIdChangeHartRev; });
    // Must stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(item, items.end());
    EXPECT_EQ(item->text, "Change HART Rev to 6");
}

}  // namespace
}  // namespace kv::jvp2xr::monitor_commands_test
