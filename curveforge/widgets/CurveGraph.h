#pragma once
// The characterization curve's graph: paints the model's columns with the grid (and, in the
// plug-in's style, the axis labels), and turns mouse presses, moves and releases into the
// model's editing calls. Shared by the plug-in's characterization dialog and the applications'
// own; owned by its dialog. UI thread only.

#include <QMargins>
#include <QWidget>

namespace kv::curveforge {

class CurveEditModel;

class CurveGraph final : public QWidget {
    Q_OBJECT

public:
    // Where the graph rectangle sits in the widget, and whether the axis labels and titles are
    // drawn around it (they need the room of the plug-in's margins).
    struct Style {
        QMargins margins;
        bool labels = false;
    };
    // The plug-in's graph: room for the labels around the rectangle.
    static Style LabelledStyle() { return {QMargins(50, 30, 30, 50), true}; }

    CurveGraph(CurveEditModel& model, QWidget* parent, Style style = LabelledStyle());

    QSize sizeHint() const override;

signals:
    // The points changed; the table shows them again.
    void PointsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawCurve(class QPainter& painter) const;
    void DrawGrid(class QPainter& painter) const;
    void DrawLabels(class QPainter& painter) const;

    CurveEditModel& m_model;
    Style m_style;
};

}  // namespace kv::curveforge
