#pragma once
// What the characterization dialog decides, without widgets: the point list it edits, the
// columns, the read-only mode, the graph rectangle with the mapping between pixels and the curve
// scale, mouse editing (insert, drag, delete), typed rows and OK. The dialog forwards its events
// here and shows the results. UI thread only, like the dialog.

#include <functional>
#include <optional>
#include <string>

#include "CurveColumns.h"
#include "PointList.h"

namespace kv::curveforge {

// The graph rectangle in client pixels; the left and top edges count as inside.
struct GraphRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // Pixel -> curve scale (y grows upwards).
    float CurveX(int x) const;
    float CurveY(int y) const;
    // Curve scale -> pixel, truncated toward zero to 16 bits.
    int PixelX(float x) const;
    int PixelY(float y) const;
};

class CurveEditModel {
public:
    enum class ClickResult { Ignored, PickedUp, Inserted, Full };
    enum class OkResult { Unchanged, Stay, Cancelled, Saved };
    // Shows `text` with OK and Cancel; true for OK.
    using Ask = std::function<bool(const std::string& text)>;
    // The message of a questionable segment.
    using IssueText = std::function<std::string(SegmentIssue issue, float percent)>;

    static constexpr const char* kSaveQuestion = "Save the custom characterization data?";

    PointList& Points() { return m_points; }
    const PointList& Points() const { return m_points; }
    const CurveColumns& Columns() const { return m_columns; }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void SetGraphRect(const GraphRect& rect) { m_rect = rect; }
    // Whether a typed row whose two values are both below 0.1 % is left as it was (the
    // plug-in) or placed at 0.1 % / 0.1 % (the applications' own dialog).
    void SetEmptyRowIgnored(bool ignored) { m_emptyRowIgnored = ignored; }
    const GraphRect& Rect() const { return m_rect; }

    // Every showing starts from the point list.
    void Open();
    // Replaces the list by a computed curve (bytes 0..15, the rest zero) and reloads the columns.
    void LoadComputed(const std::array<std::uint8_t, 16>& curve);

    ClickResult LeftDown(int px, int py);
    // True when the dragged point moved.
    bool MouseMove(int px, int py);
    // True when a drag ended.
    bool LeftUp();
    // True when a point was deleted.
    bool RightDown(int px, int py);
    bool Dragging() const { return m_dragging; }
    // The columns a repaint draws: the dragged point's neighbours while dragging, else 0..10.
    int LowerIndex() const { return m_lower; }
    int UpperIndex() const { return m_upper; }
    // The dragged column while dragging.
    int DraggedIndex() const { return m_lower + 1; }

    // A typed row of interior column `column`; false when nothing changed.
    bool ApplyRow(int column, float inputPercent, float positionPercent);

    // OK: validation (each message through `ask`), the save question, then the conversion.
    // The plug-in's texts unless the caller gives its own.
    OkResult Accept(const Ask& ask);
    OkResult Accept(const Ask& ask, const IssueText& issueText, const std::string& saveQuestion);

private:
    static constexpr int kPickDistance = 4;
    static constexpr float kDragGap = 2.0f;

    std::optional<int> ColumnNear(float gx, float gy) const;
    void EndDrag();

    PointList m_points{};
    CurveColumns m_columns;
    GraphRect m_rect;
    bool m_readOnly = true;
    bool m_emptyRowIgnored = true;
    bool m_dragging = false;
    int m_lower = 0;
    int m_upper = CurveColumns::kTop;
};

}  // namespace kv::curveforge
