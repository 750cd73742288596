#pragma once
// Rules around single HART commands: whether the device's option configuration allows a
// command, and the fix-ups of bound values that some commands need after their reply (or, for
// command 173, before the request). Called on the user-interface thread; no locking.

#include <cstdint>

namespace kv::devframework {

struct BoundDeviceValues;
struct ApplicationGlobals;

// Bit of the first option-configuration byte that enables the option-dependent commands.
constexpr std::uint8_t kOptionCommandsEnabled = 0x10;

// False for the option-dependent commands (35, 40, 45, 46, 207) unless `optionConfig0`, the
// first byte of the device's "OptionConfig", has kOptionCommandsEnabled set; true otherwise.
bool IsCommandAllowed(int command, std::uint8_t optionConfig0);

// Applies the fix-up of `command` to the bound values and globals; other commands change
// nothing. The overload without objects uses those the application registered and throws
// std::logic_error when it registered none.
void PostProcessCommandData(int command, BoundDeviceValues& values, ApplicationGlobals& globals);
void PostProcessCommandData(int command);

}  // namespace kv::devframework
