/*
 * Draws a scale or bar along one axis and lets the user drag its pointers. ComputeLayout turns
 * size, font, range and bands into positions, and painting, repaint areas and hit tests all use
 * these, so they agree. Bands, track and ticks are cached in one pixmap and a full-length bar in
 * another; changes that affect them drop both, and the next paint renders them again. Value,
 * markers and pointers are painted over the cache, and their setters ask the throttle for the old
 * and new areas only. Mouse events move a pointer through DragTo, which signals each change.
 */
#include "ui/LinearControl.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <string>

#include "kv/platform/DebugOutput.h"
#include "ui/ExceptionBoundary.h"

namespace kv::ui {

namespace {

// Lane sizes as shares of the font height, so the controls grow with the desktop's DPI.
constexpr double kTickShare = 0.45;
constexpr double kBandShare = 0.4;
constexpr double kThinTrackShare = 0.4;
constexpr double kWideTrackShare = 1.3;
constexpr double kPointerShare = 0.8;
constexpr double kLabelFontShare = 0.85;
// Least distance between minor ticks, as a share of the label height.
constexpr double kMinMinorSpacingShare = 0.3;
// The least track widths are in pixels and take over when a small font would make the share
// thinner.
constexpr double kMinThinTrack = 4.0;
constexpr double kMinWideTrack = 12.0;
constexpr double kGap = 2.0;
constexpr int kMaxMajorTicks = 10;
constexpr int kMaxScaleDecimals = 6;
constexpr int kBandAlpha = 150;
const QString kNoValueText = QStringLiteral("---");

QString FormatValue(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

}  // namespace

// Where everything goes, computed from the widget's size and font for each paint. Positions on
// the axis are "along" (pixels from the low end) and "across" (pixels from the label side).
struct LinearControl::Layout {
    bool horizontal = true;
    // Header and footer stay empty when the control has no text there; painting and ValueArea test
    // for that.
    QRectF header;
    QRectF footer;
    double alongStart = 0;  // pixel of the low end: x when horizontal, y when vertical
    double alongLength = 1;
    double crossOrigin = 0;  // pixel of across 0: the outer edge of the labels
    // The ends from here on are distances from crossOrigin. Each lane starts where the one before
    // it ends, in the order labels, ticks, bands, track, pointers.
    double labelsEnd = 0;
    double ticksEnd = 0;
    double bandsEnd = 0;
    double trackEnd = 0;
    double pointersEnd = 0;
    // Half the base of a pointer's triangle, measured along the axis.
    double pointerHalf = 0;
    int maxMajor = kMaxMajorTicks;
    int decimals = 0;
    double labelHeight = 0;
    double labelWidth = 0;
    QFont labelFont;

    // Widget y runs downwards, while across grows upwards in a horizontal control and along grows
    // upwards in a vertical one; hence the minus signs. Horizontal, with alongStart 20 and
    // crossOrigin 50, along 30 and across 10 give the point (50, 40).
    QPointF Map(double along, double across) const {
        return horizontal ? QPointF(alongStart + along, crossOrigin - across)
                          : QPointF(crossOrigin + across, alongStart - along);
    }
    // The minus signs in Map can put the second corner above the first. Without normalizing, such
    // a rectangle has a negative height and counts as empty.
    QRectF Rect(double along1, double along2, double across1, double across2) const {
        return QRectF(Map(along1, across1), Map(along2, across2)).normalized();
    }
    double Along(const ScaleRange& range, double value) const {
        return range.FractionOf(value) * alongLength;
    }
};

LinearControl::LinearControl(Qt::Orientation orientation, Look look, int pointerCount,
                             QWidget* parent)
    : QWidget(parent),
      m_orientation(orientation),
      m_look(look),
      m_pointers(static_cast<std::size_t>(std::clamp(pointerCount, 0, kMaxPointers)), 0.0),
      m_color(QColor(0, 0xCC, 0)),
      m_throttle(*this) {
    // The control stretches along its axis only; across it the size hint fixes the thickness.
    setSizePolicy(orientation == Qt::Horizontal
                      ? QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed)
                      : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));
}

LinearControl::~LinearControl() = default;

