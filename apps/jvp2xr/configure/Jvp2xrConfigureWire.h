#pragma once
// The HART commands and configuration bits the Configure page of Orlent JVP II XR works with, by
// what they do.

#include <cstdint>

namespace kv::jvp2xr::cfgwire {

// Reads, in the order the page sends them.
inline constexpr int kReadRawData = 141;
inline constexpr int kReadConfig = 210;
inline constexpr int kReadErrorLimits = 212;
inline constexpr int kReadSignals = 213;
inline constexpr int kReadPid = 216;
inline constexpr int kReadCustom = 211;
inline constexpr int kReadSwitches = 137;
inline constexpr int kReadSwitchStates = 142;
inline constexpr int kReadOpenStop = 169;
inline constexpr int kReadRange = 207;
inline constexpr int kReadPollingConfig = 7;
inline constexpr int kReadBurstConfig = 105;

// Writes.
inline constexpr int kWriteConfig = 165;
inline constexpr int kWriteErrorLimits = 175;
inline constexpr int kWriteCustom = 172;
inline constexpr int kWriteTag = 18;
inline constexpr int kWriteMessage = 17;
inline constexpr int kWriteAssembly = 19;
inline constexpr int kWriteLongTag = 22;
inline constexpr int kWriteSwitches = 134;
inline constexpr int kWriteSignals = 181;
inline constexpr int kWriteRange = 35;
inline constexpr int kWriteRangeHart6 = 235;
inline constexpr int kWritePollingAddress = 6;
inline constexpr int kWriteBurstSlots = 107;
inline constexpr int kWriteBurstCommand = 108;
inline constexpr int kWriteBurstMode = 109;
// Asked before the Burst Settings dialog opens.
inline constexpr int kBurstSupportProbe = 105;

// "ConfigFlags1".
inline constexpr std::uint8_t kAirToOpenBit = 0x02;
inline constexpr std::uint8_t kBumplessBit = 0x40;
// "ConfigFlags2".
inline constexpr std::uint8_t kNoAutoRezeroBit = 0x01;
inline constexpr std::uint8_t kNoOverrideBit = 0x02;
inline constexpr std::uint8_t kLowLimitBit = 0x04;
inline constexpr std::uint8_t kHighLimitBit = 0x08;
inline constexpr int kCharacterizationShift = 4;
inline constexpr std::uint8_t kCharacterizationMask = 0x70;
inline constexpr std::uint8_t kTightShutoffBit = 0x80;
// "ConfigFlags3".
inline constexpr std::uint8_t kButtonLockMask = 0x03;
// "OptionConfig" byte 0 bit 3: output switches; bit 4: position retransmit; byte 1 bit 5:
// digital input; byte 1 bit 1: one actuator pressure sensor (single acting).
inline constexpr std::uint8_t kSwitchOptionBit = 0x08;
inline constexpr std::uint8_t kRetransmitOptionBit = 0x10;
inline constexpr std::uint8_t kDigitalInputOptionBit = 0x20;
inline constexpr std::uint8_t kSingleActingBit = 0x02;

}  // namespace kv::jvp2xr::cfgwire
