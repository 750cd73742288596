#pragma once
// The lever linkage calculation: from the stroke, the lever arms and the valve position at which
// the lever is horizontal, the characterization curve that makes the valve follow the input
// signal linearly (seven points and the end mark, on the point list's scale). No widgets: the
// lever dialog shows the messages and takes the curve.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::curveforge {

enum class LeverType { Simple = 0, Compound = 1 };
enum class LinkSide { Above = 0, Below = 1 };
// How a point becomes a byte: limited to 254 (an end mark or a free slot can never appear by
// accident), or its low eight bits (an input of 100 % wraps to 0, a free slot) with a position
// outside 0..100 % refused as a linkage that cannot be closed.
enum class PointBytes { Limited, LowBits };

// What a calculation has to tell the user, in the order it is shown. The plug-in's texts come
// from LeverText; the applications' lever dialogs take theirs from their text libraries.
enum class LeverNoteKind { Stroke, Horizontal, Lever, Lever1, Lever2, Lever3, Linkage, Rotation };
struct LeverNote {
    LeverNoteKind kind;
    double degrees = 0.0;  // Rotation only

    bool operator==(const LeverNote&) const = default;
};

struct LeverInput {
    LeverType type = LeverType::Simple;
    LinkSide side = LinkSide::Above;
    float stroke = 0.0f;      // S
    float lever1 = 0.0f;      // L1
    float horizontal = 0.0f;  // T, percent of the stroke
    float lever2 = 0.0f;      // L2 (compound only)
    float offset = 0.0f;      // L3 (compound only)
    // Upper limit of the compound lever's S, L1 and L2 (the simple lever's limit is 20).
    float compoundMaxLength = 20.0f;
    PointBytes bytes = PointBytes::Limited;
};

using LeverResult = std::array<std::uint8_t, 16>;

struct LeverOutcome {
    // The messages to show, in order (each with an OK button only).
    std::vector<LeverNote> notes;
    // The curve when the calculation succeeded.
    std::optional<LeverResult> curve;
};

// Lengths are taken as typed: the unit (inch or mm) does not enter the calculation.
LeverOutcome CalculateLeverCurve(const LeverInput& input);

// The plug-in's text of a note ("data error-stroke.", "Rotation Angle is  28.1." ...).
std::string LeverText(const LeverNote& note);

}  // namespace kv::curveforge
