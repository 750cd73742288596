/*
 * Tests the lamp's displayed colour, its blinking, its size with a caption and its repaints.
 * Blinking is driven by firing the lamp's own timer by hand, so the tests need not wait for real
 * intervals. Repaints are counted on lamps that have been shown and painted first.
 */
#include "ui/IndicatorLamp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>

#include "ui/tests/UiTestSupport.h"

namespace kv::ui {
namespace {

using std::chrono::milliseconds;

class IndicatorLampTest : public ::testing::Test {
protected:
    // The two colours differ, so a test can tell from the displayed colour alone which state is
    // shown.
    IndicatorLampTest() {
        lamp.SetLitColor(Qt::yellow);
        lamp.SetUnlitColor(Qt::red);
    }
    // The result is dereferenced unchecked, so the lamp must have a child timer with exactly this
    // name.
    QTimer& BlinkTimer() { return *lamp.findChild<QTimer*>("blinkTimer"); }

    IndicatorLamp lamp;
};

TEST_F(IndicatorLampTest, ShowsTheColourOfItsState) {
    EXPECT_EQ(lamp.DisplayedColor(), QColor(Qt::red));
    lamp.SetLit(true);
    EXPECT_EQ(lamp.DisplayedColor(), QColor(Qt::yellow));
    lamp.SetUnlitColor(Qt::green);
    lamp.SetLit(false);
    EXPECT_EQ(lamp.DisplayedColor(), QColor(Qt::green));
}

TEST_F(IndicatorLampTest, BlinksBetweenItsColoursAtTheInterval) {
    lamp.SetLit(true);
    lamp.SetBlinkInterval(milliseconds{500});
    EXPECT_TRUE(lamp.IsBlinking());
    EXPECT_EQ(BlinkTimer().interval(), 500);

    // The first entry is taken before any tick: a lit lamp starts blinking from its lit colour,
    // and three ticks then give red, yellow, red.
    std::vector<QColor> shown{lamp.DisplayedColor()};
    for (int tick = 0; tick < 3; ++tick) {
        ASSERT_TRUE(test::FireTimer(BlinkTimer()));
        shown.push_back(lamp.DisplayedColor());
    }
    EXPECT_EQ(shown, (std::vector<QColor>{Qt::yellow, Qt::red, Qt::yellow, Qt::red}));
}

TEST_F(IndicatorLampTest, IntervalZeroStopsBlinkingAndShowsTheState) {
    struct Case {
        const char* name;
        bool lit;
        QColor want;
    };
    const Case cases[] = {{"lit", true, Qt::yellow}, {"unlit", false, Qt::red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lamp.SetLit(c.lit);
        lamp.SetBlinkInterval(milliseconds{500});
        // One tick moves the lit lamp to its unlit colour, so stopping must bring back the colour
        // of the state and not just freeze the one on show.
        ASSERT_TRUE(test::FireTimer(BlinkTimer()));
        lamp.SetBlinkInterval(milliseconds{0});
        EXPECT_FALSE(lamp.IsBlinking());
        EXPECT_EQ(lamp.DisplayedColor(), c.want);
    }
}

TEST_F(IndicatorLampTest, CaptionWidensTheLamp) {
    const QSize bare = lamp.sizeHint();
    lamp.SetCaption("Communication");
    EXPECT_GT(lamp.sizeHint().width(), bare.width());
    EXPECT_EQ(lamp.sizeHint().height(), bare.height());
}

TEST_F(IndicatorLampTest, OnlyAChangeRepaints) {
    struct Case {
        const char* name;
        std::function<void(IndicatorLamp&, int)> set;  // the int picks one of two values
    };
    // The blink case switches between off and 500 ms, while the rate case goes from 400 to 500 ms
    // on a lamp that is already blinking.
    const Case cases[] = {
        {"lit", [](IndicatorLamp& l, int v) { l.SetLit(v != 0); }},
        {"lit colour", [](IndicatorLamp& l, int v) { l.SetLitColor(v == 0 ? Qt::green : Qt::blue); }},
        {"unlit colour", [](IndicatorLamp& l, int v) { l.SetUnlitColor(v == 0 ? Qt::gray : Qt::red); }},
        {"caption", [](IndicatorLamp& l, int v) { l.SetCaption(v == 0 ? "Alarm" : "Status"); }},
        {"blink", [](IndicatorLamp& l, int v) { l.SetBlinkInterval(milliseconds{v == 0 ? 0 : 500}); }},
        {"blink rate", [](IndicatorLamp& l, int v) { l.SetBlinkInterval(milliseconds{400 + 100 * v}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndicatorLamp shown;
        shown.resize(120, 20);
        c.set(shown, 0);
        // The first value is set and painted before the counter exists, so the initial paint is
        // not counted.
        test::ShowAndPaint(shown);
        test::PaintCounter counter(shown);

        c.set(shown, 0);
        // Qt delivers the paint for an update() through the event loop; without this call the
        // count would stay 0 even if the setter had asked for a repaint.
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 0);

        c.set(shown, 1);
        QCoreApplication::processEvents();
        // At least one, because the number of paints one change leads to is not fixed.
        EXPECT_GE(counter.paints, 1);
    }
}

}  // namespace
}  // namespace kv::ui
