#pragma once
// Orlent 38900's trend: the shared trend page with the transmitter's three drawn channels (level,
// signal output drawn on the level range, the controller's local setpoint as a level), a
// 201-sample history, the level range on the left axis with a 4 to 20 mA right axis carried
// along by the ratio, and the level unit in the titles. The values come from the device
// variables the Monitor's poll last read. UI thread only.

#include <array>
#include <string>

#include "trend/TrendSetup.h"

namespace kv::level38900 {

inline constexpr int kLevelTrendHistory = 201;
inline constexpr int kLevelChannel = 0;
inline constexpr int kSignalChannel = 1;
inline constexpr int kSetpointChannel = 2;
inline constexpr int kLevelTrendHelp = 100;

// The chart's rounded ("nice") left-axis range for the level range low..high.
std::array<float, 2> NiceLevelRange(float low, float high);
// A loop current on the level axis: 4 mA at the nice low end, 20 mA at the nice high end.
float SignalAsLevel(float mA, const std::array<float, 2>& nice);
// A value drawn on the nice range `from` re-drawn on the nice range `to` (a rescale). The value
// itself while `from` has no span.
float RemapLevel(float value, const std::array<float, 2>& from, const std::array<float, 2>& to);

// The name of the level unit ("PV_Units").
std::string LevelUnitName();
// The samples of the three channels from the device variables. The setpoint has no number
// (NaN) while "LC Flags" asks for a scaled setpoint and the scale is not finite.
float LevelSample();
float SignalSample();
float SetpointSample();
// A rescale of the signal channel: the nice range the signal samples so far were drawn on
// (`from`) and the one the device's level range gives now (`to`), which later samples use.
struct SignalRescale {
    std::array<float, 2> from;
    std::array<float, 2> to;
};
SignalRescale TakeSignalRescale();
// SetpointScale and SetpointOffset from "PV_LRV", "PV_URV", "Lower SP" and "Upper SP".
void ComputeTrendSetpointScaling();

kv::appkit::TrendSetup LevelTrendSetup();

}  // namespace kv::level38900
