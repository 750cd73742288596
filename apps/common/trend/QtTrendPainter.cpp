/*
 * Draws the chart's primitives with a QPainter, converting the chart's rectangles and text
 * positions to Qt's conventions. Pen and text colours are only remembered when set and reach the
 * QPainter with each drawing call, so lines and text can alternate without disturbing each other.
 * Text is measured with the same font that draws it.
 */
#include "trend/QtTrendPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "ui/ColorRef.h"

namespace kv::appkit {

namespace {
// Right and bottom are exclusive here, but QRect's corner points are inclusive: left 10 and right
// 20 cover pixels 10 to 19.
QRect ToQRect(const TrendRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}
}  // namespace

QtTrendPainter::QtTrendPainter(QPainter& painter) : m_painter(painter) {
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

void QtTrendPainter::FillAndFrame(const TrendRect& rect, std::uint32_t fill, std::uint32_t frame) {
    const QRect r = ToQRect(rect);
    m_painter.fillRect(r, kv::ui::ColorFromColorRef(fill));
    m_painter.save();
    m_painter.setPen(QPen(kv::ui::ColorFromColorRef(frame), 1));
    m_painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the QRect's width and height, so shrinking it
    // keeps the frame on the filled area.
    m_painter.drawRect(r.adjusted(0, 0, -1, -1));
    m_painter.restore();
}

void QtTrendPainter::SetPen(std::uint32_t color, int width) {
    m_penColor = color;
    m_penWidth = width;
}

void QtTrendPainter::DrawLine(TrendPoint from, TrendPoint to) {
    m_painter.setPen(QPen(kv::ui::ColorFromColorRef(m_penColor), m_penWidth));
    m_painter.drawLine(from.x, from.y, to.x, to.y);
}

void QtTrendPainter::DrawMarker(const TrendRect& square) {
    m_painter.setPen(QPen(kv::ui::ColorFromColorRef(m_penColor), 1));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRect(QPoint(square.left, square.top), QPoint(square.right, square.bottom)));
}

void QtTrendPainter::SetTextColor(std::uint32_t color) {
    m_textColor = color;
}

void QtTrendPainter::DrawText(int x, int y, const std::string& text) {
    m_painter.setPen(kv::ui::ColorFromColorRef(m_textColor));
    const QFontMetrics metrics = m_painter.fontMetrics();
    // The caller's y is the top of the text, while Qt expects the baseline: y 50 with an ascent of
    // 12 draws at 62.
    m_painter.drawText(x, y + metrics.ascent(), QString::fromStdString(text));
}

int QtTrendPainter::TextWidth(const std::string& text) const {
    return m_painter.fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

int QtTrendPainter::LineHeight() const {
    return m_painter.fontMetrics().lineSpacing();
}

void QtTrendPainter::SetClip(const TrendRect& rect) {
    // Unlike a fill, the clip includes the right and bottom edges, so lines lying exactly on them
    // stay visible.
    m_painter.setClipRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)));
}

void QtTrendPainter::ClearClip() {
    m_painter.setClipping(false);
}

}  // namespace kv::appkit
