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

// Whether the scale's pointer can be moved: Manual, or Setup without a sub-mode, for a user
// level of 1 or more.
bool TrendSetpointEnabled();
// Whether the device has the pressure sensor of trend channel `channel` (numbered from 0);
// channels other than the two pressures always exist.
bool TrendPressureAvailable(int channel);
// The pressure channels' captions with the name of `unitCode`: one "Pressure" (and the second
// hidden) for a single-sensor device or firmware before 30105, else "Pressure 1" and "Pressure 2".
void TrendPressureLabels(
    int unitCode, std::array<kv::appkit::TrendChannel, kv::appkit::kTrendChannelCount>& channels);
// The second pressure is drawn only on a device with two pressure sensors.
bool TrendChannelDrawn(int channel);

kv::appkit::TrendSetup JvpTrendSetup();

// After the configuration write: the diagnostics' pressure scale and offset follow the unit, and
// the trend page takes the unit code and redraws its pressure captions, tag and axes.
void HandPressureUnitsToTrend(int code, double scale);

}  // namespace kv::jvp4000
