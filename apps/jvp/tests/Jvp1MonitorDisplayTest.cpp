/*
 * Checks the functions that turn values and modes into what the Monitor shows: clamping, pressure
 * text, percent conversions, the look of each mode and the state of the menu items. No line or
 * device is started; inputs are passed in or set as bound values. Those bound values and the
 * loaded program texts are shared by the whole process, so the tests that change them put them
 * back at the end. Tables are walked in a loop, with SCOPED_TRACE naming the row that failed.
 */
#include "monitor/Jvp1MonitorDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/Jvp1ModeChoices.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1MonitorMenu.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::monitor_display_test {
namespace {

struct ClampCase {
    const char* name;
    Jvp1LiveValues in;
    Jvp1LiveValues want;
};

// Values stand in the order position, signal, pressure, with limits of -100 to 200, 2 to 40 and
// -100 to 1000. Each row past a limit moves one value only, so the other two must come through
// unchanged: position 250 becomes 200 while 12 and 30 stay.
const ClampCase kClampCases[] = {
    {"Inside", {50.0F, 12.0F, 30.0F}, {50.0F, 12.0F, 30.0F}},
    {"PositionHigh", {250.0F, 12.0F, 30.0F}, {200.0F, 12.0F, 30.0F}},
    {"PositionLow", {-150.0F, 12.0F, 30.0F}, {-100.0F, 12.0F, 30.0F}},
    {"SignalLow", {50.0F, 1.0F, 30.0F}, {50.0F, 2.0F, 30.0F}},
    {"SignalHigh", {50.0F, 41.0F, 30.0F}, {50.0F, 40.0F, 30.0F}},
    {"PressureHigh", {50.0F, 12.0F, 1500.0F}, {50.0F, 12.0F, 1000.0F}},
    {"PressureLow", {50.0F, 12.0F, -101.0F}, {50.0F, 12.0F, -100.0F}},
};

TEST(Jvp1MonitorDisplay, LiveValuesAreHeldToWhatThePageShows) {
    for (const ClampCase& c : kClampCases) {
        SCOPED_TRACE(c.name);
        const Jvp1LiveValues got = ClampLiveValues(c.in);
        EXPECT_FLOAT_EQ(got.pos, c.want.pos);
        EXPECT_FLOAT_EQ(got.sig, c.want.sig);
        EXPECT_FLOAT_EQ(got.pres, c.want.pres);
    }
}

TEST(Jvp1MonitorDisplay, PressureDecimalsFollowTheUnit) {
    // The text is padded on the left to seven characters, so the expected spaces matter. The unit
    // sets the decimals: two for 6, three for 7 (2.0684 gives 2.068) and none for 12 (206.84
    // rounds to 207).
    EXPECT_EQ(PressureText(30.0F, 6), "  30.00");
    EXPECT_EQ(PressureText(2.0684F, 7), "  2.068");
    EXPECT_EQ(PressureText(206.84F, 12), "    207");
}

class Jvp1MonitorConversions : public ::testing::Test {
protected:
    void SetUp() override {
        // The conversions read their range and flags from bound values, so these are reset before
        // the 4 to 20 range is set and again in TearDown, to keep one test's flags out of the
        // next.
        ResetJvp1();
        SetBoundValue("LowSignal", 4.0F);
        SetBoundValue("HighSignal", 20.0F);
    }
    void TearDown() override { ResetJvp1(); }
};

TEST_F(Jvp1MonitorConversions, SignalAndPositionThroughRangeAndAction) {
    // With the range 4 to 20, 12 gives (12 - 4) / 16 = 50 % and 8 gives 4 / 16 = 25 %. The output
    // comes in as a fraction, so 0.25 is 25 %.
    EXPECT_FLOAT_EQ(SignalToSetpointPercent(12.0F), 50.0F);
    EXPECT_FLOAT_EQ(SignalToSetpointPercent(8.0F), 25.0F);
    EXPECT_FLOAT_EQ(PositionToSignalPercent(25.0F), 25.0F);
    EXPECT_FLOAT_EQ(OutputToSetpointPercent(0.25F), 25.0F);
    // Air to close: the signal acts reversed, and the position with it.
    SetBoundValue<std::uint8_t>("ConfigFlags1", 0x02);
    // Reversed means taken from 100: 8 is 25 % of the range and becomes 75 %.
    EXPECT_FLOAT_EQ(SignalToSetpointPercent(8.0F), 75.0F);
    EXPECT_FLOAT_EQ(PositionToSignalPercent(25.0F), 75.0F);
    EXPECT_FLOAT_EQ(OutputToSetpointPercent(0.25F), 75.0F);
    // Both reversals cancel for the position and the output.
    SetBoundValue<std::uint8_t>("ConfigFlags1", 0x0A);
    // 0x0A is 0x02 and 0x08 together. The second flag turns the position and the output round once
    // more, so 25 becomes 75 and then 25 again.
    EXPECT_FLOAT_EQ(PositionToSignalPercent(25.0F), 25.0F);
    EXPECT_FLOAT_EQ(OutputToSetpointPercent(0.25F), 25.0F);
    // A half-span range: 12 mA is the top of the valve's travel.
    SetBoundValue<std::uint8_t>("ConfigFlags1", 0x00);
    SetBoundValue("HighSignal", 12.0F);
    EXPECT_FLOAT_EQ(SignalToSetpointPercent(12.0F), 100.0F);
    // The result is a share of the full 4 to 20 mA span and not of the configured range: full
    // travel lies at 12 mA, and (12 - 4) / 16 is 50 %.
    EXPECT_FLOAT_EQ(PositionToSignalPercent(100.0F), 50.0F);
}

// What DescribeMode must return for one mode and access level. Drag has a third value, Unchanged,
// for states that leave the scale as it was.
struct LookCase {
    const char* name;
    int mode;
    int access;
    std::uint32_t colour;
    Jvp1ModeLook::Drag drag;
    bool wizard;
    bool editingOff;
    bool setsLast;
};

TEST(Jvp1MonitorDisplay, EachModeHasItsLook) {
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
    using Drag = Jvp1ModeLook::Drag;
    // The two Manual rows differ in access alone: 1 lets the scale be dragged, 0 does not. Modes 3
    // to 7 count as a last mode; 8, 56 and 100 do not. Editing goes off for 8 and 100 but stays
    // for 56.
    const LookCase cases[] = {
        {"Normal", 3, 2, kLampGreen, Drag::Off, true, false, true},
        {"ManualDrags", 4, 1, kLampYellow, Drag::On, false, false, true},
        {"ManualReadOnly", 4, 0, kLampYellow, Drag::Off, false, false, true},
        {"Configure", 5, 9, kLampYellow, Drag::Off, true, false, true},
        {"Calibrate", 6, 2, kLampYellow, Drag::Off, true, false, true},
        {"Diagnostic", 7, 2, kLampYellow, Drag::Off, true, false, true},
        {"Failure", 8, 9, kLampRed, Drag::Off, false, true, false},
        {"Procedure", 56, 9, kLampRed, Drag::Unchanged, false, false, false},
        {"NoAnswer", 100, 9, kLampRed, Drag::Unchanged, false, true, false},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Jvp1ModeLook look = DescribeMode(c.mode, c.access);
        EXPECT_TRUE(look.known);
        EXPECT_FALSE(look.text.empty());
        EXPECT_EQ(look.colour, c.colour);
        EXPECT_EQ(look.drag, c.drag);
        EXPECT_EQ(look.wizardEnabled, c.wizard);
        EXPECT_EQ(look.editingOff, c.editingOff);
        EXPECT_EQ(look.setsLastMode, c.setsLast);
    }
    EXPECT_EQ(DescribeMode(56, 9).text, std::string(kv::rc::ProgramText("sQ1MON5")));
    EXPECT_EQ(DescribeMode(100, 9).text, std::string(kv::rc::ProgramText("sQ1MON6")));
    // A number outside the table is reported through known, so a caller can tell it from a mode
    // that merely has no name.
    EXPECT_FALSE(DescribeMode(9, 9).known);
    // Takes the library loaded above out of use, so that later tests do not depend on which one
    // ran before them.
    kv::rc::SetProgramTexts(nullptr);
}

// A library whose name table ends before a mode: the look keeps its colour and rules and shows
// no name, without reading past the table.
TEST(Jvp1MonitorDisplay, AModePastTheNameTableShowsNoName) {
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("jvpcontest", error)) << error;
    // This library names modes 3 and 4 only. For 5 to 8 the text is empty while known stays true,
    // so a missing name must not be taken for an unknown mode.
    const struct {
        int mode;
        const char* text;
        std::uint32_t colour;
    } cases[] = {
        {3, "Norm", kLampGreen}, {4, "Man", kLampYellow}, {5, "", kLampYellow},
        {6, "", kLampYellow},    {7, "", kLampYellow},    {8, "", kLampRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const Jvp1ModeLook look = DescribeMode(c.mode, 9);
        EXPECT_TRUE(look.known);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.colour, c.colour);
    }
    kv::rc::SetProgramTexts(nullptr);
}

