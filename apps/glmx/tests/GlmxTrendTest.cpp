/*
 * Feeds the trend page's model with made-up polls on a fake clock and checks its history, curves,
 * axes and painting. A poll writes the bound values, moves the clock and adds a sample; the model
 * keeps the newest 201 samples and draws those older than the newest at their negative age in
 * seconds. The page has to be set up before anything is drawn, while sampling goes on without it
 * and also while the chart is stopped. The values pass through the program's globals, which are
 * reset before and after a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingPainter.h"
#include "helpers/UnitsCode.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"
#include "trend/CTrendChart.h"
#include "trend/GlmxTrend.h"
#include "trend/TrendPageModel.h"

namespace kv::glmx::glmx_trend_test {
namespace {

using namespace std::chrono_literals;
using kv::appkit::CTrendChart;
using Values = std::vector<float>;

constexpr kv::appkit::TrendRect kClient{0, 0, 860, 430};
// The step between two samples. The 201 kept samples span 200 x 0.75 = 150 s, so a full history
// fits on the 180 s time axis.
constexpr auto kPollPeriod = 750ms;

Values Ys(const std::vector<CFloatPT>& points) {
    Values out;
    for (const CFloatPT& p : points) {
        out.push_back(p.y);
    }
    return out;
}

// The trend's model as the page holds it, on a fake clock, with the bound values the Monitor's
// poll would have left.
class GlmxTrendTest : public ::testing::Test {
protected:
    // The fake clock is put in place before the body creates the model, so the model's start tick
    // already comes from it.
    GlmxTrendTest() : scoped(clock) {
        ResetGlmx();
        std::string error;
        // Loading is skipped when texts are present and hold the probed entry. EXPECT is used
        // because the fatal ASSERT macros return from the function, which a constructor does not
        // allow.
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sCL5_75").empty()) {
            EXPECT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
        }
        SetBound<float>("LowerSignal", 4.0F);
        SetBound<float>("UpperSignal", 20.0F);
        // Created after the reset and the signal limits, so the model starts with clean globals.
        model = std::make_unique<kv::appkit::TrendPageModel>(GlmxTrendSetup(), kProgramTitle);
    }
    // Keeps this test's bound values and controller flag from reaching the next one.
    ~GlmxTrendTest() override { ResetGlmx(); }

    // The page's set-up: the shared part, then the controller's channel and the level range.
    void SetUpPage(bool controller) {
        // The controller flag goes in before Initialize. The channel is then switched on or off
        // separately, so a test can later make the flag and the tick disagree.
        Glmx().controllerEnabled = controller;
        model->Initialize(kClient);
        model->SetChannelOn(kSetpointCurve, controller);
        // The Y entries and the level axis get the same 0 to 48, so that they agree at the start.
        model->SetYValues(0.0F, 48.0F);
        model->SetValueRange(0.0F, 48.0F);
    }

    // One Monitor poll: the values it read, then the sample a poll period later.
    void Poll(float level, float signal, float setpoint) {
        SetBound<float>("Level", level);
        SetBound<float>("Sig", signal);
        Glmx().setpointLevel = setpoint;
        // The clock moves before the sample is taken, so the first sample after the start tick is
        // stamped 0.75 s and not 0.
        clock.Advance(kPollPeriod);
        model->AddSamples();
    }

    const std::vector<CFloatPT>& Curve(int curve) const { return model->Points(curve); }

    // The row of a level on the chart.
    int Row(float level) const { return model->Chart().ToPixels(0.0F, level).y; }

    // The level axis holds [low, high] and is no more than a grid step wider at either end.
    void ExpectLevelAxisAround(float low, float high) const {
        const kv::appkit::AxisRange axis = model->Chart().GetAxisRange(CTrendChart::kLeftAxis);
        // The axis may be rounded outwards to its grid, so the bounds are checked as a window: it
        // must contain the range, but an end a full grid step away is too far. With a step of 1, a
        // low of 4.9 allows 4 but not 3. The small tolerance absorbs float rounding.
        EXPECT_LE(axis.min, low + 1e-4F);
        EXPECT_GE(axis.max, high - 1e-4F);
        EXPECT_GT(axis.min, low - axis.gridStep);
        EXPECT_LT(axis.max, high + axis.gridStep);
    }

    // The order of declaration matters: scoped is built from clock, and members are destroyed in
    // reverse, so the model goes first and the clock last.
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scoped;
    kv::platform::ScriptedNotifier notifier;
    std::unique_ptr<kv::appkit::TrendPageModel> model;
};

TEST_F(GlmxTrendTest, TheHistoryKeeps201SamplesWithTheirAges) {
    SetUpPage(true);
    // With 250 polls and room for 201, the first 49 samples fall out and sample 50 moves to index
    // 0. The three values differ in a poll so that mixed-up curves would show.
    for (int i = 1; i <= 250; ++i) {
        Poll(static_cast<float>(i), 4.0F + static_cast<float>(i) / 100.0F, 2.0F * i);
    }
    ASSERT_EQ(model->NewestIndex(), 200);
    // Samples 50 to 250 stay, taken 0.75 s apart from the page's start tick.
    EXPECT_FLOAT_EQ(model->HistoryTime(0), 50 * 0.75F);
    EXPECT_FLOAT_EQ(model->HistoryTime(200), 250 * 0.75F);
    EXPECT_FLOAT_EQ(model->HistoryValue(kLevelCurve, 0), 50.0F);
    EXPECT_FLOAT_EQ(model->HistoryValue(kLevelCurve, 200), 250.0F);
    EXPECT_FLOAT_EQ(model->HistoryValue(kSetpointCurve, 200), 500.0F);
    // The oldest kept sample is number 50, whose signal was 4 + 50 / 100 = 4.5.
    EXPECT_FLOAT_EQ(model->HistoryValue(kSignalCurve, 0), 4.5F);
    for (const int j : {0, 1, 100, 199}) {
        SCOPED_TRACE(j);
        // An age is counted back from the newest sample at index 200, so index 0 is 150 s old and
        // index 199 is 0.75 s old.
        EXPECT_FLOAT_EQ(model->HistoryAge(j), (200 - j) * 0.75F);
    }
    // Each drawn curve holds the 200 samples older than the newest, placed by age before it.
    for (const int curve : {kLevelCurve, kSetpointCurve, kSignalCurve}) {
        SCOPED_TRACE(curve);
        ASSERT_EQ(Curve(curve).size(), 200U);
        EXPECT_FLOAT_EQ(Curve(curve).front().x, -150.0F);
        EXPECT_FLOAT_EQ(Curve(curve).back().x, -0.75F);
    }
    EXPECT_FLOAT_EQ(Curve(kLevelCurve).front().y, 50.0F);
    // The last drawn level is 249 and not 250, because the newest sample is kept in the history
    // but not drawn. The setpoint, 2 x 249 = 498, and the signal, 4 + 249 / 100 = 6.49, follow the
    // same rule.
    EXPECT_FLOAT_EQ(Curve(kLevelCurve).back().y, 249.0F);
    EXPECT_FLOAT_EQ(Curve(kSetpointCurve).back().y, 498.0F);
    EXPECT_FLOAT_EQ(Curve(kSignalCurve).back().y, 6.49F);
    // The two controller channels are never fed.
    EXPECT_TRUE(Curve(kControllerSetpointCurve).empty());
    EXPECT_TRUE(Curve(kControllerPvCurve).empty());
}

TEST_F(GlmxTrendTest, AfterRefreshTheFirstSampleDrawsNothingAndTheSecondOnePointPerCurve) {
    SetUpPage(true);
    // Unticked before the polls, to show later that such a curve stays empty after a refresh too.
    model->SetChannelOn(kSignalCurve, false);
    for (int i = 0; i < 5; ++i) {
        Poll(10.0F, 12.0F, 20.0F);
    }
    // Five samples give four points, as the newest is left out.
    ASSERT_EQ(Curve(kLevelCurve).size(), 4U);
    model->Refresh();
    // An index of -1 stands for an empty history; the first sample after it gets index 0.
    EXPECT_EQ(model->NewestIndex(), -1);
    EXPECT_FALSE(model->HasPoints()) << "Refresh empties the chart";
    EXPECT_FLOAT_EQ(model->YHigh(), 48.0F) << "Refresh keeps the Y entries";

    Poll(11.0F, 13.0F, 21.0F);
    EXPECT_FALSE(model->HasPoints()) << "no sample is older than the first";

    Poll(12.0F, 14.0F, 22.0F);
    ASSERT_EQ(Curve(kLevelCurve).size(), 1U);
    EXPECT_NEAR(Curve(kLevelCurve)[0].x, -0.75F, 1e-5F) << "the older sample's age";
    EXPECT_EQ(Ys(Curve(kLevelCurve)), Values{11.0F});
    EXPECT_EQ(Ys(Curve(kSetpointCurve)), Values{21.0F});
    EXPECT_TRUE(Curve(kSignalCurve).empty()) << "an unticked curve is emptied";
}

TEST_F(GlmxTrendTest, StopKeepsFillingTheHistoryAndLeavesTheChartAsDrawn) {
    SetUpPage(false);
    Poll(1.0F, 4.0F, 0.0F);
    Poll(2.0F, 4.0F, 0.0F);
    model->Stop();
    // A copy is needed: Curve returns a reference into the model, and comparing that with itself
    // later would prove nothing.
    const std::vector<CFloatPT> drawn = Curve(kLevelCurve);
    ASSERT_EQ(Ys(drawn), Values{1.0F});
    for (int i = 3; i <= 7; ++i) {
        Poll(static_cast<float>(i), 4.0F, 0.0F);
    }
    // Two samples before the stop and five during it make seven, so the newest index is 6.
    EXPECT_EQ(model->NewestIndex(), 6);
    EXPECT_FLOAT_EQ(model->HistoryValue(kLevelCurve, 6), 7.0F);
    EXPECT_EQ(Curve(kLevelCurve), drawn) << "nothing is drawn while stopped";

    // Refresh also ends the stop: the polls after it are drawn again with no other call in
    // between.
    model->Refresh();
    Poll(8.0F, 4.0F, 0.0F);
    Poll(9.0F, 4.0F, 0.0F);
    EXPECT_EQ(model->NewestIndex(), 1);
    EXPECT_EQ(Ys(Curve(kLevelCurve)), Values{8.0F});
}

// The setpoint needs both conditions, a ticked channel and an enabled controller at the time of
// drawing. The last row switches the controller off after set-up, so a flag remembered from set-up
// would fail it.
TEST_F(GlmxTrendTest, TheSetpointCurveIsDrawnOnlyWithTheController) {
    struct Case {
        const char* name;
        bool controllerAtSetUp;
        bool controllerNow;
        bool ticked;
        std::size_t points;
    };
    const Case cases[] = {
        {"controller on", true, true, true, 2},
        {"controller off: unticked at set-up", false, false, false, 0},
        {"controller off, ticked anyway", false, false, true, 0},
        {"controller switched off after set-up", true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpPage(c.controllerAtSetUp);
        EXPECT_EQ(model->ChannelOn(kSetpointCurve), c.controllerAtSetUp);
        model->SetChannelOn(kSetpointCurve, c.ticked);
        // Has to follow SetUpPage, which sets the same flag to its own argument.
        Glmx().controllerEnabled = c.controllerNow;
        // The model is shared by the rows, so the history is emptied here; three polls then give
        // two points for a drawn curve.
        model->Refresh();
        for (int i = 0; i < 3; ++i) {
            Poll(5.0F, 8.0F, 7.0F);
        }
        EXPECT_EQ(Curve(kSetpointCurve).size(), c.points);
        EXPECT_EQ(Curve(kLevelCurve).size(), 2U);
        EXPECT_FLOAT_EQ(model->HistoryValue(kSetpointCurve, 2), 7.0F) << "sampled all the same";
    }
}

TEST_F(GlmxTrendTest, AValueWithoutANumberBreaksTheCurve) {
    SetUpPage(false);
    const float values[] = {1.0F, 2.0F, std::numeric_limits<float>::quiet_NaN(), 4.0F, 5.0F, 6.0F};
    for (const float level : values) {
        Poll(level, 4.0F, 0.0F);
    }
    // The third sample is left out for having no number, and the sixth for being the newest.
    EXPECT_EQ(Ys(Curve(kLevelCurve)), (Values{1.0F, 2.0F, 4.0F, 5.0F}));
    ASSERT_EQ(Curve(kLevelCurve).size(), 4U);
    EXPECT_EQ(Curve(kLevelCurve)[1].gap, 0);
    // The break is marked on the point after the missing one: index 2 holds the level 4, and its
    // gap flag keeps it from being joined to the level 2.
    EXPECT_NE(Curve(kLevelCurve)[2].gap, 0) << "no line across the missing value";
    EXPECT_EQ(Curve(kLevelCurve)[3].gap, 0);
    // Leaving a sample out does not shift the others: the fourth of six samples lies two periods
    // before the newest, at -1.5 s.
    EXPECT_FLOAT_EQ(Curve(kLevelCurve)[2].x, -1.5F);
}

TEST_F(GlmxTrendTest, TheYEntriesKeepATenthApartAndSetTheLevelAxis) {
    struct Case {
        const char* name;
        bool high;  // the entry that lost the focus
        float low;
        float highValue;
        float entered;
        float wantLow;
        float wantHigh;
    };
    // The entry just committed keeps its value, and the other one gives way when they are less
    // than 0.1 apart or crossed. A high of 3 against a low of 8 thus moves the low to 2.9, while a
    // high of 30 against a low of 5 moves nothing.
    const Case cases[] = {
        {"Y High 5 with Y Low 5", true, 5.0F, 20.0F, 5.0F, 4.9F, 5.0F},
        {"Y High below Y Low", true, 8.0F, 20.0F, 3.0F, 2.9F, 3.0F},
        {"Y High well above", true, 5.0F, 20.0F, 30.0F, 5.0F, 30.0F},
        {"Y Low 5 with Y High 5", false, 0.0F, 5.0F, 5.0F, 5.0F, 5.1F},
        {"Y Low above Y High", false, 0.0F, 5.0F, 9.0F, 9.0F, 9.1F},
        {"Y Low beyond the old limits", false, 0.0F, 5.0F, -5000.0F, -5000.0F, 5.0F},
    };
    SetUpPage(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts both entries back to the row's start, since the previous row's commit has changed
        // them.
        model->SetYValues(c.low, c.highValue);
        if (c.high) {
            model->CommitYHigh(c.entered);
        } else {
            model->CommitYLow(c.entered);
        }
        EXPECT_FLOAT_EQ(model->YLow(), c.wantLow);
        EXPECT_FLOAT_EQ(model->YHigh(), c.wantHigh);
        ExpectLevelAxisAround(c.wantLow, c.wantHigh);
    }
}

TEST_F(GlmxTrendTest, ARubberBandOnTheChartBecomesTheYEntries) {
    struct Case {
        const char* name;
        float shownLow;  // the level axis before the band
        float shownHigh;
        float from;  // the levels at the band's two rows, in the order drawn
        float to;
        float wantLow;
        float wantHigh;
    };
    // In the last row the band spans 2.0 to 2.04, just 0.04. Its middle is 2.02, and 0.05 to
    // either side gives 1.97 to 2.07.
    const Case cases[] = {
        {"a zoom", 0.0F, 48.0F, 25.0F, 10.0F, 10.0F, 25.0F},
        {"drawn upwards", 0.0F, 48.0F, 10.0F, 25.0F, 10.0F, 25.0F},
        {"a span below 0.1 is widened about its middle", 1.9F, 2.2F, 2.04F, 2.0F, 1.97F, 2.07F},
    };
    SetUpPage(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shown range decides how much level a row of pixels covers. On 0 to 48 a row of this
        // 430 pixel high area is worth more than 0.1, so the band of 0.04 needs the narrow range
        // 1.9 to 2.2 to cover several rows.
        model->SetValueRange(c.shownLow, c.shownHigh);
        // A pixel's worth of level either way.
        const float pixel = 1.0F / std::fabs(model->Chart().Scale(CTrendChart::kLeftAxis));
        ASSERT_TRUE(model->ZoomToRows(Row(c.from), Row(c.to)));
        EXPECT_NEAR(model->YLow(), c.wantLow, pixel);
        EXPECT_NEAR(model->YHigh(), c.wantHigh, pixel);
        // Both ends may be off by one pixel, so their difference may be off by two.
        EXPECT_NEAR(model->YHigh() - model->YLow(), c.wantHigh - c.wantLow, 2.0F * pixel);
        ExpectLevelAxisAround(model->YLow(), model->YHigh());
    }
    // A click without a band changes nothing.
    const float low = model->YLow();
    // Both arguments are the same row, so there is no band and the call reports false.
    EXPECT_FALSE(model->ZoomToRows(Row(2.0F), Row(2.0F)));
    EXPECT_FLOAT_EQ(model->YLow(), low);
}

TEST_F(GlmxTrendTest, TheChartShowsTheLastThreeMinutesWithTheCurrentOnTheRight) {
    constexpr std::uint8_t kFeet = 44;
    SetBound<std::uint8_t>("LevUnits", kFeet);
    // These limits differ from the constructor's 4 and 20 and are bound after the model was
    // created, so the right axis must take them up later than that.
    SetBound<float>("LowerSignal", 3.8F);
    SetBound<float>("UpperSignal", 20.5F);
    SetUpPage(true);
    const std::string unit = kv::devframework::FormatUnitsCode(kFeet);
    ASSERT_FALSE(unit.empty());
    EXPECT_EQ(GlmxLevelAxisTitle(), "Level (" + unit + ")");

    const CTrendChart& chart = model->Chart();
    const kv::appkit::AxisRange time = chart.GetAxisRange(CTrendChart::kTimeAxis);
    EXPECT_FLOAT_EQ(time.min, -180.0F);
    EXPECT_FLOAT_EQ(time.max, 0.0F);
    EXPECT_TRUE(chart.RightAxisEnabled());
    EXPECT_EQ(chart.AxisTitle(CTrendChart::kRightAxis), "mA");
    // The current's range spans the level axis, whatever level range is shown.
    for (const auto& [low, high] : {std::pair{0.0F, 48.0F}, std::pair{10.0F, 12.0F}}) {
        // The level axis is moved to show that the current's axis does not follow it. The last
        // range, 10 to 12, stays in force for the drawing below.
        model->SetValueRange(low, high);
        const kv::appkit::AxisRange right = chart.GetAxisRange(CTrendChart::kRightAxis);
        EXPECT_FLOAT_EQ(right.min, 3.8F);
        EXPECT_FLOAT_EQ(right.max, 20.5F);
    }

    // The curves in their pens: level blue, setpoint black, current red; the controller
    // channels have none.
    for (int i = 0; i < 3; ++i) {
        // Level 11, current 11.5 and setpoint 10.5 differ so that the three lines lie on rows of
        // their own.
        Poll(11.0F, 11.5F, 10.5F);  // inside the level range shown last
    }
    kv::appkit::test::RecordingPainter painter;
    model->Paint(painter);
    std::vector<std::uint32_t> pens;
    for (const auto& call : painter.Of(kv::appkit::test::PaintCall::Kind::Pen)) {
        // Width 2 picks out the curves' pens from those used for the rest of the chart.
        if (call.width == 2) {
            pens.push_back(call.color);
        }
    }
    // The colours have blue in the high byte and red in the low one, so 0xFF0000 is blue and
    // 0x0000FF is red. The order is that of drawing: level, setpoint, current.
    EXPECT_EQ(pens, (std::vector<std::uint32_t>{0xFF0000, 0x000000, 0x0000FF}));
    // Two samples older than the newest: one segment per curve, 0.75 s apart in time.
    const auto lines = painter.Of(kv::appkit::test::PaintCall::Kind::Line);
    ASSERT_FALSE(lines.empty());
    const auto drawn = [&lines](kv::appkit::TrendPoint older, kv::appkit::TrendPoint newer) {
        for (const auto& line : lines) {
            const kv::appkit::TrendRect ends = line.rect;
            // A segment counts whichever end it was drawn from.
            if (ends == kv::appkit::TrendRect{older.x, older.y, newer.x, newer.y} ||
                ends == kv::appkit::TrendRect{newer.x, newer.y, older.x, older.y}) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(drawn(chart.ToPixels(-1.5F, 11.0F), chart.ToPixels(-0.75F, 11.0F)))
        << "the level's segment between its two older samples";
    // The current is drawn against the right axis: 11.5 mA on 3.8 to 20.5 mA, not at the level
    // 11.5 of the left axis.
    const kv::appkit::TrendRect plot = chart.GetPlotRect();
    // 7.7 of 16.7 mA, so the current lies at about 0.46 of the plot's height.
    const float share = (11.5F - 3.8F) / (20.5F - 3.8F);
    // Rows grow downwards, so the share of the height is taken off the bottom row.
    const int signalRow = plot.bottom - static_cast<int>(std::lround(
                                            share * static_cast<float>(plot.bottom - plot.top)));
    // Only the column is used. ToPixels places a value on the level axis, which is why the
    // current's row is worked out by hand above.
    const kv::appkit::TrendPoint olderSignal = chart.ToPixels(-1.5F, 0.0F);
    const kv::appkit::TrendPoint newerSignal = chart.ToPixels(-0.75F, 0.0F);
    bool signalDrawn = false;
    for (const auto& line : lines) {
        // One row of tolerance covers a different rounding in the chart; the columns must match
        // exactly.
        signalDrawn = signalDrawn || (std::abs(line.rect.top - signalRow) <= 1 &&
                                      std::abs(line.rect.bottom - signalRow) <= 1 &&
                                      std::min(line.rect.left, line.rect.right) == olderSignal.x &&
                                      std::max(line.rect.left, line.rect.right) == newerSignal.x);
    }
    EXPECT_TRUE(signalDrawn) << "row " << signalRow;
    // On the level axis of 10 to 12 a value of 11.5 would lie about three quarters up. No curve
    // has that level, so a segment there would mean that the current was drawn against the wrong
    // axis.
    EXPECT_FALSE(drawn(chart.ToPixels(-1.5F, 11.5F), chart.ToPixels(-0.75F, 11.5F)));
}

// SetUpPage is left out on purpose. Three samples would otherwise give two points, so the empty
// chart is due to the missing set-up and not to a lack of samples.
TEST_F(GlmxTrendTest, SamplesBeforeThePageIsSetUpFillTheHistoryOnly) {
    for (int i = 1; i <= 3; ++i) {
        Poll(static_cast<float>(i), 4.0F, 0.0F);
    }
    EXPECT_EQ(model->NewestIndex(), 2);
    EXPECT_FALSE(model->HasPoints()) << "the chart is drawn only once the page is set up";
}

}  // namespace
}  // namespace kv::glmx::glmx_trend_test
