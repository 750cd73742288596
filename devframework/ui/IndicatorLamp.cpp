/*
 * Paints a lamp from two colours, a lit state and a blink phase. The timer flips only the phase,
 * so the lit state survives blinking and is shown again when it stops. DisplayedColor chooses
 * between phase and state, and the paint takes its colour from there. Size hint and lamp rectangle
 * both follow the height, which the fixed size policy ties to the font.
 */
#include "ui/IndicatorLamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <algorithm>

namespace kv::ui {

namespace {
constexpr double kMinDiameter = 4.0;
constexpr double kCaptionGap = 4.0;
}  // namespace

IndicatorLamp::IndicatorLamp(QWidget* parent)
    : QWidget(parent),
      m_litColor(QColor(0, 0xFF, 0)),
      m_unlitColor(QColor(0x80, 0x80, 0x80)),
      m_blinkTimer(new QTimer(this)) {
    m_blinkTimer->setObjectName(QStringLiteral("blinkTimer"));
    connect(m_blinkTimer, &QTimer::timeout, this, [this] {
        // Only the phase changes here; m_lit stays what the program last set.
        m_blinkOn = !m_blinkOn;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IndicatorLamp::SetLitColor(const QColor& color) {
    if (color == m_litColor) {
        return;
    }
    m_litColor = color;
    update();
}

void IndicatorLamp::SetUnlitColor(const QColor& color) {
    if (color == m_unlitColor) {
        return;
    }
    m_unlitColor = color;
    update();
}

void IndicatorLamp::SetLit(bool lit) {
    // While blinking the phase may differ from the lit state. The same state set again then still
    // goes through and brings the phase back to it.
    if (lit == m_lit && m_blinkOn == lit) {
        return;
    }
    m_lit = lit;
    m_blinkOn = lit;
    update();
}

void IndicatorLamp::SetBlinkInterval(std::chrono::milliseconds interval) {
    if (interval.count() <= 0) {
        // Already steady and showing the lit state, so there is nothing to repaint.
        if (!m_blinkTimer->isActive() && m_blinkOn == m_lit) {
            return;
        }
        m_blinkTimer->stop();
        // The timer may have stopped in the opposite phase; this puts it back in step, which the
        // early returns here and in SetLit compare against.
        m_blinkOn = m_lit;
    } else {
        // The same interval again keeps the rhythm: restarting would hold back the next flash.
        if (m_blinkTimer->isActive() &&
            std::chrono::milliseconds{m_blinkTimer->interval()} == interval) {
            return;
        }
        m_blinkTimer->start(interval);
    }
    update();
}

bool IndicatorLamp::IsBlinking() const {
    return m_blinkTimer->isActive();
}

void IndicatorLamp::SetCaption(const QString& caption) {
    if (caption == m_caption) {
        return;
    }
    m_caption = caption;
    // The caption is part of the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QColor IndicatorLamp::DisplayedColor() const {
    const bool on = IsBlinking() ? m_blinkOn : m_lit;
    return on ? m_litColor : m_unlitColor;
}

QSize IndicatorLamp::sizeHint() const {
    const QFontMetricsF fm(font());
    // The lamp counts as a square as high as a line of text.
    double width = fm.height();
    if (!m_caption.isEmpty()) {
        width += kCaptionGap + fm.horizontalAdvance(m_caption);
    }
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(fm.height())));
}

QSize IndicatorLamp::minimumSizeHint() const {
    return sizeHint();
}

QRectF IndicatorLamp::LampRect() const {
    // The lamp fills the widget's height (its width too when there is no caption).
    const double room = m_caption.isEmpty() ? std::min(width(), height()) : height();
    // One pixel less than the room leaves half a pixel on each side for the outline: a height of
    // 20 gives a diameter of 19 with its top at 0.5.
    const double d = std::max(kMinDiameter, room - 1.0);
    return QRectF(0.5, (height() - d) / 2, d, d);
}

void IndicatorLamp::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF lamp = LampRect();
    QColor color = DisplayedColor();
    if (!isEnabled()) {
        // Disabled keeps hue and brightness but a quarter of the saturation: 255 becomes 63. A
        // grey has hue -1, which fromHsv accepts.
        color = QColor::fromHsv(color.hsvHue(), color.hsvSaturation() / 4, color.value());
    }
    // Light falls from the upper left: a bright spot there, the full colour around it and a
    // darker rim, so the lamp reads as a lens in either colour.
    QRadialGradient lens(lamp.center(), lamp.width() / 2,
                         lamp.topLeft() + QPointF(lamp.width() * 0.35, lamp.height() * 0.3));
    lens.setColorAt(0.0, color.lighter(175));
    lens.setColorAt(0.55, color);
    lens.setColorAt(1.0, color.darker(140));
    painter.setPen(QPen(color.darker(220), 1.0));
    painter.setBrush(lens);
    painter.drawEllipse(lamp);
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        const QRectF text(lamp.right() + kCaptionGap, 0, width() - lamp.right() - kCaptionGap,
                          height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    }
}

}  // namespace kv::ui
