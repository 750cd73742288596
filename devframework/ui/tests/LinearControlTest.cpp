/*
 * Checks the behaviour that gauges, scales and the output bar share, through their setters, track
 * positions, signals and paints. Live values pass through a repaint throttle, so tests fire its
 * timer by hand and then run the event loop to get the paint; tests of the timing put a fake clock
 * in place before they build the control. Paint counters and region recorders are attached after
 * the control was shown and painted, which keeps the first drawing out of the results. The picture
 * tests compare what partial repaints or reused fixed parts give with a full drawing.
 */
#include "ui/LinearControl.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPalette>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "kv/platform/Clock.h"
#include "kv/platform/TestClocks.h"
#include "ui/HorizontalScale.h"
#include "ui/LinearGauge.h"
#include "ui/OutputBar.h"
#include "ui/VerticalScale.h"
#include "ui/tests/UiTestSupport.h"

namespace kv::ui {
namespace {

// SetValue takes NaN as "no value" and shows dashes for it, while ranges, pointers, markers and
// bands given a NaN are refused.
constexpr double kControlNaN = std::numeric_limits<double>::quiet_NaN();

using test::PaintCounter;

// Rounds to the nearest whole pixel, so a mouse event can land up to half a pixel away from the
// exact track position and the value read back from it is only near the one asked for.
QPoint Pixel(const QPointF& point) {
    return point.toPoint();
}

// The region each paint of a widget covered.
class PaintedRegion : public QObject {
public:
    // Recording starts here, so build it after the control's first paint; otherwise the region
    // already covers the whole control.
    explicit PaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
    QRegion region;
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // The type test above is what makes this cast hold. Adding unites the regions, so
            // after several paints the result is all the area touched since the recorder was
            // built.
            region += static_cast<QPaintEvent*>(event)->region();
        }
        // False passes the event on; with true the widget would not paint at all.
        return false;
    }
};

// QImage's == finds images of different formats unequal even when they look the same, so both
// sides of a comparison are brought to one format.
QImage Comparable(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What a shown top-level control has on screen (its window's backing store), and what a full
// drawing of it gives.
QImage OnScreen(QWidget& widget) {
    // The store's paint device is a QImage only where Qt draws windows in software. Elsewhere the
    // cast gives null and the result is a null image, which the caller has to test before
    // comparing.
    QBackingStore* store = widget.backingStore();
    auto* image = store != nullptr ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
    return image != nullptr ? Comparable(image->copy(widget.rect())) : QImage();
}

// grab() sends the widget a paint event of its own, so checks of paint counts, regions or renders
// must come before this call.
QImage Drawn(QWidget& widget) {
    return Comparable(widget.grab().toImage());
}

// Finishes whatever repaint is outstanding, whether the last change went out at once (no timer
// pending) or waits for the throttle. A failed ASSERT leaves this helper only; the calling test
// runs on.
void EndThrottle(LinearControl& control) {
    if (control.Throttle().IsPending()) {
        ASSERT_TRUE(test::FireTimer(control.Throttle().Timer()));
    }
    // The repaint is a posted request, so without running the event loop no paint would have
    // happened when the caller looks.
    QCoreApplication::processEvents();
}

// The first change repaints at once (no timer of its own); changes within a period of the last
// repaint wait for the throttle's timer and repaint together at the end of that period.
TEST(LinearControlTest, LiveValuesRepaintAtMostOncePerThrottlePeriod) {
    // The clock is in place before the bar is built and moves only when the test advances it. It
    // is declared before the scope that uses it, so it is also destroyed after it.
    platform::FakeTimeSource clock;
    platform::ScopedTimeSource useClock(clock);
    OutputBar bar;
    bar.resize(300, 60);
    test::ShowAndPaint(bar);
    PaintCounter counter(bar);

    bar.SetValue(4.0);
    EXPECT_FALSE(bar.Throttle().IsPending()) << "a first change needs no timer";
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);

    // 49 rounds of two setters are 98 calls within one period; together they may raise the paint
    // count from 1 to 2 only.
    for (int i = 1; i < 50; ++i) {
        bar.SetValue(4.0 + i * 0.3);
        bar.SetPointer(0, 10.0 + i);
    }
    // The changes wait for the throttle's timer (the loop is not run here, so its real-time
    // expiry cannot come first), and all of them make one repaint.
    EXPECT_TRUE(bar.Throttle().IsPending());
    // The clock has not moved since the first repaint, so the whole period is still to wait.
    EXPECT_EQ(bar.Throttle().Timer().interval(), RepaintThrottle::kPeriod.count());
    EXPECT_TRUE(bar.Throttle().Timer().isSingleShot());

    // Runs the timeout without waiting for real time. It gives false for a timer that is not
    // running, hence the assert.
    ASSERT_TRUE(test::FireTimer(bar.Throttle().Timer()));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2);
    EXPECT_FALSE(bar.Throttle().IsPending());

    // A change part of a period after that repaint waits only for the rest of the period.
    clock.Advance(RepaintThrottle::kPeriod / 4);
    bar.SetValue(2.0);
    ASSERT_TRUE(bar.Throttle().IsPending());
    // The rest is written as a subtraction so that it rounds as the Advance above does: a period
    // of 50, for example, gives 50 - 12 = 38, while 50 x 3 / 4 would give 37.
    EXPECT_EQ(bar.Throttle().Timer().interval(),
              (RepaintThrottle::kPeriod - RepaintThrottle::kPeriod / 4).count());
    ASSERT_TRUE(test::FireTimer(bar.Throttle().Timer()));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 3);

    // A period later a change repaints at once again.
    clock.Advance(RepaintThrottle::kPeriod);
    bar.SetValue(3.0);
    EXPECT_FALSE(bar.Throttle().IsPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 4);
}

