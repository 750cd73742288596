/*
 * Maps trend samples to pixels and draws the plot's frame, grid, labels and lines through a
 * TrendPainter. The plot rectangle comes first, then the axis ranges, because each range setter
 * derives the axis's pixels per unit from the rectangle and stores it for Column and Row, which
 * the drawing methods use. DrawSeries turns neighbouring samples into segments, and ClipSegment
 * cuts these to the rectangle before they reach the painter. Drawing leaves the axis state
 * unchanged.
 */
#include "trend/CTrendChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

// One fifteenth in single precision: the wanted number of grid lines on an axis.
constexpr float kFifteenth = 0.06666667f;
// Widens an axis whose ends are equal, which would otherwise make UpdateScale divide by zero, and
// replaces a step of zero.
constexpr float kEqualEndsStep = 0.001f;
// Loop ends are widened so that the last line or label is not lost to rounding.
constexpr double kGridSlack = 0.001;
constexpr double kRightLabelSlack = 0.0001;
// With more grid steps than this, NiceScale doubles the label step, so that labels stand on every
// second, fourth or later grid line.
constexpr int kMaxLabelCount = 10;
constexpr int kTimeLabelShift = 30;  // a time label starts this far left of its grid line
constexpr int kBelowPlot = 10;       // time labels start this far below the plot
constexpr int kLeftLabelColumn = 50;
constexpr int kTitleGap = 2;     // between the left axis title and the plot
constexpr int kLabelRaise = 10;  // value labels sit this far above their row
constexpr int kMarkerHalf = 2;

// One row of the step table: a wanted step less than `below` becomes `step`.
struct NiceStep {
    double below;
    float step;
};
// GridStepFor takes the first row that fits, so `below` must ascend. Anything under 0.015 gets
// 0.01, which the two-decimal label formats can still show.
constexpr std::array<NiceStep, 13> kNiceSteps{{{0.015, 0.01f},
                                               {0.03, 0.02f},
                                               {0.07, 0.05f},
                                               {0.15, 0.1f},
                                               {0.3, 0.2f},
                                               {0.7, 0.5f},
                                               {1.5, 1.0f},
                                               {3.0, 2.0f},
                                               {7.0, 5.0f},
                                               {15.0, 10.0f},
                                               {30.0, 20.0f},
                                               {70.0, 50.0f},
                                               {150.0, 100.0f}}};

float GridStepFor(float f) {
    for (const NiceStep& row : kNiceSteps) {
        if (f < row.below) {
            return row.step;
        }
    }
    return f * 0.1f;
}

// Rounds an axis end to a multiple of the step unless it already is one (within 0.001).
float RoundEnd(float value, float step, float (*round)(float)) {
    const float m = value / step;
    if (std::fabs(m - std::trunc(m)) > 0.001f) {
        // With step 5, a maximum of 103 gives m = 20.6, which ceil turns into 21 and so into 105;
        // a minimum of 2 gives 0.4, which floor turns into 0.
        return step * round(m);
    }
    return step * m;
}

