// What the JVP2 Monitor shows as pure functions: the look of each display state by access level,
// the Change Mode dialog's radios, the Tools menu's greying, the signal setpoint through the
// characterization and the texts of a clamped poll reply.
#include "monitor/Jvp2MonitorDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kv/rc/ProgramTexts.h"

namespace kv::jvp2::monitor_display_test {
namespace {

using Drag = Jvp2ModeLook::Drag;

// Only the tests that need the library's texts use this fixture; the plain TEST suites below run
// without any loaded.
class Jvp2MonitorDisplayTest : public ::testing::Test {
protected:
    Jvp2MonitorDisplayTest() {
        std::string error;
        // EXPECT rather than ASSERT, since a constructor cannot return early from a fatal check. A
        // failed load is reported, but the test body still runs.
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
    }
    // Leaves no texts set for the next test in the same process.
    ~Jvp2MonitorDisplayTest() override { kv::rc::SetProgramTexts(nullptr); }
};

// failureShown is an int because it takes three values: 1 for state 8, 0 for the other live
// states, and -1 for state 100, which goes with Drag::Unchanged.
struct LookCase {
    int state;
    int level;
    const char* text;  // the library's text, or a symbol of it when it starts with 's'
    std::uint32_t colour;
    Drag drag;
    int failureShown;
    bool wizard;
    bool pagesOff;
};

TEST_F(Jvp2MonitorDisplayTest, EachDisplayStateHasItsLook) {
    // Rows that share a state isolate the level. State 4 allows the drag at level 1 but not at 0,
    // and state 3 allows the wizard at level 4 but not at 1.
    const LookCase cases[] = {
        {3, 4, "Operating", kLampGreen, Drag::Off, 0, true, false},
        {3, 1, "Operating", kLampGreen, Drag::Off, 0, false, false},
        {4, 1, "Manual", kLampYellow, Drag::On, 0, false, false},
        {4, 0, "Manual", kLampYellow, Drag::Off, 0, false, false},
        {5, 2, "Setup", kLampYellow, Drag::Off, 0, true, false},
        {8, 9, "Failure", kLampRed, Drag::Off, 1, false, true},
        {56, 9, "sQ2MON5", kLampRed, Drag::Off, 0, false, false},
        {100, 9, "sQ2MON6", kLampRed, Drag::Unchanged, -1, false, true},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " at level " + std::to_string(c.level));
        const Jvp2ModeLook look = DescribeDisplayState(c.state, c.level);
        // The test is case-sensitive: "Setup" is compared as it stands, while "sQ2MON5" is looked
        // up first.
        const std::string text =
            c.text[0] == 's' ? std::string(kv::rc::ProgramText(c.text)) : c.text;
        EXPECT_TRUE(look.known);
        // Without this check, a symbol that gave an empty text on both sides would pass the
        // comparison below.
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(look.text, text);
        EXPECT_EQ(look.colour, c.colour);
        EXPECT_EQ(look.drag, c.drag);
        EXPECT_EQ(look.failureShown, c.failureShown);
        EXPECT_EQ(look.wizardEnabled, c.wizard);
        EXPECT_EQ(look.disablePages, c.pagesOff);
    }
    // Values beside the known states, such as 55 before 56 and 101 after 100, asked at level 9 so
    // that a low level cannot be the reason for the refusal.
    for (const int other : {-1, 0, 6, 55, 101}) {
        EXPECT_FALSE(DescribeDisplayState(other, 9).known) << other;
    }
}

// State and mode are separate inputs because they can differ: a transfer has state 56 while the
// mode is already 3. A selection of -1 means that no radio is marked.
struct ChoiceCase {
    const char* name;
    int state;
    int mode;
    int level;
    std::array<bool, 3> enabled;  // Operating, Manual, Setup
    int selection;
};

TEST(Jvp2ModeChoices, TheStateAndLevelChooseTheRadios) {
    // A radio that is disabled is not selected either. Setup mode at level 1 would mark radio 2,
    // but that one is off, so the selection is -1; manual at level 1 keeps radio 1.
    const ChoiceCase cases[] = {
        {"OperatingLevel4", 3, 3, 4, {true, true, true}, 0},
        {"ManualLevel4", 4, 4, 4, {true, true, true}, 1},
        {"SetupLevel4", 5, 5, 4, {true, true, true}, 2},
        {"SetupLevel1", 5, 5, 1, {true, true, false}, -1},
        {"ManualLevel1", 4, 4, 1, {true, true, false}, 1},
        {"ManualLevel0", 4, 4, 0, {true, false, false}, -1},
        {"OperatingLevel0", 3, 3, 0, {true, false, false}, 0},
        // Failure and transfer: only Manual, whatever the level, nothing selected.
        {"FailureLevel0", 8, 8, 0, {false, true, false}, -1},
        {"TransferLevel4", 56, 3, 4, {false, true, false}, -1},
        {"NoCommunication", 100, 100, 4, {true, true, true}, -1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kv::appkit::ModeChoices choices = Jvp2ModeChoices(c.state, c.mode, c.level);
        EXPECT_EQ(choices.enabled, c.enabled);
        EXPECT_EQ(choices.selection, c.selection);
    }
    // Radios 0, 1 and 2 give modes 3, 4 and 5, the same numbers the rows above use.
    for (int radio = 0; radio < 3; ++radio) {
        EXPECT_EQ(kv::appkit::ModeOfSelection(radio, Jvp2ModeRadios()), 3 + radio);
    }
    EXPECT_EQ(kv::appkit::ModeOfSelection(-1, Jvp2ModeRadios()), kNoModeChosen);
}

// The greyed ids of a menu.
std::vector<int> Greyed(const std::vector<Jvp2MenuItem>& items) {
    // Keeps the menu's order, so the expected lists must follow it too. A separator marked as
    // disabled would also land here and fail the comparison.
    std::vector<int> ids;
    for (const Jvp2MenuItem& item : items) {
        if (!item.enabled) {
            ids.push_back(item.id);
        }
    }
    return ids;
}

struct GreyCase {
    const char* name;
    Jvp2MenuState state;
    std::vector<int> greyed;
};

TEST_F(Jvp2MonitorDisplayTest, TheToolsMenuIsGreyedByStateAndLevel) {
    const int open = kIdFullOpen;
    const int closed = kIdFullClosed;
    const int fail = kIdSetToFailPosition;
    const int cancel = kIdCancelTransfer;
    const int reset = kIdReset;
    const int save = kIdSaveJvpData;
    const int restore = kIdRestoreJvpData;
    // Cancel is enabled only in the transfer row and restore only in setup at level 9. The last
    // row is Manual9 with both flags set, which adds the backup and trend entries; it does not
    // show which flag greys which.
    const GreyCase cases[] = {
        {"Operating9", {3, 9, false, false}, {open, closed, fail, cancel, restore}},
        {"Operating0", {3, 0, false, false}, {open, closed, fail, cancel, reset, save, restore}},
        {"Manual9", {4, 9, false, false}, {cancel, restore}},
        {"Manual1", {4, 1, false, false}, {cancel, save, restore}},
        {"Manual0", {4, 0, false, false}, {open, closed, fail, cancel, reset, save, restore}},
        {"Setup9", {5, 9, false, false}, {fail, cancel, reset}},
        {"Setup2", {5, 2, false, false}, {fail, cancel, reset, save, restore}},
        {"Setup0", {5, 0, false, false}, {open, closed, fail, cancel, reset, save, restore}},
        {"Transfer",
         {56, 9, false, false},
         {open, closed, fail, reset, save, restore, kIdBackupNvm}},
        {"Failure", {8, 9, false, false}, {open, closed, fail, cancel, save, restore}},
        {"NoComm0", {100, 0, false, false}, {open, closed, fail, cancel, reset, save, restore}},
        {"OfflineDetached", {4, 9, true, true}, {cancel, restore, kIdBackupNvm, kIdDetachTrend}},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Greyed(Jvp2MonitorMenu(c.state)), c.greyed);
    }
}

TEST_F(Jvp2MonitorDisplayTest, TheToolsMenuHasItsEntriesInOrder) {
    // The ids include separators but the texts skip them, so the two lists have different indexes:
    // texts[9] belongs to id 32839, which is ids[13].
    std::vector<int> ids;
    std::vector<std::string> texts;
    for (const Jvp2MenuItem& item : Jvp2MonitorMenu({3, 9, false, false})) {
        ids.push_back(item.id);
        if (item.id != kMenuSeparator) {
            texts.push_back(item.text);
            EXPECT_FALSE(item.text.empty()) << item.id;
        }
    }
    EXPECT_EQ(ids, (std::vector<int>{32776, 32777, 32831, 0, 32822, 32778, 0, 65535, 32780, 0,
                                     32781, 32825, 0, 32839, 0, 32824, 32783}));
    EXPECT_EQ(texts[9], "Backup NVM...");
}

struct SetpointCase {
    const char* name;
    float sig;
    Jvp2SignalRange range;
    float expected;
};

TEST(Jvp2SignalSetpoint, TheSignalGoesThroughRangeActionAndCurve) {
    Jvp2SignalRange airToClose;
    // With this flag byte the action is reversed: 8 on the default 4 to 20 range is 25 %, and 100
    // - 25 gives 75.
    airToClose.configFlags1 = 0x00;
    Jvp2SignalRange narrow;
    narrow.lowSignal = 8.0F;
    narrow.highSignal = 16.0F;
    Jvp2SignalRange noSpan;
    // The high end now equals the default low end of 4. The span is zero, and the expected result
    // is 0 rather than a division by it.
    noSpan.highSignal = 4.0F;
    Jvp2SignalRange custom;
    // A signal of 8 is 25 %, halfway to the first point at 50 %, so the result is half of that
    // point's 25 %.
    custom.characterization = 4;
    custom.custom = {128, 64,  255, 255, 255, 255, 255, 255, 255, 255,
                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // The default rows follow (signal - 4) / 16: 40 gives 225 % and 2 gives -12.5 %, neither cut
    // to 0..100.
    const SetpointCase cases[] = {
        {"Mid", 12.0F, {}, 50.0F},
        {"Low", 4.0F, {}, 0.0F},
        {"AirToClose", 8.0F, airToClose, 75.0F},
        {"Narrow", 12.0F, narrow, 50.0F},
        // Outside the range the setpoint passes the curve unchanged, beyond 0..100 %.
        {"AboveRange", 40.0F, {}, 225.0F},
        {"BelowRange", 2.0F, {}, -12.5F},
        {"NoSpan", 12.0F, noSpan, 0.0F},
        // The custom curve's first point (50 %, 25 %): a quarter of the signal's half.
        {"CustomCurve", 8.0F, custom, 12.5F},
    };
    for (const SetpointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ComputeSignalSetpoint(c.sig, c.range), c.expected, 0.3F);
    }
}

struct ReadingCase {
    const char* name;
    kv::appkit::PositionerReading reply;
    int presUnits;
    const char* position;
    const char* signalMa;
    const char* pressure;
};

TEST(Jvp2PollTexts, AReplyShowsClampedAndFormatted) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limits are -100 to 200 for position, 2 to 40 for signal and -100 to 1000 for pressure.
    // NaN ends at the lower limit. Unit 7 shows three decimals, units 6 and 12 one.
    const ReadingCase cases[] = {
        {"Plain", {42.04F, 12.0F, 30.5F}, 6, "42.0", "12.00", "30.5"},
        {"NotANumber", {nan, nan, nan}, 6, "-100.0", "2.00", "-100.0"},
        {"Above", {250.0F, 45.0F, 1500.0F}, 6, "200.0", "40.00", "1000.0"},
        {"Below", {-150.0F, 1.0F, -200.0F}, 6, "-100.0", "2.00", "-100.0"},
        {"Bar", {50.0F, 12.0F, 2.0684F}, 7, "50.0", "12.00", "2.068"},
        {"Kpa", {50.0F, 12.0F, 206.84F}, 12, "50.0", "12.00", "206.8"},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Limiting comes before formatting, so the formatter gets no NaN or out-of-range reading
        // from these rows.
        const kv::appkit::PositionerReading limited = kv::appkit::LimitPositionerReading(c.reply);
        const Jvp2Readouts out = FormatJvp2Readouts(limited, c.presUnits, 33.333F, 12.25F);
        EXPECT_EQ(out.position, c.position);
        EXPECT_EQ(out.signalMa, c.signalMa);
        EXPECT_EQ(out.pressure, c.pressure);
        EXPECT_EQ(out.signalPercent, "33.3");
        // 12.25 is exact in binary, so the expected text fixes how a tie rounds: to the even
        // digit, 12.2.
        EXPECT_EQ(out.setpoint, "12.2");
        // The number keeps its full precision beside the rounded text: 42.04 where the text says
        // 42.0.
        EXPECT_FLOAT_EQ(out.positionValue, limited.pos);
    }
}

}  // namespace
}  // namespace kv::jvp2::monitor_display_test
