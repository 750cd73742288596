#pragma once
// Orlent GLMX's trend: the shared trend page with the transmitter's channels (level, the
// controller's local setpoint in level units, and the output current on the right scale; the
// controller setpoint and PV channels are hidden and never fed), a 201-sample history that fills
// whether or not the drawing runs, no trend files, and the shared trend chart drawn from the
// history by age over the last 180 s, the current on a right axis from LowerSignal to
// UpperSignal. The values come from the bound variables the Monitor's poll last read. UI thread
// only.

#include <string>

#include "trend/TrendSetup.h"

namespace kv::glmx {

inline constexpr int kGlmxTrendHistory = 201;

// The channels by their curve numbers on the graph.
inline constexpr int kLevelCurve = 0;
inline constexpr int kSetpointCurve = 1;
inline constexpr int kControllerSetpointCurve = 2;
inline constexpr int kControllerPvCurve = 3;
inline constexpr int kSignalCurve = 4;

kv::appkit::TrendSetup GlmxTrendSetup();
// The level axis title: the level text with the level unit, e.g. "Level (ft)".
std::string GlmxLevelAxisTitle();

}  // namespace kv::glmx
