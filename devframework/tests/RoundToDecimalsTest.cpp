/*
 * Pins down the numeric edge behaviour of RoundToDecimals and SaturateToInt16 with tables of
 * inputs and expected results. The cases cover signs, halves, unsupported decimal counts, values
 * too large for an integer, infinities and NaN.
 */
#include "helpers/RoundToDecimals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kv::devframework {
namespace {

TEST(RoundToDecimalsTest, AddsAHalfAndCutsTowardZeroOnBothSides) {
    struct Case {
        const char* name;
        float value;
        int decimals;
        double want;
    };
    const Case cases[] = {
        {"positive half up", 2.345f, 2, 2.35},
        {"negative half toward zero", -2.345f, 2, -2.34},
        {"negative above half", -2.346f, 2, -2.34},
        {"negative below half", -2.344f, 2, -2.33},
        {"negative whole", -0.6f, 0, 0.0},
        {"negative small", -0.4f, 0, 0.0},
        {"negative past a half", -1.6f, 0, -1.0},
        {"positive whole", 0.6f, 0, 1.0},
        {"one decimal", 1.25f, 1, 1.3},
        {"three decimals", 1.2345f, 3, 1.235},
        {"negative three decimals", -1.2346f, 3, -1.234},
        {"zero", 0.0f, 2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(RoundToDecimals(c.value, c.decimals), c.want, 1e-6);
    }
}

TEST(RoundToDecimalsTest, OtherDecimalCountsReturnTheValue) {
    // Exact equality matters here: rounding to 4 decimals would give 2.3457 and fail.
    for (int decimals : {-1, 4, 10}) {
        SCOPED_TRACE(decimals);
        EXPECT_EQ(RoundToDecimals(2.34567f, decimals), double{2.34567f});
    }
}

TEST(RoundToDecimalsTest, ValuesBeyondTheIntegerRangeStayDefined) {
    EXPECT_EQ(RoundToDecimals(1e30f, 3), 1e30f * 1000.0 * 0.001);
    EXPECT_EQ(RoundToDecimals(-1e30f, 0), double{-1e30f});
    EXPECT_TRUE(std::isinf(RoundToDecimals(std::numeric_limits<float>::infinity(), 2)));
    // NaN compares unequal to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(RoundToDecimals(std::numeric_limits<float>::quiet_NaN(), 2)));
}

TEST(SaturateToInt16Test, HoldsAWholeNumberToTheFieldsRange) {
    struct Case {
        double whole;
        std::int16_t want;
    };
    // Both limits are tested with their outside neighbours; NaN, which has no nearest limit, must
    // give 0.
    const Case cases[] = {
        {0.0, 0},          {-1.0, -1},          {32767.0, 32767},
        {32768.0, 32767},  {-32768.0, -32768},  {-32769.0, -32768},
        {1e12, 32767},     {-1e12, -32768},     {std::numeric_limits<double>::infinity(), 32767},
        {-std::numeric_limits<double>::infinity(), -32768}, {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturateToInt16(c.whole), c.want) << c.whole;
    }
}

}  // namespace
}  // namespace kv::devframework
