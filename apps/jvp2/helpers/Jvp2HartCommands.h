/*
 * Names the command numbers so that callers need not write them as literals. The values are the
 * numbers sent to the device and must not be renumbered.
 */
#pragma once
// The HART commands Orlent JVP2's Monitor sends by number through the server's command tables.

namespace kv::jvp2::cmd {

// Jvp2CommandData.cpp holds its own constants for several of these numbers, such as 0, 3 and 16,
// so a change here does not reach its rules.
inline constexpr int kIdentity = 0;
inline constexpr int kReadVariables = 3;
inline constexpr int kReadMessage = 12;
inline constexpr int kReadTag = 13;
inline constexpr int kReadAssembly = 16;
inline constexpr int kReset = 42;
inline constexpr int kReadBlockParameter = 128;
inline constexpr int kSetManualMode = 135;
// PostProcessCommandData must follow this read, since it copies the switch 2 values to switch 1.
inline constexpr int kReadOutputSwitches = 137;
inline constexpr int kReadRawData = 141;
inline constexpr int kSetSetupMode = 150;
inline constexpr int kSetOperatingMode = 153;
inline constexpr int kReadManualPosition = 154;
inline constexpr int kSetValvePosition = 156;
inline constexpr int kFullClosed = 157;
inline constexpr int kFullOpen = 158;
inline constexpr int kFailPosition = 159;
inline constexpr int kReadOptionConfig = 200;
inline constexpr int kReadConfiguration = 210;
inline constexpr int kReadCustom = 211;
inline constexpr int kReadErrorLimits = 212;
inline constexpr int kReadSignalValues = 213;
inline constexpr int kReadPid = 216;
inline constexpr int kReadMode = 249;
inline constexpr int kReadMemory = 252;
inline constexpr int kStopProcess = 253;

}  // namespace kv::jvp2::cmd