TEST(LinearControlTest, DraggingAPointerReportsClampedValues) {
    HorizontalScale scale;
    // Size and range come before any TrackPoint call, because both decide which pixel a value lies
    // on.
    scale.resize(400, 70);
    scale.SetRange(-5, 160);
    scale.SetPointer(0, 50);
    scale.SetPointersDraggable(true);
    scale.show();
    QSignalSpy moving(&scale, &LinearControl::PointerMoving);
    QSignalSpy released(&scale, &LinearControl::PointerReleased);

    // The press has to land on the pointer itself, which was set to 50, to take hold of it.
    QTest::mousePress(&scale, Qt::LeftButton, {}, Pixel(scale.TrackPoint(50)));
    QTest::mouseMove(&scale, Pixel(scale.TrackPoint(100)));
    // 80 pixels to the right of the track's end, where the position alone would stand for a value
    // above 160.
    QTest::mouseRelease(&scale, Qt::LeftButton, {}, Pixel(scale.TrackPoint(160)) + QPoint(80, 0));

    ASSERT_GE(moving.count(), 2);
    // The release raises a last PointerMoving of its own, so the move to 100 is the entry before
    // it. Counting from the end keeps the check free of what the press may have raised. Argument 0
    // is the pointer's index and argument 1 its value.
    EXPECT_NEAR(moving.at(moving.count() - 2).at(1).toDouble(), 100, 1.0);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), 0);
    // An exact comparison works here, unlike for 100 above, because clamping gives the end of the
    // range itself and not a value worked out from a pixel.
    EXPECT_DOUBLE_EQ(released.at(0).at(1).toDouble(), 160) << "dragged past the end";
    EXPECT_DOUBLE_EQ(scale.Pointer(0), 160);
}

