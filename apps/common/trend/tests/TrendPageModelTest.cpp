/*
 * Drives a trend page model through sampling, scrolling, axis changes, zooming, copying and
 * painting, and checks its state after each step. Time stands still until a test advances the fake
 * clock, so sample times and ages are exact numbers that can be worked out by hand. A page takes
 * samples only once Initialize or SetRecording has started it; from there a sample goes into a
 * history of limited length and into the point lists the chart draws. Value ranges run from the
 * wanted range to the rounded left axis and on to the right axis, which follows by a ratio, a
 * fixed range, a hook or a unit. The later tests change the setup's options and hooks, with local
 * flags that the hooks read by reference.
 */
#include "trend/TrendPageModel.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <limits>
#include <memory>

#include "RecordingPainter.h"
#include "TrendTestSupport.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "trend/PressureTrend.h"

namespace kv::appkit {
namespace {

using namespace std::chrono_literals;

// The client area behind the pixel numbers in this file: the plot inside it spans rows 50 to 378,
// as the rubber band test checks.
constexpr TrendRect kClient{0, 0, 750, 420};

// The page is declared last, so it is built when the fake clock is already in place and is
// destroyed before the clock goes. It is not initialized here; each test decides whether and how
// recording starts.
class TrendPageModelTest : public ::testing::Test {
protected:
    TrendPageModelTest()
        : scoped(clock),
          sources(std::make_shared<test::FakeSources>()),
          page(test::PallasLikeSetup(sources), "Orlent Pallas") {}

