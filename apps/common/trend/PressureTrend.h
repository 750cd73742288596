#pragma once
// How the positioners' trends draw a pressure: the reading times a factor that brings each unit
// onto the percent axis, and the right axis that reads the pressure in its unit.

#include <cstdint>

#include "hart/PressureUnits.h"
#include "trend/TrendSetup.h"

namespace kv::appkit {

// The trend channels of the two actuator pressures (numbered from 0).
inline constexpr int kTrendPressure1Channel = 3;
inline constexpr int kTrendPressure2Channel = 4;

// 10 for bar, 0.1 for kPa, 1 for any other code (psi).
float TrendPressureFactor(int unitCode);
// "     (bar)" up to 10, "     (kPa)" up to 1000, "     (psi)" up to 100 for any other code:
// the pressure that the factor draws at 100 on the left axis.
UnitAxis PressureUnitAxis(int unitCode);
// Whether the device has the sensor of trend channel `channel` by the sensor bits of its option
// byte (bit 0 the first pressure, bit 1 the second); the other channels always exist.
bool TrendPressureSensorPresent(int channel, std::uint8_t sensorBits);

// The positioners' trend (JVP, JVP II XR, JVP2): channels in percent on 0..100 with the right
// axis by their ratio and in the pressure unit once one is applied (a program whose right axis
// reads no pressure clears rightAxisForUnit), a restarted tick count shifted far beyond the
// retained span, and each page keeping its value ranges, retained span and file state over a
// detach and a re-attach. The program adds its channels and the rest.
TrendSetup PercentPressureTrend();

}  // namespace kv::appkit
