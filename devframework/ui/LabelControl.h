#pragma once
// A product or device label: a caption in bold, drawn in its own colour at a size relative to
// the surrounding font (size factor 2.0 is twice the normal text), on a transparent background.
// UI thread only.

#include <QColor>
#include <QLabel>

namespace kv::ui {

class LabelControl : public QLabel {
    Q_OBJECT

public:
    // Factors outside this span are refused; they would give unreadable or absurd text.
    static constexpr double kMinSizeFactor = 0.25;
    static constexpr double kMaxSizeFactor = 8.0;

    explicit LabelControl(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
    void SetColor(const QColor& color);
    QColor Color() const { return m_color; }
    void SetSizeFactor(double factor);
    double SizeFactor() const { return m_sizeFactor; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyFont();

    QColor m_color;
    double m_sizeFactor = 1.0;
};

}  // namespace kv::ui
