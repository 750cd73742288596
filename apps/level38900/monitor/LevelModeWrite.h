#pragma once
// The mode writes both monitor pages of Orlent 38900 make: command 135 with "Device Mode" and its
// inverse, the tracking setpoint written after a change to normal mode, and the message of a
// failed change. UI thread only.

#include <string>

#include <cstdint>

namespace kv::level38900 {

inline constexpr char kCantChangeModeText[] = "Can't change mode";
// Asked before a change to normal mode without setpoint tracking.
inline constexpr char kLevelBumpQuestion[] =
    "Please check setpoint is closed to the process variable to avoid any bump on the process. "
    "Do you want to continue?";

// 135 with "Device Mode" `mode` and "Device InvMode" 255 - mode (a stored password goes with it
// when no password step came before). The mode the device answered with; a failed write puts the
// two variables back as they were and throws the CKvHartException.
std::uint8_t WriteLevelDeviceMode(std::uint8_t mode);

// "Change LocalSP" and "Local Setpoint" = the level "Position" in setpoint units, then 191. False
// (and a notice) when the setpoint scale cannot convert the level; a failed 191 throws.
bool WriteLevelTrackingSetpoint();

// A failed mode change: "Can't change mode" when `general` and the connection goes through an
// outside server, a multiplexer or the PRM plug-in; else the block's status text.
void ShowLevelModeChangeFailure(bool general, int status, int rspWord, int command);

}  // namespace kv::level38900
