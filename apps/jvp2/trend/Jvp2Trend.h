#pragma once
// Orlent JVP2's trend: the shared trend page with the positioner's four channels (position, the
// bound manual position, the Monitor's signal setpoint and the pressure drawn on the percent axis
// by its unit), the fifth list of the trend file kept empty, the right axis that takes the
// pressure unit the device holds, the "Position Setpoint" scale that moves the manual setpoint
// in Manual, help 105, and the file commands 32851 and 32852. UI thread only.

#include <functional>

#include "trend/TrendSetup.h"

namespace kv::jvp2 {

// The trend's channels (numbered from 0).
inline constexpr int kTrendPosition = 0;
inline constexpr int kTrendManualSetpoint = 1;
inline constexpr int kTrendSignalSetpoint = 2;
inline constexpr int kTrendPressure = 3;
// The trend file's fifth list, which this program never fills.
inline constexpr int kTrendUnusedList = 4;
inline constexpr int kTrendOpenFile = 32851;
inline constexpr int kTrendSaveFile = 32852;

// The scale's setpoint pointer moves only in Manual (mode 4) at access level 1 or more.
bool TrendSetpointEnabled();

// The trend's set-up; `manualSetpoint` is the Monitor's manual setpoint entry, which a moved
// pointer reaches only while the device is in Manual.
kv::appkit::TrendSetup Jvp2TrendSetup(std::function<void(float percent)> manualSetpoint);

}  // namespace kv::jvp2