std::string Format(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

// The edges count as inside. Beyond uses the strict opposite comparisons, so a point that is not
// inside lies beyond at least one edge, which the clipping relies on.
bool Inside(TrendPoint p, const TrendRect& r) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The ends must differ in y, or the slope divides by zero; callers handle horizontal segments
// first. From (0,0) to (10,20), row 10 gives a slope of 0.5 and column 5.
int ColumnAtRow(TrendPoint a, TrendPoint b, int row) {
    const float slope = static_cast<float>(b.x - a.x) / static_cast<float>(b.y - a.y);
    return ToPixel(static_cast<float>(a.x) + slope * static_cast<float>(row - a.y));
}

// The counterpart of ColumnAtRow for a given column: here the ends must differ in x, so vertical
// segments are handled before it.
int RowAtColumn(TrendPoint a, TrendPoint b, int column) {
    const float slope = static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
    return ToPixel(static_cast<float>(a.y) + slope * static_cast<float>(column - a.x));
}

enum class Edge { Top, Bottom, Left, Right };
// The search order of the clipping. In GetTwoPoints it also decides which crossing becomes end2,
// the first one found.
constexpr std::array<Edge, 4> kEdgeOrder{Edge::Top, Edge::Bottom, Edge::Left, Edge::Right};

bool Beyond(TrendPoint p, Edge edge, const TrendRect& r) {
    switch (edge) {
        case Edge::Top:
            return p.y < r.top;
        case Edge::Bottom:
            return p.y > r.bottom;
        case Edge::Left:
            return p.x < r.left;
        case Edge::Right:
            return p.x > r.right;
    }
    return false;
}

// Where the line through a and b (neither vertical nor horizontal) meets an edge within the
// rectangle's other extent, edges included.
std::optional<TrendPoint> Crossing(TrendPoint a, TrendPoint b, Edge edge, const TrendRect& r) {
    if (edge == Edge::Top || edge == Edge::Bottom) {
        const int row = edge == Edge::Top ? r.top : r.bottom;
        const int column = ColumnAtRow(a, b, row);
        if (column >= r.left && column <= r.right) {
            return TrendPoint{column, row};
        }
        return std::nullopt;
    }
    const int column = edge == Edge::Left ? r.left : r.right;
    const int row = RowAtColumn(a, b, column);
    if (row >= r.top && row <= r.bottom) {
        return TrendPoint{column, row};
    }
    return std::nullopt;
}

// Point 2 is printed as `last` and point 1 as `newx`, matching DrawSeries, which passes the new
// point first and the previous one second.
std::string PointsSameText(TrendPoint p1, TrendPoint p2) {
    char text[128];
    std::snprintf(text, sizeof text, "GetOnePoint: Points are same: last={%d,%d},newx={%d,%d}",
                  p2.x, p2.y, p1.x, p1.y);
    return text;
}

// One end inside, one outside. The crossing is looked for on the edges the outside end lies
// beyond: an inside end lying on an edge would otherwise make that edge "crossed" at the inside
// end itself and the visible part would shrink to a dot.
std::optional<TrendPoint> GetOnePoint(TrendPoint p1, TrendPoint p2, TrendPoint outside,
                                      const TrendRect& r, std::string& failure) {
    const bool bothAbove = p1.y <= r.top && p2.y <= r.top;
    const bool bothBelow = p1.y >= r.bottom && p2.y >= r.bottom;
    const bool bothLeft = p1.x <= r.left && p2.x <= r.left;
    const bool bothRight = p1.x >= r.right && p2.x >= r.right;
    // With one end inside, this holds only when that end sits exactly on a corner and the other
    // lies outward of it, so the segment does no more than touch the rectangle there.
    if ((bothAbove || bothBelow) && (bothLeft || bothRight)) {
        failure = "ERROR:GetOnePoint. Points are out of rect";
        return std::nullopt;
    }
    // A vertical segment keeps its column, so the crossing is read off directly; RowAtColumn would
    // divide by zero here.
    if (p1.x == p2.x) {
        if (p1.y == p2.y) {
            failure = PointsSameText(p1, p2);
        } else if (outside.y < r.top) {
            return TrendPoint{p1.x, r.top};
        } else if (outside.y > r.bottom) {
            return TrendPoint{p1.x, r.bottom};
        } else {
            failure = "ERROR:GetOnePoint";
        }
        return std::nullopt;
    }
    if (p1.y == p2.y) {
        if (outside.x < r.left) {
            return TrendPoint{r.left, p1.y};
        }
        if (outside.x > r.right) {
            return TrendPoint{r.right, p1.y};
        }
        failure = "ERROR:GetOneIntersectPointWithRect";
        return std::nullopt;
    }
    // The outside end can lie beyond two edges, and the first may be met outside the rectangle.
    // With a rectangle from 0 to 100 both ways, (50,50) to (150,-10) meets the top at column 133,
    // which is rejected, and then the right edge at row 20, giving (100,20).
    for (Edge edge : kEdgeOrder) {
        if (Beyond(outside, edge, r)) {
            if (auto hit = Crossing(p1, p2, edge, r)) {
                return hit;
            }
        }
    }
    failure = "Error: no any available point was found.";
    return std::nullopt;
}

// Both ends outside: the two crossings, the first found on the side of point 2.
ClipOutcome GetTwoPoints(TrendPoint p1, TrendPoint p2, const TrendRect& r) {
    ClipOutcome out;
    // Both ends beyond the same edge means nothing can show. The empty failure text tells
    // DrawSeries that this is an ordinary case and not one to report.
    for (Edge edge : kEdgeOrder) {
        if (Beyond(p1, edge, r) && Beyond(p2, edge, r)) {
            return out;
        }
    }
    if (p1 == p2) {
        out.failure = "GetTwoPoints: Point are inside the rect";
        return out;
    }
    // Both ends are outside but not beyond the same edge, so a vertical segment has one end above
    // and one below and spans the full height. The horizontal case follows the same reasoning for
    // the width.
    if (p1.x == p2.x) {
        out.end2 = {p1.x, r.top};
        out.end1 = {p1.x, r.bottom};
        out.visible = true;
        return out;
    }
    if (p1.y == p2.y) {
        out.end2 = {r.left, p1.y};
        out.end1 = {r.right, p1.y};
        out.visible = true;
        return out;
    }
    // Example with a rectangle from 0 to 100 both ways: (-50,25) to (150,75) misses the top and
    // bottom, meets the left edge at row 37.5, rounded to 38, and the right at 62.5, rounded to
    // 63. So end2 is (0,38) and end1 is (100,63).
    int found = 0;
    for (Edge edge : kEdgeOrder) {
        if (auto hit = Crossing(p1, p2, edge, r)) {
            (found == 0 ? out.end2 : out.end1) = *hit;
            if (++found == 2) {
                out.visible = true;
                return out;
            }
        }
    }
    // The segment passed outside a corner, as (-60,50) to (50,-60) does for that same rectangle.
    // It stays invisible without a failure text.
    return out;
}

}  // namespace

