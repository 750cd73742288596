/*
 * Exercises the steps that turn recorded pressure and position samples into a drawable or
 * analysable curve: unit conversion, extent, friction and spring estimates, removal of flat
 * points, averaging, cutting to a band and cropping the loop at a stroke's start. The single steps
 * are tested first on plain arrays, mostly from tables that copy their input because the functions
 * work in place. SmoothExtendedSignature then runs the steps together under the stored settings.
 * Tests that need settings share a fixture with its own scratch store; the test of the slot stores
 * uses the global diagnostics state and resets it before and after.
 */
#include "diagnostics/CurveProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DiagTestSupport.h"
#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit::curve_processing_test {

using Values = std::vector<float>;

// A wanted value of 0 also marks a unit pair without a factor, which the array checks below rely
// on.
struct ConvertCase {
    const char* name;
    int from;
    int to;
    float value;
    float want;
};

// The single-value and the array conversion treat an unknown pair differently: ConvertPressure
// returns 0, while ConvertPressureArrays leaves its input alone. A code converted to itself
// returns the value even if the code is unknown, as 57 to 57 shows.
TEST(CurveProcessingTest, ConvertPressureByTheTable) {
    const ConvertCase cases[] = {
        {"psi to bar", kUnitsPsi, kUnitsBar, 10.0F, 0.6895F},
        {"kPa to bar", kUnitsKpa, kUnitsBar, 10.0F, 0.1F},
        {"kPa to kPa", kUnitsKpa, kUnitsKpa, 10.0F, 10.0F},
        {"bar to psi", kUnitsBar, kUnitsPsi, 1.0F, 14.503263F},
        {"bar to kPa", kUnitsBar, kUnitsKpa, 2.0F, 200.0F},
        {"psi to kPa", kUnitsPsi, kUnitsKpa, 1.0F, 6.895F},
        {"kPa to psi", kUnitsKpa, kUnitsPsi, 100.0F, 14.503263F},
        {"psi to an unknown code", kUnitsPsi, 8, 10.0F, 0.0F},
        {"unknown code to itself", 57, 57, 10.0F, 10.0F},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(ConvertPressure(c.value, c.from, c.to), c.want);
        // The arrays differ in length on purpose, so that a loop running over a shared count would
        // show up.
        Values a{c.value, 2.0F * c.value};
        Values b{c.value};
        ConvertPressureArrays(a, b, c.from, c.to);
        // An unknown pair leaves the arrays as they were.
        const float factor = c.want == 0.0F ? 1.0F : c.want / c.value;
        // The factor comes from the wanted single value: 10 psi to 0.6895 bar gives 0.06895, so
        // the second element, 20, must become 1.379.
        EXPECT_FLOAT_EQ(a[0], c.value * factor);
        EXPECT_FLOAT_EQ(a[1], 2.0F * c.value * factor);
        ASSERT_EQ(b.size(), 1U) << "each array keeps its own length";
        EXPECT_FLOAT_EQ(b[0], c.value * factor);
    }
}

// By default the product is formed in float with a float factor. With doublePressureFactors it is
// formed in double and rounded to float once at the end, which can differ in the last bit, so the
// comparisons here are exact and not approximate.
TEST(CurveProcessingTest, DoubleFactorsRoundOnce) {
    CurveOptions later;
    later.doublePressureFactors = true;
    const float value = 1.1F;  // a value whose product rounds differently in float
    const float doubled = ConvertPressure(value, kUnitsPsi, kUnitsBar, later);
    const float single = ConvertPressure(value, kUnitsPsi, kUnitsBar);
    EXPECT_EQ(doubled, static_cast<float>(static_cast<double>(value) * 0.06895));
    EXPECT_EQ(single, value * 0.06895F);
    EXPECT_NE(doubled, single);
}