void LinearControl::SetRange(double end1, double end2) {
    if (!std::isfinite(end1) || !std::isfinite(end2)) {
        platform::DebugOutput("[ui] " + objectName().toStdString() + ": non-finite range refused");
        return;
    }
    const ScaleRange range(end1, end2);
    if (range.Low() == m_range.Low() && range.High() == m_range.High()) {
        return;
    }
    m_range = range;
    // The pointers are brought inside the new ends without a signal, so a program that needs the
    // new positions has to read them back.
    for (double& pointer : m_pointers) {
        pointer = m_range.Clamp(pointer);
    }
    // Tick positions, labels and band positions in the cached picture all depend on the range.
    DropLayers();
    update();
}

void LinearControl::SetValue(double value) {
    // A non-finite value means that there is none: the bar is empty and the text shows "---".
    const std::optional<double> shown =
        std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    if (shown == m_value) {
        return;
    }
    const Layout layout = ComputeLayout();
    // The old area has to be part of the request, or a falling value would leave the end of its
    // longer bar on the screen. It is worked out before m_value is overwritten.
    m_throttle.Request(ValueArea(layout, m_value) + ValueArea(layout, shown));
    m_value = shown;
}

void LinearControl::SetPointer(int index, double value) {
    if (index < 0 || index >= PointerCount() || !std::isfinite(value)) {
        platform::DebugOutput("[ui] " + objectName().toStdString() + ": pointer " +
                              std::to_string(index) + " refused");
        return;
    }
    double& pointer = m_pointers[static_cast<std::size_t>(index)];
    // Clamping comes before the comparison, so values that keep running past an end repaint
    // nothing once the pointer stands there.
    const double clamped = m_range.Clamp(value);
    if (clamped == pointer) {
        return;
    }
    const Layout layout = ComputeLayout();
    m_throttle.Request(QRegion(PointerArea(layout, pointer)) + PointerArea(layout, clamped));
    pointer = clamped;
}

double LinearControl::Pointer(int index) const {
    return index >= 0 && index < PointerCount() ? m_pointers[static_cast<std::size_t>(index)] : 0.0;
}

void LinearControl::SetPointersDraggable(bool draggable) {
    if (draggable == m_draggable) {
        return;
    }
    m_draggable = draggable;
    // Ends a drag that is under way, even when a PointerMoving slot makes this call; the mouse
    // handlers then find -1 and do nothing more.
    if (!draggable) {
        m_dragged = -1;
    }
    update();
}

void LinearControl::SetMarker(int index, bool enabled, double value, const QColor& color) {
    if (index < 0 || index >= kMaxMarkers || (enabled && !std::isfinite(value))) {
        platform::DebugOutput("[ui] " + objectName().toStdString() + ": marker " +
                              std::to_string(index) + " refused");
        return;
    }
    const Marker marker{enabled, value, color};
    if (static_cast<std::size_t>(index) < m_markers.size() &&
        m_markers[static_cast<std::size_t>(index)] == marker) {
        return;
    }
    // Markers are stored up to the highest index used. Setting marker 2 first also creates 0 and 1
    // in their default state.
    if (static_cast<std::size_t>(index) >= m_markers.size()) {
        m_markers.resize(static_cast<std::size_t>(index) + 1);
    }
    // Taken after the resize, which may move the elements and would leave an earlier reference
    // dangling.
    Marker& shown = m_markers[static_cast<std::size_t>(index)];
    const Layout layout = ComputeLayout();
    m_throttle.Request(QRegion(MarkerArea(layout, shown)) + MarkerArea(layout, marker));
    shown = marker;
}

void LinearControl::SetBand(int index, const Band& band) {
    if (index < 0 || index >= kMaxBands || !std::isfinite(band.from) || !std::isfinite(band.to)) {
        platform::DebugOutput("[ui] " + objectName().toStdString() + ": band " +
                              std::to_string(index) + " refused");
        return;
    }
    if (static_cast<std::size_t>(index) < m_bands.size() &&
        m_bands[static_cast<std::size_t>(index)] == band) {
        return;
    }
    // Setting band 2 first creates 0 and 1 as well, and each of the three gets a lane in the
    // layout.
    if (static_cast<std::size_t>(index) >= m_bands.size()) {
        m_bands.resize(static_cast<std::size_t>(index) + 1);
    }
    m_bands[static_cast<std::size_t>(index)] = band;
    // A further band widens the band lanes and shifts the lanes beside them, so the whole widget
    // is repainted and not just one area.
    DropLayers();
    update();
}

