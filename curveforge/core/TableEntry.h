#pragma once
// The rules of the characterization table's cells: which texts count as numbers, how a typed row
// becomes a point, and how a curve value is shown.

#include <optional>
#include <string>
#include <string_view>

namespace kv::curveforge {

// The cell's number: after trailing white space is cut the text must be leading spaces, at most
// one '-' before anything else, then digits and points with at least one digit. The value is the
// leading decimal number ("1.2.3" is 1.2). Empty when the text is not a number.
std::optional<float> ReadNumber(std::string_view text);

// A typed row in percent: nullopt when both values are below 0.1 and `emptyRowIgnored` (the row is
// left as it was; the applications' own dialog takes such a row), else each clamped to
// 0.1 .. 99.9 and scaled to the curve scale.
struct TypedPoint {
    float x;
    float y;
};
std::optional<TypedPoint> PointFromRow(float inputPercent, float positionPercent,
                                       bool emptyRowIgnored = true);

// A curve value as a cell shows it ("%4.1f" of the percentage).
std::string CellText(float value);

}  // namespace kv::curveforge
