#pragma once
// The diagnostic graph control on Qt Charts: six line curves over value axes, the view window
// zoomed with a rubber band and reported back, point markers per curve. 562 x 418 pixels.
// UI thread only.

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

    // Points of a curve as drawn (for the window's tests and the capture).
    int CurvePointCount(int curve) const;

signals:
    // The user zoomed or scrolled the graph to another window.
    void WindowChanged(kv::appkit::GraphWindow window);

private:
    void OnAxisRangeChanged();

    std::array<QLineSeries*, kGraphCurves> m_series{};
    QValueAxis* m_xAxis = nullptr;
    QValueAxis* m_yAxis = nullptr;
    bool m_settingWindow = false;
};

}  // namespace kv::appkit