// Enabled items, in menu order: Full Open, Full Closed, Cancel Transfer, Reset, Report Setup,
// Report, Save, Restore, Detach Trend, Help.
struct MenuCase {
    const char* name;
    Jvp1MenuState state;
    std::vector<bool> enabled;
};

// The state holds the mode, the access level and whether the trend is detached. Detach Trend turns
// on the last of these: in modes 3 and 4 it is enabled while the trend is attached, in the other
// rows while it is detached. Restore needs Manual with access 9, and Cancel Transfer needs state
// 56.
const MenuCase kMenuCases[] = {
    {"NormalFull", {3, 9, false}, {0, 0, 0, 1, 1, 1, 1, 0, 1, 1}},
    {"NormalAccess0", {3, 0, false}, {0, 0, 0, 0, 1, 1, 0, 0, 1, 1}},
    {"ManualFull", {4, 9, false}, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
    {"ManualAccess1", {4, 1, false}, {1, 1, 0, 1, 1, 1, 0, 0, 1, 1}},
    {"ManualDetached", {4, 9, true}, {1, 1, 0, 1, 1, 1, 1, 1, 0, 1}},
    {"Configure", {5, 9, false}, {1, 1, 0, 0, 1, 1, 0, 0, 0, 1}},
    {"CalibrateDetached", {6, 9, true}, {1, 1, 0, 0, 1, 1, 0, 0, 1, 1}},
    {"CalibrateAccess0", {6, 0, false}, {0, 0, 0, 0, 1, 1, 0, 0, 0, 1}},
    {"Diagnostic", {7, 9, true}, {0, 0, 0, 0, 1, 1, 0, 0, 1, 1}},
    {"Procedure", {56, 9, false}, {0, 0, 1, 0, 1, 1, 0, 0, 0, 1}},
    {"Failure", {8, 9, false}, {0, 0, 0, 1, 1, 1, 0, 0, 0, 1}},
    {"NoAnswerAccess0", {100, 0, true}, {0, 0, 0, 0, 1, 1, 0, 0, 1, 1}},
};

TEST(Jvp1MonitorMenu, ItemsAreGrayedByModeAccessAndTrend) {
    for (const MenuCase& c : kMenuCases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ids;
        std::vector<bool> enabled;
        for (const Jvp1MenuItem& item : Jvp1MonitorMenuItems(c.state)) {
            ids.push_back(item.id);
            // Separators appear in the list of ids, as 0, but have no enabled state to check: 14
            // entries leave the 10 flags of a row.
            if (item.id != kMenuSeparator) {
                enabled.push_back(item.enabled);
            }
        }
        // The ids are the same for every state, so items are grayed and not removed, and their
        // order holds.
        EXPECT_EQ(ids, (std::vector<int>{32776, 32777, 0, 32822, 32778, 0, 32900, 32780, 0, 32781,
                                         32840, 0, 32824, 32783}));
        EXPECT_EQ(enabled, c.enabled);
    }
}

}  // namespace
}  // namespace kv::jvp::monitor_display_test
