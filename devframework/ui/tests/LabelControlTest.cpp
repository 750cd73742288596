/*
 * Checks a label control: its font is bold and sized as the window's font times a factor, bad
 * factors leave the last good one, and caption and colour end up in Qt's text and palette. The
 * repaint test shows the label before it starts counting, so that the first drawing is left out of
 * the count.
 */
#include "ui/LabelControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <limits>

#include "ui/tests/UiTestSupport.h"

namespace kv::ui {
namespace {

TEST(LabelControlTest, SizeFactorScalesTheWindowFont) {
    QWidget window;
    QFont base = window.font();
    base.setPointSizeF(10.0);
    window.setFont(base);
    auto* label = new LabelControl(&window);

    struct Case {
        double factor;
        double wantPoints;
    };
    for (const Case& c : {Case{2.0, 20.0}, Case{0.8, 8.0}, Case{1.5, 15.0}}) {
        SCOPED_TRACE(c.factor);
        // The same label takes one factor after another: 0.8 after 2.0 must give 10 x 0.8 = 8
        // points, not 20 x 0.8 = 16, so factors do not multiply up.
        label->SetSizeFactor(c.factor);
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), c.wantPoints);
        EXPECT_TRUE(label->font().bold());
    }
}

TEST(LabelControlTest, UnusableSizeFactorsAreRefused) {
    LabelControl label;
    label.SetSizeFactor(1.5);
    // 100.0 is finite and positive, so refusing it means the setter has an upper limit too.
    for (const double factor : {0.0, -1.0, 100.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(factor);
        label.SetSizeFactor(factor);
        EXPECT_DOUBLE_EQ(label.SizeFactor(), 1.5);
    }
}

TEST(LabelControlTest, CaptionAndColour) {
    LabelControl label;
    label.SetCaption("Orlent");
    label.SetColor(QColor(0, 0, 192));
    EXPECT_EQ(label.text(), "Orlent");
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 192));
}

TEST(LabelControlTest, OnlyAChangeRepaints) {
    LabelControl label;
    label.resize(200, 40);
    label.SetCaption("38900");
    label.SetColor(QColor(0, 0, 192));
    test::ShowAndPaint(label);
    test::PaintCounter counter(label);

    label.SetCaption("38900");
    label.SetColor(QColor(0, 0, 192));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    label.SetColor(QColor(192, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(192, 0, 0));
}

}  // namespace
}  // namespace kv::ui