int ToPixel(float value) {
    // Values from files may be anything; a cast of a value outside int's range is undefined.
    constexpr float kLimit = 1.0e9f;
    // Written as a negation so that NaN, which fails every ordering comparison, also ends here.
    // The limit of 1e9 also keeps the difference of two results, at most 2e9, within a 32-bit int
    // when the slopes are computed.
    if (!(value > -kLimit)) {
        return static_cast<int>(-kLimit);
    }
    if (!(value < kLimit)) {
        return static_cast<int>(kLimit);
    }
    // Adding a half before the cast rounds positive values to the nearest pixel: 12.4 gives 12 and
    // 12.5 gives 13.
    return static_cast<int>(value + 0.5f);
}

ClipOutcome ClipSegment(TrendPoint p1, TrendPoint p2, const TrendRect& rect) {
    const bool in1 = Inside(p1, rect);
    const bool in2 = Inside(p2, rect);
    if (in1 && in2) {
        return {true, p1, p2, {}};
    }
    if (!in1 && !in2) {
        return GetTwoPoints(p1, p2, rect);
    }
    ClipOutcome out;
    const auto hit = GetOnePoint(p1, p2, in1 ? p2 : p1, rect, out.failure);
    if (!hit) {
        return out;
    }
    out.visible = true;
    // The inside end keeps its place and the crossing replaces the other, so end1 still belongs to
    // p1 and end2 to p2.
    out.end1 = in1 ? p1 : *hit;
    out.end2 = in1 ? *hit : p2;
    return out;
}

// The number of decimals follows the label step, so that neighbouring labels differ. A maximum
// above 99 gets one more character of width: step 0.5 with maximum 120 uses %7.1f.
const char* TimeLabelFormat(float labelStep, float max) {
    if (labelStep >= 1.0f) {
        return "%7.0f";
    }
    if (labelStep >= 0.1f) {
        return max > 99.0f ? "%7.1f" : "%6.1f";
    }
    return max > 99.0f ? "%7.2f" : "%6.2f";
}

const char* ValueLabelFormat(float labelStep) {
    if (labelStep >= 1.0f) {
        return "%7.0f";
    }
    return labelStep >= 0.1f ? "%7.1f" : "%7.2f";
}

CTrendChart::CTrendChart() {
    // The default sink writes to the log. The text goes through "%s" so that a percent sign in it
    // is not read as a format.
    m_failureSink = [](const std::string& text) {
        kv::devframework::FrameworkLog(kLogError, "%s", text.c_str());
    };
}

CTrendChart::~CTrendChart() = default;