void LinearControl::SetBands(const std::vector<Band>& bands) {
    if (bands.size() > static_cast<std::size_t>(kMaxBands)) {
        platform::DebugOutput("[ui] " + objectName().toStdString() + ": bands refused");
        return;
    }
    // All bands are checked before any is taken over, so a refused call leaves the present bands
    // as they were.
    for (const Band& band : bands) {
        if (!std::isfinite(band.from) || !std::isfinite(band.to)) {
            platform::DebugOutput("[ui] " + objectName().toStdString() + ": bands refused");
            return;
        }
    }
    if (bands == m_bands) {
        return;
    }
    m_bands = bands;
    DropLayers();
    update();
}

void LinearControl::ClearBands() {
    if (m_bands.empty()) {
        return;
    }
    m_bands.clear();
    DropLayers();
    update();
}

void LinearControl::SetColor(const QColor& color) {
    if (color == m_color) {
        return;
    }
    m_color = color;
    // The picture of the full bar holds the colour and has to be rendered again.
    DropLayers();
    update();
}

void LinearControl::SetCaption(const QString& caption) {
    if (caption == m_caption) {
        return;
    }
    m_caption = caption;
    // A caption that appears or vanishes can add or remove the header line. That changes the room
    // for the lanes, and the cached picture no longer fits.
    DropLayers();
    updateGeometry();
    update();
}

void LinearControl::SetUnits(const QString& units) {
    if (units == m_units) {
        return;
    }
    m_units = units;
    // The units are painted with the live value text, so the cached layers stay valid.
    update();
}

void LinearControl::SetDecimals(int decimals) {
    const int clamped = std::clamp(decimals, 0, kMaxScaleDecimals);
    if (clamped == m_decimals) {
        return;
    }
    m_decimals = clamped;
    update();
}

QString LinearControl::ValueText() const {
    QString text = m_value ? FormatValue(*m_value, m_decimals) : kNoValueText;
    if (!m_units.isEmpty()) {
        text += QLatin1Char(' ') + m_units;
    }
    return text;
}