    // Time moves first and the sample is taken after it, so the first Sample(1s) on a new page
    // gives a point at 1 s, not at 0.
    void Sample(std::chrono::milliseconds after) {
        clock.Advance(after);
        page.AddSamples();
    }

    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scoped;
    kv::platform::ScriptedNotifier notifier;
    std::shared_ptr<test::FakeSources> sources;
    TrendPageModel page;
};

TEST_F(TrendPageModelTest, NothingIsSampledBeforeRecordingStarts) {
    Sample(1s);
    // An index of -1 means that the history is empty, so the number of samples is always this
    // index plus one.
    EXPECT_EQ(page.NewestIndex(), -1);
    EXPECT_FALSE(page.HasPoints());
}

TEST_F(TrendPageModelTest, HistoryKeeps302SamplesAndPointsUpToTheScrollReach) {
    page.Initialize(kClient);
    // The last sample is at 400 * 30 = 12000 s. The history holds 302 of them, so its oldest is
    // 301 steps earlier: 12000 - 9030 = 2970 s.
    for (int i = 0; i < 400; ++i) {
        Sample(30s);
    }
    EXPECT_EQ(page.NewestIndex(), 301);
    EXPECT_FLOAT_EQ(page.HistoryTime(301), 12000.0f);
    EXPECT_FLOAT_EQ(page.HistoryTime(0), 2970.0f);
    EXPECT_FLOAT_EQ(page.HistoryAge(0), 12000.0f - 2970.0f);
    EXPECT_FLOAT_EQ(page.HistoryValue(0, 301), 4.0f);
    EXPECT_FLOAT_EQ(page.HistoryValue(1, 0), 12.0f);
    EXPECT_EQ(page.ScrollLimit(), 10501);
    // Points no older than 10501 + 300 s stay: 1200 s is 10800 s old, 1170 s is 10830 s old.
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        SCOPED_TRACE(ch);
        // From 1200 s to 12000 s in steps of 30 s there are 360 steps and so 361 points. The point
        // lists reach further back than the history, whose oldest sample is at 2970 s.
        ASSERT_EQ(page.Points(ch).size(), 361u);
        EXPECT_FLOAT_EQ(page.Points(ch).front().x, 1200.0f);
        // Times are milliseconds times 0.001 in single precision.
        EXPECT_EQ(
            page.Points(ch).back(),
            (CFloatPT{12000000.0f * 0.001f, sources->values[static_cast<std::size_t>(ch)], 0}));
    }
}

TEST_F(TrendPageModelTest, ARestartedTickMovesOldPointsFarIntoThePast) {
    page.SetRecording(true);  // no dialog: nothing is trimmed, so the moved point stays visible
    Sample(10s);
    // The 32-bit tick wraps: the next sample is 5 s after the start again.
    Sample(std::chrono::milliseconds{(std::int64_t{1} << 32) - 5000});
    // The shift is given by its bit pattern so that the expected value is the exact float. The old
    // point at 10 s ends up at 10 - 2415919 = -2415909 s.
    const float shift = std::bit_cast<float>(std::uint32_t{0xCA1374BC});
    EXPECT_FLOAT_EQ(shift, -2415919.0f);
    ASSERT_EQ(page.Points(0).size(), 2u);
    EXPECT_FLOAT_EQ(page.Points(0)[0].x, 10.0f + shift);
    EXPECT_FLOAT_EQ(page.Points(0)[1].x, 5.0f);
    // The time base is that of the new sample after the wrap, so later samples count on from 5 s
    // and stay to the right of the moved points.
    EXPECT_FLOAT_EQ(page.LastSampleTime(), 5.0f);
}

TEST_F(TrendPageModelTest, ASmallStepBackDoesNotMoveThePoints) {
    page.SetRecording(true);
    Sample(10s);
    // The clock reads 9.1 s after the 10 s of the first sample. A step back of 0.9 s is tolerated,
    // while the 5 s of the test above moves the points.
    Sample(std::chrono::milliseconds{(std::int64_t{1} << 32) - 900});  // 0.9 s earlier
    EXPECT_FLOAT_EQ(page.Points(0)[0].x, 10.0f);
}

TEST_F(TrendPageModelTest, ChannelsAreSampledAndAppendedInTheOrder21345) {
    page.Initialize(kClient);
    Sample(1s);
    // The sources count channels from 1, whereas Points, ChannelOn and HistoryValue count from 0.
    EXPECT_EQ(sources->reads, (std::vector<int>{2, 1, 3, 4, 5}));
}

TEST_F(TrendPageModelTest, AnApplicationChoosesTheAppendOrder) {
    TrendSetup setup = test::PallasLikeSetup(sources);
    setup.options.appendOrder = {1, 2, 3, 4, 5};
    TrendPageModel other(setup, "Orlent 38900");
    other.Initialize(kClient);
    // With the default order channel 2 would be read first and its failure would leave channel 1
    // without a point. In the order chosen here channel 1 already has its point when channel 2
    // fails, and channels 3 to 5 are not read at all.
    sources->throwOn = 2;
    clock.Advance(1s);
    other.AddSamples();
    EXPECT_EQ(sources->reads, (std::vector<int>{1, 2}));
    EXPECT_EQ(other.Points(0).size(), 1u);
    EXPECT_TRUE(other.Points(1).empty());
}

TEST_F(TrendPageModelTest, AFailedAllocationStopsRecordingAndLeavesTheRestWithoutAPoint) {
    page.Initialize(kClient);
    // Channels 2 and 1 come before channel 3 in the default order, so just those two get a point.
    // The points already added are not taken back, which leaves the lists with different lengths.
    sources->throwOn = 3;
    Sample(1s);
    EXPECT_EQ(page.Points(1).size(), 1u);
    EXPECT_EQ(page.Points(0).size(), 1u);
    EXPECT_TRUE(page.Points(2).empty());
    EXPECT_TRUE(page.Points(3).empty());
    EXPECT_TRUE(page.Points(4).empty());
    EXPECT_FALSE(page.IsRecording());
    ASSERT_EQ(notifier.Boxes().size(), 1u);
    EXPECT_EQ(notifier.Boxes()[0].text, "Error: Failed to allocate memory for the object.");
    EXPECT_EQ(notifier.Boxes()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(notifier.Boxes()[0].caption, "Orlent Pallas");
}

TEST_F(TrendPageModelTest, SetValueRangeWidensEmptyRanges) {
    struct Case {
        const char* name;
        float low, high, wantLow, wantHigh;
    };
    // A range is corrected when its low end is not below its high end. 3 and 3 becomes 3 to 3.01;
    // at 24 or above there is no room upwards, so 24 and 24 as well as 30 and 2 become 23.99 to
    // 24. A proper range such as 2 to 10 passes unchanged.
    const std::vector<Case> cases{{"24 and 24", 24.0f, 24.0f, 23.99f, 24.0f},
                                  {"30 and 2", 30.0f, 2.0f, 23.99f, 24.0f},
                                  {"3 and 3", 3.0f, 3.0f, 3.0f, 3.01f},
                                  {"2 to 10", 2.0f, 10.0f, 2.0f, 10.0f}};
    page.Initialize(kClient);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.SetValueRange(c.low, c.high);
        EXPECT_FLOAT_EQ(page.WantedRange().min, c.wantLow);
        EXPECT_FLOAT_EQ(page.WantedRange().max, c.wantHigh);
        // The axis may be rounded outwards to even steps, so it has to contain the wanted range
        // rather than equal it; the small margin allows for single precision.
        const AxisRange left = page.Chart().GetAxisRange(CTrendChart::kLeftAxis);
        EXPECT_LE(left.min, c.wantLow + 1e-5f);
        EXPECT_GE(left.max, c.wantHigh - 1e-5f);
    }
}

TEST_F(TrendPageModelTest, RightAxisFollowsTheLeftByTheirRatio) {
    page.Initialize(kClient);
    EXPECT_EQ(page.RightRange(), (ValueRange{0.0f, 24.0f}));
    page.SetValueRange(0.0f, 12.0f);  // ratio 1: the right axis shows the same numbers
    EXPECT_EQ(page.RightRange(), (ValueRange{0.0f, 12.0f}));
    const AxisRange left = page.Chart().GetAxisRange(CTrendChart::kLeftAxis);
    const AxisRange right = page.Chart().GetAxisRange(CTrendChart::kRightAxis);
    // Equal steps put the labels of both axes on the same rows.
    EXPECT_FLOAT_EQ(right.labelStep, left.labelStep);
}

// An axis of the application's own on the right (a controller's PV range): its labels come
// and go, and a Y change takes the right axis back from the remembered ratio.
TEST_F(TrendPageModelTest, TheRightAxisCanCarryARangeOfItsOwn) {
    page.Initialize(kClient);
    // 437 is rounded up to the next multiple of the grid step of 20, which is 440. This touches
    // the drawn axis alone; the range that RightRange reports is kept apart from it.
    page.NiceRightAxis(0.0f, 437.0f);
    AxisRange right = page.Chart().GetAxisRange(CTrendChart::kRightAxis);
    EXPECT_FLOAT_EQ(right.min, 0.0f);
    EXPECT_FLOAT_EQ(right.max, 440.0f);
    EXPECT_FLOAT_EQ(right.gridStep, 20.0f);
    EXPECT_EQ(page.RightRange(), (ValueRange{0.0f, 24.0f})) << "the remembered range stays";
    page.ShowRightAxis(false);
    EXPECT_FALSE(page.Chart().RightAxisEnabled());
    page.ShowRightAxis(true);
    EXPECT_TRUE(page.Chart().RightAxisEnabled());

    // This is still the copy read before the axis was hidden and shown again: labels every 40, on
    // each second grid line.
    EXPECT_FLOAT_EQ(right.labelStep, 40.0f);
    page.NiceRightAxis(0.0f, std::numeric_limits<float>::quiet_NaN());
    page.NiceRightAxis(-std::numeric_limits<float>::infinity(), 10.0f);
    EXPECT_FLOAT_EQ(page.Chart().GetAxisRange(CTrendChart::kRightAxis).max, 440.0f)
        << "a range that is not a pair of numbers changes nothing";
    // Rescaling takes the axis's own ends now: 440 / 20 = 22 grid steps need labels every 80.
    page.RescaleRightAxis();
    right = page.Chart().GetAxisRange(CTrendChart::kRightAxis);
    EXPECT_FLOAT_EQ(right.min, 0.0f);
    EXPECT_FLOAT_EQ(right.max, 440.0f);
    EXPECT_FLOAT_EQ(right.labelStep, 80.0f);

    // The left range goes to 0 to 12 and the remembered ratio of 1 applies again, so the
    // application's 0 to 440 is gone from the axis.
    page.SetValueRange(0.0f, 12.0f);
    EXPECT_EQ(page.RightRange(), (ValueRange{0.0f, 12.0f}));
    EXPECT_FLOAT_EQ(page.Chart().GetAxisRange(CTrendChart::kRightAxis).max, 12.0f);
}

TEST_F(TrendPageModelTest, RightAxisFixedOrMappedByTheApplication) {
    struct Case {
        const char* name;
        RightAxisMode mode;
        ValueRange want;
    };
    for (const Case& c : {Case{"fixed 4 to 20 mA", RightAxisMode::Fixed, {4.0f, 20.0f}},
                          Case{"mapped to twice the left", RightAxisMode::Mapped, {4.0f, 20.0f}},
                          Case{"off", RightAxisMode::Off, {0.0f, 24.0f}}}) {
        SCOPED_TRACE(c.name);
        TrendSetup setup = test::PallasLikeSetup(sources);
        setup.options.rightAxis = c.mode;
        // The hook is set in all three cases; the mode decides how the right range comes about.
        // For the left range 2 to 10 doubling gives 4 to 20, and with the axis off the range stays
        // at its starting 0 to 24.
        setup.rightRangeFor = [](float min, float max) {
            return std::array<float, 2>{min * 2.0f, max * 2.0f};
        };
        TrendPageModel other(setup, "Orlent 38900");
        other.Initialize(kClient);
        other.SetValueRange(2.0f, 10.0f);
        EXPECT_EQ(other.RightRange(), c.want);
        EXPECT_EQ(other.Chart().RightAxisEnabled(), c.mode != RightAxisMode::Off);
    }
}

TEST_F(TrendPageModelTest, YEntriesAreCorrected) {
    struct Case {
        const char* name;
        bool high;  // which entry is committed
        float before_low, before_high, entry, wantLow, wantHigh;
    };
    // An entry out of bounds is replaced: the high end becomes 100 and the low end 0. An entry
    // that meets or passes the other end is kept, and the other end gives way by 0.1: a high of 5
    // over a low of 5 moves the low to 4.9, and a low of 30 over a high of 24 moves the high to
    // 30.1.
    const std::vector<Case> cases{
        {"Y High 250", true, 0.0f, 24.0f, 250.0f, 0.0f, 100.0f},
        {"Y High -150", true, 0.0f, 24.0f, -150.0f, 0.0f, 100.0f},
        {"Y High 5 with Y Low 5", true, 5.0f, 24.0f, 5.0f, 4.9f, 5.0f},
        {"Y High 12", true, 0.0f, 24.0f, 12.0f, 0.0f, 12.0f},
        {"Y Low -150", false, 0.0f, 24.0f, -150.0f, 0.0f, 24.0f},
        {"Y Low 30", false, 0.0f, 24.0f, 30.0f, 30.0f, 30.1f},
        {"Y Low 250", false, 0.0f, 24.0f, 250.0f, 0.0f, 24.0f},
    };
    page.Initialize(kClient);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entries are set anew for each case, so a correction made in one case does not carry
        // over into the next.
        page.SetYValues(c.before_low, c.before_high);
        c.high ? page.CommitYHigh(c.entry) : page.CommitYLow(c.entry);
        EXPECT_FLOAT_EQ(page.YLow(), c.wantLow);
        EXPECT_FLOAT_EQ(page.YHigh(), c.wantHigh);
        // A commit passes the corrected pair on as the wanted range. 30 to 30.1 lies above 24 but
        // is taken as it is, because its low end is below its high end.
        EXPECT_FLOAT_EQ(page.WantedRange().min, c.wantLow);
        EXPECT_FLOAT_EQ(page.WantedRange().max, c.wantHigh);
    }
}

