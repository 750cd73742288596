/*
 * Tests the float storage CFloat together with the format handling of its base, CVarValue. A
 * format yields a precision, which sets how close two values must be to count as equal, and an
 * update that stays that close reports no change. Updates read numbers separated by blanks, and
 * the tests follow which elements are written, what count remains and which of three error marks
 * is set. Where a test sets no format, the storage works with two decimals.
 */
#include "kv/hartcmds/values/CFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Reads up to the capacity, not the count, so that elements an update left alone are compared too.
std::vector<float> ElementsOf(const CVarValue& value) {
    const auto* data = static_cast<const float*>(value.GetBuffer());
    return std::vector<float>(data, data + value.GetCapacity());
}

// In the results -1 means no precision, 6 is the default for a conversion without a point, and 99
// is the upper limit. Text behind the conversion counts as well: "%d" gives -1, but "%d sec" gives
// 6.
TEST(CVarValueTest, PrecisionFromTheFormat) {
    struct Case {
        const char* format;
        std::int32_t precision;
    };
    // Only the piece up to a second "." counts; blanks and tabs around it do not.
    const Case cases[] = {
        {"%.2f", 2},  {"%8.3e", 3}, {"%f", 6}, {"%.f", 0},    {"%d", -1},     {"%d sec", 6},
        {"%g", -1},   {"%.3E", 3},  {"", -1},  {nullptr, -1}, {"%..2f", 6},   {"%.2.5f", 2},
        {"%. 3f", 3}, {"%.\tf", 0}, {"f.", 6}, {"%.-5f", -1}, {"%.123f", 99}, {"%. \t.f", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format != nullptr ? c.format : "null");
        CFloat<float> value(1);
        value.SetPrecisionFromFormat(c.format);
        EXPECT_EQ(value.GetPrecision(), c.precision);
    }
}

// An x or X sets the hex mark and a c or C the character mark, independent of the precision: "%C
// %.1e" gives the character mark and precision 1. A null format is stored as an empty one.
TEST(CVarValueTest, DisplayFormatSetsItsMarksAndPrecision) {
    struct Case {
        const char* format;
        const char* stored;
        bool hex;
        bool charMode;
        std::int32_t precision;
    };
    const Case cases[] = {
        {"%.2f", "%.2f", false, false, 2},      {"%02X", "%02X", true, false, -1},
        {"%x", "%x", true, false, -1},          {"%c", "%c", false, true, -1},
        {"%C %.1e", "%C %.1e", false, true, 1}, {nullptr, "", false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format != nullptr ? c.format : "null");
        CFloat<float> value(1);
        value.SetDisplayFormat(c.format);
        std::string format;
        bool hex = false;
        bool charMode = false;
        value.GetDisplayState(format, hex, charMode);
        EXPECT_EQ(format, c.stored);
        EXPECT_EQ(hex, c.hex);
        EXPECT_EQ(charMode, c.charMode);
        EXPECT_EQ(value.GetPrecision(), c.precision);
    }
    // A later format without the letters leaves both marks set.
    CFloat<float> value(1);
    value.SetDisplayFormat("%X %c");
    value.SetDisplayFormat("%.3f");
    EXPECT_TRUE(value.IsHex());
    EXPECT_TRUE(value.IsCharMode());
    EXPECT_EQ(value.GetPrecision(), 3);
    EXPECT_EQ(value.GetFormat(), "%.3f");
}