// Works from the outside in: the text lines are cut off the box, the axis takes the remaining
// length less a pad at both ends, and the lanes are stacked across it and centred in the room
// left.
LinearControl::Layout LinearControl::ComputeLayout() const {
    Layout l;
    l.horizontal = m_orientation == Qt::Horizontal;
    const QFontMetricsF fm(font());
    const double fh = fm.height();
    l.labelFont = font();
    l.labelFont.setPointSizeF(font().pointSizeF() * kLabelFontShare);
    const QFontMetricsF lfm(l.labelFont);
    l.labelHeight = lfm.height();

    QRectF box = QRectF(rect()).adjusted(kGap, kGap, -kGap, -kGap);
    const bool valueText = m_look == Look::Bar;
    // A horizontal bar shows caption and value side by side in the header. A vertical one has its
    // value in the footer, so it needs a header only for a caption.
    if (!m_caption.isEmpty() || (l.horizontal && valueText)) {
        l.header = QRectF(box.left(), box.top(), box.width(), fh);
        box.setTop(box.top() + fh + kGap);
    }
    if (!l.horizontal && valueText) {
        l.footer = QRectF(box.left(), box.bottom() - fh, box.width(), fh);
        box.setBottom(box.bottom() - fh - kGap);
    }

    // The two ends stand for all labels: in a range of -100 to 50 it is "-100" that sets the
    // width.
    const auto widestLabel = [&](int decimals) {
        return std::max(lfm.horizontalAdvance(FormatValue(m_range.Low(), decimals)),
                        lfm.horizontalAdvance(FormatValue(m_range.High(), decimals)));
    };
    const double pointerLane = m_pointers.empty() ? 0.0 : std::round(kPointerShare * fh);
    // With a font height of 20 the pointer lane is 16 and this is 8.8, a triangle 17.6 wide and 16
    // high. Without pointers both are 0.
    l.pointerHalf = pointerLane * 0.55;
    const double extent = l.horizontal ? box.width() : box.height();
    // The pad keeps the labels and pointers at the two ends inside the widget. The number of ticks
    // is not known yet, as it depends on the length this pad leaves, so the label width is
    // measured for the most ticks allowed.
    double pad = l.horizontal ? widestLabel(m_range.LabelDecimals(kMaxMajorTicks)) / 2 + kGap
                              : std::max(l.labelHeight / 2, l.pointerHalf) + 1;
    pad = std::max(pad, l.pointerHalf + 1);
    // At least 1, because ValueAtPosition divides by it even when the widget is too small for an
    // axis.
    l.alongLength = std::max(1.0, extent - 2 * pad);
    const double spacing = l.horizontal ? widestLabel(m_range.LabelDecimals(kMaxMajorTicks)) + fh
                                        : 2.2 * l.labelHeight;
    // As many major ticks as fit without crowding their labels. Vertical, with a label height of
    // 10, the spacing is 22, so a length of 150 allows 6.
    l.maxMajor = std::clamp(static_cast<int>(l.alongLength / spacing), 1, kMaxMajorTicks);
    l.decimals = m_range.LabelDecimals(l.maxMajor);
    l.labelWidth = widestLabel(l.decimals);

    const double track = m_look == Look::Bar
                             ? std::max(kMinWideTrack, std::round(kWideTrackShare * fh))
                             : std::max(kMinThinTrack, std::round(kThinTrackShare * fh));
    // Horizontal scale, font height 20, label height 17: labels end at 19 and ticks at 28. Two
    // bands of 8 after a gap of 1 end at 45, the track at 53 and the pointers at 69.
    l.labelsEnd = (l.horizontal ? l.labelHeight : l.labelWidth) + kGap;
    l.ticksEnd = l.labelsEnd + std::round(kTickShare * fh);
    l.bandsEnd = l.ticksEnd + 1 + std::round(kBandShare * fh) * static_cast<double>(m_bands.size());
    l.trackEnd = l.bandsEnd + track;
    l.pointersEnd = l.trackEnd + pointerLane;

    const double available = l.horizontal ? box.height() : box.width();
    // Never negative: when the room is too small, the label side stays in place and the pointer
    // side overruns.
    const double offset = std::max(0.0, (available - l.pointersEnd) / 2);
    l.crossOrigin = l.horizontal ? box.bottom() - offset : box.left() + offset;
    l.alongStart = l.horizontal ? box.left() + pad : box.bottom() - pad;
    return l;
}

QPointF LinearControl::TrackPoint(double value) const {
    const Layout l = ComputeLayout();
    return l.Map(l.Along(m_range, value), (l.bandsEnd + l.trackEnd) / 2);
}

QSize LinearControl::sizeHint() const {
    const QFontMetricsF fm(font());
    // The lane ends do not include the centring offset, so pointersEnd is the thickness the lanes
    // really need, however large the widget is now.
    const Layout l = ComputeLayout();
    // Room for the pointers' outline beyond the lanes.
    double across = l.pointersEnd + 2 * kGap + 2;
    if (l.horizontal) {
        across += l.header.isEmpty() ? 0.0 : fm.height() + kGap;
        return QSize(static_cast<int>(16 * fm.height()), static_cast<int>(std::ceil(across)));
    }
    // Measured in bold because PaintTexts draws the caption that way.
    QFont captionFont = font();
    captionFont.setBold(true);
    double texts = QFontMetricsF(captionFont).horizontalAdvance(m_caption);
    if (m_look == Look::Bar) {
        // The widest value text the range can produce.
        const QString units = m_units.isEmpty() ? QString() : QLatin1Char(' ') + m_units;
        for (const double end : {m_range.Low(), m_range.High()}) {
            texts = std::max(texts, fm.horizontalAdvance(FormatValue(end, m_decimals) + units));
        }
    }
    return QSize(static_cast<int>(std::ceil(std::max(across, texts + 2 * kGap))),
                 static_cast<int>(14 * fm.height()));
}