TEST(CurveProcessingTest, CurveExtentCoversBothCurvesOverTheirCommonLength) {
    DiagCurveSet curves{{1, 5, 3}, {10, 20, 30}, {-2, 4}, {50, 0}};
    // A1 and A2 are x and y of the first curve, A3 and A4 those of the second. Here the second
    // curve supplies the smallest x, -2, and both y limits, 0 and 50, while the largest x, 5,
    // comes from the first.
    CurveBounds b = CurveExtent(curves);
    EXPECT_EQ(b.minX, -2);
    EXPECT_EQ(b.maxX, 5);
    EXPECT_EQ(b.minY, 0);
    EXPECT_EQ(b.maxY, 50);

    // The second curve has a valid point (3, 4), yet an empty first curve is enough to make the
    // result all 0.
    EXPECT_EQ(CurveExtent({{}, {1, 2}, {3}, {4}}).maxY, 0) << "no first curve: all 0";

    // Nine x and ten y: the tenth y has no x and does not count.
    DiagCurveSet uneven{Values(9, 1.0F), Values(9, 2.0F), {}, {}};
    uneven.A2.push_back(99.0F);
    EXPECT_EQ(CurveExtent(uneven).maxY, 2.0F);
    // Ten x and nine y: the tenth x has no y.
    DiagCurveSet shortY{Values(9, 1.0F), Values(9, 2.0F), {7.0F}, {}};
    shortY.A1.push_back(-40.0F);
    EXPECT_EQ(CurveExtent(shortY).minX, 1.0F);
    EXPECT_EQ(CurveExtent(shortY).maxX, 1.0F) << "A3 without A4 adds nothing";
}

TEST(CurveProcessingTest, CurveExtentOfEachSlotStore) {
    ResetDiagnostics();
    // The stores start at x = 1, 3 and 5, so the smallest x, 2 * slot + 1, tells which store
    // SlotCurves picked for slots 0, 1 and 2.
    Diagnostics().diagCurves = {{1}, {2}, {}, {}};
    Diagnostics().diagSaveCurves = {{3}, {4}, {}, {}};
    Diagnostics().diagCompareCurves = {{5}, {6}, {}, {}};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(CurveExtent(SlotCurves(slot)).minX, static_cast<float>(2 * slot + 1));
    }
    ResetDiagnostics();
}

// The friction is half the gap between the two arrays at the middle index: q[4] is 21 against 18
// in p, so 3 / 2 = 1.5. The spring range is estimated only when the lower spring passed in asks
// for it: a negative value does, 0 does not unless estimateSpringAtZero is set.
TEST(CurveProcessingTest, FrictionAndSpringRangeEstimate) {
    const Values p{10, 12, 14, 16, 18, 20, 22, 24, 26};
    Values q = p;
    q[4] += 3.0F;
    q[0] += 2.0F;
    float friction = -1.0F;
    float lower = 0.0F;
    float upper = 77.0F;
    EstimateFrictionAndSpringRange(p, q, friction, lower, upper);
    EXPECT_FLOAT_EQ(friction, 1.5F);
    EXPECT_EQ(lower, 0.0F) << "a lower spring of 0 stays";
    EXPECT_EQ(upper, 77.0F);

    // A negative lower spring requests the estimate. The start value 11 is the mean of 10 and 12,
    // the end value 26 is the same in both arrays, and the margin widens the range on both sides.
    lower = -1.0F;
    EstimateFrictionAndSpringRange(p, q, friction, lower, upper);
    // a = 11, b = 26: margin 1.5.
    EXPECT_FLOAT_EQ(lower, 9.5F);
    EXPECT_FLOAT_EQ(upper, 27.5F);

    CurveOptions later;
    later.estimateSpringAtZero = true;
    lower = 0.0F;
    EstimateFrictionAndSpringRange(p, q, friction, lower, upper, later);
    EXPECT_FLOAT_EQ(lower, 9.5F);

    // The outputs are preset to values that are not results, so that an overwrite and an untouched
    // variable can be told apart in the checks that follow.
    friction = 0.5F;
    lower = -1.0F;
    upper = 3.0F;
    EstimateFrictionAndSpringRange(p, p, friction, lower, upper);
    EXPECT_EQ(friction, 0.0F) << "equal halves";

    friction = 0.5F;
    lower = -1.0F;
    upper = 3.0F;
    // One array of nine and one of eight values: the shorter one decides that there is too little
    // data.
    const Values eight(p.begin(), p.end() - 1);
    EstimateFrictionAndSpringRange(p, eight, friction, lower, upper);
    EXPECT_EQ(friction, 0.5F) << "fewer than nine values leave everything as passed";
    EXPECT_EQ(lower, -1.0F);
    EXPECT_EQ(upper, 3.0F);
}