TEST_F(TrendPageModelTest, AgeTextOfTheShownEnd) {
    struct Case {
        const char* name;
        int age;
        int width;
        const char* want;
    };
    // The age is the distance of the scroll position from its limit, in seconds: 7322 = 2 * 3600 +
    // 2 * 60 + 2. The plural starts at 2, so both 0 and 1 take the singular.
    const std::vector<Case> cases{
        {"75 s, fits", 75, 1000, "( Age:  0 hour, 1 minute and 15 seconds ) ->|"},
        {"75 s, too wide", 75, 100, "(Age: 0h, 1m, 15s)->|"},
        {"1 s", 1, 1000, "( Age:  0 hour, 0 minute and 1 second ) ->|"},
        {"2 s", 2, 1000, "( Age:  0 hour, 0 minute and 2 seconds ) ->|"},
        {"3600 s", 3600, 1000, "( Age:  1 hour, 0 minute and 0 second ) ->|"},
        {"7322 s", 7322, 1000, "( Age:  2 hours, 2 minutes and 2 seconds ) ->|"},
        {"newest end", 0, 1000, "( Age:  0 hour, 0 minute and 0 second ) ->|"},
    };
    page.Initialize(kClient);
    // Stands in for a font 7 pixels wide. The long text for 75 s has 45 characters, or 315 pixels,
    // which fits 1000 but not 100. The short one needs 147 and is returned even though it does not
    // fit either.
    const auto measure = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.Scroll(TrendScroll::Thumb, page.ScrollLimit() - c.age);
        EXPECT_EQ(page.AgeText(measure, c.width), c.want);
    }
    page.Scroll(TrendScroll::End);
    // One line step back from the newest end is 75 s, so the text must match the first case.
    page.Scroll(TrendScroll::LineLeft);
    EXPECT_EQ(page.AgeText(measure, 1000), "( Age:  0 hour, 1 minute and 15 seconds ) ->|");
}