QSize LinearControl::minimumSizeHint() const {
    const QSize hint = sizeHint();
    // Only the length may shrink, to a third; with less thickness the lanes would not fit.
    return m_orientation == Qt::Horizontal ? QSize(hint.width() / 3, hint.height())
                                           : QSize(hint.width(), hint.height() / 3);
}

void LinearControl::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const Layout layout = ComputeLayout();
    // A null fixed layer marks both as stale: DropLayers clears them together and RenderLayers
    // fills them together, so one test is enough.
    if (m_fixedLayer.isNull()) {
        RenderLayers(layout);
    }
    // Copying the fixed parts costs little; drawing their large anti-aliased shapes again would
    // cost each repaint a pass through Qt's painting threads.
    painter.drawPixmap(0, 0, m_fixedLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    // The order decides what lies on top: markers cross the track and must come after the bar, or
    // the bar would cover them.
    PaintFill(painter, layout);
    PaintMarkers(painter, layout);
    PaintPointers(painter, layout);
    PaintTexts(painter, layout);
}

void LinearControl::resizeEvent(QResizeEvent* event) {
    DropLayers();
    QWidget::resizeEvent(event);
}

void LinearControl::changeEvent(QEvent* event) {
    switch (event->type()) {
        // These events change the colours or the font that the cached pictures were drawn with.
        case QEvent::EnabledChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            DropLayers();
            break;
        default:
            break;
    }
    QWidget::changeEvent(event);
}

void LinearControl::DropLayers() {
    // Dropping only marks the layers; callers that change the picture themselves also call
    // update(), and the next paint does the rendering.
    m_fixedLayer = QPixmap();
    m_fillLayer = QPixmap();
}

QPixmap LinearControl::NewLayer() const {
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, so the copy stays sharp on a scaled desktop: 200 by 50 at ratio 1.5
    // gives 300 by 75. At least one pixel, since an empty pixmap is null, cannot be painted on and
    // would look like a dropped layer.
    QPixmap layer((QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1)));
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

void LinearControl::RenderLayers(const Layout& l) {
    ++m_fixedRenders;
    m_fixedLayer = NewLayer();
    {
        QPainter painter(&m_fixedLayer);
        painter.setRenderHint(QPainter::Antialiasing);
        PaintBands(painter, l);
        PaintTrack(painter, l);
        PaintTicks(painter, l);
    }
    m_fillLayer = NewLayer();
    QPainter painter(&m_fillLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FillBrush(l));
    // Radius and the insets of 1.5 must equal those in PaintFill, or the copied part of the bar
    // and its drawn end would not line up.
    const double radius = TrackRadius() - 0.5;
    painter.drawRoundedRect(l.Rect(0, l.alongLength, l.bandsEnd + 1.5, l.trackEnd - 1.5), radius,
                            radius);
}

double LinearControl::TrackRadius() const {
    return m_look == Look::Bar ? 3.0 : 1.5;
}

// The shade runs across the bar and is the same at every point along it. PaintFill relies on this
// to join a copied piece and a drawn piece without a seam.
QBrush LinearControl::FillBrush(const Layout& l) const {
    const QColor color = isEnabled() ? m_color : palette().color(QPalette::Disabled, QPalette::Mid);
    // A light edge on the pointer side gives the bar some depth without hiding its colour.
    QLinearGradient shade(l.Map(0, l.trackEnd), l.Map(0, l.bandsEnd));
    shade.setColorAt(0.0, color.lighter(135));
    shade.setColorAt(0.45, color);
    shade.setColorAt(1.0, color.darker(115));
    return shade;
}

