#include "ui/LinearControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <limits>
#include <vector>

#include "ui/HorizontalScale.h"
#include "ui/LinearGauge.h"
#include "ui/OutputBar.h"
#include "ui/VerticalScale.h"
#include "ui/tests/UiTestSupport.h"

namespace kv::ui {
namespace {

constexpr double kControlNaN = std::numeric_limits<double>::quiet_NaN();

using test::PaintCounter;

QPoint Pixel(const QPointF& point) {
    return point.toPoint();
}

TEST(LinearControlTest, LiveValuesRepaintAtMostOncePerThrottlePeriod) {
    OutputBar bar;
    bar.resize(300, 60);
    bar.show();
    QCoreApplication::processEvents();
    PaintCounter counter(bar);

    for (int i = 0; i < 50; ++i) {
        bar.SetValue(4.0 + i * 0.3);
        bar.SetPointer(0, 10.0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "nothing repaints before the throttle period ends";
    EXPECT_TRUE(bar.Throttle().IsPending());
    EXPECT_EQ(bar.Throttle().Timer().interval(), RepaintThrottle::kPeriod.count());
    EXPECT_TRUE(bar.Throttle().Timer().isSingleShot());

    ASSERT_TRUE(test::FireTimer(bar.Throttle().Timer()));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_FALSE(bar.Throttle().IsPending());
}

TEST(LinearControlTest, DraggingAPointerReportsClampedValues) {
    HorizontalScale scale;
    scale.resize(400, 70);
    scale.SetRange(-5, 160);
    scale.SetPointer(0, 50);
    scale.SetPointersDraggable(true);
    scale.show();
    QSignalSpy moving(&scale, &LinearControl::PointerMoving);
    QSignalSpy released(&scale, &LinearControl::PointerReleased);

    QTest::mousePress(&scale, Qt::LeftButton, {}, Pixel(scale.TrackPoint(50)));
    QTest::mouseMove(&scale, Pixel(scale.TrackPoint(100)));
    QTest::mouseRelease(&scale, Qt::LeftButton, {}, Pixel(scale.TrackPoint(160)) + QPoint(80, 0));

    ASSERT_GE(moving.count(), 2);
    EXPECT_NEAR(moving.at(moving.count() - 2).at(1).toDouble(), 100, 1.0);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), 0);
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
    EXPECT_GT(vertical.TrackPoint(0).y(), vertical.TrackPoint(100).y());
    EXPECT_DOUBLE_EQ(vertical.TrackPoint(0).x(), vertical.TrackPoint(100).x());
}

TEST(LinearControlTest, BadInputIsRefusedAndLeavesTheControlAsItWas) {
    LinearGauge gauge(nullptr, 2);
    gauge.SetRange(0, 100);
    gauge.SetPointer(1, 40);
    gauge.SetMarker(0, true, 95, Qt::red);

    gauge.SetRange(kControlNaN, 10);
    gauge.SetPointer(2, 10);
    gauge.SetPointer(-1, 10);
    gauge.SetPointer(1, kControlNaN);
    gauge.SetMarker(LinearControl::kMaxMarkers, true, 5, Qt::blue);
    gauge.SetMarker(1, true, kControlNaN, Qt::blue);
    gauge.SetBand(LinearControl::kMaxBands, {10, 20, Qt::red});

    EXPECT_EQ(gauge.Range().High(), 100);
    EXPECT_DOUBLE_EQ(gauge.Pointer(1), 40);
    EXPECT_EQ(gauge.Markers().size(), 1u);
    EXPECT_TRUE(gauge.Bands().empty());
}

TEST(LinearControlTest, PointersStayInsideTheRange) {
    LinearGauge gauge;
    gauge.SetRange(4, 20);
    gauge.SetPointer(0, 25);
    EXPECT_DOUBLE_EQ(gauge.Pointer(0), 20);
    gauge.SetPointer(0, 12);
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
    const LinearControl::Band bandA{10, 20, Qt::red, true, true};
    const LinearControl::Band bandB{10, 30, Qt::red, true, true};
    const Case cases[] = {
        {"value", [](LinearGauge& g, int v) { g.SetValue(40.0 + v); }, true},
        {"no value", [](LinearGauge& g, int v) { g.SetValue(v == 0 ? kControlNaN : 5.0); }, true},
        {"pointer", [](LinearGauge& g, int v) { g.SetPointer(0, 30.0 + v); }, true},
        {"marker", [](LinearGauge& g, int v) { g.SetMarker(0, true, 60.0 + v, Qt::blue); }, true},
        {"range", [](LinearGauge& g, int v) { g.SetRange(0, 100 + v); }, false},
        {"band", [&](LinearGauge& g, int v) { g.SetBand(0, v == 0 ? bandA : bandB); }, false},
        {"bands", [&](LinearGauge& g, int v) { g.SetBands({bandA, v == 0 ? bandA : bandB}); },
         false},
        {"colour", [](LinearGauge& g, int v) { g.SetColor(v == 0 ? Qt::green : Qt::cyan); }, false},
        {"caption", [](LinearGauge& g, int v) { g.SetCaption(v == 0 ? "Level" : "Output"); }, false},
        {"units", [](LinearGauge& g, int v) { g.SetUnits(v == 0 ? "inch" : "mm"); }, false},
        {"decimals", [](LinearGauge& g, int v) { g.SetDecimals(1 + v); }, false},
        {"draggable", [](LinearGauge& g, int v) { g.SetPointersDraggable(v != 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinearGauge gauge;
        gauge.resize(120, 300);
        c.set(gauge, 0);
        if (gauge.Throttle().IsPending()) {
            ASSERT_TRUE(test::FireTimer(gauge.Throttle().Timer()));
        }
        test::ShowAndPaint(gauge);
        test::PaintCounter counter(gauge);

        c.set(gauge, 0);
        QCoreApplication::processEvents();
        EXPECT_FALSE(gauge.Throttle().IsPending());
        EXPECT_EQ(counter.paints, 0);

        c.set(gauge, 1);
        if (c.throttled) {
            EXPECT_TRUE(gauge.Throttle().IsPending());
            ASSERT_TRUE(test::FireTimer(gauge.Throttle().Timer()));
        }
        QCoreApplication::processEvents();
        EXPECT_GE(counter.paints, 1);
    }
}

TEST(LinearControlTest, BandsAreSetTogetherOrRefusedTogether) {
    LinearGauge gauge;
    const LinearControl::Band low{0, 10, Qt::red, true, false};
    const LinearControl::Band high{90, 100, Qt::red, false, true};
    gauge.SetBands({low, high});
    EXPECT_EQ(gauge.Bands(), (std::vector<LinearControl::Band>{low, high}));
    gauge.SetBands({low, {kControlNaN, 5, Qt::blue, true, true}});
    EXPECT_EQ(gauge.Bands(), (std::vector<LinearControl::Band>{low, high}))
        << "a band without finite ends refuses the whole set";
    gauge.SetBands(std::vector<LinearControl::Band>(LinearControl::kMaxBands + 1, low));
    EXPECT_EQ(gauge.Bands().size(), 2U);
    gauge.SetBands({high});
    EXPECT_EQ(gauge.Bands(), (std::vector<LinearControl::Band>{high}));
    gauge.SetBands({});
    EXPECT_TRUE(gauge.Bands().empty());
}

}  // namespace
}  // namespace kv::ui