// Changes the rectangle alone. The stored scales still belong to the old one until SetAxisRange,
// NiceScale or UpdateScale runs for each axis in use.
void CTrendChart::SetPlotRect(int left, int top, int right, int bottom) {
    m_rect = {left, top, right, bottom};
}

void CTrendChart::SetAxisRange(int axis, float min, float max, float gridStep, float labelStep) {
    if (!IsAxis(axis)) {
        return;
    }
    if (min == max) {
        max = min + kEqualEndsStep;
    }
    // Steps are made positive because WalkAxis climbs from min towards max. Together with the swap
    // below, ends 10 and 0 with a grid step of -2 become 0 to 10 in steps of 2.
    gridStep = gridStep == 0.0f ? kEqualEndsStep : std::fabs(gridStep);
    labelStep = labelStep == 0.0f ? kEqualEndsStep : std::fabs(labelStep);
    if (min > max) {
        std::swap(min, max);
    }
    m_axes[axis] = {min, max, gridStep, labelStep};
    UpdateScale(axis);
}

AxisRange CTrendChart::GetAxisRange(int axis) const {
    return IsAxis(axis) ? m_axes[axis] : AxisRange{};
}

void CTrendChart::NiceScale(int axis, float min, float max) {
    if (!IsAxis(axis)) {
        return;
    }
    if (min == max) {
        max = min + kEqualEndsStep;
    }
    if (min > max) {
        std::swap(min, max);
    }
    const float range = max - min;
    // For 0 to 100 the wanted step is 6.67, which the table turns into 5; both ends are already
    // multiples of 5 and stay.
    const float h = GridStepFor(range * kFifteenth);
    const float niceMax = RoundEnd(max, h, [](float m) { return std::ceil(m); });
    const float niceMin = RoundEnd(min, h, [](float n) { return std::floor(n); });
    float labelStep = h;
    // Counts grid steps over the range as given, before its ends were rounded. For 0 to 100 with
    // step 5 the count is 20, so the label step doubles once to 10 and the loop stops at 10.
    for (auto count = static_cast<long long>(range / h); count > kMaxLabelCount; count /= 2) {
        labelStep *= 2.0f;
    }
    m_axes[axis] = {niceMin, niceMax, h, labelStep};
    UpdateScale(axis);
}

void CTrendChart::UpdateScale(int axis) {
    if (!IsAxis(axis)) {
        return;
    }
    const float span = m_axes[axis].max - m_axes[axis].min;
    // Rows grow downwards, so the value axes take top minus bottom and get a negative scale. With
    // top 20, bottom 220 and a range of 0 to 100 the scale is -2, and value 25 lands 50 pixels
    // above the bottom, at row 170.
    const float pixels = axis == kTimeAxis ? static_cast<float>(m_rect.right - m_rect.left)
                                           : static_cast<float>(m_rect.top - m_rect.bottom);
    m_scale[axis] = pixels / span;
}

void CTrendChart::ScaleRightAxis() {
    if (m_scale[kLeftAxis] == 0.0f || m_scale[kRightAxis] == 0.0f) {
        return;
    }
    // k is the right axis's units per left unit at equal height, so both axes' steps cover the
    // same pixels. With 0 to 100 on the left and 0 to 50 on the right, k is 0.5 and a left step of
    // 10 becomes 5. Both axes must be scaled first, and a later range call for the right axis
    // overwrites these steps.
    const float k = m_scale[kLeftAxis] / m_scale[kRightAxis];
    m_axes[kRightAxis].gridStep = k * m_axes[kLeftAxis].gridStep;
    m_axes[kRightAxis].labelStep = k * m_axes[kLeftAxis].labelStep;
}

float CTrendChart::PixelToValue(int y) const {
    // The inverse of Row for the left axis, apart from rounding: with bottom 220, scale -2 and
    // minimum 0, row 170 gives 25.
    return static_cast<float>(y - m_rect.bottom) / m_scale[kLeftAxis] + m_axes[kLeftAxis].min;
}

float CTrendChart::Scale(int axis) const {
    return IsAxis(axis) ? m_scale[axis] : 0.0f;
}

void CTrendChart::SetAxisTitle(int axis, const std::string& title) {
    if (IsAxis(axis)) {
        m_titles[axis] = title;
    }
}