// The parts a live value paints, in widget pixels with a pixel to spare for anti-aliasing.
QRegion LinearControl::ValueArea(const Layout& l, std::optional<double> value) const {
    // No bar to clear or draw. The value text changes too, but SetValue returns early when both
    // values are missing, so the area of the other one covers the text.
    if (!value) {
        return {};
    }
    const double radius = TrackRadius();
    QRegion area = l.Rect(-radius, l.Along(m_range, *value) + radius, l.bandsEnd, l.trackEnd)
                       .toAlignedRect()
                       .adjusted(-1, -1, 1, 1);
    const QRectF text = l.horizontal ? l.header : l.footer;
    // In the Bar look the value text changes along with the bar.
    if (m_look == Look::Bar && !text.isEmpty()) {
        area += text.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return area;
}

QRect LinearControl::PointerArea(const Layout& l, double value) const {
    const double along = l.Along(m_range, value);
    return l.Rect(along - l.pointerHalf, along + l.pointerHalf, l.trackEnd, l.pointersEnd)
        .toAlignedRect()
        .adjusted(-2, -2, 2, 2);
}

QRect LinearControl::MarkerArea(const Layout& l, const Marker& marker) const {
    if (!marker.enabled) {
        return {};
    }
    const double along = l.Along(m_range, marker.value);
    // Covers the line of PaintMarkers, which reaches from 2 pixels before the track to 3 beyond it
    // and is 2.5 wide. A change there needs the same change here.
    return l.Rect(along - 2, along + 2, l.bandsEnd - 2, l.trackEnd + 3)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

void LinearControl::PaintTrack(QPainter& painter, const Layout& l) const {
    const QRectF track = l.Rect(0, l.alongLength, l.bandsEnd, l.trackEnd);
    const double radius = TrackRadius();
    painter.setPen(QPen(palette().color(QPalette::Dark), 1.0));
    painter.setBrush(palette().color(QPalette::Base));
    // Half a pixel inwards keeps the one-pixel outline wholly inside the lane.
    painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void LinearControl::PaintFill(QPainter& painter, const Layout& l) const {
    if (!m_value) {
        return;
    }
    const double along = l.Along(m_range, *m_value);
    const double radius = TrackRadius() - 0.5;
    const double across1 = l.bandsEnd + 1.5;
    const double across2 = l.trackEnd - 1.5;
    // The bar up to shortly before its end is a copy of the full bar's picture, cut on a whole
    // pixel; its rounded end is drawn over the cut, in the same shade, so the two meet unseen.
    double drawnFrom = 0.0;
    // A bar no longer than four radii has no room for a copied part and an overlapping end, so it
    // is drawn whole from 0.
    if (along > 4 * radius) {
        const QRectF fill = l.Rect(0, l.alongLength, across1, across2);
        // Both roundings go towards the low end, left when horizontal and down when vertical, so
        // the copy never reaches past the value.
        const double cut = l.horizontal ? std::floor(l.alongStart + along - radius)
                                        : std::ceil(l.alongStart - along + radius);
        QRectF copied = fill.toAlignedRect();
        if (l.horizontal) {
            copied.setRight(cut);
        } else {
            copied.setTop(cut);
        }
        // The source rectangle is counted in the pixmap's own pixels and the target in widget
        // units, hence the ratio.
        const qreal ratio = m_fillLayer.devicePixelRatio();
        painter.drawPixmap(copied, m_fillLayer,
                           QRectF(copied.topLeft() * ratio, copied.size() * ratio));
        // The drawn end starts two radii before the cut, so its own rounded start lies over the
        // copy. With radius 2.5, alongStart 20 and along 100, the copy ends at pixel 117, the
        // drawing starts at 112.5 and its corners are done at 115.
        drawnFrom = along - 3 * radius;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(FillBrush(l));
    painter.drawRoundedRect(l.Rect(drawnFrom, along, across1, across2), radius, radius);
}

void LinearControl::PaintBands(QPainter& painter, const Layout& l) const {
    // Each band has a lane of its own beside the track (band 0 nearest), so overlapping bands
    // stay apart instead of mixing their colours.
    const double laneWidth = m_bands.empty() ? 0.0 : (l.bandsEnd - l.ticksEnd - 1) / m_bands.size();
    for (std::size_t i = 0; i < m_bands.size(); ++i) {
        const Band& band = m_bands[i];
        // Lanes are counted from the track outwards. With bandsEnd at 45 and lanes of 8, band 0
        // takes 37 to 45 and band 1 takes 29 to 37.
        const double outer = l.bandsEnd - laneWidth * static_cast<double>(i + 1);
        const double inner = outer + laneWidth;
        // Bands may be given with their ends swapped; the low-end line then still marks the
        // smaller value.
        const double a = l.Along(m_range, std::min(band.from, band.to));
        const double b = l.Along(m_range, std::max(band.from, band.to));
        QColor fill = band.color;
        fill.setAlpha(kBandAlpha);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRect(l.Rect(a, b, outer + 0.5, inner - 0.5));
        painter.setPen(QPen(band.color, 2.5, Qt::SolidLine, Qt::FlatCap));
        if (band.showLowEnd) {
            painter.drawLine(l.Map(a, outer), l.Map(a, inner));
        }
        if (band.showHighEnd) {
            painter.drawLine(l.Map(b, outer), l.Map(b, inner));
        }
    }
}

void LinearControl::PaintTicks(QPainter& painter, const Layout& l) const {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1.0));
    painter.setFont(l.labelFont);
    const double minorStart = (l.labelsEnd + l.ticksEnd) / 2;
    const std::vector<ScaleRange::Tick> ticks = m_range.Ticks(l.maxMajor);
    // Minor ticks closer than this blur into a grey band; then only the major ones are drawn.
    const double spacing =
        l.alongLength / static_cast<double>(std::max<std::size_t>(1, ticks.size()));
    // With a label height of 10 the minor ticks need at least 3 pixels each.
    const bool minors = spacing >= kMinMinorSpacingShare * l.labelHeight;
    for (const ScaleRange::Tick& tick : ticks) {
        if (!tick.major && !minors) {
            continue;
        }
        const double along = l.Along(m_range, tick.value);
        painter.drawLine(l.Map(along, tick.major ? l.labelsEnd : minorStart),
                         l.Map(along, l.ticksEnd));
        if (!tick.major) {
            continue;
        }
        const QPointF at = l.Map(along, l.labelsEnd);
        const QString text = FormatValue(tick.value, l.decimals);
        // The point is the outer end of the tick. Horizontal labels are centred below it; vertical
        // ones end a small gap to its left, so their digits line up on the right.
        const QRectF box =
            l.horizontal ? QRectF(at.x() - l.labelWidth, at.y(), 2 * l.labelWidth, l.labelHeight)
                         : QRectF(at.x() - kGap - l.labelWidth, at.y() - l.labelHeight / 2,
                                  l.labelWidth, l.labelHeight);
        painter.drawText(box, (l.horizontal ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter,
                         text);
    }
}

void LinearControl::PaintMarkers(QPainter& painter, const Layout& l) const {
    for (const Marker& marker : m_markers) {
        if (!marker.enabled) {
            continue;
        }
        const double along = l.Along(m_range, marker.value);
        painter.setPen(QPen(marker.color, 2.5, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(l.Map(along, l.bandsEnd - 2), l.Map(along, l.trackEnd + 3));
    }
}

void LinearControl::PaintPointers(QPainter& painter, const Layout& l) const {
    const bool live = m_draggable && isEnabled();
    // The highlight colour tells the user which pointers can be dragged; fixed or disabled ones
    // are grey.
    const QColor fill =
        live ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    painter.setPen(QPen(fill.darker(160), 1.0));
    painter.setBrush(fill);
    // Pointer 0 is drawn last, so it stays on top when pointers meet.
    for (int i = PointerCount() - 1; i >= 0; --i) {
        const double along = l.Along(m_range, m_pointers[static_cast<std::size_t>(i)]);
        // The tip touches the track at the exact value and the base lies at the far end of the
        // pointer lane.
        const QPointF triangle[] = {l.Map(along, l.trackEnd),
                                    l.Map(along - l.pointerHalf, l.pointersEnd),
                                    l.Map(along + l.pointerHalf, l.pointersEnd)};
        painter.drawPolygon(triangle, 3);
    }
}

void LinearControl::PaintTexts(QPainter& painter, const Layout& l) const {
    painter.setPen(palette().color(QPalette::WindowText));
    QFont captionFont = font();
    captionFont.setBold(true);
    const QString value = m_look == Look::Bar ? ValueText() : QString();
    if (!l.header.isEmpty()) {
        painter.setFont(captionFont);
        const QFontMetricsF fm(captionFont);
        const Qt::Alignment align = l.horizontal ? Qt::AlignLeft : Qt::AlignHCenter;
        // Room kept free for the value at the right, with a gap, so that a long caption is
        // shortened and does not run into it.
        const double valueWidth = l.horizontal ? fm.horizontalAdvance(value) + 4 * kGap : 0.0;
        const QString caption =
            fm.elidedText(m_caption, Qt::ElideRight, l.header.width() - valueWidth);
        painter.drawText(l.header, align | Qt::AlignVCenter, caption);
        if (l.horizontal && !value.isEmpty()) {
            painter.setFont(font());
            painter.drawText(l.header, Qt::AlignRight | Qt::AlignVCenter, value);
        }
    }
    if (!l.footer.isEmpty()) {
        painter.setFont(font());
        painter.drawText(l.footer, Qt::AlignHCenter | Qt::AlignVCenter, value);
    }
}

// Gives the index of the pointer under the position, or -1 when there is none or the pointers
// cannot be dragged now.
int LinearControl::PointerAt(const QPointF& position) const {
    if (!m_draggable || !isEnabled()) {
        return -1;
    }
    const Layout l = ComputeLayout();
    constexpr double kGrip = 3.0;  // extra pixels around a pointer that still grab it
    // Pointer 0 is tested first because it is drawn on top: where pointers overlap, the user gets
    // the one in view.
    for (int i = 0; i < PointerCount(); ++i) {
        const double along = l.Along(m_range, m_pointers[static_cast<std::size_t>(i)]);
        // The grip also spans the track beside the pointer, so a press just past the tip still
        // catches it.
        const QRectF grip = l.Rect(along - l.pointerHalf - kGrip, along + l.pointerHalf + kGrip,
                                   l.bandsEnd, l.pointersEnd + kGrip);
        if (grip.contains(position)) {
            return i;
        }
    }
    return -1;
}

double LinearControl::ValueAtPosition(const QPointF& position) const {
    const Layout l = ComputeLayout();
    // Undoes Map along the axis. Vertical, with alongStart 240 and length 200, y 140 is 100 along
    // and so the fraction 0.5.
    const double along = l.horizontal ? position.x() - l.alongStart : l.alongStart - position.y();
    return m_range.ValueAt(along / l.alongLength);
}

void LinearControl::DragTo(const QPointF& position) {
    const double value = ValueAtPosition(position);
    // Valid only while a drag is on; the callers check that m_dragged is not negative.
    double& pointer = m_pointers[static_cast<std::size_t>(m_dragged)];
    if (value == pointer) {
        return;
    }
    // Stored before the signal, so a slot that asks for the pointer gets the new value. Nothing is
    // touched after the signal, as a slot may end the drag.
    pointer = value;
    update();
    emit PointerMoving(m_dragged, value);
}

void LinearControl::mousePressEvent(QMouseEvent* event) {
    RunGuarded("pointer press", [&] {
        m_dragged = event->button() == Qt::LeftButton ? PointerAt(event->position()) : -1;
        if (m_dragged < 0) {
            // An ignored press goes on to the parent widget.
            event->ignore();
            return;
        }
        // The pointer moves to the pressed place at once, so a press alone can already send
        // PointerMoving.
        DragTo(event->position());
    });
}

void LinearControl::mouseMoveEvent(QMouseEvent* event) {
    RunGuarded("pointer move", [&] {
        if (m_dragged >= 0) {
            DragTo(event->position());
        }
    });
}

void LinearControl::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded("pointer release", [&] {
        // Releasing another button does not end the drag.
        if (m_dragged < 0 || event->button() != Qt::LeftButton) {
            return;
        }
        // The last position is taken over first, so PointerReleased reports where the button was
        // let go.
        DragTo(event->position());
        // A PointerMoving slot may have ended the drag (made the pointers fixed).
        const int index = std::exchange(m_dragged, -1);
        if (index >= 0) {
            // m_dragged is already -1 here, so a slot that moves or fixes the pointers finds no
            // drag under way.
            emit PointerReleased(index, m_pointers[static_cast<std::size_t>(index)]);
        }
    });
}

}  // namespace kv::ui