TEST(LinearControlTest, FixedPointersAndProgramMovesRaiseNoSignal) {
    VerticalScale scale;
    scale.resize(90, 300);
    scale.SetRange(0, 2000);
    scale.SetPointer(0, 1000);
    scale.show();
    QSignalSpy moving(&scale, &LinearControl::PointerMoving);
    QSignalSpy released(&scale, &LinearControl::PointerReleased);

    // Dragging was not switched on, so pointers are fixed by default. The press hits the pointer
    // exactly, which leaves the missing permission as the only reason why nothing moves.
    QTest::mousePress(&scale, Qt::LeftButton, {}, Pixel(scale.TrackPoint(1000)));
    QTest::mouseRelease(&scale, Qt::LeftButton, {}, Pixel(scale.TrackPoint(1500)));
    scale.SetPointer(0, 1200);

    EXPECT_EQ(moving.count(), 0);
    EXPECT_EQ(released.count(), 0);
    EXPECT_DOUBLE_EQ(scale.Pointer(0), 1200);
}

TEST(LinearControlTest, ValuesGrowRightwardsOrUpwards) {
    HorizontalScale horizontal;
    horizontal.resize(300, 60);
    LinearGauge vertical;
    vertical.resize(100, 300);
    EXPECT_LT(horizontal.TrackPoint(0).x(), horizontal.TrackPoint(100).x());
    EXPECT_DOUBLE_EQ(horizontal.TrackPoint(0).y(), horizontal.TrackPoint(100).y());
    // Qt's y grows downwards, so the higher value has the smaller y.
    EXPECT_GT(vertical.TrackPoint(0).y(), vertical.TrackPoint(100).y());
    EXPECT_DOUBLE_EQ(vertical.TrackPoint(0).x(), vertical.TrackPoint(100).x());
}

TEST(LinearControlTest, BadInputIsRefusedAndLeavesTheControlAsItWas) {
    // Two pointers, so the valid indices are 0 and 1, and index 2 below is the first one past the
    // end.
    LinearGauge gauge(nullptr, 2);
    gauge.SetRange(0, 100);
    gauge.SetPointer(1, 40);
    gauge.SetMarker(0, true, 95, Qt::red);

    gauge.SetRange(kControlNaN, 10);
    gauge.SetPointer(2, 10);
    gauge.SetPointer(-1, 10);
    gauge.SetPointer(1, kControlNaN);
    // Valid marker indices end at kMaxMarkers - 1. The next call has a valid index but no usable
    // value, so the two reasons for refusal are tried apart.
    gauge.SetMarker(LinearControl::kMaxMarkers, true, 5, Qt::blue);
    gauge.SetMarker(1, true, kControlNaN, Qt::blue);
    gauge.SetBand(LinearControl::kMaxBands, {10, 20, Qt::red});

    // Had the range with the NaN been taken even in part, High would now be 10.
    EXPECT_EQ(gauge.Range().High(), 100);
    EXPECT_DOUBLE_EQ(gauge.Pointer(1), 40);
    EXPECT_EQ(gauge.Markers().size(), 1u);
    EXPECT_TRUE(gauge.Bands().empty());
}

TEST(LinearControlTest, PointersStayInsideTheRange) {
    LinearGauge gauge;
    gauge.SetRange(4, 20);
    // Clamped on setting: 25 in 4..20 becomes 20.
    gauge.SetPointer(0, 25);
    EXPECT_DOUBLE_EQ(gauge.Pointer(0), 20);
    gauge.SetPointer(0, 12);
    // 12 was fine in 4..20 but lies above the new end of 10, so SetRange has to clamp the pointers
    // already set.
    gauge.SetRange(0, 10);
    EXPECT_DOUBLE_EQ(gauge.Pointer(0), 10) << "a narrower range pulls the pointer in";
}

