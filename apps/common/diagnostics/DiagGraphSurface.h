#pragma once
// The typed operations of the diagnostic graph control: scale, view window, curves with their
// colours and point markers, axis titles, redraw, the plot's colours and a right axis. The graph
// dialog's model and a trend drawn on the control drive it; the Qt Charts widget implements it,
// tests record the calls. UI thread only.

#include <cstdint>
#include <span>
#include <string>

namespace kv::appkit {

struct GraphColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const GraphColour&) const = default;
};

// The visible part of the plot. xLow is drawn at the left edge and xHigh at the right: a window
// whose xLow is above its xHigh runs backwards (ages, with the newest sample on the right).
struct GraphWindow {
    float xLow = 0.0F;
    float xHigh = 100.0F;
    float yLow = 0.0F;
    float yHigh = 100.0F;

    bool operator==(const GraphWindow&) const = default;
};

// Six curves: two per slot (0 and 1 the current result, 2 and 3 slot 1, 4 and 5 slot 2).
constexpr int kGraphCurves = 6;
// The curve drawn against the right axis once the graph has one (SetRightAxis).
constexpr int kRightAxisCurve = 4;

class DiagGraphSurface {
public:
    virtual ~DiagGraphSurface() = default;

    virtual void SetScale(const GraphWindow& full) = 0;
    virtual void SetWindow(const GraphWindow& visible) = 0;
    virtual GraphWindow Window() const = 0;
    // The curve's points are the first min(x.size(), y.size()) pairs; empty arrays clear it.
    virtual void SetCurve(int curve, std::span<const float> x, std::span<const float> y) = 0;
    virtual void SetCurveColour(int curve, GraphColour colour) = 0;
    virtual void SetPointMarkers(int curve, bool shown) = 0;
    virtual void SetAxisTitles(const std::string& x, const std::string& y) = 0;
    virtual void Redraw() = 0;
    virtual void SetBackgroundColour(GraphColour colour) = 0;
    virtual void SetGridColour(GraphColour colour) = 0;
    // A second value axis on the right, from low to high; curve kRightAxisCurve is drawn against
    // it from then on. A user's zoom moves it with the left axis.
    virtual void SetRightAxis(float low, float high) = 0;
    virtual void SetRightAxisTitle(const std::string& title) = 0;
};

}  // namespace kv::appkit
