#pragma once
// The JVp4000's codes that several parts of the program read: its device modes, the bits of
// "Device Submode" in setup mode, the pressure unit codes it offers, and the commands and reply
// word layout the Monitor and the console share. Constants only.

#include <cstdint>

namespace kv::jvp4000 {

inline constexpr int kDeviceModeSetup = 0;
inline constexpr int kDeviceModeManual = 1;
inline constexpr int kDeviceModeNormal = 3;

// "Device Submode" while the device is in setup mode.
inline constexpr int kSubmodeLowPower = 0x01;
inline constexpr int kSubmodeFailSafe = 0x02;

inline constexpr std::uint8_t kUnitsBar = 7;
inline constexpr std::uint8_t kUnitsKpa = 12;

inline constexpr int kReadDynamic = 3;
// The response code is the high byte of the 16-bit response word.
inline constexpr int kResponseCodeShift = 8;

}  // namespace kv::jvp4000
