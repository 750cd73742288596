/*
 * Keeps a QLabel's palette and font in step with a colour and a size factor. The font is derived
 * from the parent's each time, never from the label's own, so repeated calls do not multiply the
 * factor.
 */
#include "ui/LabelControl.h"

#include <QEvent>
#include <cmath>

#include "kv/platform/DebugOutput.h"

namespace kv::ui {

LabelControl::LabelControl(QWidget* parent) : QLabel(parent), m_color(Qt::black) {
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText);
    // Goes through although the colour equals m_color, because no palette has been set on the
    // label yet.
    SetColor(m_color);
    ApplyFont();
}

void LabelControl::SetCaption(const QString& caption) {
    if (caption == text()) {
        return;
    }
    setText(caption);
}

void LabelControl::SetColor(const QColor& color) {
    if (color == m_color && testAttribute(Qt::WA_SetPalette) &&
        palette().color(QPalette::WindowText) == color) {
        return;
    }
    m_color = color;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void LabelControl::SetSizeFactor(double factor) {
    // NaN would pass both range comparisons, hence the separate test.
    if (!std::isfinite(factor) || factor < kMinSizeFactor || factor > kMaxSizeFactor) {
        platform::DebugOutput("[ui] " + objectName().toStdString() + ": size factor refused");
        return;
    }
    m_sizeFactor = factor;
    ApplyFont();
}

void LabelControl::changeEvent(QEvent* event) {
    // The size is relative to the font of the window the label stands in.
    if (event->type() == QEvent::ParentChange) {
        ApplyFont();
    }
    QLabel::changeEvent(event);
}

void LabelControl::ApplyFont() {
    QFont scaled = parentWidget() != nullptr ? parentWidget()->font() : QFont();
    // A font set in pixels reports a point size of -1; its pixel size is scaled instead. A 10
    // point font at factor 2.0 gives 20 points.
    if (scaled.pointSizeF() > 0) {
        scaled.setPointSizeF(scaled.pointSizeF() * m_sizeFactor);
    } else {
        scaled.setPixelSize(static_cast<int>(std::lround(scaled.pixelSize() * m_sizeFactor)));
    }
    scaled.setBold(true);
    setFont(scaled);
}

}  // namespace kv::ui