struct FlatCase {
    const char* name;
    Values x;
    Values y;
    Values wantX;
    Values wantY;
};

// A point is dropped when its x differs from the x just before it in the input by 0.005 or less,
// whether or not that neighbour was kept. So 1.000, 1.004, 1.008, 1.012 shrink to 1.000 alone,
// although 1.012 lies 0.012 from the point kept. Falling steps count by their size, and surplus
// values of the longer array are cut off.
TEST(CurveProcessingTest, RemoveFlatPointsComparesInputNeighbours) {
    const float exact = 1.0F + 0.005F;
    // The next larger float after the limit, so the two boundary cases lie one representable step
    // apart.
    const float above = std::nextafter(exact, 2.0F);
    const FlatCase cases[] = {
        {"steps below 0.005 all drop", {1.000F, 1.004F, 1.008F, 1.012F}, {1, 2, 3, 4}, {1.0F}, {1}},
        {"exactly 0.005 drops", {1.0F, exact}, {1, 2}, {1.0F}, {1}},
        {"just above 0.005 stays", {1.0F, above}, {1, 2}, {1.0F, above}, {1, 2}},
        {"falling steps stay", {3, 2, 2.001F, 1}, {1, 2, 3, 4}, {3, 2, 1}, {1, 2, 4}},
        {"empty", {}, {}, {}, {}},
        {"y shorter than x", {1, 2, 3}, {5, 6}, {1, 2}, {5, 6}},
        {"x shorter than y", {1, 2}, {5, 6, 7}, {1, 2}, {5, 6}},
    };
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(c.name);
        Values x = c.x;
        Values y = c.y;
        RemoveFlatPoints(x, y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

// Even windows cannot be centred and reach one further to the left: 4 covers i - 2 to i + 1.
struct WindowCase {
    int window;
    int from;  // the window's first and last index relative to i
    int to;
};

// A span of 6 keeps three values untouched at each end, whatever the window, so of ten values only
// indices 3 to 6 are averaged and of six values none. For window 3 at index 4 the result is (9 +
// 16 + 25) / 3, about 16.67.
TEST(CurveProcessingTest, MovingAverageWindowsWithSpanSix) {
    const WindowCase cases[] = {{2, -1, 0}, {3, -1, 1}, {4, -2, 1}, {5, -2, 2}, {6, -3, 2}};
    Values ramp;
    for (int i = 0; i < 10; ++i) {
        // Squares, because a centred average over evenly rising values would return the value
        // itself and hide a missing step.
        ramp.push_back(static_cast<float>(i * i));
    }
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        Values values = ramp;
        MovingAverage(values, c.window, 6);
        for (int i = 0; i < 10; ++i) {
            if (i < 3 || i > 6) {
                EXPECT_EQ(values[i], ramp[i]) << "the ends stay, index " << i;
                continue;
            }
            double sum = 0;
            for (int k = i + c.from; k <= i + c.to; ++k) {
                // Sums the untouched input; an average that read neighbours already smoothed would
                // fail here.
                sum += ramp[k];
            }
            EXPECT_FLOAT_EQ(values[i], static_cast<float>(sum / c.window)) << "index " << i;
        }
        Values six(ramp.begin(), ramp.begin() + 6);
        MovingAverage(six, c.window, 6);
        EXPECT_EQ(six, Values(ramp.begin(), ramp.begin() + 6)) << "six values stay";
    }
}

// The scratch store must be declared before the settings, which are initialised from it. Tests
// change the store after construction and expect the same m_settings object to return the new
// values.
class CurveProcessingSettingsTest : public ::testing::Test {
protected:
    diag_test::DiagScratch m_scratch;
    DiagSettings m_settings{m_scratch.Settings()};
};

// With 5 percent of the range 10 to 90 the band is 4 wide at both ends, so y from 14 to 86
// remains, both limits included, and x is cut along with it: 14 belongs to 1.4.
TEST_F(CurveProcessingSettingsTest, ProcessSignatureKeepsTheBandInsideTheRange) {
    m_scratch.SetDiag("ThresholdPercentage", "5");
    CurvePair in;
    for (int y = 10; y <= 90; y += 2) {
        in.x.push_back(static_cast<float>(y) / 10.0F);
        in.y.push_back(static_cast<float>(y));
    }
    CurvePair out1;
    CurvePair out2;
    ProcessSignature(in, out1, in, out2, kExtSignatureFirmware, 10.0F, 90.0F, m_settings);
    ASSERT_FALSE(out1.y.empty());
    EXPECT_EQ(out1.y.front(), 14.0F);
    EXPECT_EQ(out1.y.back(), 86.0F);
    EXPECT_EQ(out1.x.front(), 1.4F);
    EXPECT_EQ(out2.y, out1.y);

    // The outputs still hold the points of the call before, so this also checks that old content
    // is cleared.
    ProcessSignature(in, out1, in, out2, kExtSignatureFirmware, 50.0F, 50.0F, m_settings);
    EXPECT_TRUE(out1.x.empty()) << "low = high: no value lies between";
    EXPECT_TRUE(out2.y.empty());

    ProcessSignature(in, out1, in, out2, kExtSignatureFirmware - 1, 50.0F, 50.0F, m_settings);
    EXPECT_EQ(out1.y, in.y) << "older firmware: copies";
}

// Where ProcessSignature keeps the middle, this function collects the part near the start of the
// stroke and returns it backwards, from the last point inside the band to the first. Whether the
// stroke rises or falls follows from its two ends, so equal ends give nothing. On older firmware
// both outputs end up empty, whereas ProcessSignature copies its input.
TEST_F(CurveProcessingSettingsTest, ProcessSignature2ScansTheLoopEnd) {
    m_scratch.SetDiag("ThresholdPercentage", "10");
    // Rising curve, low 0, high 100, band 10: the last index below 10 is 2.
    const CurvePair rising{{1, 2, 3, 4, 5}, {0, 5, 9, 50, 100}};
    const CurvePair flat{{1, 2, 3}, {40, 7, 40}};
    CurvePair out1;
    CurvePair out2;
    ProcessSignature2(rising, out1, flat, out2, kExtSignatureFirmware, 0.0F, 100.0F, m_settings);
    EXPECT_EQ(out1.x, (Values{3, 2, 1}));
    EXPECT_EQ(out1.y, (Values{9, 5, 0}));
    EXPECT_TRUE(out2.x.empty()) << "equal ends: nothing";

    const CurvePair falling{{5, 4, 3, 2}, {100, 95, 40, 0}};
    ProcessSignature2(falling, out1, falling, out2, kExtSignatureFirmware, 0.0F, 100.0F,
                      m_settings);
    // For a falling curve the band lies at the high end: above 100 - 10 = 90 are 100 and 95,
    // returned in reverse order.
    EXPECT_EQ(out1.y, (Values{95, 100}));

    ProcessSignature2(rising, out1, falling, out2, kExtSignatureFirmware - 1, 0.0F, 100.0F,
                      m_settings);
    EXPECT_TRUE(out1.x.empty() && out2.x.empty()) << "older firmware: empty";
}

struct CropCase {
    const char* name;
    bool second;
    Values x;
    Values y;
    // The turn must lie below this index to be used; the limit may be larger than the array.
    std::size_t limit;
    std::size_t wantDropped;
    bool lenient = false;
};

// The turn is where the pressure reverses. In the first curve 5, 4, 3, 2, 3 ... the lowest
// pressure sits at index 3, so three points go and the turn itself becomes the first point. The
// second curve is mirrored: its turn is the peak, index 2 in 1, 2, 3, 2, 1. Without a turn nothing
// is dropped.
TEST(CurveProcessingTest, CropLoopStartDropsThePointsBeforeTheTurn) {
    const CropCase cases[] = {
        {"first curve: turn at 3",
         false,
         {5, 4, 3, 2, 3, 4, 5, 6},
         {9, 8, 7, 6, 7, 8, 9, 10},
         8,
         3},
        {"turn at the limit is passed over",
         false,
         {5, 4, 3, 2, 3, 4, 5, 6},
         {9, 8, 7, 6, 7, 8, 9, 10},
         3,
         2},
        {"never at 1", false, {5, 4, 3, 2, 3, 4, 5, 6}, {9, 8, 7, 6, 7, 8, 9, 10}, 2, 0},
        {"pressure only rising: no turn", false, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 9, 0},
        {"two points", false, {5, 4}, {9, 8}, 9, 0},
        {"second curve: turn at 2", true, {1, 2, 3, 2, 1}, {90, 91, 92, 91, 10}, 9, 2},
        {"flat step before: no turn", false, {4, 4, 3, 4, 5}, {9, 8, 7, 8, 10}, 9, 0},
        {"flat step before, later rule: turn",
         false,
         {4, 4, 3, 4, 5},
         {9, 8, 7, 8, 10},
         9,
         2,
         true},
        {"y longer than x", false, {5, 4, 3, 2, 3, 4, 5, 6}, {9, 8, 7, 6, 7, 8, 9, 10, 11}, 9, 3},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.name);
        Values x = c.x;
        Values y = c.y;
        CurveOptions options;
        // The strict rule finds no turn in 4, 4, 3, 4, 5 because of the equal pair before the low
        // point; the lenient rule accepts it.
        options.lenientLoopTurn = c.lenient;
        if (c.second) {
            CropLoopStart2(x, y, c.limit, options);
        } else {
            CropLoopStart1(x, y, c.limit, options);
        }
        // The expected arrays are tails of the input, so x and y must lose the same leading
        // points. A y longer than x keeps its extra last value.
        EXPECT_EQ(x, Values(c.x.begin() + static_cast<long>(c.wantDropped), c.x.end()));
        EXPECT_EQ(y, Values(c.y.begin() + static_cast<long>(c.wantDropped), c.y.end()));
    }
}

