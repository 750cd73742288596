/*
 * Checks the hysteresis and spring range that ComputeCurveHysteresis derives from two curves of
 * values over positions. A table drives it through rising, falling, short and uneven inputs and
 * compares the three resulting numbers within 1e-4. A second test looks at the arrays themselves,
 * because the function takes them by reference and hands falling curves back in rising order.
 */
#include "diagnostics/CurveHysteresis.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::appkit::curve_hysteresis_test {

using Values = std::vector<float>;

struct HysteresisCase {
    const char* name;
    Values values1;
    Values positions1;
    Values values2;
    Values positions2;
    // The counts are passed apart from the arrays and may exceed them; the shorter array of a pair
    // then ends the curve.
    int count1;
    int count2;
    CurveHysteresis want;
};

// For the rising curves, 10 apart, the hysteresis is half the gap, 5, and the range ends are the
// means of both curves: (0 + 10) / 2 = 5 and (100 + 110) / 2 = 105. Where curve 2 gives no fit,
// curve 1's own ends 0 and 100 stand alone.
TEST(CurveHysteresisTest, HysteresisAndSpringRangeEstimates) {
    const Values positions{0, 10, 50, 90, 100};
    const Values shifted{10, 20, 60, 100, 110};
    const Values descending{100, 90, 50, 10, 0};
    const Values descendingShifted{110, 100, 60, 20, 10};
    const HysteresisCase cases[] = {
        {"ascending", positions, positions, shifted, positions, 5, 5, {5, 5, 105}},
        {"descending", descending, descending, descendingShifted, descending, 5, 5, {5, 5, 105}},
        {"one in-range point each: no fit",
         {0, 50, 100},
         {0, 50, 100},
         {10, 60, 110},
         {0, 50, 100},
         3,
         3,
         {5, 0, 0}},
        {"only curve 1 fits", positions, positions, {10, 60, 110}, {0, 50, 100}, 5, 3, {5, 0, 100}},
        {"point at curve 2's last position: no candidate",
         {50},
         {50},
         {0, 80},
         {0, 50},
         1,
         2,
         {0, 0, 0}},
        {"lower above upper is swapped",
         {100, 90, 10, 0},
         {0, 10, 90, 100},
         {100, 90, 10, 0},
         {0, 10, 90, 100},
         4,
         4,
         {0, 0, 100}},
        {"counts beyond the arrays stop at the shorter one",
         positions,
         Values{0, 10, 50},
         shifted,
         positions,
         5,
         9,
         {5, 5, 105}},
        {"different lengths, each over its own count",
         {0, 10, 50, 90, 100, 100},
         {0, 10, 50, 90, 100, 100},
         shifted,
         positions,
         6,
         5,
         {5, 5, 105}},
    };
    for (const HysteresisCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The call may reorder its arguments, so each case hands over copies and the table stays
        // as written.
        Values v1 = c.values1;
        Values p1 = c.positions1;
        Values v2 = c.values2;
        Values p2 = c.positions2;
        const CurveHysteresis got = ComputeCurveHysteresis(v1, p1, v2, p2, c.count1, c.count2);
        EXPECT_NEAR(got.hysteresis, c.want.hysteresis, 1e-4);
        EXPECT_NEAR(got.lower, c.want.lower, 1e-4);
        EXPECT_NEAR(got.upper, c.want.upper, 1e-4);
    }
}

TEST(CurveHysteresisTest, DescendingCurvesComeBackAscending) {
    Values v1{100, 90, 50, 10, 0};
    Values p1 = v1;
    Values v2{110, 100, 60, 20, 10};
    Values p2{100, 90, 50, 10, 0};
    ComputeCurveHysteresis(v1, p1, v2, p2, 5, 5);
    EXPECT_EQ(p1, (Values{0, 10, 50, 90, 100}));
    EXPECT_EQ(v1, (Values{0, 10, 50, 90, 100}));
    EXPECT_EQ(v2, (Values{10, 20, 60, 100, 110}));
    EXPECT_EQ(p2, (Values{0, 10, 50, 90, 100}));
}

}  // namespace kv::appkit::curve_hysteresis_test
