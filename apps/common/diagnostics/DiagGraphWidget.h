#pragma once
// The diagnostic graph control on Qt Charts: six line curves over value axes, the view window
// zoomed with a rubber band and reported back, point markers per curve, an optional right axis
// and a time axis that may run backwards. 562 x 418 pixels unless resized. UI thread only.

#include <QChartView>

#include <array>

#include "diagnostics/DiagGraphSurface.h"

class QLineSeries;
class QValueAxis;

namespace kv::appkit {

class DiagGraphWidget : public QChartView, public DiagGraphSurface {
    Q_OBJECT

public:
    static constexpr int kWidth = 562;
    static constexpr int kHeight = 418;

    explicit DiagGraphWidget(QWidget* parent = nullptr);

    void SetScale(const GraphWindow& full) override;
    void SetWindow(const GraphWindow& visible) override;
    GraphWindow Window() const override;
    void SetCurve(int curve, std::span<const float> x, std::span<const float> y) override;
    void SetCurveColour(int curve, GraphColour colour) override;
    void SetPointMarkers(int curve, bool shown) override;
    void SetAxisTitles(const std::string& x, const std::string& y) override;
    void Redraw() override;
    void SetBackgroundColour(GraphColour colour) override;
    void SetGridColour(GraphColour colour) override;
    void SetRightAxis(float low, float high) override;
    void SetRightAxisTitle(const std::string& title) override;

    // Points of a curve as drawn (for the window's tests and the capture).
    int CurvePointCount(int curve) const;
    // The right axis's range and title; null before SetRightAxis.
    const QValueAxis* RightAxis() const { return m_rightAxis; }

signals:
    // The user zoomed or scrolled the graph to another window.
    void WindowChanged(kv::appkit::GraphWindow window);

private:
    void OnAxisRangeChanged();
    QValueAxis* EnsureRightAxis();

    std::array<QLineSeries*, kGraphCurves> m_series{};
    QValueAxis* m_xAxis = nullptr;
    QValueAxis* m_yAxis = nullptr;
    QValueAxis* m_rightAxis = nullptr;
    bool m_settingWindow = false;
};

}  // namespace kv::appkit