TEST_F(TrendPageModelTest, ScrollStepsAreClampedToTheLimit) {
    struct Case {
        const char* name;
        TrendScroll action;
        int track;
        int want;
    };
    page.Initialize(kClient);
    EXPECT_EQ(page.ScrollPosition(), 10501);
    // The cases build on each other, so their order matters: 10501 - 75 = 10426, - 300 = 10126, +
    // 75 = 10201, and + 300 lands on 10501 exactly. From 400 a page left gives 100, and the next
    // one stops at 0 instead of going to -200.
    const std::vector<Case> cases{{"line left", TrendScroll::LineLeft, 0, 10426},
                                  {"page left", TrendScroll::PageLeft, 0, 10126},
                                  {"line right", TrendScroll::LineRight, 0, 10201},
                                  {"page right", TrendScroll::PageRight, 0, 10501},
                                  {"line right at the end", TrendScroll::LineRight, 0, 10501},
                                  {"thumb", TrendScroll::Thumb, 400, 400},
                                  {"page left near 0", TrendScroll::PageLeft, 0, 100},
                                  {"page left at 0", TrendScroll::PageLeft, 0, 0},
                                  {"thumb beyond", TrendScroll::Thumb, 20000, 10501},
                                  {"home", TrendScroll::Home, 0, 0},
                                  {"end", TrendScroll::End, 0, 10501}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.Scroll(c.action, c.track);
        EXPECT_EQ(page.ScrollPosition(), c.want);
    }
    EXPECT_EQ(page.LineStep(), 75);
}

TEST_F(TrendPageModelTest, ScrollingChoosesTheVisiblePoints) {
    page.Initialize(kClient);
    for (int i = 0; i < 10; ++i) {
        Sample(60s);  // 60 ... 600 s
    }
    // The offset moves the newest point, at 600 s, to time 0. The chart shows 300 s, so the point
    // at 300 s, index 4, sits right on the left edge and still counts as visible.
    EXPECT_FLOAT_EQ(page.TimeOffset(), -600.0f);
    EXPECT_EQ(page.Visible(0), (VisibleRange{4, -1}));  // 300 s is the oldest shown
    page.Scroll(TrendScroll::LineLeft);
    EXPECT_FLOAT_EQ(page.TimeOffset(), -525.0f);
    // The window is now 225 to 525 s, which leaves out points on both sides, so the second number
    // is a real index. While the newest point is in view that number is -1.
    EXPECT_EQ(page.Visible(0), (VisibleRange{3, 7}));  // 240 ... 480 s
}