// An extended signature whose first stroke starts with a loop and has a flat run.
DiagCurveSet LoopedSignature() {
    DiagCurveSet set;
    // The pressure falls from 5 to 2 and then rises, which forms the loop. The step from 2 to
    // 2.001 is below 0.005, so exactly one point counts as flat.
    const float x1[] = {5, 4, 3, 2, 2.001F, 3, 4, 5, 6, 7, 8, 9, 10};
    const float y1[] = {3, 2, 1, 0, 0.5F, 10, 20, 30, 40, 50, 60, 70, 100};
    set.A1.assign(std::begin(x1), std::end(x1));
    set.A2.assign(std::begin(y1), std::end(y1));
    for (int i = 0; i < 10; ++i) {
        set.A3.push_back(20.0F - static_cast<float>(i));
        set.A4.push_back(100.0F - 10.0F * static_cast<float>(i));
    }
    return set;
}

// The same signature goes through with smoothing off, with too old a firmware, with smoothing but
// no crop, and with both. Each stage relies on the settings left by the stage before, so the order
// of the blocks matters.
TEST_F(CurveProcessingSettingsTest, SmoothExtendedSignatureFollowsItsSettings) {
    const DiagCurveSet original = LoopedSignature();
    const SlotRecordInfo slot{kExtSignatureFirmware, 0.0F, 100.0F};

    m_scratch.SetDiag("Smooth", "0");
    DiagCurveSet plot = original;
    SmoothExtendedSignature(plot, slot, m_settings);
    EXPECT_EQ(plot, original) << "Smooth 0: nothing";

    m_scratch.SetDiag("Smooth", "1");
    SmoothExtendedSignature(plot, {kExtSignatureFirmware - 1, 0.0F, 100.0F}, m_settings);
    EXPECT_EQ(plot, original) << "firmware 30104: drawn as recorded";
    EXPECT_EQ(m_scratch.GetDiag("ThresholdPercentage"), "<none>");

    // 9 is above the largest window and is read as 6, which the average below depends on.
    m_scratch.SetDiag("AveragingSize", "9");
    m_scratch.SetDiag("CropExtLoopPoint", "0");
    SmoothExtendedSignature(plot, slot, m_settings);
    EXPECT_EQ(plot.A1.size(), original.A1.size() - 1) << "the flat point went";
    EXPECT_EQ(plot.A1.front(), 5.0F) << "the loop stays with CropExtLoopPoint 0";
    // Window 6 at index 3 of the cleaned curve 5, 4, 3, 2, 3, 4, ...: t[0..5] / 6.
    EXPECT_FLOAT_EQ(plot.A1[3], (5 + 4 + 3 + 2 + 3 + 4) / 6.0F);

    m_scratch.SetDiag("AveragingSize", "1");
    m_scratch.SetDiag("CropExtLoopPoint", "1");
    m_scratch.SetDiag("ThresholdPercentage", "0");
    // The previous call changed the plot in place, so it is restored before the next run.
    plot = original;
    SmoothExtendedSignature(plot, slot, m_settings);
    EXPECT_EQ(m_scratch.GetDiag("ThresholdPercentage"), "5") << "written back";
    // 13 samples less the flat one leave 12; fewer than that means cropping took place as well.
    EXPECT_LT(plot.A1.size(), original.A1.size() - 1) << "the loop start was cropped";
    EXPECT_EQ(plot.A1.size(), plot.A2.size());
    EXPECT_EQ(plot.A3.size(), plot.A4.size());
}

