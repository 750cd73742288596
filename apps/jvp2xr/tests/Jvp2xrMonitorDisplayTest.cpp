/*
 * Checks with tables how the Monitor turns device values into what the user sees. Mode and
 * sub-mode become a display code; that code then selects the look of the mode display and the
 * radios offered for a mode change. Two further tables cover the poll readings as clamped text and
 * the position expected for a signal. Each row calls the functions directly and stands alone; only
 * the look tests need shared state, the loaded program texts.
 */
#include "monitor/MonitorDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kv/rc/ProgramTexts.h"

namespace kv::jvp2xr::monitor_display_test {
namespace {

using Slider = MonitorModeLook::Slider;
using Editing = MonitorModeLook::Editing;

// One input goes to two functions that may disagree. Mode 0 with sub-mode 0 is 1 at the start but
// 0 in a check.
struct ModeCase {
    const char* name;
    int mode;
    int subMode;
    int startCode;    // the start's display code
    int checkedCode;  // a mode check's display code
};

// (Mode, SubMode) to the shown code: the start tests bit 2 for Failure, the check bits 1 and 3.
const ModeCase kModeCases[] = {
    {"Normal", 3, 0, 3, 3},
    {"Manual", 1, 0, 1, 1},
    {"PlainSetupStartsManual", 0, 0, 1, 0},
    {"LowPower", 0, 0x01, 9, 9},
    {"Failsafe", 0, 0x02, 8, 8},
    {"FailureBit2", 0, 0x04, 10, 0},
    {"FailsafeAndBit3", 0, 0x0A, 8, 10},
    {"DeviceFailure", 0, 0x0E, 10, 10},
    {"MarginalPowerAlone", 0, 0x80, 1, 0},
};

class MonitorModeCodeTest : public ::testing::TestWithParam<ModeCase> {};

// The bits decide where the two codes part. Sub-mode 0x0A has bits 1 and 3 set but not bit 2, so
// the start gives 8 and the check 10. With 0x04 it is the other way round: the start gives 10,
// while the check finds neither of its bits and gives 0. 0x0E sets all three, and both give 10.
TEST_P(MonitorModeCodeTest, TheModeGivesItsDisplayCode) {
    const ModeCase& c = GetParam();
    EXPECT_EQ(StartDisplayCode(c.mode, c.subMode), c.startCode);
    EXPECT_EQ(CheckedDisplayCode(c.mode, c.subMode), c.checkedCode);
}

// The row's name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits or underscores. The other suites here do the same.
INSTANTIATE_TEST_SUITE_P(Modes, MonitorModeCodeTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LookCase {
    const char* name;
    int code;
    int subMode;
    int access;
    bool marginal;
    const char* text;  // nullptr: the text library's symbol below
    // Used only when text is null; each row fills exactly one of the two.
    const char* symbol;
    std::uint32_t colour;
    Slider slider;
    Editing editing;
    // Not a plain flag: the table expects 1 for code 8, -1 for codes 9, 10 and 100, and 0 for the
    // others.
    int failsafeShown;
};

// The slider is enabled only for codes 0 and 1, and level 0 disables it there too. Setup also
// needs a sub-mode of 0: 0x80 at level 2 disables it. Marginal power changes the text of code 3
// but not that of code 8, which stays "FailSafe". Code 100 leaves the slider as it was.
const LookCase kLookCases[] = {
    {"Setup", 0, 0, 2, false, "Setup", nullptr, kLampYellow, Slider::Enabled, Editing::RuleA, 0},
    {"SetupWithSubMode", 0, 0x80, 2, false, "Setup", nullptr, kLampYellow, Slider::Disabled,
     Editing::RuleA, 0},
    {"SetupAtLevel0", 0, 0, 0, false, "Setup", nullptr, kLampYellow, Slider::Disabled,
     Editing::RuleA, 0},
    {"Manual", 1, 0, 1, false, "Manual", nullptr, kLampYellow, Slider::Enabled, Editing::RuleA,
     0},
    {"ManualAtLevel0", 1, 0, 0, false, "Manual", nullptr, kLampYellow, Slider::Disabled,
     Editing::RuleA, 0},
    {"NormalMarginal", 3, 0, 9, true, "Normal / Marginal Power", nullptr, kLampGreen,
     Slider::Disabled, Editing::RuleA, 0},
    {"Failsafe", 8, 0, 9, true, "FailSafe", nullptr, kLampRed, Slider::Disabled, Editing::RuleB,
     1},
    {"LowPower", 9, 0, 9, false, "Low Power", nullptr, kLampRed, Slider::Disabled,
     Editing::RuleB, -1},
    {"Failure", 10, 0, 9, false, "Failure", nullptr, kLampRed, Slider::Disabled, Editing::RuleB,
     -1},
    {"Transfer", 56, 0, 9, false, nullptr, "sQ2MON5", kLampRed, Slider::Disabled,
     Editing::Transfer, 0},
    {"NoCommunication", 100, 0, 9, true, nullptr, "sQ2MON6", kLampRed, Slider::Unchanged,
     Editing::RuleB, -1},
};

class MonitorLookTest : public ::testing::TestWithParam<LookCase> {
protected:
    // The rows with a symbol look their text up in the program's texts, so these are loaded before
    // each row.
    MonitorLookTest() {
        std::string error;
        kv::rc::LoadProgramTexts("jvp2xr", error);
    }
    // Takes the texts away again, so that tests run later do not depend on these having been
    // loaded.
    ~MonitorLookTest() override { kv::rc::SetProgramTexts(nullptr); }
};

TEST_P(MonitorLookTest, EachDisplayCodeHasItsLook) {
    const LookCase& c = GetParam();
    const MonitorModeLook look = DescribeMonitorMode(c.code, c.subMode, c.access, c.marginal);
    // Stops here for an unknown code, as the other fields would then say nothing about the row.
    ASSERT_TRUE(look.known);
    const std::string text = c.text != nullptr ? c.text : std::string(kv::rc::ProgramText(c.symbol));
    // A symbol without text would otherwise match an equally empty look and pass.
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(look.text, text);
    EXPECT_EQ(look.colour, c.colour);
    EXPECT_EQ(look.slider, c.slider);
    EXPECT_EQ(look.editing, c.editing);
    EXPECT_EQ(look.failsafeShown, c.failsafeShown);
}

INSTANTIATE_TEST_SUITE_P(Codes, MonitorLookTest, ::testing::ValuesIn(kLookCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Code 2 lies between codes that have a look, so this shows that a gap is reported as unknown and
// not given a neighbour's look.
TEST(MonitorLookOther, ACodeOutsideTheTableIsUnknown) {
    EXPECT_FALSE(DescribeMonitorMode(2, 0, 9, false).known);
}

struct ReadingCase {
    const char* name;
    // The first five values follow the order of the expected texts below. The sixth sets the
    // decimals of the pressures, one for 6 and three for 7. The last holds a bit for each
    // pressure.
    PollReading in;
    const char* position;
    const char* signalMa;
    const char* pressure;
    const char* pressure2;
    const char* supply;
};

// Comparisons with NaN are false, so a limit test written the wrong way round would let it through
// to the display.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Limits come before formatting: a position of 250 shows 200.0, a signal of 1 shows 2.00, and NaN
// takes the lower limit, -100.0 or 2.00. A pressure whose bit is clear shows "n/a" whatever its
// value: 0x02 keeps only the second, so 12, 13 and 14 give "n/a", "13.0" and "n/a".
const ReadingCase kReadingCases[] = {
    {"Plain", {50.0F, 12.0F, 15.0F, 14.0F, 30.0F, 6, 0x07}, "50.0", "12.00", "15.0", "14.0",
     "30.0"},
    {"OneMilliampShowsTwo", {0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 6, 0x07}, "0.0", "2.00", "0.0", "0.0",
     "0.0"},
    {"PositionAbove200", {250.0F, 12.0F, 0.0F, 0.0F, 0.0F, 6, 0x07}, "200.0", "12.00", "0.0",
     "0.0", "0.0"},
    {"NaNTakesTheLowerLimit", {kNaN, kNaN, kNaN, 0.0F, 0.0F, 6, 0x07}, "-100.0", "2.00",
     "-100.0", "0.0", "0.0"},
    {"BarWithThreeDecimals", {10.0F, 4.0F, 1.25F, 0.5F, 2.0F, 7, 0x07}, "10.0", "4.00", "1.250",
     "0.500", "2.000"},
    {"NoSensors", {10.0F, 4.0F, 12.0F, 13.0F, 14.0F, 6, 0x00}, "10.0", "4.00", "n/a", "n/a",
     "n/a"},
    {"SecondSensorOnly", {10.0F, 4.0F, 12.0F, 13.0F, 14.0F, 6, 0x02}, "10.0", "4.00", "n/a",
     "13.0", "n/a"},
};

class MonitorReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(MonitorReadingTest, TheReplyShowsClampedAndFormatted) {
    const ReadingCase& c = GetParam();
    // The percentage is passed beside the reading and not through the clamp, so each row expects
    // the same "42.0".
    const MonitorReadouts out = FormatReadouts(ClampReading(c.in), 42.0F);
    EXPECT_EQ(out.position, c.position);
    EXPECT_EQ(out.signalMa, c.signalMa);
    EXPECT_EQ(out.pressure, c.pressure);
    EXPECT_EQ(out.pressure2, c.pressure2);
    EXPECT_EQ(out.supply, c.supply);
    EXPECT_EQ(out.signalPercent, "42.0");
}

INSTANTIATE_TEST_SUITE_P(Replies, MonitorReadingTest, ::testing::ValuesIn(kReadingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExpectedCase {
    const char* name;
    float signal;
    SignalRange range;
    float percent;
};

// The share of the span gives the percentage: 12 in 4 to 20 is 8 / 16, so 50. With the flag false
// it is inverted: 8 gives 25, shown as 75. A signal of 100 would give 600 and is limited to 200.
// Equal ends leave no span to divide by, and the result is 0.
const ExpectedCase kExpectedCases[] = {
    {"Linear", 12.0F, {4.0F, 20.0F, true, 0, {}}, 50.0F},
    {"AirToCloseInverts", 8.0F, {4.0F, 20.0F, false, 0, {}}, 75.0F},
    {"Low", 4.0F, {4.0F, 20.0F, true, 0, {}}, 0.0F},
    // Outside the range the linear curve passes on, limited to -200..200.
    {"FarAbove", 100.0F, {4.0F, 20.0F, true, 0, {}}, 200.0F},
    {"NoSpanIsZero", 12.0F, {0.0F, 0.0F, true, 0, {}}, 0.0F},
};

class MonitorExpectedTest : public ::testing::TestWithParam<ExpectedCase> {};

TEST_P(MonitorExpectedTest, TheSignalGivesTheExpectedPosition) {
    const ExpectedCase& c = GetParam();
    const float got = ExpectedPositionFor(c.signal, c.range);
    EXPECT_FALSE(std::isnan(got));
    // The small tolerance allows for float rounding in the scaling.
    EXPECT_NEAR(got, c.percent, 0.01F);
}

INSTANTIATE_TEST_SUITE_P(Signals, MonitorExpectedTest, ::testing::ValuesIn(kExpectedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2xr::monitor_display_test

namespace kv::jvp2xr::monitor_display_test {
namespace {

struct ChoiceCase {
    const char* name;
    int display;
    int mode;
    int access;
    std::array<bool, 3> enabled;  // Normal, Manual, Setup
    int selection;                // radio position, -1 none
};

// For codes 0, 1 and 3 the level decides: 0 offers Normal only, 1 adds Manual, 2 adds Setup. Codes
// 8 and 56 offer Manual alone and codes 9 and 10 nothing, even at level 9. Code 100 says nothing
// about the mode, so the mode itself picks the radio: 3 selects Normal.
const ChoiceCase kChoiceCases[] = {
    {"NormalLevel2", 3, 3, 2, {true, true, true}, 0},
    {"ManualLevel2", 1, 1, 2, {true, true, true}, 1},
    {"SetupLevel2", 0, 0, 2, {true, true, true}, 2},
    {"SetupLevel1", 0, 0, 1, {true, true, false}, -1},
    {"ManualLevel0", 1, 1, 0, {true, false, false}, -1},
    {"NormalLevel0", 3, 3, 0, {true, false, false}, 0},
    {"FailsafeOffersManualOnly", 8, 0, 9, {false, true, false}, -1},
    {"TransferOffersManualOnly", 56, 3, 9, {false, true, false}, -1},
    {"LowPowerOffersNothing", 9, 0, 9, {false, false, false}, -1},
    {"FailureOffersNothing", 10, 0, 9, {false, false, false}, -1},
    {"NoCommunicationByMode", 100, 3, 9, {true, true, true}, 0},
};

class ChangeModeChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// A radio is selected only if it is also enabled: Setup at level 1 gives -1, not 2. The display
// code outranks the mode, so code 56 with mode 3 selects nothing.
TEST_P(ChangeModeChoiceTest, TheDisplayCodeAndLevelChooseTheRadios) {
    const ChoiceCase& c = GetParam();
    const kv::appkit::ModeChoices choices = ChangeModeChoices(c.display, c.mode, c.access);
    EXPECT_EQ(choices.enabled, c.enabled);
    EXPECT_EQ(choices.selection, c.selection);
}

INSTANTIATE_TEST_SUITE_P(Displays, ChangeModeChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2xr::monitor_display_test
