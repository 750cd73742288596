#pragma once
// Constants and small helpers that several of the program's pages, procedures and reports use
// with one meaning: the HART commands by what they do, the widths of the identity texts, bits
// of the device's status bytes, and the program's texts and message boxes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class QColor;

namespace kv::pallas {

// HART commands by what they do.
inline constexpr int kReadUniqueId = 0;
inline constexpr int kExpanded = 31;  // carries its sub-command in the first two data bytes
inline constexpr int kReadRaw = 141;
inline constexpr int kReadSetpoint = 154;
inline constexpr int kWriteSetpoint = 155;
inline constexpr int kReadLimits = 170;
// The sub-command of a command that has none.
inline constexpr int kNoSubCommand = -1;

// The server's answer to a request: answered by the device (its response code follows
// shifted by kResponseCodeShift).
inline constexpr int kStatusAnswered = 1;
inline constexpr int kResponseCodeShift = 8;

// The identity texts' widths in characters (packed ASCII for the first three).
inline constexpr std::size_t kTagWidth = 8;
inline constexpr std::size_t kDescriptorWidth = 16;
inline constexpr std::size_t kMessageWidth = 32;
inline constexpr std::size_t kLongTagWidth = 32;

// The hardware revision byte: the low three bits carry the signalling code.
inline constexpr int kHwRevShift = 3;
// wireless_mode: the two values that mean idle.
inline constexpr int kWirelessIdle = 0;
inline constexpr int kWirelessIdleToo = 6;
// join_status: the join failed.
inline constexpr int kJoinFailedBit = 0x40;
// The setup result byte: the stops could not be found.
inline constexpr std::uint8_t kStopsFailedBit = 0x02;
// The tuning result that means the beta could not be found.
inline constexpr int kBetaError = 10;
// OptionConfig: the pressure sensors fitted.
inline constexpr std::uint8_t kPressureSensors = 0x03;
// The user level from which the pages' controls are enabled.
inline constexpr int kControlsLevel = 2;
// The device's time counts in 1/32 ms.
inline constexpr double kSecondsPerCount = 0.00003125;
inline constexpr float kMilli = 0.001F;
// join_mode, by its value.
inline constexpr std::array<const char*, 3> kJoinModes = {
    "Don't Attempt to join", "Join now", "Attempt to join immediately on powerup or reset"};

// The program's text `symbol`.
std::string ProgramString(const char* symbol);
// The program's title, by its device once the sheet has named it.
const std::string& ProductTitle();
// The first byte of a variable the device object's map must hold.
std::uint8_t RequiredByte(const char* name);
// A message box under the program's title; returns the button chosen.
int ProductMessageBox(const std::string& text, unsigned type);
// A colour given as 0xRRGGBB.
QColor Colour(std::uint32_t rgb);
// The text in capitals (ASCII).
std::string Upper(std::string text);
// "name_n", the variable or canned command of element n.
std::string NumberedName(const char* name, int n);

}  // namespace kv::pallas