// The first checks run before anything is stored and so show the defaults. The averaging size is
// limited to 2 to 6 when read, and text such as "yes" does not switch smoothing on. A threshold
// that is not usable is replaced by 5, and the replacement is also written to the store, while a
// valid 7.5 stays as it was.
TEST_F(CurveProcessingSettingsTest, SettingsDefaultsAndClamps) {
    EXPECT_TRUE(m_settings.Smooth());
    EXPECT_EQ(m_settings.AveragingSize(), 3);
    EXPECT_TRUE(m_settings.CropExtLoop());
    EXPECT_TRUE(m_settings.DisplaySigDataNAResult());
    m_scratch.SetDiag("Smooth", "yes");
    EXPECT_FALSE(m_settings.Smooth());
    m_scratch.SetDiag("AveragingSize", "1");
    EXPECT_EQ(m_settings.AveragingSize(), 2);
    m_scratch.SetDiag("AveragingSize", "9");
    EXPECT_EQ(m_settings.AveragingSize(), 6);
    m_scratch.SetDiag("ThresholdPercentage", "7.5");
    EXPECT_FLOAT_EQ(m_settings.ThresholdPercentage(), 7.5F);
    EXPECT_EQ(m_scratch.GetDiag("ThresholdPercentage"), "7.5");
    m_scratch.SetDiag("ThresholdPercentage", "-3");
    EXPECT_FLOAT_EQ(m_settings.ThresholdPercentage(), 5.0F);
    EXPECT_EQ(m_scratch.GetDiag("ThresholdPercentage"), "5");
}

