/*
 * Checks the chart's axis arithmetic, clipping and drawing against pixel positions that can be
 * worked out by hand. The charts share the plot rectangle kRect, 400 pixels wide and 300 high, so
 * a time axis of -300 to 0 gives 4/3 pixel per second and a left axis of 0 to 24 gives 12.5 pixels
 * per unit. The scale tests read ranges and steps back from the chart, while the drawing tests
 * hand it a RecordingPainter and compare the recorded calls. Plot rectangle and axis ranges are
 * set before drawing, because the expected pixels follow from both.
 */
#include "trend/CTrendChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RecordingPainter.h"

namespace kv::appkit {
namespace {

using test::PaintCall;
using test::RecordingPainter;

// Many expectations below are literal coordinates derived from these four numbers, so a change
// here means working them out again. Left plus right is 600, which is where the 600 in the centred
// text positions comes from.
constexpr TrendRect kRect{100, 50, 500, 350};

CTrendChart ChartOnRect() {
    CTrendChart chart;
    chart.SetPlotRect(kRect.left, kRect.top, kRect.right, kRect.bottom);
    return chart;
}

// One input range for NiceScale with the rounded ends, grid step and label step it must give.
struct NiceCase {
    const char* name;
    float min;
    float max;
    float wantMin;
    float wantMax;
    float wantGrid;
    float wantLabel;
};

// The wanted grid step is about a fifteenth of the span, rounded to a nice number, and the ends
// move outward to multiples of it. For 0.3 to 2.9 the span 2.6 wants 0.173, which becomes 0.2, so
// the ends go to 0.2 and 3.0. That makes 14 grid steps, too many to label, so the label step
// doubles to 0.4.
TEST(CTrendChartTest, NiceScaleRoundsRangesAndPicksSteps) {
    const std::vector<NiceCase> cases{
        {"minus 300 to 0", -300.0f, 0.0f, -300.0f, 0.0f, 20.0f, 40.0f},
        {"0 to 24", 0.0f, 24.0f, 0.0f, 24.0f, 2.0f, 4.0f},
        {"0 to 23.99 rounds the max up", 0.0f, 23.99f, 0.0f, 24.0f, 2.0f, 4.0f},
        {"swapped ends", 24.0f, 0.0f, 0.0f, 24.0f, 2.0f, 4.0f},
        {"equal ends", 5.0f, 5.0f, 5.0f, 5.01f, 0.01f, 0.01f},
        {"0.3 to 2.9", 0.3f, 2.9f, 0.2f, 3.0f, 0.2f, 0.4f},
    };
    for (const NiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTrendChart chart = ChartOnRect();
        chart.NiceScale(CTrendChart::kLeftAxis, c.min, c.max);
        const AxisRange got = chart.GetAxisRange(CTrendChart::kLeftAxis);
        EXPECT_NEAR(got.min, c.wantMin, 1e-4);
        EXPECT_NEAR(got.max, c.wantMax, 1e-4);
        EXPECT_FLOAT_EQ(got.gridStep, c.wantGrid);
        EXPECT_FLOAT_EQ(got.labelStep, c.wantLabel);
        // The left scale is negative because pixel rows grow downward while values grow upward: 0
        // to 24 gives -300 / 24 = -12.5 pixels per unit.
        EXPECT_FLOAT_EQ(chart.Scale(CTrendChart::kLeftAxis), -300.0f / (got.max - got.min));
    }
}

TEST(CTrendChartTest, NiceScaleBeyondTheTableUsesATenthOfTheWantedStep) {
    CTrendChart chart = ChartOnRect();
    chart.NiceScale(CTrendChart::kLeftAxis, 0.0f, 4000.0f);
    const AxisRange got = chart.GetAxisRange(CTrendChart::kLeftAxis);
    // 4000 * 0.06666667 is about 266.7, so the grid step expected below is about 26.67 rather than
    // a round number.
    const float f = 4000.0f * 0.06666667f;
    EXPECT_FLOAT_EQ(got.gridStep, f * 0.1f);
    EXPECT_FLOAT_EQ(got.min, 0.0f);
    const float steps = got.max / got.gridStep;
    EXPECT_NEAR(steps, std::round(steps), 1e-3) << "the max is a multiple of the step";
    EXPECT_NEAR(got.max, 4000.0f, 0.01f);
    // 4000 / 26.67 gives 149 or 150 steps, halved four times to at most ten labels.
    EXPECT_FLOAT_EQ(got.labelStep, got.gridStep * 16.0f);
}

TEST(CTrendChartTest, SetAxisRangeCorrectsEqualEndsZeroStepsAndOrder) {
    CTrendChart chart = ChartOnRect();
    // Equal ends would make the scale divide by zero, so the high end is moved up by 0.001, and
    // steps of 0 become 0.001 too.
    chart.SetAxisRange(CTrendChart::kLeftAxis, 5.0f, 5.0f, 0.0f, 0.0f);
    AxisRange got = chart.GetAxisRange(CTrendChart::kLeftAxis);
    EXPECT_FLOAT_EQ(got.min, 5.0f);
    EXPECT_FLOAT_EQ(got.max, 5.001f);
    EXPECT_FLOAT_EQ(got.gridStep, 0.001f);
    EXPECT_FLOAT_EQ(got.labelStep, 0.001f);

    // Reversed ends are put in order and negative steps lose their sign. The time scale is then
    // 400 / 10 = 40 pixels per second, positive because time runs to the right.
    chart.SetAxisRange(CTrendChart::kTimeAxis, 10.0f, 0.0f, -2.0f, -4.0f);
    got = chart.GetAxisRange(CTrendChart::kTimeAxis);
    EXPECT_FLOAT_EQ(got.min, 0.0f);
    EXPECT_FLOAT_EQ(got.max, 10.0f);
    EXPECT_FLOAT_EQ(got.gridStep, 2.0f);
    EXPECT_FLOAT_EQ(got.labelStep, 4.0f);
    EXPECT_FLOAT_EQ(chart.Scale(CTrendChart::kTimeAxis), 40.0f);

    chart.SetAxisRange(3, 1.0f, 2.0f, 1.0f, 1.0f);  // no such axis: ignored
    EXPECT_FLOAT_EQ(chart.GetAxisRange(CTrendChart::kTimeAxis).max, 10.0f);
}

TEST(CTrendChartTest, PixelToValueInvertsTheLeftScale) {
    CTrendChart chart = ChartOnRect();
    chart.SetAxisRange(CTrendChart::kLeftAxis, 0.0f, 24.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(chart.PixelToValue(350), 0.0f);
    EXPECT_FLOAT_EQ(chart.PixelToValue(50), 24.0f);
    // Row 200 lies 150 pixels above the bottom row 350, and 150 / 12.5 = 12.
    EXPECT_FLOAT_EQ(chart.PixelToValue(200), 12.0f);
}

TEST(CTrendChartTest, LabelFormatsFollowStepAndMax) {
    struct Case {
        float step;
        float max;
        const char* time;
        const char* value;
    };
    // The step sets the decimals: none at 1, one at 0.5, two at 0.05. With decimals, a time label
    // is also one character narrower when the axis maximum is 99 instead of 100; value labels keep
    // a width of 7 and take no maximum.
    const std::vector<Case> cases{{1.0f, 100.0f, "%7.0f", "%7.0f"},
                                  {0.5f, 100.0f, "%7.1f", "%7.1f"},
                                  {0.5f, 99.0f, "%6.1f", "%7.1f"},
                                  {0.05f, 100.0f, "%7.2f", "%7.2f"},
                                  {0.05f, 99.0f, "%6.2f", "%7.2f"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.max));
        EXPECT_STREQ(TimeLabelFormat(c.step, c.max), c.time);
        EXPECT_STREQ(ValueLabelFormat(c.step), c.value);
    }
}

TEST(CTrendChartTest, PixelsRoundByAddingAHalfAndTruncating) {
    EXPECT_EQ(ToPixel(2.49f), 2);
    EXPECT_EQ(ToPixel(2.5f), 3);
    EXPECT_EQ(ToPixel(-0.4f), 0);  // truncated toward zero
    // -2.0 + 0.5 is -1.5, which truncates to -1, so negative values do not round to the nearest
    // pixel.
    EXPECT_EQ(ToPixel(-2.0f), -1);
    // Converting a NaN to int is undefined in C++, so the function has to return a fixed number
    // for it, here one far outside the plot.
    EXPECT_EQ(ToPixel(std::nanf("")), -1000000000);
}

TEST(CTrendChartTest, GridDrawsLinesLabelsAndTitlesWhereTheyBelong) {
    CTrendChart chart = ChartOnRect();
    chart.SetFlags(18);
    chart.SetAxisRange(CTrendChart::kTimeAxis, -300.0f, 0.0f, 20.0f, 40.0f);
    chart.SetAxisRange(CTrendChart::kLeftAxis, 0.0f, 24.0f, 2.0f, 4.0f);
    chart.SetAxisTitle(CTrendChart::kTimeAxis, "Time (sec.)");
    chart.SetAxisTitle(CTrendChart::kLeftAxis, "     (mA)");
    RecordingPainter dc;
    chart.DrawGrid(dc);

    const auto fills = dc.Of(PaintCall::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    // FillAndFrame leaves out the right and bottom edge, so the chart passes 501 and 351 to get
    // the frame onto column 500 and row 350.
    EXPECT_EQ(fills[0].rect, (TrendRect{100, 50, 501, 351}));
    EXPECT_EQ(fills[0].frame, kTrendLightGrey);
    // -300 to 0 in steps of 20 makes 16 lines and 0 to 24 in steps of 2 makes 13, both ends
    // counted.
    EXPECT_EQ(dc.Of(PaintCall::Kind::Line).size(), 16u + 13u);  // time grid and left grid

    // Time labels every 40 s from -300, 30 pixels left of their line, 10 below the plot.
    EXPECT_EQ(dc.TextAt("   -300"), (TrendPoint{70, 360}));
    EXPECT_EQ(dc.TextAt("   -260"),
              (TrendPoint{ToPixel(40.0f * 400.0f / 300.0f + 100.0f) - 30, 360}));
    EXPECT_EQ(dc.TextAt("    -20"),
              (TrendPoint{ToPixel(280.0f * 400.0f / 300.0f + 100.0f) - 30, 360}));
    // Time labels run from -300 in steps of 40 and end at -20, since the next one, 20, is past the
    // axis. TextAt returns the first match, so a stray time label at 0 could show up here with row
    // 360.
    EXPECT_EQ(dc.TextAt("      0").y, 350 - 10) << "the first left label, not a time label at 0";
    EXPECT_EQ(dc.TextAt("Time (sec.)"), (TrendPoint{(600 - 11 * 7) / 2, 360 + 16}));
    // Left labels 50 pixels left of the plot, 10 above their row; the title a line above the last.
    EXPECT_EQ(dc.TextAt("     12"), (TrendPoint{50, 200 - 10}));
    EXPECT_EQ(dc.TextAt("     24"), (TrendPoint{50, 50 - 10}));
    // "     (mA)" runs 63 pixels here, wider than the 50-pixel column: it is drawn without its
    // leading blanks, ending 2 pixels left of the plot instead of running into it.
    EXPECT_EQ(dc.TextAt("(mA)"), (TrendPoint{100 - 2 - 4 * 7, 40 - 16}));
}

// The left axis title starts in the label column when it fits there, and otherwise ends just
// left of the plot without its leading blanks, so that nothing laid over the plot's top edge
// covers it.
TEST(CTrendChartTest, TheLeftTitleEndsLeftOfThePlot) {
    const struct {
        const char* title;
        const char* shown;
        int left;
    } cases[] = {
        {"(mA)", "(mA)", 50},                          // 28 pixels: fits the column
        {"  (mA)", "  (mA)", 50},                      // 42 pixels: ends at 92
        {"       (inch)", "(inch)", 100 - 2 - 6 * 7},  // 91 pixels with its blanks
        {"This title is far too long", "This title is far too long", 0},  // no room at all
    };
    for (const auto& c : cases) {
        CTrendChart chart = ChartOnRect();
        chart.SetAxisRange(CTrendChart::kTimeAxis, -300.0f, 0.0f, 20.0f, 40.0f);
        chart.SetAxisRange(CTrendChart::kLeftAxis, 0.0f, 24.0f, 2.0f, 4.0f);
        chart.SetAxisTitle(CTrendChart::kLeftAxis, c.title);
        RecordingPainter dc;
        chart.DrawGrid(dc);
        // A title starting at column 50 may reach column 98, two pixels before the plot. The inch
        // title would end at 141, so it loses its blanks and starts at 98 - 42 = 56. The long one
        // needs 182 pixels even without blanks to drop, so its start is held at 0.
        EXPECT_EQ(dc.TextAt(c.shown).x, c.left) << c.title;
    }
}

TEST(CTrendChartTest, RightLabelsOfADoubledRangeSitOnTheLeftRows) {
    CTrendChart chart = ChartOnRect();
    chart.SetAxisRange(CTrendChart::kTimeAxis, -300.0f, 0.0f, 20.0f, 40.0f);
    chart.SetAxisRange(CTrendChart::kLeftAxis, 0.0f, 24.0f, 2.0f, 4.0f);
    chart.SetAxisRange(CTrendChart::kRightAxis, 0.0f, 48.0f, 2.0f, 4.0f);
    // Fits the right steps to the left grid by the ratio of the spans: 48 / 24 = 2, so the label
    // step becomes 4 * 2 = 8. Without this the right labels would fall between the left rows as
    // well.
    chart.ScaleRightAxis();
    chart.EnableRightAxis(true);
    chart.SetAxisTitle(CTrendChart::kRightAxis, "     (V)");
    EXPECT_FLOAT_EQ(chart.GetAxisRange(CTrendChart::kRightAxis).labelStep, 8.0f);
    RecordingPainter dc;
    chart.DrawGrid(dc);

    int rightLabels = 0;
    for (const PaintCall& call : dc.Of(PaintCall::Kind::Text)) {
        // Right labels start at column 501, one pixel past the plot; the axis title shares that
        // column and is skipped because it is not a number.
        if (call.rect.left != 501 || call.text == "     (V)") {
            continue;
        }
        ++rightLabels;
        const float value = std::stof(call.text);
        char left[16];
        std::snprintf(left, sizeof left, "%7.0f", static_cast<double>(value / 2.0f));
        SCOPED_TRACE(call.text);
        // A right value v sits on the row of the left value v / 2, for example 24 beside 12.
        EXPECT_EQ(dc.TextAt(left), (TrendPoint{50, call.rect.top}));
    }
    EXPECT_EQ(rightLabels, 7);  // 0, 8, ..., 48
    EXPECT_EQ(dc.TextAt("     (V)"), (TrendPoint{501, 40 - 16}));
}

// A segment and what ClipSegment must make of it. The ends are compared just for visible segments,
// so the others leave them empty.
struct ClipCase {
    const char* name;
    TrendPoint p1;
    TrendPoint p2;
    bool visible;
    TrendPoint end1;
    TrendPoint end2;
    const char* failure;
};

// Crossing points are interpolated and rounded with a half going up. From (50, 400) to (550, 0)
// the line meets row 350 at 112.5, giving 113, and row 50 at 487.5, giving 488. An edge crossing
// counts only if it lies on the rectangle: from (300, 200) to (0, 40), row 50 is met at column
// 18.75, so the left edge is used, at row 93. With both ends outside, the order may turn round, as
// the horizontal case shows.
TEST(CTrendChartTest, ClipSegmentKeepsTheVisiblePart) {
    const std::vector<ClipCase> cases{
        {"inside", {200, 100}, {300, 200}, true, {200, 100}, {300, 200}, ""},
        {"out through the top", {300, 200}, {400, 0}, true, {300, 200}, {375, 50}, ""},
        {"out through the bottom", {300, 200}, {400, 400}, true, {300, 200}, {375, 350}, ""},
        {"out through the left", {300, 200}, {0, 100}, true, {300, 200}, {100, 133}, ""},
        {"out through the right", {300, 200}, {600, 300}, true, {300, 200}, {500, 267}, ""},
        {"first end outside", {400, 0}, {300, 200}, true, {375, 50}, {300, 200}, ""},
        {"corner: top misses, left taken", {300, 200}, {0, 40}, true, {300, 200}, {100, 93}, ""},
        {"through the corner: top first", {300, 250}, {0, -50}, true, {300, 250}, {100, 50}, ""},
        {"inside end on the top edge", {300, 50}, {300, 400}, true, {300, 50}, {300, 350}, ""},
        {"both out, crossing", {50, 400}, {550, 0}, true, {113, 350}, {488, 50}, ""},
        {"both out, horizontal", {0, 200}, {600, 200}, true, {500, 200}, {100, 200}, ""},
        {"both out, vertical", {300, 400}, {300, 0}, true, {300, 350}, {300, 50}, ""},
        {"both out, missing", {0, 100}, {100, 0}, false, {}, {}, ""},
        {"both left", {0, 0}, {50, 400}, false, {}, {}, ""},
        {"vertical, one inside", {300, 200}, {300, 0}, true, {300, 200}, {300, 50}, ""},
        {"horizontal, one inside", {300, 200}, {0, 200}, true, {300, 200}, {100, 200}, ""},
        {"equal ends inside", {200, 200}, {200, 200}, true, {200, 200}, {200, 200}, ""},
        {"equal ends outside", {0, 0}, {0, 0}, false, {}, {}, ""},
        {"corner point and beyond",
         {100, 50},
         {50, 20},
         false,
         {},
         {},
         "ERROR:GetOnePoint. Points are out of rect"},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipOutcome got = ClipSegment(c.p1, c.p2, kRect);
        EXPECT_EQ(got.visible, c.visible);
        EXPECT_EQ(got.failure, c.failure);
        if (c.visible) {
            EXPECT_EQ(got.end1, c.end1);
            EXPECT_EQ(got.end2, c.end2);
        }
    }
}

// Sets up a chart with both axes and collects the texts the chart reports as failures, so a test
// can check them next to the recorded calls.
class SeriesTest : public ::testing::Test {
protected:
    SeriesTest() : chart(ChartOnRect()) {
        chart.SetAxisRange(CTrendChart::kTimeAxis, -300.0f, 0.0f, 20.0f, 40.0f);
        chart.SetAxisRange(CTrendChart::kLeftAxis, 0.0f, 24.0f, 2.0f, 4.0f);
        chart.SetFailureSink([this](const std::string& text) { failures.push_back(text); });
    }
    CTrendChart chart;
    RecordingPainter dc;
    std::vector<std::string> failures;
};

TEST_F(SeriesTest, AGapPointStartsANewLine) {
    chart.SetFlags(CTrendChart::kFlagBlackFrame);  // no markers
    const std::vector<CFloatPT> points{
        {-300.0f, 0.0f, 0}, {-150.0f, 12.0f, 0}, {-75.0f, 6.0f, 1}, {0.0f, 24.0f, 0}};
    // A last index of -1 draws to the end of the array. The third point carries the gap mark, so
    // no line leads from (300, 200) to it, but the next line starts there.
    chart.DrawSeries(dc, points, 0, -1, 0.0f, "", false);
    const auto lines = dc.Of(PaintCall::Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rect, (TrendRect{100, 350, 300, 200}));  // from the previous point
    EXPECT_EQ(lines[1].rect, (TrendRect{400, 275, 500, 50}));
    EXPECT_TRUE(dc.Of(PaintCall::Kind::Marker).empty());
    // The clip rectangle is kRect itself, without the extra pixel of the fill, because SetClip
    // includes the right and bottom edges.
    EXPECT_EQ(dc.Of(PaintCall::Kind::Clip).front().rect, kRect);
}

TEST_F(SeriesTest, MarkerFlagDrawsASquareAtEveryPointInsideThePlot) {
    chart.SetFlags(0x20);
    const std::vector<CFloatPT> points{{-400.0f, 5.0f, 0}, {-150.0f, 12.0f, 0}, {0.0f, 24.0f, 0}};
    chart.DrawSeries(dc, points, 0, -1, 0.0f, "", false);
    const auto markers = dc.Of(PaintCall::Kind::Marker);
    // The point at -400 falls left of the plot and gets no marker. The one at (500, 50) is on the
    // corner and still counts as inside. Squares reach 2 pixels to each side of the point.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].rect, (TrendRect{298, 198, 302, 202}));
    EXPECT_EQ(markers[1].rect, (TrendRect{498, 48, 502, 52}));
}

TEST_F(SeriesTest, TimeOffsetRangeAndSwapChooseWhatIsDrawn) {
    const std::vector<CFloatPT> points{{100.0f, 0.0f, 0}, {250.0f, 12.0f, 0}, {400.0f, 24.0f, 0}};
    // Indexes 1 to 2 are both included, and the offset is added to the times: 250 - 400 = -150
    // lands on column 300 and 400 - 400 = 0 on column 500.
    chart.DrawSeries(dc, points, 1, 2, -400.0f, "", false);
    auto lines = dc.Of(PaintCall::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rect, (TrendRect{300, 200, 500, 50}));

    dc.calls.clear();
    // Here the first member holds the value and the second the time; the swap argument exchanges
    // them, so the same line results.
    const std::vector<CFloatPT> swapped{{12.0f, -150.0f, 0}, {24.0f, 0.0f, 0}};
    chart.DrawSeries(dc, swapped, 5, 9, 0.0f, "", true);  // out-of-range indexes: everything
    lines = dc.Of(PaintCall::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rect, (TrendRect{300, 200, 500, 50}));
}

TEST_F(SeriesTest, ASeriesCanBeDrawnAgainstTheRightAxis) {
    // The right scale is 300 / 48 = 6.25 pixels per unit, so 12 lies on row 275 there but on row
    // 200 against the left axis.
    chart.SetAxisRange(CTrendChart::kRightAxis, 0.0f, 48.0f, 4.0f, 8.0f);
    const std::vector<CFloatPT> points{{-150.0f, 12.0f, 0}, {0.0f, 24.0f, 0}};
    struct Case {
        int axis;
        TrendRect line;
    };
    const Case cases[] = {
        {CTrendChart::kRightAxis, {300, 275, 500, 200}},
        {CTrendChart::kLeftAxis, {300, 200, 500, 50}},
        {7, {300, 200, 500, 50}},  // another number: the left axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        dc.calls.clear();
        chart.DrawSeries(dc, points, 0, -1, 0.0f, "", false, c.axis);
        const auto lines = dc.Of(PaintCall::Kind::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rect, c.line);
    }
}

TEST_F(SeriesTest, CaptionIsCentredAboveThePlotInTheFrameColour) {
    chart.SetFlags(0x01);
    const std::vector<CFloatPT> points{{-10.0f, 1.0f, 0}};
    chart.DrawSeries(dc, points, 0, -1, 0.0f, "Loaded", false);
    // Text positions are top-left corners, so the caption starts at the plot's top row 50.
    EXPECT_EQ(dc.TextAt("Loaded"), (TrendPoint{(600 - 6 * 7) / 2, 50}));
    EXPECT_EQ(dc.Of(PaintCall::Kind::TextColor).back().color, kTrendBlack);
}

TEST_F(SeriesTest, AClippingFailureIsReportedAndTheSegmentLeftOut) {
    // The first point maps to (60, 20) and the second exactly to the corner (100, 50). The segment
    // between them touches the plot in that one point, which the clipping reports as a failure.
    const std::vector<CFloatPT> points{
        {-330.0f, 26.4f, 0}, {-300.0f, 24.0f, 0}, {-150.0f, 12.0f, 0}};
    chart.DrawSeries(dc, points, 0, -1, 0.0f, "", false);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "ERROR:GetOnePoint. Points are out of rect");
    const auto lines = dc.Of(PaintCall::Kind::Line);
    ASSERT_EQ(lines.size(), 1u) << "the remaining segment is still drawn";
    EXPECT_EQ(lines[0].rect, (TrendRect{100, 50, 300, 200}));
}

TEST_F(SeriesTest, AnEmptyArrayDrawsNothing) {
    chart.DrawSeries(dc, {}, 0, -1, 0.0f, "caption", false);
    // Not even the clip, the pen or the caption is issued for an empty array.
    EXPECT_TRUE(dc.calls.empty());
}

}  // namespace
}  // namespace kv::appkit
