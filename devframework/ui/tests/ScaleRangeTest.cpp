/*
 * Checks the arithmetic of a numeric range: ordering its ends, mapping values to fractions and
 * back, and choosing ticks and label decimals. Most cases come from tables of ends and expected
 * results, including non-finite, reversed and zero-width input. The tick tests ask for a maximum
 * number of major steps and check the values, their order and an upper bound on their count.
 */
#include "ui/ScaleRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kv::ui {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ScaleRangeTest, EndsAndFractions) {
    struct Case {
        const char* name;
        double end1, end2;
        double value;
        double wantLow, wantHigh, wantFraction;
    };
    // Fractions are measured from the low end: 8 in 4 to 20 gives (8 - 4) / 16 = 0.25, whichever
    // end came first. Ends of -1e308 and 1e308 are finite, but their difference of 2e308 overflows
    // a double, so 0 to 100 stands and 50 gives 0.5.
    const Case cases[] = {
        {"plain", 4, 20, 12, 4, 20, 0.5},
        {"ends given high first", 20, 4, 8, 4, 20, 0.25},
        {"below the range", -5, 160, -50, -5, 160, 0.0},
        {"above the range", -5, 160, 500, -5, 160, 1.0},
        {"no width", 7, 7, 9, 7, 7, 0.0},
        {"non-finite value", 0, 100, kNaN, 0, 100, 0.0},
        {"non-finite end keeps the default", kNaN, 50, 25, 0, 100, 0.25},
        {"infinite end keeps the default", -kInf, 50, 25, 0, 100, 0.25},
        {"span beyond a double keeps the default", -1e308, 1e308, 50, 0, 100, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaleRange range(c.end1, c.end2);
        EXPECT_EQ(range.Low(), c.wantLow);
        EXPECT_EQ(range.High(), c.wantHigh);
        EXPECT_DOUBLE_EQ(range.FractionOf(c.value), c.wantFraction);
    }
}

TEST(ScaleRangeTest, ValueAtIsTheInverseOfFractionOfAndClamps) {
    const ScaleRange range(3.6, 24.0);
    EXPECT_DOUBLE_EQ(range.ValueAt(range.FractionOf(12.5)), 12.5);
    EXPECT_DOUBLE_EQ(range.ValueAt(-0.5), 3.6);
    EXPECT_DOUBLE_EQ(range.ValueAt(1.5), 24.0);
}

std::vector<double> Majors(const ScaleRange& range, int maxMajor) {
    std::vector<double> majors;
    for (const ScaleRange::Tick& tick : range.Ticks(maxMajor)) {
        if (tick.major) {
            majors.push_back(tick.value);
        }
    }
    return majors;
}

TEST(ScaleRangeTest, MajorTicksFallOnRoundSteps) {
    struct Case {
        const char* name;
        double low, high;
        int maxMajor;
        std::vector<double> want;
        int wantDecimals;
    };
    // The limit counts steps, not ticks: -2 to -1 with a limit of 2 takes steps of 0.5 and so has
    // three majors. Ends that are not multiples of the step get no major, as with 3.6 and 24.
    const Case cases[] = {
        {"loop current", 4, 20, 10, {4, 6, 8, 10, 12, 14, 16, 18, 20}, 0},
        {"output bar", 3.6, 24, 5, {5, 10, 15, 20}, 0},
        {"position", -5, 160, 4, {0, 50, 100, 150}, 0},
        {"small span", 0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 1},
        {"negative span", -2, -1, 2, {-2, -1.5, -1}, 1},
        {"no width", 5, 5, 5, {5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaleRange range(c.low, c.high);
        const std::vector<double> majors = Majors(range, c.maxMajor);
        // Stops the test on a mismatch, since the loop indexes both lists by the same counter.
        ASSERT_EQ(majors.size(), c.want.size());
        for (std::size_t i = 0; i < majors.size(); ++i) {
            EXPECT_NEAR(majors[i], c.want[i], 1e-9) << "tick " << i;
        }
        EXPECT_EQ(range.LabelDecimals(c.maxMajor), c.wantDecimals);
    }
}

TEST(ScaleRangeTest, MinorTicksStayInsideTheRangeAndInOrder) {
    const ScaleRange range(-5, 160);
    const auto ticks = range.Ticks(4);
    // More ticks than majors proves that minor ticks are present, so the loop really covers them.
    ASSERT_GT(ticks.size(), Majors(range, 4).size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i].value, range.Low() - 1e-9);
        EXPECT_LE(ticks[i].value, range.High() + 1e-9);
        if (i > 0) {
            EXPECT_GT(ticks[i].value, ticks[i - 1].value);
        }
    }
}

TEST(ScaleRangeTest, TickCountIsBoundedForAnyRange) {
    // The span of 2e300 is still finite, so this tests the bound on the ticks and not the fallback
    // to the default range.
    const ScaleRange huge(-1e300, 1e300);
    EXPECT_LE(huge.Ticks(1000).size(), 500u);
    // Doubles near 1e15 lie 0.125 apart, so the added 1e-3 rounds away and both ends are equal.
    const ScaleRange tiny(1e15, 1e15 + 1e-3);
    EXPECT_LE(tiny.Ticks(10).size(), 500u);
}

}  // namespace
}  // namespace kv::ui
