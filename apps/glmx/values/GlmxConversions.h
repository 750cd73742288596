#pragma once
// Orlent GLMX's conversions of raw values by HART command number, kept in the bound variables and
// the derived controller values of Glmx(): identity and assembly number after 0 and 16, the PID
// gains after 184 and before 185, dead band, reset bias and output rate after 186 and before 187.
// Also the rounding the pages show values with. UI thread, between table-driven commands.

namespace kv::glmx {

// Converts for command `command` (0, 16, 184 to 187); any other number changes nothing. Returns 0.
int PostProcessCommandData(int command);

// `value` rounded to `places` decimal places, half away from zero: |value| x 10^places + 0.5 cut
// to a 32-bit integer, divided back and given the value's sign.
double RoundToPlaces(double value, int places);

// The controller's setpoint in level units: with ratio control (LCFlags bit 5) `setpoint` x
// RatioGain + RatioBias, else `setpoint`.
float SetpointToLevel(float setpoint);

// The controller period's time unit in seconds: 0.12 at 50 Hz (ConfigFlag3 bit 5), else 0.1.
double ControllerTimeUnit();

// The displacer data's rounding: for 0 to 4 places trunc(value x 10^places + 0.5), cut toward
// zero (so -1.234 gives -1.22), times the single-precision 1, 0.1, 0.01, 0.001 or 0.0001; any
// other count, and a value no 32-bit count holds, comes back unchanged.
float RoundToDecimals(float value, int places);

}  // namespace kv::glmx