TEST_F(TrendPageModelTest, RightClickResetsAxesAndEditsDoubleClickOnlyTheAxes) {
    page.Initialize(kClient);
    for (bool resetEdits : {true, false}) {
        SCOPED_TRACE(resetEdits ? "right click" : "double click");
        // Both the axes and the entries are moved away from their defaults in each round, so
        // whatever is back at 0 and 24 was put there by ResetRanges.
        page.SetValueRange(5.0f, 10.0f);
        page.SetYValues(5.0f, 10.0f);
        page.ResetRanges(resetEdits);
        EXPECT_EQ(page.WantedRange(), (ValueRange{0.0f, 24.0f}));
        EXPECT_EQ(page.RoundedRange(), (ValueRange{0.0f, 24.0f}));
        EXPECT_EQ(page.RightRange(), (ValueRange{0.0f, 24.0f}));
        EXPECT_FLOAT_EQ(page.YLow(), resetEdits ? 0.0f : 5.0f);
        EXPECT_FLOAT_EQ(page.YHigh(), resetEdits ? 24.0f : 10.0f);
    }
}

TEST_F(TrendPageModelTest, ANewPressureUnitResetsTheValueAxes) {
    page.Initialize(kClient);
    page.SetYValues(2.0f, 8.0f);
    // UpdateUnits compares the code with the one applied last, so calling it again and again costs
    // the user no entries. Only a different code, such as the 7 below, resets them.
    page.UpdateUnits();  // same code: nothing changes
    EXPECT_FLOAT_EQ(page.YHigh(), 8.0f);
    page.SetPressureUnits(7);
    page.UpdateUnits();
    EXPECT_FLOAT_EQ(page.YLow(), 0.0f);
    EXPECT_FLOAT_EQ(page.YHigh(), 24.0f);
}

// A percent trend whose right axis reads a pressure unit the device holds (read each time, not
// stored by the page), applied only while the device has a pressure sensor.
class TrendUnitAxisTest : public ::testing::Test {
protected:
    TrendUnitAxisTest() : scoped(clock) {}

    // The unit and sensor hooks read the fixture's members at each call, so a test can change them
    // after the model is set up. They hold a pointer to the fixture, so a model made from this
    // setup must not outlive it.
    TrendSetup UnitSetup() {
        TrendSetup setup = test::PallasLikeSetup(std::make_shared<test::FakeSources>());
        setup.options.rangeMax = 100.0f;
        setup.options.topLow = 99.99f;
        setup.options.leftTitle = "     (%)";
        setup.options.rightTitle = "     (%)";
        // The unit found at set-up counts as already applied, so the right axis keeps its percent
        // title until the unit changes or the zoom is reset.
        setup.options.unitAppliedAtStart = true;
        setup.rightAxisForUnit = PressureUnitAxis;
        setup.pressureUnits = [this] { return unit; };
        setup.unitsApply = [this] { return sensor; };
        return setup;
    }
    // Asks the chart itself, so it returns the title as drawn and not merely the one in the
    // options.
    std::string RightTitle(const TrendPageModel& model) const {
        return model.Chart().AxisTitle(CTrendChart::kRightAxis);
    }

    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scoped;
    int unit = 6;  // psi
    bool sensor = true;
};

TEST_F(TrendUnitAxisTest, TheUnitAtSetUpCountsAsAppliedUntilItChangesOrTheZoomIsReset) {
    TrendPageModel model(UnitSetup(), "Orlent JVP2");
    model.Initialize(kClient);
    model.SetYValues(10.0f, 90.0f);
    model.UpdateUnits();
    EXPECT_EQ(RightTitle(model), "     (%)");
    EXPECT_EQ(model.RightRange(), (ValueRange{0.0f, 100.0f}));
    EXPECT_FLOAT_EQ(model.YLow(), 10.0f) << "nothing applied: the entries stay";
    // A reset applies the unit even when it has not changed. The numbers stay the same because one
    // percent reads as 1 psi; only the title tells the difference.
    model.ResetRanges(true);
    EXPECT_EQ(RightTitle(model), "     (psi)");
    EXPECT_EQ(model.RightRange(), (ValueRange{0.0f, 100.0f}));

    // Without a sensor the right axis never takes a unit.
    sensor = false;
    TrendPageModel bare(UnitSetup(), "Orlent JVP2");
    bare.Initialize(kClient);
    // Neither a changed code nor a reset may touch the axis now, though each of the two is enough
    // when there is a sensor.
    unit = 7;
    bare.UpdateUnits();
    bare.ResetRanges(true);
    EXPECT_EQ(RightTitle(bare), "     (%)");
    EXPECT_EQ(bare.RightRange(), (ValueRange{0.0f, 100.0f}));
}

struct UnitChangeCase {
    const char* name;
    int from;
    int to;
    ValueRange left;  // the drawn left range
    const char* title;
    ValueRange right;
};

