#pragma once
// The supply pressure automatic tuning accepts, by the positioner's pressure unit ("PresUnits"):
// the range, the value taken when none is given or the measured one lies outside, and the
// message that names the range (the unit's name follows it). The Calibrate page's Auto Tune and
// the Setup Wizard check against the same table.

#include <cstdint>

namespace kv::jvp2xr {

struct SupplyRange {
    double low, high, preset;
    const char* message;  // printf: low, high, the unit's name
};

inline constexpr std::uint8_t kPresUnitBar = 7;
inline constexpr std::uint8_t kPresUnitKpa = 12;

inline constexpr SupplyRange kSupplyBar{
    1.379, 8.274, 2.0, "The valid supply pressure range must be between (%.3f, %.3f) %s"};
inline constexpr SupplyRange kSupplyKpa{
    137.9, 827.4, 200.0, "The valid supply pressure range must be between (%.0f, %.0f) %s"};
inline constexpr SupplyRange kSupplyPsi{
    20.0, 120.0, 30.0, "The valid supply pressure range must be between (%.0f, %.0f) %s"};

// Every code but bar and kPa is taken as psi.
inline constexpr const SupplyRange& SupplyRangeOf(std::uint8_t presUnits) {
    return presUnits == kPresUnitBar   ? kSupplyBar
           : presUnits == kPresUnitKpa ? kSupplyKpa
                                       : kSupplyPsi;
}

// "ConfigFlags2": a software limit stop (bit 2 low, bit 3 high) in force (bit 1) keeps the
// valve from the travel automatic tuning needs.
inline constexpr std::uint8_t kLimitStopBits = 0x0C;
inline constexpr std::uint8_t kLimitsActiveBit = 0x02;

inline constexpr bool SoftwareLimitStopsActive(std::uint8_t configFlags2) {
    return (configFlags2 & kLimitStopBits) != 0 && (configFlags2 & kLimitsActiveBit) != 0;
}

}  // namespace kv::jvp2xr
