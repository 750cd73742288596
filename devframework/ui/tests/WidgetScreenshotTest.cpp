// Renders every widget in a few states to PNG files under <build>/artifacts/widgets (or
// $KV_TEST_ARTIFACTS), at the normal and at twice the pixel density, for people to look at. The
// checks read back a few pixels that must show the state (lamp colour, how far a bar is filled);
// the pictures are not compared byte for byte.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <functional>
#include <limits>
#include <memory>

#include "ui/ColorRef.h"
#include "ui/HorizontalScale.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/LinearGauge.h"
#include "ui/OutputBar.h"
#include "ui/VerticalScale.h"
#include "ui/tests/Screenshots.h"

namespace kv::ui {
namespace {

using kv::ui::test::ArtifactsDir;
using kv::ui::test::Render;

// Passed to the output bar's SetValue for the picture of a bar without a reading.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr int kHueTolerance = 20;

// Maps a point in widget coordinates to the rendered image, rounding to the nearest pixel: (9, 9)
// at ratio 2 reads pixel (18, 18).
QColor PixelAt(const QImage& image, const QPointF& logical, qreal ratio) {
    return image.pixelColor((logical * ratio).toPoint());
}

// Hue is an angle, so the shorter way round counts: 350 and 10 differ by 340 one way and 20 the
// other, which is still near. The saturation limit rejects grey and pale pixels, whose hue means
// little.
bool HueNear(const QColor& seen, const QColor& want) {
    const int diff = std::abs(seen.hsvHue() - want.hsvHue());
    return seen.hsvSaturation() > 80 && std::min(diff, 360 - diff) <= kHueTolerance;
}

// A widget state to picture, and what its pixels must show.
struct Shot {
    const char* name;
    QSize size;  // empty: the widget's size hint
    // A factory and not a widget, because the list is read while tests are registered, whereas a
    // widget may be built only once a QApplication exists.
    std::function<std::unique_ptr<QWidget>()> make;
    // May be empty, in which case the picture is saved without reading its pixels.
    std::function<void(QWidget&, const QImage&, qreal ratio)> check;
};

std::unique_ptr<QWidget> Lamp(bool lit, bool enabled, const QString& caption) {
    auto lamp = std::make_unique<IndicatorLamp>();
    lamp->SetLitColor(ColorFromColorRef(0x00FF00));
    // In the Windows COLORREF order the low byte is red, so 0x0000FF means red here, and 0x00FF00
    // is green either way.
    lamp->SetUnlitColor(ColorFromColorRef(0x0000FF));
    lamp->SetLit(lit);
    lamp->SetCaption(caption);
    lamp->setEnabled(enabled);
    return lamp;
}

void CheckLamp(QWidget& widget, const QImage& image, qreal ratio) {
    auto& lamp = static_cast<IndicatorLamp&>(widget);
    // Half the height serves for both coordinates, since the lamp sits in a square at the left
    // with any caption to its right. Half the width would land on the caption in a wide widget.
    const QPointF centre(widget.height() / 2.0, widget.height() / 2.0);
    EXPECT_TRUE(HueNear(PixelAt(image, centre, ratio), lamp.DisplayedColor()))
        << "centre " << PixelAt(image, centre, ratio).name().toStdString();
}

std::unique_ptr<QWidget> Label(const char* caption, double factor, std::uint32_t colorRef) {
    auto label = std::make_unique<LabelControl>();
    label->SetCaption(QString::fromLatin1(caption));
    label->SetSizeFactor(factor);
    label->SetColor(ColorFromColorRef(colorRef));
    return label;
}

// Where the strokes fall depends on the font, so the whole image is searched and one pixel near
// the colour is enough. The scan uses image pixels directly and needs no ratio.
void CheckLabelInk(QWidget& widget, const QImage& image, qreal /*ratio*/) {
    const QColor ink = static_cast<LabelControl&>(widget).Color();
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x) {
            found = HueNear(image.pixelColor(x, y), ink);
        }
    }
    EXPECT_TRUE(found) << "the caption is drawn in its colour";
}