// The right axis reads the drawn left range in the new unit, whichever unit it read before;
// the value range and the Y entries stay; the unit counts as applied.
TEST_F(TrendUnitAxisTest, TheRightAxisFollowsAUnitChange) {
    // One percent on the left reads as 1 psi, 0.1 bar or 10 kPa on the right, so 20 to 60 becomes
    // 2 to 6 bar. A code the axis does not know falls back to psi.
    const UnitChangeCase cases[] = {
        {"psi to bar", 6, 7, {0.0f, 100.0f}, "     (bar)", {0.0f, 10.0f}},
        {"psi to kPa", 6, 12, {0.0f, 100.0f}, "     (kPa)", {0.0f, 1000.0f}},
        {"bar to psi", 7, 6, {0.0f, 100.0f}, "     (psi)", {0.0f, 100.0f}},
        {"kPa to bar", 12, 7, {0.0f, 100.0f}, "     (bar)", {0.0f, 10.0f}},
        {"zoomed, psi to bar", 6, 7, {20.0f, 60.0f}, "     (bar)", {2.0f, 6.0f}},
        {"another code reads as psi", 7, 8, {0.0f, 100.0f}, "     (psi)", {0.0f, 100.0f}},
    };
    for (const UnitChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old unit has to be in place before the model is built, because the model reads its
        // starting unit at set-up.
        unit = c.from;
        TrendPageModel model(UnitSetup(), "Orlent JVP2");
        model.Initialize(kClient);
        // Until this reset the axis would still read percent. It brings the old unit onto the
        // axis, so the change below really goes from one unit to another.
        model.ResetRanges(true);
        model.SetValueRange(c.left.min, c.left.max);
        model.SetYValues(c.left.min, c.left.max);
        // The right range is worked out from the rounded left range. If rounding widened the range
        // of a case, the expected numbers would no longer fit, so the ranges are chosen to come
        // through unchanged.
        ASSERT_EQ(model.RoundedRange(), c.left);
        unit = c.to;
        model.ChangeRightAxisUnit();
        EXPECT_EQ(RightTitle(model), c.title);
        EXPECT_NEAR(model.RightRange().min, c.right.min, 1e-4);
        EXPECT_NEAR(model.RightRange().max, c.right.max, 1e-4);
        EXPECT_EQ(model.RoundedRange(), c.left);
        EXPECT_FLOAT_EQ(model.YLow(), c.left.min);
        EXPECT_FLOAT_EQ(model.YHigh(), c.left.max);
        // The unit is applied: applying the units again changes nothing.
        model.UpdateUnits();
        EXPECT_FLOAT_EQ(model.YLow(), c.left.min);
        EXPECT_NEAR(model.RightRange().max, c.right.max, 1e-4);
        // A later zoom keeps the right axis reading the same rows in the unit.
        model.SetValueRange(50.0f, 100.0f);
        // The factor is taken from the case itself, for example 6 / 60 = 0.1 for the zoomed one,
        // so that 50 to 100 must read 5 to 10 bar.
        const float perValue = c.right.max / c.left.max;
        EXPECT_NEAR(model.RightRange().min, 50.0f * perValue, 1e-3);
        EXPECT_NEAR(model.RightRange().max, 100.0f * perValue, 1e-3);
    }
}

TEST_F(TrendUnitAxisTest, AUnitAppliedWhileZoomedReadsTheZoomedRows) {
    unit = 6;
    TrendPageModel model(UnitSetup(), "Orlent JVP2");
    model.Initialize(kClient);
    model.SetValueRange(20.0f, 60.0f);
    unit = 12;
    // The changed code is applied without undoing the zoom: the left range stays at 20 to 60, and
    // at 10 kPa per percent the right axis reads 200 to 600.
    model.UpdateUnits();
    EXPECT_EQ(RightTitle(model), "     (kPa)");
    EXPECT_EQ(model.RoundedRange(), (ValueRange{20.0f, 60.0f}));
    EXPECT_NEAR(model.RightRange().min, 200.0f, 1e-3);
    EXPECT_NEAR(model.RightRange().max, 600.0f, 1e-3);
}

TEST_F(TrendPageModelTest, ARubberBandZoomsToItsRows) {
    page.Initialize(kClient);
    const TrendRect rect = page.Chart().GetPlotRect();
    EXPECT_EQ(rect, (TrendRect{45, 50, 525, 378}));
    // Two equal rows span no values. The call returns false, and the band below still works from
    // the full 0 to 24.
    EXPECT_FALSE(page.ZoomToRows(200, 200));
    ASSERT_TRUE(page.ZoomToRows(300, 100));
    // The plot's 328 rows cover 24 units and rows count downwards, hence the negative scale. Row
    // 100 is 278 rows above the bottom, about 20.34, and row 300 is 78 above it, about 5.71.
    EXPECT_NEAR(page.YHigh(), (100.0f - 378.0f) / (-328.0f / 24.0f), 1e-3);
    EXPECT_NEAR(page.YLow(), (300.0f - 378.0f) / (-328.0f / 24.0f), 1e-3);
    EXPECT_FLOAT_EQ(page.WantedRange().max, page.YHigh());
    EXPECT_GE(page.Chart().GetAxisRange(CTrendChart::kLeftAxis).max, page.YHigh());
}

TEST_F(TrendPageModelTest, RefreshAndStop) {
    page.Initialize(kClient);
    Sample(1s);
    // Moved away from the defaults so that the checks at the end can tell that Refresh resets the
    // entries as well as the samples.
    page.SetYValues(3.0f, 9.0f);
    page.Stop();
    Sample(1s);
    EXPECT_EQ(page.Points(0).size(), 1u) << "stopped: no sample";
    page.Refresh();
    EXPECT_EQ(page.NewestIndex(), -1);
    EXPECT_FALSE(page.HasPoints());
    EXPECT_TRUE(page.IsRecording());
    // The time base starts over together with the lists, so the next sample counts from the
    // refresh.
    EXPECT_FLOAT_EQ(page.LastSampleTime(), 0.0f);
    EXPECT_FLOAT_EQ(page.YLow(), 0.0f);
    EXPECT_FLOAT_EQ(page.YHigh(), 24.0f);
}