int CTrendChart::Column(float t) const {
    return ToPixel((t - m_axes[kTimeAxis].min) * m_scale[kTimeAxis] +
                   static_cast<float>(m_rect.left));
}

int CTrendChart::Row(int axis, float v) const {
    // The offset counts from the bottom edge, and the negative scale moves larger values up. The
    // axis is not checked here, so callers must pass a valid one.
    return ToPixel((v - m_axes[axis].min) * m_scale[axis] + static_cast<float>(m_rect.bottom));
}

TrendPoint CTrendChart::ToPixels(float t, float v) const {
    return {Column(t), Row(kLeftAxis, v)};
}

// Calls `step(value)` for value = min, min + step, ... while value < max + slack, accumulating in
// single precision. A step too small to move the value ends the walk.
template <class F>
void WalkAxis(float min, float max, float step, double slack, F&& visit) {
    // The comparison is strict, so without the slack a value equal to max would be left out, as
    // would one that rounding carried past it: ten additions of 0.1f give slightly more than 1.
    for (float v = min; static_cast<double>(v) < static_cast<double>(max) + slack;) {
        visit(v);
        const float next = v + step;
        // At large values a small step is lost in single precision, and the loop would otherwise
        // never end.
        if (next == v) {
            return;
        }
        v = next;
    }
}

void CTrendChart::DrawTimeAxis(TrendPainter& dc, int lineHeight) const {
    const AxisRange& time = m_axes[kTimeAxis];
    WalkAxis(time.min, time.max, time.gridStep, kGridSlack, [&](float t) {
        const int x = Column(t);
        dc.DrawLine({x, m_rect.top}, {x, m_rect.bottom});
    });
    const char* format = TimeLabelFormat(time.labelStep, time.max);
    // Labels are walked apart from the grid lines because their step may be a multiple of the
    // grid's.
    WalkAxis(time.min, time.max, time.labelStep, kGridSlack, [&](float t) {
        dc.DrawText(Column(t) - kTimeLabelShift, m_rect.bottom + kBelowPlot, Format(format, t));
    });
    const int width = dc.TextWidth(m_titles[kTimeAxis]);
    dc.DrawText((m_rect.right + m_rect.left - width) / 2, m_rect.bottom + kBelowPlot + lineHeight,
                m_titles[kTimeAxis]);
}

// Draws the labels of a value axis at `column`; returns the text row of the last one, or
// INT_MIN when none was drawn.
int CTrendChart::DrawValueLabels(TrendPainter& dc, int axis, int column, double endSlack) const {
    const AxisRange& range = m_axes[axis];
    const char* format = ValueLabelFormat(range.labelStep);
    int lastRow = std::numeric_limits<int>::min();
    WalkAxis(range.min, range.max, range.labelStep, endSlack, [&](float v) {
        // The walk climbs from min, so the row kept at the end is that of the topmost label;
        // DrawGrid places the axis title one line above it.
        lastRow = Row(axis, v) - kLabelRaise;
        dc.DrawText(column, lastRow, Format(format, v));
    });
    return lastRow;
}

