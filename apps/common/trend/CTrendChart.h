#pragma once
// The time chart of every trend display: a plot rectangle with a grid, a time axis (0) at the
// bottom, a value axis (1) on the left against which a series is drawn, and a second value axis
// (2) on the right with labels of its own, against which a series can be drawn instead. It owns
// no data: the owner hands it a point array, an index range and a time offset per series at
// paint time. Axis numbers other than 0, 1
// and 2 are ignored. Pixels are computed in single precision and converted by adding 0.5 and
// truncating toward zero. UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "trend/CFloatPT.h"
#include "trend/TrendPainter.h"

namespace kv::appkit {

struct AxisRange {
    float min = 0.0f;
    float max = 100.0f;
    float gridStep = 10.0f;
    float labelStep = 10.0f;
};

// Result of clipping a segment to the plot rectangle; `failure` holds the report of a
// degenerate case (the segment is then not drawn).
struct ClipOutcome {
    bool visible = false;
    TrendPoint end1;  // visible end on the side of point 1
    TrendPoint end2;  // visible end on the side of point 2
    std::string failure;
};

// Clips the segment (x1, y1)-(x2, y2) to `rect`, whose right and bottom edges count as inside.
ClipOutcome ClipSegment(TrendPoint p1, TrendPoint p2, const TrendRect& rect);

// The label format of an axis for its label step (and, for the time axis, its max).
const char* TimeLabelFormat(float labelStep, float max);
const char* ValueLabelFormat(float labelStep);

// Float to pixel: + 0.5, truncated toward zero.
int ToPixel(float value);

class CTrendChart {
public:
    static constexpr int kTimeAxis = 0;
    static constexpr int kLeftAxis = 1;
    static constexpr int kRightAxis = 2;
    static constexpr std::int32_t kFlagBlackFrame = 0x01;
    static constexpr std::int32_t kFlagGreyFrame = 0x02;
    static constexpr std::int32_t kFlagMarkers = 0x20;

    // Where clipping failures go; by default the framework log.
    using FailureSink = std::function<void(const std::string&)>;

    CTrendChart();
    virtual ~CTrendChart();

    void SetPlotRect(int left, int top, int right, int bottom);
    const TrendRect& GetPlotRect() const { return m_rect; }

    void SetAxisRange(int axis, float min, float max, float gridStep, float labelStep);
    AxisRange GetAxisRange(int axis) const;
    void NiceScale(int axis, float min, float max);
    void UpdateScale(int axis);
    void ScaleRightAxis();
    float PixelToValue(int y) const;
    float Scale(int axis) const;

    void SetFlags(std::int32_t flags) { m_flags = flags; }
    std::int32_t Flags() const { return m_flags; }
    void EnableRightAxis(bool on) { m_rightAxisOn = on; }
    bool RightAxisEnabled() const { return m_rightAxisOn; }
    void SetAxisTitle(int axis, const std::string& title);
    // The title of axis 0, 1 or 2; empty for another number.
    std::string AxisTitle(int axis) const { return IsAxis(axis) ? m_titles[axis] : std::string(); }
    void SetFailureSink(FailureSink sink) { m_failureSink = std::move(sink); }

    void DrawGrid(TrendPainter& dc) const;
    // Draws the points against `valueAxis` (the left axis, or the right one; another number
    // means the left).
    void DrawSeries(TrendPainter& dc, std::span<const CFloatPT> points, int from, int to,
                    float timeOffset, const std::string& caption, bool swapXY,
                    int valueAxis = kLeftAxis) const;

    TrendPoint ToPixels(float t, float v) const;

private:
    static bool IsAxis(int axis) { return axis >= kTimeAxis && axis <= kRightAxis; }
    int Column(float t) const;
    int Row(int axis, float v) const;
    void DrawTimeAxis(TrendPainter& dc, int lineHeight) const;
    int DrawValueLabels(TrendPainter& dc, int axis, int column, double endSlack) const;

    std::array<AxisRange, 3> m_axes{};
    std::int32_t m_flags = 0x21;
    bool m_rightAxisOn = false;
    TrendRect m_rect;
    std::array<std::string, 3> m_titles;
    std::array<float, 3> m_scale{1.0f, -1.0f, 0.0f};
    FailureSink m_failureSink;
};

}  // namespace kv::appkit
