#pragma once
// The characterization curve as eleven columns: column 0 is the fixed point 0 % / 0 %, column 10
// the fixed point 100 % / 100 %, columns 1 to 9 the interior points (x = 0 marks a free slot).
// Loads from and writes back to the point list, keeps the columns ordered and rising
// (Normalise) and checks the curve segment by segment. Plain value type, no widgets.

#include <array>
#include <functional>
#include <string>

#include "PointList.h"

namespace kv::curveforge {

// A questionable segment found by Validate. The plug-in's texts come from SegmentText; the
// applications' characterization dialogs take theirs from their text libraries.
enum class SegmentIssue { SameX, SlopeTooLow, SlopeTooHigh, SlopeChanges };
// "Invalid Segment at X=%5.1f\r\n" and the issue's reason; `percent` is the segment's right end.
std::string SegmentText(SegmentIssue issue, float percent);

struct CurveColumn {
    float x = 0.0f;       // input signal, curve scale 0..256
    float y = 0.0f;       // position, curve scale 0..256
    bool placed = false;  // just typed or inserted: Normalise fits it between its neighbours
};

class CurveColumns {
public:
    static constexpr int kCount = 11;
    static constexpr int kFirstInterior = 1;
    static constexpr int kLastInterior = 9;
    static constexpr int kTop = 10;

    CurveColumns();

    // All interior columns free, the end points in place.
    void Clear();
    // Clears, then takes the pairs of `list` up to the first x byte 255 (at most nine), and
    // normalises.
    void Load(const PointList& list);
    // Orders the columns by x, fits placed points between their neighbours, keeps interior
    // points inside 0..254 and strictly rising.
    void Normalise();

    const CurveColumn& operator[](int i) const { return m_columns[i]; }
    CurveColumn& operator[](int i) { return m_columns[i]; }
    static bool IsInterior(int i) { return i >= kFirstInterior && i <= kLastInterior; }

    // Asks about each questionable segment: `ask(issue, x in percent)` true goes on, false
    // stops. True when every question was accepted (or none was needed).
    using AskIssue = std::function<bool(SegmentIssue issue, float percent)>;
    bool Validate(const AskIssue& ask) const;
    // Writes the points into `list`: used pairs, the end mark, a single midpoint when no point
    // is used, and 255 carried into the following pairs up to pair 8.
    void WriteTo(PointList& list) const;

private:
    std::array<CurveColumn, kCount> m_columns;
};

}  // namespace kv::curveforge