struct NotAvailableCase {
    const char* name;
    float upper;
    float lower;
    float supply;
    int units;
    bool gate;
    bool want;
};

// The result counts as not available when the range is narrower than 5 psi, the upper end exceeds
// the supply, or an end is negative. The narrow limit follows the unit: 5 * 0.06895 = 0.34475 bar,
// so 0.5 - 0.2 = 0.3 is too narrow and 0.9 - 0.2 = 0.7 is not. A supply of 0 skips the supply
// check, and a closed gate gives false even for a narrow range.
TEST_F(CurveProcessingSettingsTest, SpringRangeNotAvailable) {
    const NotAvailableCase cases[] = {
        {"good range", 15, 3, 30, kUnitsPsi, true, false},
        {"range below 5 psi", 7, 3, 30, kUnitsPsi, true, true},
        {"range below 0.34475 bar", 0.5F, 0.2F, 3, kUnitsBar, true, true},
        {"range above 0.34475 bar", 0.9F, 0.2F, 3, kUnitsBar, true, false},
        {"upper above supply", 35, 3, 30, kUnitsPsi, true, true},
        {"supply unknown", 35, 3, 0, kUnitsPsi, true, false},
        {"negative lower", 15, -1, 30, kUnitsPsi, true, true},
        {"gate closed", 7, 3, 30, kUnitsPsi, false, false},
    };
    for (const NotAvailableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The function expects the upper end first and the lower end second.
        const Values result{c.upper, c.lower, 1, 1};
        EXPECT_EQ(IsSpringRangeNotAvailable(result, c.supply, c.units, c.gate, m_settings), c.want);
    }
    m_scratch.SetDiag("DisplaySigDataNAResult", "0");
    // The same 7 to 3 range that is not available in the table is accepted once the setting is
    // off.
    EXPECT_FALSE(IsSpringRangeNotAvailable(Values{7, 3}, 30, kUnitsPsi, true, m_settings));
}

}  // namespace kv::appkit::curve_processing_test