TEST_F(TrendPageModelTest, CopyFromMovesThePointsAndLeavesTheSourceEmpty) {
    page.Initialize(kClient);
    for (int i = 0; i < 5; ++i) {
        Sample(2s);
    }
    page.SetValueRange(2.0f, 6.0f);
    TrendPageModel other(test::PallasLikeSetup(sources), "Orlent Pallas");
    // The points are taken over rather than copied, so the source has none afterwards. The
    // history, start tick and ticked channels come along, but the source's zoom to 2 to 6 does
    // not.
    other.CopyFrom(page);
    EXPECT_FALSE(page.HasPoints());
    EXPECT_EQ(other.Points(0).size(), 5u);
    EXPECT_EQ(other.NewestIndex(), 4);
    EXPECT_FLOAT_EQ(other.HistoryTime(4), 10.0f);
    EXPECT_EQ(other.StartTick(), page.StartTick());
    EXPECT_TRUE(other.IsRecording());
    EXPECT_TRUE(other.ChannelOn(0));
    EXPECT_FALSE(other.ChannelOn(2));
    EXPECT_FLOAT_EQ(other.LastSampleTime(), 10.0f);
    EXPECT_EQ(other.WantedRange(), (ValueRange{0.0f, 24.0f}));
    other.SetRecording(true);
    clock.Advance(2s);
    other.AddSamples();
    EXPECT_FLOAT_EQ(other.Points(0).back().x, 12.0f) << "the copied start tick goes on";
}

TEST_F(TrendPageModelTest, CopyFromAnEmptyPageRestartsTheTimeBase) {
    clock.Advance(5s);
    TrendPageModel other(test::PallasLikeSetup(sources), "Orlent Pallas");
    // The clock moves before and after the other page is made, so the start ticks of both pages
    // and the present tick all differ. The check below can therefore tell a restart at the present
    // time from a copied or an unchanged tick.
    clock.Advance(5s);
    page.CopyFrom(other);
    EXPECT_EQ(page.NewestIndex(), -1);
    EXPECT_EQ(page.StartTick(), kv::platform::GetTickCount());
}

// The colours of the channel pens (2 pixels wide) of one paint.
std::vector<std::uint32_t> ChannelPensOfPaint(const TrendPageModel& model,
                                              test::RecordingPainter& dc) {
    model.Paint(dc);
    std::vector<std::uint32_t> pens;
    // The width separates the channels from the grid and axis pens. The colours come back in the
    // order of drawing, so a test can check both which channels were drawn and in what order.
    for (const auto& call : dc.Of(test::PaintCall::Kind::Pen)) {
        if (call.width == 2) {
            pens.push_back(call.color);
        }
    }
    return pens;
}

TEST_F(TrendPageModelTest, PaintDrawsTheGridThenTheChannelsThatAreOn) {
    page.Initialize(kClient);
    Sample(1s);
    Sample(1s);
    test::RecordingPainter dc;
    // Only the first two channels are on after set-up, so two pens appear although all five
    // channels are sampled.
    EXPECT_EQ(ChannelPensOfPaint(page, dc), (std::vector<std::uint32_t>{0xFF0000, 0x000000}));
    EXPECT_NE(dc.TextAt("Time (sec.)").x, -1);
}

TEST(TrendPageModelHooksTest, AMissingSensorStaysOffAndAChannelCanBeLeftUndrawn) {
    kv::platform::FakeTimeSource hookClock;
    kv::platform::ScopedTimeSource hookScoped(hookClock);
    auto hookSources = std::make_shared<test::FakeSources>();
    TrendSetup setup = test::PallasLikeSetup(hookSources);
    for (TrendChannel& channel : setup.channels) {
        channel.onAtStart = true;
    }
    // All five channels are ticked and open to drawing here, so a channel missing from the paint
    // was held back by one of the two hooks below.
    setup.options.drawnChannels = kTrendChannelCount;
    setup.channelAvailable = [](int channel) { return channel != 3; };
    bool drawFifth = false;
    // The flag is read through a reference, so it must live as long as the page; it is declared
    // first and so destroyed later.
    setup.channelDrawn = [&drawFifth](int channel) { return channel != 4 || drawFifth; };
    TrendPageModel hooked(setup, "Orlent JVp4000");
    hooked.Initialize(kClient);
    EXPECT_FALSE(hooked.ChannelAvailable(3));
    EXPECT_FALSE(hooked.ChannelOn(3)) << "on at start, but its sensor is missing";
    EXPECT_TRUE(hooked.ChannelOn(4));
    for (int i = 0; i < 2; ++i) {
        hookClock.Advance(1s);
        hooked.AddSamples();
    }
    const auto pensDrawn = [&hooked] {
        // A new painter for each call, or the pens of the first paint would be counted again in
        // the second.
        test::RecordingPainter dc;
        return ChannelPensOfPaint(hooked, dc);
    };

    EXPECT_EQ(pensDrawn(), (std::vector<std::uint32_t>{0xFF0000, 0x000000, 0x0000FF}));
    // Nothing but the flag changes between the two paints, so the hook is asked while painting and
    // not just at set-up. The fifth channel's colour then comes last.
    drawFifth = true;
    EXPECT_EQ(pensDrawn(), (std::vector<std::uint32_t>{0xFF0000, 0x000000, 0x0000FF, 0x007F00}));
}

