/*
 * Checks the rules by which OK in the controller's entry dialogs takes or refuses what was typed,
 * and the numbers that come out. Text goes into a check function, which gives back either a
 * refusal text or converted values; PID, output current and setpoint entries each have their own.
 * For a setpoint, a scaling is first built from the device values and then handed to the check, so
 * its limits decide the outcome. The inputs are plain texts and numbers, with no device behind
 * them.
 */
#include "dialogs/LevelControllerEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kv::level38900::level_controller_entry_test {
namespace {

TEST(LevelControllerBusyTest, OkIsRefusedWhileTheAutotuneRuns) {
    EXPECT_EQ(LevelControllerBusyRefusal(true), "Device is busy now");
    EXPECT_EQ(LevelControllerBusyRefusal(false), std::nullopt);
}

TEST(LevelPidCountTest, RoundsToTheNearestWholeCount) {
    // The product is rounded, and a half goes up: 0.05 x 10 = 0.5 gives 1. 0.29 x 100 comes out
    // just below 29 in binary, so truncation would lose a count. A product beyond 32 bits stops at
    // the largest value, and NaN becomes 0.
    struct Case {
        double value, factor;
        std::int32_t expected;
    } const cases[] = {
        {0.53, 100, 53},  // truncating the float product would give 52
        {0.29, 100, 29},  {50.0, 100, 5000}, {0.0, 100, 0}, {12.3, 10, 123},
        {99.9, 10, 999},  {0.05, 10, 1},     {1e12, 100, std::numeric_limits<std::int32_t>::max()},
        {std::nan(""), 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelPidCount(c.value, c.factor), c.expected) << c.value << " x " << c.factor;
    }
}

TEST(LevelPidEntryTest, ChecksInTheOrderEmptyRangeZero) {
    // An empty or unreadable field is refused first, and only this refusal names a field to focus.
    // The range check comes next and lists all the fields out of bounds in one message. Five zeros
    // only warn, so refusal stays empty.
    struct Case {
        const char* name;
        LevelPidTexts texts;
        std::optional<std::string> refusal;
        std::optional<LevelPidField> focus;
        bool allZero;
    } const cases[] = {
        {"limits pass", {"50.00", "100.0", "5000", "100", "-9"}, std::nullopt, std::nullopt, false},
        {"beta 9 passes", {"1", "1", "1", "1", "9"}, std::nullopt, std::nullopt, false},
        {"first empty wins", {"1", "", "1", "", "1"}, "Input can't be null.", LevelPidField::I,
         false},
        {"empty beta", {"1", "1", "1", "1", ""}, "Input can't be null.", LevelPidField::Beta,
         false},
        {"letter is no number", {"x", "1", "1", "1", "1"}, "Input can't be null.",
         LevelPidField::P, false},
        {"P 50.01", {"50.01", "1", "1", "1", "1"}, "PID Input out of Range:\n0 <= P <= 50\n",
         std::nullopt, false},
        {"D 5001", {"1", "1", "5001", "1", "1"}, "PID Input out of Range:\n0 <= D <= 5000\n",
         std::nullopt, false},
        {"all lines", {"51", "101", "5001", "101", "-10"},
         "PID Input out of Range:\n0 <= P <= 50\n0 <= I <= 100\n0 <= D <= 5000\n"
         "0 <= Kd <= 100\n-9 <= Beta <= 9",
         std::nullopt, false},
        {"range before zero", {"0", "0", "0", "0", "10"}, "PID Input out of Range:\n-9 <= Beta <= 9",
         std::nullopt, false},
        {"all zero warns and goes on", {"0.00", "0.0", "0", "0", "0"}, std::nullopt, std::nullopt,
         true},
        {"small P is not zero", {"0.01", "0.0", "0", "0", "0"}, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const LevelPidCheck check = CheckLevelPidEntry(c.texts);
        EXPECT_EQ(check.refusal, c.refusal) << c.name;
        EXPECT_EQ(check.focus, c.focus) << c.name;
        EXPECT_EQ(check.allZeroWarning, c.allZero) << c.name;
    }
}

TEST(LevelPidEntryTest, ScalesPAndIAndKeepsTheIntegers) {
    const LevelPidCheck check = CheckLevelPidEntry({"0.53", "12.3", "250", "7", "-3"});
    ASSERT_FALSE(check.refusal);
    EXPECT_EQ(check.values, (LevelPidValues{53, 123, 250, 7, -3}));
}

TEST(LevelPidEntryTest, TextsShownFromTheDeviceWriteBackTheSameCounts) {
    // 29 is the delicate count: it is shown as 0.29, and 0.29 x 100 falls just short of 29, so
    // only rounding brings it back.
    for (const LevelPidValues device :
         {LevelPidValues{53, 123, 250, 7, -3}, LevelPidValues{29, 1, 0, 0, 9},
          LevelPidValues{5000, 1000, 5000, 100, -9}, LevelPidValues{7, 7, 1, 1, 0}}) {
        const LevelPidTexts texts = LevelPidTextsOf(device);
        const LevelPidCheck check = CheckLevelPidEntry(texts);
        ASSERT_FALSE(check.refusal) << texts[0];
        EXPECT_EQ(check.values, device) << texts[0] << " " << texts[1];
    }
    EXPECT_EQ(LevelPidTextsOf({53, 123, 250, 7, -3}),
              (LevelPidTexts{"0.53", "12.3", "250", "7", "-3"}));
}

TEST(LevelOutputEntryTest, TheOutputRangeDecidesOk) {
    // Percent is the position within the range passed in: (12 - 4) / (20 - 4) x 100 = 50. Both
    // ends are accepted. The zeros in the refused rows are not compared.
    struct Case {
        const char* text;
        double low, high;
        std::optional<std::string> refusal;
        double current, percent;
    } const cases[] = {
        {"12", 4, 20, std::nullopt, 12, 50},
        {"4", 4, 20, std::nullopt, 4, 0},
        {"20", 4, 20, std::nullopt, 20, 100},
        {"3.9", 3.8, 20.5, std::nullopt, 3.9, (3.9 - 3.8) / 16.7 * 100},
        {"3.9", 4, 20, "Input Out of Range: 4.00<=Output<=20.00", 0, 0},
        {"20.6", 4, 20.5, "Input Out of Range: 4.00<=Output<=20.50", 0, 0},
        {"", 4, 20, "Input can't be null.", 0, 0},
        {"12", 20, 20, "Input Out of Range: 20.00<=Output<=20.00", 0, 0},
    };
    for (const Case& c : cases) {
        const LevelOutputCheck check = CheckLevelOutputEntry(c.text, c.low, c.high);
        EXPECT_EQ(check.refusal, c.refusal) << c.text;
        if (!c.refusal) {
            EXPECT_DOUBLE_EQ(check.current, c.current) << c.text;
            EXPECT_NEAR(check.percent, c.percent, 1e-9) << c.text;
        }
    }
}

TEST(LevelOutputEntryTest, TypingMovesThePointerOnlyWithinFourToTwenty) {
    // This window is fixed and takes no range: 3.9 does not move the pointer even where an output
    // range from 3.8 lets OK accept it.
    EXPECT_FALSE(LevelOutputTypingMovesPointer(3.9));
    EXPECT_TRUE(LevelOutputTypingMovesPointer(4));
    EXPECT_TRUE(LevelOutputTypingMovesPointer(20));
    EXPECT_FALSE(LevelOutputTypingMovesPointer(20.01));
    EXPECT_EQ(LevelOutputPercentText(12, 4, 20), "50.000");
    // With equal ends the span is 0, and the text is 0.000 instead of the result of a division by
    // zero.
    EXPECT_EQ(LevelOutputPercentText(12, 4, 4), "0.000");
}

// Setpoint 0 to 100 lies on level 10 to 60, so level = setpoint x 0.5 + 10. The setpoint limits 10
// and 90 fall on levels 15 and 55, inside the level range, so a limit can be told from a range
// end.
LevelSetpointDeviceValues LevelEntryScaledDevice() {
    LevelSetpointDeviceValues d;
    d.localSpUnits = "%";
    d.pvUnits = "in";
    d.lowerSpText = "0.00";
    d.pvLrvText = "10.00";
    d.upperSpText = "100.00";
    d.pvUrvText = "60.00";
    d.lowerSp = 0;
    d.upperSp = 100;
    d.pvLrv = 10;
    d.pvUrv = 60;
    d.lowerSpLimit = 10;
    d.upperSpLimit = 90;
    return d;
}

TEST(LevelSetpointEntryTest, ScalingFlagFromTheThreeTextComparisons) {
    // Only the texts are made equal. The numbers still differ, 0 to 100 against 10 to 60, and the
    // flag stays false all the same.
    LevelSetpointDeviceValues same = LevelEntryScaledDevice();
    same.localSpUnits = same.pvUnits;
    same.lowerSpText = same.pvLrvText;
    same.upperSpText = same.pvUrvText;
    EXPECT_FALSE(LevelSetpointScalingOf(same).scaled);
    for (int k = 0; k < 3; ++k) {
        LevelSetpointDeviceValues one = same;
        (k == 0 ? one.localSpUnits : k == 1 ? one.lowerSpText : one.upperSpText) += "x";
        EXPECT_TRUE(LevelSetpointScalingOf(one).scaled) << k;
    }
    // Without scaling both setpoint values are the same number.
    const LevelSetpointScaling plain = LevelSetpointScalingOf(same);
    EXPECT_EQ(plain.ToLevel(33.3), 33.3);
    EXPECT_EQ(plain.ToSetpoint(33.3), 33.3);
}

TEST(LevelSetpointEntryTest, ScaleOffsetAndLevelLimits) {
    const LevelSetpointScaling s = LevelSetpointScalingOf(LevelEntryScaledDevice());
    ASSERT_TRUE(s.scaled);
    EXPECT_FLOAT_EQ(s.scale, 0.5f);
    EXPECT_FLOAT_EQ(s.offset, 10.f);
    EXPECT_DOUBLE_EQ(s.levelLow, 15);   // max(10, 10 x 0.5 + 10)
    EXPECT_DOUBLE_EQ(s.levelHigh, 55);  // min(60, 90 x 0.5 + 10)
    // The inverse of the scaling: (35 - 10) / 0.5 = 50.
    EXPECT_DOUBLE_EQ(*s.ToSetpoint(35), 50);

    // Setpoint 150 would be level 85 and -50 would be level -15; both lie outside 10 to 60, so the
    // range ends take over.
    LevelSetpointDeviceValues wide = LevelEntryScaledDevice();
    wide.upperSpLimit = 150;  // beyond the level range: capped at PV_URV
    wide.lowerSpLimit = -50;
    const LevelSetpointScaling capped = LevelSetpointScalingOf(wide);
    EXPECT_DOUBLE_EQ(capped.levelHigh, 60);
    EXPECT_DOUBLE_EQ(capped.levelLow, 10);
}

TEST(LevelSetpointEntryTest, OkWithinTheLevelLimits) {
    const LevelSetpointScaling s = LevelSetpointScalingOf(LevelEntryScaledDevice());
    // The text is a level and the result a setpoint: 55 gives (55 - 10) / 0.5 = 90. The message
    // prints levels too.
    struct Case {
        const char* text;
        std::optional<std::string> refusal;
        double setpoint;
    } const cases[] = {
        {"35", std::nullopt, 50},
        {"15", std::nullopt, 10},
        {"55", std::nullopt, 90},
        {"55.01", "Input out of Range:\n 15.00<= SP <= 55.00", 0},
        {"14.99", "Input out of Range:\n 15.00<= SP <= 55.00", 0},
        {"", "Input can't be null.", 0},
    };
    for (const Case& c : cases) {
        const LevelSetpointCheck check = CheckLevelSetpointEntry(c.text, s);
        EXPECT_EQ(check.refusal, c.refusal) << c.text;
        if (!c.refusal) {
            EXPECT_NEAR(check.setpoint, c.setpoint, 1e-5) << c.text;
        }
    }
}

TEST(LevelSetpointEntryTest, EqualSetpointEndsRefuseOkWithTheRangeMessage) {
    LevelSetpointDeviceValues flat = LevelEntryScaledDevice();
    flat.upperSp = flat.lowerSp;  // the scale divides by their difference
    const LevelSetpointScaling s = LevelSetpointScalingOf(flat);
    // 50 / 0 is not finite, and ToLevel then gives no value, so a caller has to test the optional
    // before using it.
    EXPECT_FALSE(std::isfinite(s.scale));
    EXPECT_FALSE(s.ToLevel(1).has_value());
    // 35 lies within the printed 10 to 60, yet it is refused, because no setpoint can be worked
    // out for it.
    const LevelSetpointCheck check = CheckLevelSetpointEntry("35", s);
    EXPECT_EQ(check.refusal, "Input out of Range:\n 10.00<= SP <= 60.00");
}

}  // namespace
}  // namespace kv::level38900::level_controller_entry_test
