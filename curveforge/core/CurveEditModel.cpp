/*
 * Turns mouse actions and typed rows into changes of the curve columns and writes these to the
 * point list on OK. Open and LoadComputed fill the columns from the list; clicks, drags and rows
 * then alter the columns alone, and Accept copies them back after its questions. Each finished
 * edit ends in Normalise, but a drag postpones it to the button's release, because sorting could
 * move the dragged column away from its index.
 */
#include "CurveEditModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "TableEntry.h"

namespace kv::curveforge {

float GraphRect::CurveX(int x) const {
    return static_cast<float>(x - left) * kFullScale / static_cast<float>(right - left);
}

// Numerator and divisor are both negative inside the graph: with top 0 and bottom 200, pixel 150
// gives -50 / -200, a quarter of the full scale.
float GraphRect::CurveY(int y) const {
    return static_cast<float>(y - bottom) * kFullScale / static_cast<float>(top - bottom);
}

int GraphRect::PixelX(float x) const {
    return static_cast<std::int16_t>(static_cast<float>(right - left) * x / kFullScale +
                                     static_cast<float>(left));
}

int GraphRect::PixelY(float y) const {
    return static_cast<std::int16_t>(static_cast<float>(top - bottom) * y / kFullScale +
                                     static_cast<float>(bottom));
}

void CurveEditModel::Open() {
    m_dragging = false;
    m_lower = 0;
    m_upper = CurveColumns::kTop;
    m_columns.Load(m_points);
}

void CurveEditModel::LoadComputed(const std::array<std::uint8_t, 16>& curve) {
    // The list is replaced at once, without waiting for Accept. An end mark in the curve stops the
    // loading before it reaches the zero bytes.
    m_points.fill(0);
    std::copy(curve.begin(), curve.end(), m_points.begin());
    m_columns.Load(m_points);
}

std::optional<int> CurveEditModel::ColumnNear(float gx, float gy) const {
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        const CurveColumn& c = m_columns[i];
        // A free slot is no point: picking it up would drag it below column 0.
        if (c.x != 0.0f && std::fabs(c.x - gx) <= kPickDistance &&
            std::fabs(c.y - gy) <= kPickDistance) {
            return i;
        }
    }
    return std::nullopt;
}

CurveEditModel::ClickResult CurveEditModel::LeftDown(int px, int py) {
    if (m_readOnly || !m_rect.Contains(px, py)) {
        return ClickResult::Ignored;
    }
    const float gx = m_rect.CurveX(px);
    const float gy = m_rect.CurveY(py);
    if (const auto picked = ColumnNear(gx, gy)) {
        m_dragging = true;
        m_lower = *picked - 1;
        m_upper = *picked + 1;
        return ClickResult::PickedUp;
    }
    // Sorting puts free slots first, so a used column 1 means that all nine are taken. Otherwise
    // the new point goes in there and is sorted to its place.
    if (m_columns[CurveColumns::kFirstInterior].x != 0.0f) {
        return ClickResult::Full;
    }
    m_columns[CurveColumns::kFirstInterior] = CurveColumn{gx, gy, true};
    m_columns.Normalise();
    return ClickResult::Inserted;
}

bool CurveEditModel::MouseMove(int px, int py) {
    if (m_readOnly || !m_dragging || !m_rect.Contains(px, py)) {
        return false;
    }
    const CurveColumn& lower = m_columns[m_lower];
    const CurveColumn& upper = m_columns[m_upper];
    CurveColumn& point = m_columns[DraggedIndex()];
    point.x = m_rect.CurveX(px);
    point.y = m_rect.CurveY(py);
    // Holds the point between its neighbours so that its column index can stay the same during the
    // drag. With the lower neighbour at x = 100, a mouse at 95 puts the point at 102, while 101 is
    // taken as it is.
    if (point.x < lower.x) {
        point.x = lower.x + kDragGap;
    } else if (point.x > upper.x) {
        point.x = upper.x - kDragGap;
    }
    if (point.y < lower.y) {
        point.y = lower.y + kDragGap;
    } else if (point.y > upper.y) {
        point.y = upper.y - kDragGap;
    }
    return true;
}

bool CurveEditModel::LeftUp() {
    // Any release ends the drag, also outside the graph: the drag must not outlive the button.
    if (!m_dragging) {
        return false;
    }
    EndDrag();
    m_columns.Normalise();
    return true;
}

void CurveEditModel::EndDrag() {
    m_dragging = false;
    m_lower = 0;
    m_upper = CurveColumns::kTop;
}

bool CurveEditModel::RightDown(int px, int py) {
    if (m_readOnly || !m_rect.Contains(px, py)) {
        return false;
    }
    const float gx = m_rect.CurveX(px);
    const float gy = m_rect.CurveY(py);
    bool deleted = false;
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        CurveColumn& c = m_columns[i];
        if (c.x != 0.0f && std::fabs(c.x - gx) < kPickDistance &&
            std::fabs(c.y - gy) < kPickDistance) {
            c = CurveColumn{};
            deleted = true;
        }
    }
    // Sorting waits until the loop is done, as it would shift columns under the running index.
    m_columns.Normalise();
    return deleted;
}

bool CurveEditModel::ApplyRow(int column, float inputPercent, float positionPercent) {
    if (m_readOnly || !CurveColumns::IsInterior(column)) {
        return false;
    }
    const auto point = PointFromRow(inputPercent, positionPercent, m_emptyRowIgnored);
    if (!point) {
        return false;
    }
    // Normalise may move the point to another column, so the typed row is not necessarily the one
    // that holds it afterwards.
    m_columns[column] = CurveColumn{point->x, point->y, true};
    m_columns.Normalise();
    return true;
}

CurveEditModel::OkResult CurveEditModel::Accept(const Ask& ask) {
    return Accept(ask, SegmentText, kSaveQuestion);
}

CurveEditModel::OkResult CurveEditModel::Accept(const Ask& ask, const IssueText& issueText,
                                                const std::string& saveQuestion) {
    if (m_readOnly) {
        return OkResult::Unchanged;
    }
    // A refused segment question ends the validation and keeps the edits for correction; neither
    // this exit nor a refused save touches the list.
    if (!m_columns.Validate(
            [&](SegmentIssue issue, float percent) { return ask(issueText(issue, percent)); })) {
        return OkResult::Stay;
    }
    if (!ask(saveQuestion)) {
        return OkResult::Cancelled;
    }
    m_columns.WriteTo(m_points);
    return OkResult::Saved;
}

}  // namespace kv::curveforge
