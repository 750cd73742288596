#pragma once
// The common body of our scale, output bar and linear gauge widgets: a value range with ticks, a
// value shown as a filled bar, pointers the user may drag, fixed coloured markers and limit bands,
// a caption and a value text. Horizontal controls put the pointers above the track and the labels
// below; vertical ones have the labels left and the pointers right, values growing upwards.
// Sizes follow the font, so the controls scale with the desktop's DPI.
//
// Live values (SetValue, SetPointer, SetMarker) repaint through a RepaintThrottle; everything
// else repaints at once. A setter that leaves what the control shows as it was repaints nothing,
// so a page may show every poll's values without the cost of drawing unchanged controls. A live
// value repaints only the part of the control it changed (the stretch of track between its old
// and new place, its value text). The fixed parts (track, bands, ticks and their labels) are drawn
// once into a picture that each repaint copies; a change of range, bands, colour, caption, size,
// font, palette or enabled state draws it again. Pointers moved by the program raise no signal; a
// drag by the user raises PointerMoving while it moves (clamped to the range) and PointerReleased
// at the end.
// UI thread only.

#include <QColor>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "ui/RepaintThrottle.h"
#include "ui/ScaleRange.h"

namespace kv::ui {

class LinearControl : public QWidget {
    Q_OBJECT

public:
    struct Band {
        double from = 0.0;
        double to = 0.0;
        QColor color;
        bool showLowEnd = true;
        bool showHighEnd = true;
        bool operator==(const Band&) const = default;
    };
    struct Marker {
        bool enabled = false;
        double value = 0.0;
        QColor color;
        bool operator==(const Marker&) const = default;
    };

    // Indexes beyond these are refused (logged), so a wrong index cannot grow the control.
    static constexpr int kMaxPointers = 8;
    static constexpr int kMaxMarkers = 8;
    static constexpr int kMaxBands = 8;

    ~LinearControl() override;

    void SetRange(double end1, double end2);
    const ScaleRange& Range() const { return m_range; }
    // The value the bar shows; a non-finite value shows no bar and "---".
    void SetValue(double value);
    std::optional<double> Value() const { return m_value; }
    // Pointers are clamped to the range; a non-finite position is ignored.
    void SetPointer(int index, double value);
    double Pointer(int index) const;
    int PointerCount() const { return static_cast<int>(m_pointers.size()); }
    void SetPointersDraggable(bool draggable);
    bool PointersDraggable() const { return m_draggable; }
    void SetMarker(int index, bool enabled, double value, const QColor& color);
    const std::vector<Marker>& Markers() const { return m_markers; }
    void SetBand(int index, const Band& band);
    // All bands at once (at most kMaxBands, finite ends), replacing those shown.
    void SetBands(const std::vector<Band>& bands);
    void ClearBands();
    const std::vector<Band>& Bands() const { return m_bands; }

    void SetColor(const QColor& color);
    QColor Color() const { return m_color; }
    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    void SetUnits(const QString& units);
    void SetDecimals(int decimals);
    // The value text as shown, e.g. "12.50 mA".
    QString ValueText() const;

    const RepaintThrottle& Throttle() const { return m_throttle; }
    // How many times the fixed parts have been drawn into their picture (for tests).
    int FixedPartRenders() const { return m_fixedRenders; }
    // Where the value `value` sits on the track, in widget coordinates (for tests and for
    // programs that place fields beside a pointer).
    QPointF TrackPoint(double value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void PointerMoving(int index, double value);
    void PointerReleased(int index, double value);

protected:
    enum class Look {
        Scale,  // a thin track: the value is a slim bar, pointers mark settings on it
        Bar,    // a wide track filled up to the value, with the value written beside it
    };

    LinearControl(Qt::Orientation orientation, Look look, int pointerCount, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout;

    Layout ComputeLayout() const;
    void DropLayers();
    void RenderLayers(const Layout& layout);
    QPixmap NewLayer() const;
    double TrackRadius() const;
    QBrush FillBrush(const Layout& layout) const;
    QRegion ValueArea(const Layout& layout, std::optional<double> value) const;
    QRect PointerArea(const Layout& layout, double value) const;
    QRect MarkerArea(const Layout& layout, const Marker& marker) const;
    void PaintTrack(QPainter& painter, const Layout& layout) const;
    void PaintFill(QPainter& painter, const Layout& layout) const;
    void PaintBands(QPainter& painter, const Layout& layout) const;
    void PaintTicks(QPainter& painter, const Layout& layout) const;
    void PaintMarkers(QPainter& painter, const Layout& layout) const;
    void PaintPointers(QPainter& painter, const Layout& layout) const;
    void PaintTexts(QPainter& painter, const Layout& layout) const;
    int PointerAt(const QPointF& position) const;
    double ValueAtPosition(const QPointF& position) const;
    void DragTo(const QPointF& position);

    Qt::Orientation m_orientation;
    Look m_look;
    ScaleRange m_range;
    std::optional<double> m_value;
    std::vector<double> m_pointers;
    std::vector<Marker> m_markers;
    std::vector<Band> m_bands;
    bool m_draggable = false;
    int m_dragged = -1;  // index of the pointer being dragged, -1 for none
    QColor m_color;
    QString m_caption;
    QString m_units;
    int m_decimals = 2;
    RepaintThrottle m_throttle;
    QPixmap m_fixedLayer;  // bands, track and ticks; null until drawn
    QPixmap m_fillLayer;   // the bar filled from end to end, of which a paint copies a part
    int m_fixedRenders = 0;
};

}  // namespace kv::ui