TEST(CFloatTest, EqualityWithinHalfAUnitOfTheLastDecimal) {
    struct Case {
        const char* name;
        const char* format;
        float stored;
        float other;
        bool equal;
    };
    // The tolerance is half of ten to the power of minus the precision, with the limit itself
    // excluded. Precision 0 gives 0.5, so 1.25 equals 1 and 1.5 does not. Precision 2 gives 0.005,
    // which lies between 0.004 and 0.006. With "%g" the precision is -1 and the tolerance 5, so
    // 5.9 equals 1 but 6 does not.
    const Case cases[] = {
        {"Precision0QuarterAbove", "%.0f", 1.0f, 1.25f, true},
        {"Precision0QuarterBelow", "%.0f", 1.0f, 0.75f, true},
        {"Precision0HalfAboveExcluded", "%.0f", 1.0f, 1.5f, false},
        {"Precision0HalfBelowExcluded", "%.0f", 1.0f, 0.5f, false},
        {"Precision2", "%.2f", 1.0f, 1.004f, true},
        {"Precision2Beyond", "%.2f", 1.0f, 1.006f, false},
        {"NoPrecisionWithinFive", "%g", 1.0f, 5.9f, true},
        {"NoPrecisionFiveApart", "%g", 1.0f, 6.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFloat<float> value(1);
        value.SetFormat(c.format);
        value.SetPrecisionFromFormat(c.format);
        value.SetValue(&c.stored);
        EXPECT_EQ(value.Equals(&c.other), c.equal);
        EXPECT_EQ(value.NotEquals(&c.other), !c.equal);
    }
}

TEST(CFloatTest, DecimalsBeyondThePrecision) {
    struct Case {
        const char* name;
        const char* format;
        const char* text;
        bool outOfPrecision;
    };
    // Trailing zeros do not count as decimals, so "1.2500" passes at precision 2 while "1.255"
    // fails. One value that is too fine is enough to fail a list. In "1.2.345" only the 2 between
    // the dots is looked at. A precision of -1 switches the check off.
    const Case cases[] = {
        {"Exact", "%.2f", "1.25", false},
        {"TrailingZeros", "%.2f", "1.2500", false},
        {"OneDecimalTooMany", "%.2f", "1.255", true},
        {"SeveralValuesAllFine", "%.2f", "3.140 2.5", false},
        {"OneOfSeveralTooFine", "%.2f", "2.5 3.141", true},
        {"NoDecimalPoint", "%.0f", "12", false},
        {"PrecisionZeroWithDecimal", "%.0f", "1.5", true},
        {"OnlyUpToTheSecondDot", "%.1f", "1.2.345", false},
        {"NoPrecisionAcceptsAll", "%g", "1.23456", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFloat<float> value(1);
        value.SetPrecisionFromFormat(c.format);
        EXPECT_EQ(value.IsValueOutOfPrecision(c.text), c.outOfPrecision);
    }
}

TEST(CFloatTest, ScalarUpdate) {
    struct Case {
        const char* name;
        const char* text;
        bool changed;
        float after;
        bool range, bad, tooMany;
    };
    // Each case starts from 2.5. A difference of 0.004 is below the tolerance of 0.005, so 2.504
    // is stored but not reported as a change. Given two numbers, a scalar takes the last and marks
    // too many. Values a float cannot hold, such as 1e39 with a limit near 3.4e38, set the range
    // mark and leave 2.5 in place; so does 1e-400, which is too small even for a double. An empty
    // text counts as bad text.
    const Case cases[] = {
        {"Plain", "3.5", true, 3.5f, false, false, false},
        {"WithinToleranceIsNoChangeButStored", "2.504", false, 2.504f, false, false, false},
        {"LastOfSeveral", "1 2", true, 2.0f, false, false, true},
        {"TooLarge", "1e39", false, 2.5f, true, false, false},
        {"TooLargeNegative", "-1e39", false, 2.5f, true, false, false},
        {"Underflow", "1e-400", false, 2.5f, true, false, false},
        {"TrailingText", "1.5x", false, 2.5f, false, true, false},
        {"Empty", "", false, 2.5f, false, true, false},
        {"Exponent", "1.5e2", true, 150.0f, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFloat<float> value(1);
        const float start = 2.5f;
        value.SetValue(&start);
        EXPECT_EQ(value.Update(c.text), c.changed);
        EXPECT_FLOAT_EQ(ElementsOf(value)[0], c.after);
        EXPECT_EQ(value.GetCount(), 1);
        EXPECT_EQ(value.HasRangeError(), c.range);
        EXPECT_EQ(value.HasBadText(), c.bad);
        EXPECT_EQ(value.HasTooMany(), c.tooMany);
    }
}

TEST(CFloatTest, ArrayUpdate) {
    struct Case {
        const char* name;
        const char* text;
        bool changed;
        std::vector<float> after;
        std::int32_t count;
        bool range, bad, tooMany;
    };
    // A complete update sets the count to the number of values stored, so "1.5" leaves 1 and the
    // old nines behind it. A bad or too large piece ends the update: what was stored before it
    // stays, what follows is not read, and the count remains at its earlier 2.
    const Case cases[] = {
        {"All", "1 2 3", true, {1, 2, 3}, 3, false, false, false},
        {"Fewer", "1.5", true, {1.5f, 9, 9}, 1, false, false, false},
        {"TooMany", "1 2 3 4", true, {1, 2, 3}, 3, false, false, true},
        {"BadPieceStops", "1.5 abc 2.5", true, {1.5f, 9, 9}, 2, false, true, false},
        {"RangeErrorStops", "1e39 2", false, {9, 9, 9}, 2, true, false, false},
        {"Unchanged", "9 9", false, {9, 9, 9}, 2, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFloat<float> value(3);
        const float nines[2] = {9, 9};
        // This fills two elements and UpdateAt the third, which also raises the count. SetCount
        // then brings it back to 2, so every case starts with three nines of which two count.
        value.SetValues(nines, 2);
        value.UpdateAt(2, "9");
        value.SetCount(2);
        EXPECT_EQ(value.Update(c.text), c.changed);
        EXPECT_EQ(ElementsOf(value), c.after);
        EXPECT_EQ(value.GetCount(), c.count);
        EXPECT_EQ(value.HasRangeError(), c.range);
        EXPECT_EQ(value.HasBadText(), c.bad);
        EXPECT_EQ(value.HasTooMany(), c.tooMany);
    }
}

TEST(CFloatTest, UpdateAt) {
    CFloat<float> value(3);
    EXPECT_TRUE(value.UpdateAt(1, "2.5"));
    // Writing at index 1 extends the count to 2, even though element 0 was never set.
    EXPECT_EQ(value.GetCount(), 2);
    EXPECT_FALSE(value.UpdateAt(1, "2.5"));
    EXPECT_FALSE(value.UpdateAt(0, "x"));
    EXPECT_TRUE(value.HasBadText());
    EXPECT_FALSE(value.UpdateAt(0, "1e39"));
    EXPECT_TRUE(value.HasRangeError());
    // The error marks describe the latest call: the range error has replaced the bad text of the
    // call before.
    EXPECT_FALSE(value.HasBadText());
    // Index 3 equals the capacity and is refused.
    EXPECT_FALSE(value.UpdateAt(3, "1"));
    // Elements that were not written, or whose text was refused, still hold the 0 of a new
    // storage.
    EXPECT_EQ(ElementsOf(value), (std::vector<float>{0, 2.5f, 0}));
}

TEST(CFloatTest, NaNs) {
    CFloat<float> value(3);
    value.Update("1 nan");
    EXPECT_EQ(value.IsNaN(), 1);
    EXPECT_EQ(value.IsNaNat(0), 0);
    EXPECT_EQ(value.IsNaNat(1), 1);
    EXPECT_EQ(value.IsNaNat(2), 1);  // beyond the count
    value.Update("1 2");
    // Only counted elements matter to IsNaN: the third one is still beyond the count of 2, yet the
    // answer is 0.
    EXPECT_EQ(value.IsNaN(), 0);
}

TEST(CFloatTest, StoragesEqualWhenTheyShowTheSame) {
    struct Case {
        const char* name;
        std::int32_t capacity;
        const char* mine;
        const char* other;
        bool equal;
    };
    // With the default two decimals, 1.234 and 1.231 both show as "1.23" and are equal, while
    // 1.244 shows as "1.24". Arrays need the same text at each counted position and the same
    // count, so "1 2" differs from "1".
    const Case cases[] = {
        {"ScalarSameText", 1, "1.234", "1.231", true},
        {"ScalarOtherText", 1, "1.234", "1.244", false},
        {"ArraySameTexts", 2, "1.001 2", "1.004 2.002", true},
        {"ArrayOneDiffers", 2, "1 2", "1 2.1", false},
        {"ArrayCountsDiffer", 2, "1 2", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFloat<float> mine(c.capacity);
        CFloat<float> other(c.capacity);
        mine.Update(c.mine);
        other.Update(c.other);
        EXPECT_EQ(mine.Equals(other), c.equal);
    }
}

TEST(CFloatTest, ShownWithTwoDecimals) {
    CFloat<float> value(2);
    value.Update("3.14159 -1");
    EXPECT_EQ(value.AsString(nullptr), "3.14 -1.00");
    // An integer conversion cuts the decimals off without rounding and is applied to each element,
    // with one blank between the results.
    EXPECT_EQ(value.AsString("%d"), "3 -1");
}

}  // namespace
