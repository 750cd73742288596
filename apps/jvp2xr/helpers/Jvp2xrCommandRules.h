#pragma once
// Orlent JVP II XR's rules around single table-driven commands: the fix-ups of bound variables
// after a command (for 173 before it), and whether an optional command may be sent to the
// connected positioner (by its device type, firmware number, diagnostics option level and
// option bits). They work on the program's bound variables and globals (Jvp2xrGlobals). UI
// thread only.

#include <cstdint>

namespace kv::jvp2xr {

// Firmware numbers (HWRev x 10000 + TXRev x 100 + SWRev) the rules compare with.
inline constexpr unsigned kFirmwareWithPressureParam = 30105;
inline constexpr unsigned kFirmwareWithCommand223 = 30203;
inline constexpr unsigned kFirmwareWithHart6Commands = 40101;

// "OptionConfig": byte 0 bits 5..7 the diagnostics option level; byte 1 bit 1 one actuator
// pressure sensor.
inline constexpr int kDiagLevelShift = 5;
inline constexpr std::uint8_t kSingleSensorBit = 0x02;

void PostProcessCommandData(unsigned command);
// 1 when `command` may be sent to the connected device, 0 when not.
int IsCommandSupported(int command);

}  // namespace kv::jvp2xr