void CTrendChart::DrawGrid(TrendPainter& dc) const {
    // The plot's right and bottom edges belong to it, as in Inside, and grid lines can lie on
    // them, so the frame reaches one pixel further.
    const TrendRect frame{m_rect.left, m_rect.top, m_rect.right + 1, m_rect.bottom + 1};
    // Black wins when both flags are set; with neither, the background is left as it is.
    if (m_flags & kFlagBlackFrame) {
        dc.FillAndFrame(frame, kTrendWhite, kTrendBlack);
    } else if (m_flags & kFlagGreyFrame) {
        dc.FillAndFrame(frame, kTrendWhite, kTrendLightGrey);
    }
    const int lineHeight = dc.LineHeight();
    dc.SetPen(kTrendBlack, 1);
    dc.SetTextColor(kTrendBlack);
    DrawTimeAxis(dc, lineHeight);

    const AxisRange& left = m_axes[kLeftAxis];
    WalkAxis(left.min, left.max, left.gridStep, kGridSlack, [&](float v) {
        const int y = Row(kLeftAxis, v);
        dc.DrawLine({m_rect.left, y}, {m_rect.right, y});
    });
    const int leftColumn = m_rect.left - kLeftLabelColumn;
    int lastLeft = DrawValueLabels(dc, kLeftAxis, leftColumn, kGridSlack);
    if (lastLeft == std::numeric_limits<int>::min()) {
        lastLeft = m_rect.bottom + kBelowPlot;
    }
    // The axis title starts in the label column; where it would run into the plot (a wider font,
    // or the leading blanks that push it to the right), it is drawn without those blanks so that
    // it ends left of the plot, where nothing laid over the plot's top edge (the page's scroll
    // bar) covers it.
    std::string title = m_titles[kLeftAxis];
    int titleLeft = leftColumn;
    if (leftColumn + dc.TextWidth(title) > m_rect.left - kTitleGap) {
        const std::size_t first = title.find_first_not_of(' ');
        title = first == std::string::npos ? std::string() : title.substr(first);
        // With the plot's left edge at 60 the title must end by 58: one 40 pixels wide starts at
        // 18, while one 64 wide starts at 0 rather than at a negative column.
        titleLeft = std::max(0, m_rect.left - kTitleGap - dc.TextWidth(title));
    }
    dc.DrawText(titleLeft, lastLeft - lineHeight, title);

    if (!m_rightAxisOn) {
        return;
    }
    const int rightColumn = m_rect.right + 1;
    int lastRight = DrawValueLabels(dc, kRightAxis, rightColumn, kRightLabelSlack);
    if (lastRight == std::numeric_limits<int>::min()) {
        lastRight = lastLeft;
    }
    dc.DrawText(rightColumn, lastRight - lineHeight, m_titles[kRightAxis]);
}

// Sets no pen of its own: lines and markers use what the painter holds, which after DrawGrid is
// black, so a caller wanting another colour sets it before this call.
void CTrendChart::DrawSeries(TrendPainter& dc, std::span<const CFloatPT> points, int from, int to,
                             float timeOffset, const std::string& caption, bool swapXY,
                             int valueAxis) const {
    if (points.empty()) {
        return;
    }
    const int axis = valueAxis == kRightAxis ? kRightAxis : kLeftAxis;
    const int last = static_cast<int>(points.size()) - 1;
    // An index out of range selects the default: -1 for `to` means up to the last point. A `from`
    // that is negative or greater than the adjusted `to` starts at the first point.
    if (to < 0 || to > last) {
        to = last;
    }
    if (from < 0 || from > to) {
        from = 0;
    }
    // The segments are already cut to the rectangle, but a marker around a point on the edge would
    // reach two pixels past it.
    dc.SetClip(m_rect);
    TrendPoint previous;
    for (int i = from; i <= to; ++i) {
        const CFloatPT& point = points[static_cast<std::size_t>(i)];
        // When swapped, the sample's value runs along the horizontal axis, and timeOffset is then
        // added to that value.
        const float x = swapXY ? point.y : point.x;
        const float y = swapXY ? point.x : point.y;
        const TrendPoint here{Column(x + timeOffset), Row(axis, y)};
        // The first point drawn has no predecessor, and a gap mark leaves out the line leading to
        // its point. That point still becomes `previous`, so the line resumes from it.
        if (i != from && point.gap == 0) {
            const ClipOutcome clip = ClipSegment(here, previous, m_rect);
            if (clip.visible) {
                dc.DrawLine(clip.end2, clip.end1);
            } else if (!clip.failure.empty() && m_failureSink) {
                m_failureSink(clip.failure);
            }
        }
        if ((m_flags & kFlagMarkers) && Inside(here, m_rect)) {
            dc.DrawMarker({here.x - kMarkerHalf, here.y - kMarkerHalf, here.x + kMarkerHalf,
                           here.y + kMarkerHalf});
        }
        previous = here;
    }
    // Ended before the caption, which could otherwise be cut off where it is wider than the plot.
    dc.ClearClip();
    if (caption.empty()) {
        return;
    }
    if (m_flags & kFlagBlackFrame) {
        dc.SetTextColor(kTrendBlack);
    } else if (m_flags & kFlagGreyFrame) {
        dc.SetTextColor(kTrendWhite);
    }
    dc.DrawText((m_rect.right + m_rect.left - dc.TextWidth(caption)) / 2, m_rect.top, caption);
}

}  // namespace kv::appkit
