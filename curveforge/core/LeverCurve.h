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

struct LeverInput {
    LeverType type = LeverType::Simple;
    LinkSide side = LinkSide::Above;
    float stroke = 0.0f;      // S
    float lever1 = 0.0f;      // L1
    float horizontal = 0.0f;  // T, percent of the stroke
    float lever2 = 0.0f;      // L2 (compound only)
    float offset = 0.0f;      // L3 (compound only)
};

using LeverResult = std::array<std::uint8_t, 16>;

struct LeverOutcome {
    // The messages to show, in order (each with an OK button only).
    std::vector<std::string> messages;
    // The curve when the calculation succeeded.
    std::optional<LeverResult> curve;
};

// Lengths are taken as typed: the unit (inch or mm) does not enter the calculation.
LeverOutcome CalculateLeverCurve(const LeverInput& input);

}  // namespace kv::curveforge
