#pragma once
// The 20-byte point list the editor exchanges with its hosts (ten (x, y) pairs, x first, a byte b
// standing for b / 256 x 100 %), and the scale it is drawn on.

#include <array>
#include <cstdint>

namespace kv::curveforge {

using PointList = std::array<std::uint8_t, 20>;

constexpr std::uint8_t kEndMark = 255;        // an x byte of 255 ends the list
constexpr float kFullScale = 256.0f;          // 100 % on the curve scale
constexpr float kPercentPerUnit = 0.390625f;  // 100 / 256
constexpr double kUnitsPerPercent = 2.56;

}  // namespace kv::curveforge