// The bar is filled up to its value and empty beyond it.
void CheckFill(QWidget& widget, const QImage& image, qreal ratio) {
    // The cast is unchecked, so this check may be paired only with shots whose widget derives from
    // LinearControl.
    auto& control = static_cast<LinearControl&>(widget);
    const ScaleRange& range = control.Range();
    // Without a value the low end stands in, which puts the point that must be empty at the middle
    // of the range.
    const double value = control.Value().value_or(range.Low());
    // The two sample points lie halfway from the low end to the value and halfway from the value
    // to the high end. For 12.5 in 3.6 to 24 they are 8.05 and 18.25, well away from the edge of
    // the fill.
    const double inside = range.ValueAt(range.FractionOf(value) * 0.5);
    const double beyond = range.ValueAt((range.FractionOf(value) + 1.0) / 2);
    // A disabled control or one without a value need not show its colour, so only the empty part
    // is checked for it.
    if (control.Value() && widget.isEnabled()) {
        EXPECT_TRUE(HueNear(PixelAt(image, control.TrackPoint(inside), ratio), control.Color()))
            << "filled at " << inside;
    }
    EXPECT_FALSE(HueNear(PixelAt(image, control.TrackPoint(beyond), ratio), control.Color()))
        << "empty at " << beyond;
}

std::unique_ptr<QWidget> PositionScale(bool draggable) {
    auto scale = std::make_unique<HorizontalScale>();
    scale->SetRange(-5, 160);
    scale->SetColor(ColorFromColorRef(0xCC00));
    scale->SetValue(42);
    // The pointer at 55 and the marker at 70 keep clear of the sampled points, which are 18.5 and
    // 101 for a value of 42.
    scale->SetPointer(0, 55);
    scale->SetMarker(0, true, 70, Qt::red);
    scale->SetCaption("Position Setpoint");
    scale->SetPointersDraggable(draggable);
    return scale;
}

std::unique_ptr<QWidget> LevelScale() {
    auto scale = std::make_unique<VerticalScale>();
    // Given high end first on purpose; the range still reports 0 as low, so the value 1234 is
    // sampled at 617 and 1617.
    scale->SetRange(2000, 0);
    scale->SetColor(ColorFromColorRef(0xCC00));
    scale->SetValue(1234);
    scale->SetPointer(0, 1500);
    scale->SetPointersDraggable(true);
    scale->SetCaption("Level mm");
    return scale;
}

std::unique_ptr<QWidget> Output(double value, bool enabled) {
    auto bar = std::make_unique<OutputBar>();
    bar->SetRange(3.6, 24);
    bar->SetColor(ColorFromColorRef(0xCC00));
    bar->SetValue(value);
    bar->SetPointer(0, 8);
    bar->SetUnits("mA");
    bar->SetCaption("Loop current");
    bar->SetPointersDraggable(true);
    bar->setEnabled(enabled);
    return bar;
}

std::unique_ptr<QWidget> LevelGauge() {
    auto gauge = std::make_unique<LinearGauge>();
    gauge->SetRange(0, 100);
    gauge->SetColor(QColor(0x2A, 0x7F, 0xD4));
    gauge->SetValue(63.2);
    gauge->SetPointer(0, 55);
    gauge->SetPointersDraggable(true);
    // Two nested bands and two markers are set so that one picture shows them together with the
    // fill, sampled at 31.6 and 81.6.
    gauge->SetBand(0, {10, 90, ColorFromColorRef(0x0000FF), true, true});
    gauge->SetBand(1, {30, 70, ColorFromColorRef(0xFF0000), true, false});
    gauge->SetMarker(0, true, 5, Qt::blue);
    gauge->SetMarker(1, true, 95, Qt::red);
    gauge->SetUnits("m");
    gauge->SetCaption("Level");
    return gauge;
}