TEST(TrendPageModelHooksTest, AHistoryChartDrawsTheOlderSamplesByAgeWhileRecording) {
    kv::platform::FakeTimeSource hookClock;
    kv::platform::ScopedTimeSource hookScoped(hookClock);
    auto hookSources = std::make_shared<test::FakeSources>();
    TrendSetup setup = test::PallasLikeSetup(hookSources);
    setup.options.historyChart = true;
    setup.options.historyWindow = 120.0f;
    // Splits sampling from drawing: a stopped page goes on filling its history, while the points
    // of the chart stay as they were.
    setup.options.sampleWhileStopped = true;
    bool drawSecond = true;
    setup.channelDrawn = [&drawSecond](int channel) { return channel != 1 || drawSecond; };
    TrendPageModel history(setup, "Orlent GLMX");
    history.Initialize(kClient);
    const AxisRange time = history.Chart().GetAxisRange(CTrendChart::kTimeAxis);
    EXPECT_FLOAT_EQ(time.min, -120.0f);
    EXPECT_FLOAT_EQ(time.max, 0.0f);
    // Sets the value of the first channel and samples it 2 s later, so each sample can be told
    // apart by its value.
    const auto sample = [&](float value) {
        hookSources->values[0] = value;
        hookClock.Advance(2s);
        history.AddSamples();
    };
    sample(1.0f);
    EXPECT_FALSE(history.HasPoints()) << "the newest sample alone draws nothing";
    sample(2.0f);
    sample(3.0f);
    // Times are milliseconds times 0.001 in single precision.
    ASSERT_EQ(history.Points(0).size(), 2u);
    EXPECT_NEAR(history.Points(0)[0].x, -4.0f, 1e-4f);
    EXPECT_NEAR(history.Points(0)[1].x, -2.0f, 1e-4f);
    EXPECT_EQ(history.Points(0)[0].y, 1.0f);
    EXPECT_EQ(history.Points(0)[1].y, 2.0f);
    EXPECT_EQ(history.Points(1).size(), 2u);
    EXPECT_TRUE(history.Points(2).empty()) << "off at start";

    drawSecond = false;
    history.Stop();
    sample(4.0f);
    EXPECT_EQ(history.NewestIndex(), 3) << "the history fills while stopped";
    EXPECT_EQ(history.Points(0).size(), 2u) << "the chart stays as drawn last";
    history.SetRecording(true);
    // The fifth sample rebuilds the chart from the whole history, including the one taken while
    // stopped: four older samples, four points.
    sample(5.0f);
    EXPECT_EQ(history.Points(0).size(), 4u);
    EXPECT_TRUE(history.Points(1).empty()) << "a channel not drawn now is emptied";

    // The rubber band: a span below 0.1 becomes 0.1 about its middle.
    history.SetValueRange(10.0f, 10.5f);
    // Finds the row of 10.2 so that the band can be laid evenly around it. Its four rows cover far
    // less than 0.1, so the smallest span applies.
    const int row = history.Chart().ToPixels(0.0f, 10.2f).y;
    ASSERT_TRUE(history.ZoomToRows(row - 2, row + 2));
    EXPECT_NEAR(history.YHigh() - history.YLow(), 0.1f, 1e-5f);
    EXPECT_NEAR((history.YHigh() + history.YLow()) / 2.0f, 10.2f, 0.01f);
}

TEST(TrendPageModelHooksTest, TheApplicationTicksChannelsAtEachSetUp) {
    auto hookSources = std::make_shared<test::FakeSources>();
    TrendSetup setup = test::PallasLikeSetup(hookSources);
    bool controllerOn = false;
    // Channels 2 and 3 follow a switch of the application; the others are never ticked.
    setup.channelOnAtStart = [&controllerOn](int channel) {
        return (channel == 2 || channel == 3) && controllerOn;
    };
    setup.channelAvailable = [](int channel) { return channel != 3; };
    TrendPageModel hooked(setup, "Orlent JVP");
    // The start hook is asked inside Initialize. With the switch off no channel is ticked, not
    // even those the setup marks as on at start.
    hooked.Initialize(kClient);
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        EXPECT_FALSE(hooked.ChannelOn(ch)) << ch;
    }
    controllerOn = true;
    // A second set-up asks the hook again and picks up the switch. Channel 3 gets a yes from it as
    // well, but the missing sensor has the last word.
    hooked.Initialize(kClient);
    EXPECT_FALSE(hooked.ChannelOn(0)) << "onAtStart is not asked when the hook decides";
    EXPECT_TRUE(hooked.ChannelOn(2));
    EXPECT_FALSE(hooked.ChannelOn(3)) << "a missing sensor stays off";
}

}  // namespace
}  // namespace kv::appkit
