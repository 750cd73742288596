#pragma once
// Orlent JVP2's conversions between its bound variables and the values the pages show and edit,
// around single table-driven commands: after the reads of 0, 11, 3, 16, 137, 210, 211, 212 and
// 216, before the writes of 134, 173 and 175. They work on the program's bound variables and
// globals (Jvp2Globals). UI thread only.

#include <string>

namespace kv::jvp2 {

// The firmware number from which command 3 carries a pressure.
inline constexpr unsigned kFirmwareWithPressure = 10201;

// The device measures a pressure the pages show: firmware 1.2.1 or later with a pressure sensor
// ("OptionConfig" bits 0 and 1).
bool PressureSensorFitted();

// The bound "Tag" without its trailing blanks (the sheet's title, the trend's tag label).
std::string BoundTag();

// Applies the rule of `command`; a command without one changes nothing.
void PostProcessCommandData(int command);

}  // namespace kv::jvp2