std::unique_ptr<QWidget> OutputGauge() {
    auto gauge = std::make_unique<LinearGauge>();
    gauge->SetRange(4, 20);
    gauge->SetColor(ColorFromColorRef(0xCC00));
    gauge->SetValue(17.25);
    gauge->SetPointer(0, 12);
    gauge->SetUnits("mA");
    gauge->SetCaption("Output");
    return gauge;
}

const std::vector<Shot>& Shots() {
    // Built on the first call and kept for the life of the program, so the list does not depend on
    // the order in which static objects are initialised. Each name becomes both a file name and
    // part of a test name, so it must be unique and use only letters, digits and underscores.
    static const std::vector<Shot> shots = {
        {"lamp_lit", {18, 18}, [] { return Lamp(true, true, {}); }, CheckLamp},
        {"lamp_unlit", {18, 18}, [] { return Lamp(false, true, {}); }, CheckLamp},
        {"lamp_caption", {}, [] { return Lamp(true, true, "Communication"); }, CheckLamp},
        {"lamp_disabled", {}, [] { return Lamp(false, false, "Status"); }, {}},
        {"lamp_status_row", {10, 10}, [] { return Lamp(false, true, {}); }, CheckLamp},
        {"label_product", {}, [] { return Label("Orlent", 2.0, 0xC00000); }, CheckLabelInk},
        {"label_tm", {}, [] { return Label("TM", 0.8, 0xC00000); }, CheckLabelInk},
        {"label_device", {}, [] { return Label("PALLAS", 1.5, 0xFF0000); }, CheckLabelInk},
        {"hscale_fixed", {360, 0}, [] { return PositionScale(false); }, CheckFill},
        {"hscale_adjustable", {360, 0}, [] { return PositionScale(true); }, CheckFill},
        {"vscale_level", {0, 280}, LevelScale, CheckFill},
        {"outputbar_value", {360, 0}, [] { return Output(12.5, true); }, CheckFill},
        {"outputbar_novalue", {360, 0}, [] { return Output(kNoValue, true); }, CheckFill},
        {"outputbar_disabled", {360, 0}, [] { return Output(12.5, false); }, CheckFill},
        {"gauge_level", {0, 320}, LevelGauge, CheckFill},
        {"gauge_output", {0, 260}, OutputGauge, CheckFill},
    };
    return shots;
}

class WidgetScreenshotTest : public ::testing::TestWithParam<Shot> {};

TEST_P(WidgetScreenshotTest, RendersToPng) {
    const Shot& shot = GetParam();
    std::unique_ptr<QWidget> widget = shot.make();
    const QSize hint = widget->sizeHint();
    // Each dimension falls back to the hint separately: {360, 0} fixes the width and takes the
    // height from the hint, while {} takes both.
    widget->resize(shot.size.width() > 0 ? shot.size.width() : hint.width(),
                   shot.size.height() > 0 ? shot.size.height() : hint.height());
    widget->show();
    // Lets the show and resize events arrive, so the widget has its final layout before it is
    // rendered.
    QCoreApplication::processEvents();

    // Without the folder no picture can be saved, so the test stops here.
    ASSERT_TRUE(QDir().mkpath(ArtifactsDir(QStringLiteral("widgets"))));
    // The same widget is rendered twice, and the checks get the ratio because the second image has
    // twice the pixels each way.
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = Render(*widget, ratio);
        const QString file =
            QStringLiteral("%1/%2@%3x.png")
                .arg(ArtifactsDir(QStringLiteral("widgets")), QString::fromLatin1(shot.name))
                .arg(static_cast<int>(ratio));
        // A failed save is reported, but the pixel check below still runs on the image in memory.
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        if (shot.check) {
            shot.check(*widget, image, ratio);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widgets, WidgetScreenshotTest, ::testing::ValuesIn(Shots()),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                             // Names each test after its shot instead of its index, so a failure
                             // points to the picture to open.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kv::ui
