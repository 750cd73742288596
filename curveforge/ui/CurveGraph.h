#pragma once
// The characterization curve's graph: paints the model's columns with the grid and labels, and
// turns mouse presses, moves and releases into the model's editing calls. Owned by the
// characterization dialog; UI thread only.

#include <QWidget>

namespace kv::curveforge {

class CurveEditModel;

class CurveGraph final : public QWidget {
    Q_OBJECT

public:
    CurveGraph(CurveEditModel& model, QWidget* parent);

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

    CurveEditModel& m_model;
};

}  // namespace kv::curveforge