TEST(LinearControlTest, ValueText) {
    struct Case {
        const char* name;
        double value;
        int decimals;
        const char* units;
        const char* want;
    };
    // 63.7 without decimals is rounded to 64, not cut to 63, and empty units add no blank at the
    // end. Without a value, dashes replace the digits and the units stay.
    const Case cases[] = {
        {"with units", 12.5, 2, "mA", "12.50 mA"},
        {"no decimals", 63.7, 0, "", "64"},
        {"no value", kControlNaN, 2, "mA", "--- mA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputBar bar;
        bar.SetValue(c.value);
        bar.SetDecimals(c.decimals);
        bar.SetUnits(QString::fromLatin1(c.units));
        EXPECT_EQ(bar.ValueText(), QString::fromLatin1(c.want));
    }
}

// Each setter twice: the same value again leaves the control as it was and repaints nothing;
// another value repaints it (the live values through the throttle, the rest at once).
TEST(LinearControlTest, OnlyAChangeRepaints) {
    struct Case {
        const char* name;
        std::function<void(LinearGauge&, int)> set;  // the int picks one of two values
        bool throttled;
    };
    // The two bands differ in one end only (20 against 30), so a comparison that left out the ends
    // would miss the change.
    const LinearControl::Band bandA{10, 20, Qt::red, true, true};
    const LinearControl::Band bandB{10, 30, Qt::red, true, true};
    const Case cases[] = {
        {"value", [](LinearGauge& g, int v) { g.SetValue(40.0 + v); }, true},
        {"no value", [](LinearGauge& g, int v) { g.SetValue(v == 0 ? kControlNaN : 5.0); }, true},
        {"pointer", [](LinearGauge& g, int v) { g.SetPointer(0, 30.0 + v); }, true},
        {"marker", [](LinearGauge& g, int v) { g.SetMarker(0, true, 60.0 + v, Qt::blue); }, true},
        {"range", [](LinearGauge& g, int v) { g.SetRange(0, 100 + v); }, false},
        {"band", [&](LinearGauge& g, int v) { g.SetBand(0, v == 0 ? bandA : bandB); }, false},
        {"bands",
         [&](LinearGauge& g, int v) {
             // The first band is the same in both sets, so the change must be found in the second.
             g.SetBands({bandA, v == 0 ? bandA : bandB});
         },
         false},
        {"colour", [](LinearGauge& g, int v) { g.SetColor(v == 0 ? Qt::green : Qt::cyan); }, false},
        {"caption", [](LinearGauge& g, int v) { g.SetCaption(v == 0 ? "Level" : "Output"); },
         false},
        {"units", [](LinearGauge& g, int v) { g.SetUnits(v == 0 ? "inch" : "mm"); }, false},
        {"decimals", [](LinearGauge& g, int v) { g.SetDecimals(1 + v); }, false},
        {"draggable", [](LinearGauge& g, int v) { g.SetPointersDraggable(v != 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Time stands still: the live values' repaint below comes within the period of the
        // first one, so it waits for the throttle.
        platform::FakeTimeSource clock;
        platform::ScopedTimeSource useClock(clock);
        LinearGauge gauge;
        gauge.resize(120, 300);
        // Uses up the repaint that goes out at once and starts the period. With the clock standing
        // still, the live values set from here on have to wait.
        gauge.SetValue(1.0);
        c.set(gauge, 0);
        // The waiting repaint is finished before counting starts; the setters that bypass the
        // throttle leave nothing pending here.
        if (gauge.Throttle().IsPending()) {
            ASSERT_TRUE(test::FireTimer(gauge.Throttle().Timer()));
        }
        test::ShowAndPaint(gauge);
        test::PaintCounter counter(gauge);

        // In the "no value" case this sets NaN after NaN. A plain != would call that a change,
        // since NaN is not equal even to itself.
        c.set(gauge, 0);
        QCoreApplication::processEvents();
        // A pending timer would be a repaint merely put off, which the paint count alone would not
        // show.
        EXPECT_FALSE(gauge.Throttle().IsPending());
        EXPECT_EQ(counter.paints, 0);

        c.set(gauge, 1);
        // For the other setters no timer is fired, so their paint has to come from the event loop
        // alone.
        if (c.throttled) {
            EXPECT_TRUE(gauge.Throttle().IsPending());
            ASSERT_TRUE(test::FireTimer(gauge.Throttle().Timer()));
        }
        QCoreApplication::processEvents();
        EXPECT_GE(counter.paints, 1);
    }
}

// A live value repaints the stretch of track it moved across and its text, not the whole control,
// and what the screen then shows is what a full drawing of the control shows (nothing of the old
// bar, pointer or marker is left behind).
TEST(LinearControlTest, ALiveChangeRepaintsOnlyWhatItMoved) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LinearControl>()> make;
        QSize size;
        std::function<void(LinearControl&, double)> set;
        double from;
        double to;
    };
    const auto setValue = [](LinearControl& c, double v) { c.SetValue(v); };
    const auto setPointer = [](LinearControl& c, double v) { c.SetPointer(0, v); };
    const auto setMarker = [](LinearControl& c, double v) { c.SetMarker(1, true, v, Qt::blue); };
    const auto gauge = [] { return std::make_unique<LinearGauge>(); };
    const auto scale = [] { return std::make_unique<HorizontalScale>(); };
    const auto bar = [] { return std::make_unique<OutputBar>(); };
    const Case cases[] = {
        {"gauge value falls", gauge, {120, 400}, setValue, 70, 20},
        {"gauge value rises", gauge, {120, 400}, setValue, 20, 75},
        {"gauge value goes", gauge, {120, 400}, setValue, 60, kControlNaN},
        {"gauge pointer", gauge, {120, 400}, setPointer, 80, 30},
        {"scale value", scale, {400, 70}, setValue, 90, 15},
        {"scale pointer", scale, {400, 70}, setPointer, 10, 60},
        {"scale marker", scale, {400, 70}, setMarker, 25, 85},
        {"bar value", bar, {300, 60}, setValue, 18, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<LinearControl> control = c.make();
        control->resize(c.size);
        // One range for all three kinds of control, set before the value, so that the cases'
        // numbers mean the same share of the track everywhere.
        control->SetRange(0, 100);
        c.set(*control, c.from);
        // Finishes the starting value's repaint first, or it would be mixed into the region
        // recorded for the change.
        EndThrottle(*control);
        test::ShowAndPaint(*control);
        PaintedRegion painted(*control);

        c.set(*control, c.to);
        // This test sets no fake clock, so the change may repaint at once or wait, depending on
        // how long showing the control took; both ways end here.
        EndThrottle(*control);

        // Without a paint the region would be empty and the region checks below would pass for
        // nothing.
        ASSERT_GE(painted.paints, 1);
        // The tick labels lie left of a vertical track and below a horizontal one.
        const QPointF middle = control->TrackPoint(50);
        const bool horizontal = control->width() > control->height();
        // The probe lies beside the value 50: for a 400 x 70 scale at y = 70 - 4 = 66, for a 120 x
        // 400 gauge at x = 4. A fall from 70 to 20 passes 50, so the repainted stretch runs right
        // next to it and a region that is too wide is noticed.
        const QPoint label = horizontal
                                 ? QPoint(static_cast<int>(middle.x()), control->height() - 4)
                                 : QPoint(4, static_cast<int>(middle.y()));
        EXPECT_FALSE(painted.region.contains(label)) << "the tick labels were painted again";
        EXPECT_NE(painted.region.boundingRect(), control->rect());
        const QImage screen = OnScreen(*control);
        ASSERT_FALSE(screen.isNull());
        // The screen holds the old picture with the partial repaint on top, so a region that is
        // too small leaves old pixels and fails here.
        EXPECT_TRUE(screen == Drawn(*control)) << "the screen differs from a full drawing";
    }
}

// The fixed parts are drawn once for any number of live values; a change to one of them, to the
// size or to the look draws them again, and the control then looks as a new one set up so.
TEST(LinearControlTest, FixedPartsAreDrawnAgainOnlyWhenTheyChange) {
    struct Case {
        const char* name;
        std::function<void(LinearGauge&)> change;
        bool drawsAgain;
    };
    const LinearControl::Band band{60, 90, Qt::red, true, true};
    const Case cases[] = {
        {"values",
         [](LinearGauge& g) {
             // All three live values change together and must still leave the count of fixed-part
             // drawings alone.
             g.SetValue(33);
             g.SetPointer(0, 70);
             g.SetMarker(0, true, 10, Qt::blue);
         },
         false},
        {"units", [](LinearGauge& g) { g.SetUnits("ft"); }, false},
        {"range", [](LinearGauge& g) { g.SetRange(-50, 250); }, true},
        {"band", [&](LinearGauge& g) { g.SetBand(0, band); }, true},
        {"colour", [](LinearGauge& g) { g.SetColor(Qt::magenta); }, true},
        {"caption", [](LinearGauge& g) { g.SetCaption("Interface"); }, true},
        {"size", [](LinearGauge& g) { g.resize(140, 260); }, true},
        {"disabled", [](LinearGauge& g) { g.setEnabled(false); }, true},
        {"palette",
         [](LinearGauge& g) {
             QPalette palette = g.palette();
             palette.setColor(QPalette::Base, Qt::yellow);
             g.setPalette(palette);
         },
         true},
    };
    // Shared by the changed gauge and the fresh one, so that the case's change is all that could
    // set them apart.
    const auto setUp = [](LinearGauge& g) {
        g.resize(120, 300);
        g.SetRange(0, 100);
        g.SetValue(55);
        g.SetPointer(0, 40);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinearGauge gauge;
        setUp(gauge);
        EndThrottle(gauge);
        test::ShowAndPaint(gauge);
        // The count is taken after the first showing and compared relative to that, so it does not
        // matter how many drawings the showing itself took.
        const int renders = gauge.FixedPartRenders();
        ASSERT_GE(renders, 1);

        c.change(gauge);
        EndThrottle(gauge);
        // Exactly one more for a change to a fixed part: two would mean the work is done twice,
        // none that an outdated picture is used again.
        EXPECT_EQ(gauge.FixedPartRenders(), renders + (c.drawsAgain ? 1 : 0));

        LinearGauge fresh;
        setUp(fresh);
        // The change comes before this gauge is first drawn, so it has no earlier fixed parts to
        // reuse and shows how the result should look.
        c.change(fresh);
        EXPECT_TRUE(Drawn(gauge) == Drawn(fresh)) << "the control differs from a new one";
    }
}

TEST(LinearControlTest, BandsAreSetTogetherOrRefusedTogether) {
    LinearGauge gauge;
    const LinearControl::Band low{0, 10, Qt::red, true, false};
    const LinearControl::Band high{90, 100, Qt::red, false, true};
    gauge.SetBands({low, high});
    EXPECT_EQ(gauge.Bands(), (std::vector<LinearControl::Band>{low, high}));
    // The first band is valid and the second is not. A setter that worked band by band would
    // already have replaced part of the old set.
    gauge.SetBands({low, {kControlNaN, 5, Qt::blue, true, true}});
    EXPECT_EQ(gauge.Bands(), (std::vector<LinearControl::Band>{low, high}))
        << "a band without finite ends refuses the whole set";
    // Each of these bands is valid by itself, so their number is the only reason to refuse.
    gauge.SetBands(std::vector<LinearControl::Band>(LinearControl::kMaxBands + 1, low));
    EXPECT_EQ(gauge.Bands().size(), 2U);
    // A shorter set replaces the longer one; low does not stay behind.
    gauge.SetBands({high});
    EXPECT_EQ(gauge.Bands(), (std::vector<LinearControl::Band>{high}));
    // An empty set is valid input and clears the bands.
    gauge.SetBands({});
    EXPECT_TRUE(gauge.Bands().empty());
}

}  // namespace
}  // namespace kv::ui
