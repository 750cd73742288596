#pragma once
// The HART unit codes of the pressures whose readouts, scales and thresholds depend on the unit;
// any other code reads as psi.

namespace kv::appkit {

inline constexpr int kPressureUnitBar = 7;
inline constexpr int kPressureUnitKpa = 12;

}  // namespace kv::appkit
