/*
 * Draws an editable curve and passes mouse input on to a CurveEditModel, which holds the points.
 * The widget keeps no copy: each paint reads the columns again, and a mouse handler repaints and
 * emits PointsChanged when the model reports a change. resizeEvent stores the graph rectangle in
 * the model, so drawing and mouse handling work from the same rectangle. The widget therefore
 * needs a size before either is meaningful.
 */
#include "CurveGraph.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "CurveEditModel.h"

namespace kv::curveforge {
namespace {

// The labels count in fixed steps of 10 %, so they match the grid only with ten divisions.
constexpr int kDivisions = 10;
const QColor kCurveColor(255, 0, 0);
const QColor kGridColor(192, 192, 192);

QPoint PixelOf(const GraphRect& rect, float x, float y) {
    return {rect.PixelX(x), rect.PixelY(y)};
}

// Text placed by its top-left corner, as the labels' positions are given.
void TextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

}  // namespace

// Keeps a reference to the model, which must outlive the widget.
CurveGraph::CurveGraph(CurveEditModel& model, QWidget* parent, Style style)
    : QWidget(parent), m_model(model), m_style(style) {
    setObjectName(QStringLiteral("curveGraph"));
    setMinimumSize(360, 260);
    // paintEvent leaves the margins unfilled, so Qt has to supply the background there.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize CurveGraph::sizeHint() const {
    return {760, 440};
}

void CurveGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QMargins& m = m_style.margins;
    // Right and bottom are coordinates, not sizes. With the labelled margins a 760 x 440 widget
    // gives left 50, top 30, right 730 and bottom 390.
    m_model.SetGraphRect(GraphRect{m.left(), m.top(), width() - m.right(), height() - m.bottom()});
}

void CurveGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The curve comes first because it fills the rectangle white, which would wipe out a grid
    // drawn before it.
    DrawCurve(painter);
    DrawGrid(painter);
    if (m_style.labels) {
        DrawLabels(painter);
    }
}

void CurveGraph::DrawCurve(QPainter& painter) const {
    const GraphRect& r = m_model.Rect();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(r.left, r.top, r.right - r.left, r.bottom - r.top);

    painter.setPen(QPen(kCurveColor, 1));
    // The line starts at the lower left corner, which stands for 0 % on both axes.
    QPoint from(r.left, r.bottom);
    // The whole curve is drawn on every paint: Qt repaints the widget as a whole.
    for (int i = 0; i < CurveColumns::kCount; ++i) {
        const CurveColumn& c = m_model.Columns()[i];
        // An x of zero marks a free column; skipping it joins the neighbouring points directly.
        if (c.x == 0.0f) {
            continue;
        }
        const QPoint p = PixelOf(r, c.x, c.y);
        painter.drawLine(from, p);
        // Traces a 3 x 3 pixel square around the point and ends in its centre, which fills it.
        const QPoint marker[] = {p + QPoint(1, 1),  p + QPoint(-1, 1), p + QPoint(-1, -1),
                                 p + QPoint(1, -1), p + QPoint(1, 1),  p};
        painter.drawPolyline(marker, static_cast<int>(std::size(marker)));
        from = p;
    }
}

void CurveGraph::DrawGrid(QPainter& painter) const {
    const GraphRect& r = m_model.Rect();
    painter.setPen(QPen(kGridColor, 1));
    for (int k = 1; k < kDivisions; ++k) {
        const int x = k * (r.right - r.left) / kDivisions + r.left;
        const int y = k * (r.top - r.bottom) / kDivisions + r.bottom;
        painter.drawLine(x, r.bottom, x, r.top);
        painter.drawLine(r.left, y, r.right, y);
    }
}

void CurveGraph::DrawLabels(QPainter& painter) const {
    const GraphRect& r = m_model.Rect();
    painter.setBackgroundMode(Qt::TransparentMode);
    TextAt(painter, r.left - 45, r.top - 25, QStringLiteral("Position (%)"));
    TextAt(painter, r.left + (r.right - r.left) / 2 - 35, r.bottom + 30,
           QStringLiteral("Input Signal (%)"));
    const int ystep = (r.bottom - r.top) / kDivisions;
    const int xstep = (r.right - r.left) / kDivisions;
    for (int k = 0; k <= kDivisions; ++k) {
        // k runs down the vertical axis, so its labels fall from 100 to 0 while the horizontal
        // ones rise.
        TextAt(painter, r.left - 30, r.top - 5 + k * ystep, QString::asprintf("%3d", 100 - 10 * k));
        TextAt(painter, r.left - 10 + k * xstep, r.bottom + 10, QString::asprintf("%3d", 10 * k));
    }
}

void CurveGraph::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (m_model.RightDown(at.x(), at.y())) {
            emit PointsChanged();
            update();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    switch (m_model.LeftDown(at.x(), at.y())) {
        case CurveEditModel::ClickResult::Full:
            QApplication::beep();
            break;
        case CurveEditModel::ClickResult::Inserted:
            emit PointsChanged();
            update();
            break;
        // Neither result has changed a point, so there is nothing to repaint; a point picked up
        // can change later through mouseMoveEvent.
        case CurveEditModel::ClickResult::PickedUp:
        case CurveEditModel::ClickResult::Ignored:
            break;
    }
}

// Mouse tracking is left off, so Qt sends moves only while a button is held.
void CurveGraph::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_model.MouseMove(at.x(), at.y())) {
        emit PointsChanged();
        update();
    }
}

void CurveGraph::mouseReleaseEvent(QMouseEvent* event) {
    // The button is tested first, so releasing another one doesn't call LeftUp.
    if (event->button() == Qt::LeftButton && m_model.LeftUp()) {
        emit PointsChanged();
        update();
    }
}

}  // namespace kv::curveforge
