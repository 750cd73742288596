#pragma once
// Orlent JVp4000's trend: the shared trend page with the positioner's channels (position,
// manual setpoint, the Monitor's signal setpoint, and the two pressures scaled by the unit into
// percent-like figures), one value axis of 0..100 without a right axis, ranges kept over a
// detach and re-attach, and the "Position Setpoint" scale that moves the manual setpoint.
// UI thread only.

#include "trend/TrendSetup.h"

namespace kv::jvp4000 {

// The factor that brings a pressure in unit `code` onto the chart: 10 for bar (7), 0.1 for kPa
// (12), 1 otherwise.
float TrendPressureFactor(int code);

// The signal setpoint the Monitor computed at its last refresh, in percent.
float MonitorSignalSetpoint();
void SetMonitorSignalSetpoint(float percent);

// The scale's setpoint: only in Manual, or in Setup for a user level of 1 or more; then the
// Monitor's manual setpoint write.
void TrendSetManualSetpoint(float percent);

kv::appkit::TrendSetup JvpTrendSetup();

}  // namespace kv::jvp4000
