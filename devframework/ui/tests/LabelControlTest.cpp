#include "ui/LabelControl.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <limits>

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
        label->SetSizeFactor(c.factor);
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), c.wantPoints);
        EXPECT_TRUE(label->font().bold());
    }
}

TEST(LabelControlTest, UnusableSizeFactorsAreRefused) {
    LabelControl label;
    label.SetSizeFactor(1.5);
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

}  // namespace
}  // namespace kv::ui
