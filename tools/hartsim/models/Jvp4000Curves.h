#pragma once
// The JVp4000's setpoint characterization: the input signal in percent of its range, put
// through the curve "SP Characterization" selects, gives the valve setpoint in percent.

#include <array>
#include <cstdint>

namespace kv::hartsim::jvp4000 {

constexpr std::size_t kCustomPoints = 10;
// Custom curve points: byte b is b / 255 of full scale; an x of 255 is the last point.
using CurvePoints = std::array<std::uint8_t, kCustomPoints>;

// code: 0 linear, 1 equal percentage 1:30, 2 equal percentage 1:50, 3 quick opening, 4 the
// custom curve, 5 the modified-parabolic curve; a negative code selects the inverse of curve
// -code. Other codes act as linear. `percent` is clamped to 0..100 first.
float Characterize(std::int8_t code, float percent, const CurvePoints& xs, const CurvePoints& ys);

}  // namespace kv::hartsim::jvp4000
