#pragma once
// A round indicator lamp: shows its lit colour while lit and its unlit colour otherwise; while a
// blink interval is set it alternates between the two at that interval (0 stops blinking and
// shows the lit state again). An optional caption stands to the right of the lamp. The lamp
// scales with the font, so it keeps its size relative to the text at any DPI. A setter that leaves
// the lamp as it was repaints nothing; the blink timer runs only while the lamp blinks. UI thread
// only.

#include <QColor>
#include <QString>
#include <QWidget>
#include <chrono>

class QTimer;

namespace kv::ui {

class IndicatorLamp : public QWidget {
    Q_OBJECT

public:
    explicit IndicatorLamp(QWidget* parent = nullptr);

    void SetLitColor(const QColor& color);
    QColor LitColor() const { return m_litColor; }
    void SetUnlitColor(const QColor& color);
    QColor UnlitColor() const { return m_unlitColor; }
    void SetLit(bool lit);
    bool IsLit() const { return m_lit; }
    // Zero or less stops blinking.
    void SetBlinkInterval(std::chrono::milliseconds interval);
    bool IsBlinking() const;
    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    // The colour on show now (lit or unlit, following the blink phase).
    QColor DisplayedColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF LampRect() const;

    QColor m_litColor;
    QColor m_unlitColor;
    bool m_lit = false;
    bool m_blinkOn = false;  // the phase while blinking: true shows the lit colour
    QString m_caption;
    QTimer* m_blinkTimer;  // owned by this widget
};

}  // namespace kv::ui
