#pragma once
// The question a positioner's sheet asks before it closes, by the device's mode and the set-up
// state bits of its submode (JVP II XR's bound "Mode" and "SubMode", JVp4000's "Device Mode" and
// "Device Submode"). The texts come from the program's library; thread-safe as they are.

#include <string>
#include <string_view>

namespace kv::appkit {

// Manual mode (1) asks sCMON1. Setup mode (0) asks by the low four bits of `subMode`: failsafe
// (bit 1) before low power (bit 0), `otherBitsQuestion` when only bits 2 or 3 are set (empty:
// the plain setup question), and sCMON1a with none; a negative `subMode` (the device has no such
// variable) has none. Any other mode: empty, no question.
std::string SetupExitQuestion(int mode, int subMode, std::string_view otherBitsQuestion = {});

}  // namespace kv::appkit
