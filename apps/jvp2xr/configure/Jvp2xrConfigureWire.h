#pragma once
// The HART commands and configuration bits the Configure page of Orlent JVP II XR works with, by
// what they do.

#include <cstdint>

#include "positioner/PositionerConfigure.h"

namespace kv::jvp2xr::cfgwire {

// The writes and flag bits the three positioners' pages share (reached as cfgwire:: names too).
using namespace kv::appkit::configure;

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
inline constexpr int kWriteLongTag = 22;
inline constexpr int kWriteSwitches = 134;
inline constexpr int kWriteSignals = 181;
inline constexpr int kWriteRange = 35;
inline constexpr int kWriteRangeHart6 = 235;
inline constexpr int kWriteBurstSlots = 107;
inline constexpr int kWriteBurstCommand = 108;
inline constexpr int kWriteBurstMode = 109;
// Asked before the Burst Settings dialog opens.
inline constexpr int kBurstSupportProbe = 105;

// "ConfigFlags1".
inline constexpr std::uint8_t kAirToOpenBit = 0x02;
// "ConfigFlags2".
inline constexpr std::uint8_t kNoAutoRezeroBit = 0x01;
inline constexpr std::uint8_t kNoOverrideBit = 0x02;
// "OptionConfig" byte 0 bit 3: output switches; bit 4: position retransmit; byte 1 bit 5:
// digital input; byte 1 bit 1: one actuator pressure sensor (single acting).
inline constexpr std::uint8_t kSwitchOptionBit = 0x08;
inline constexpr std::uint8_t kRetransmitOptionBit = 0x10;
inline constexpr std::uint8_t kDigitalInputOptionBit = 0x20;
inline constexpr std::uint8_t kSingleActingBit = 0x02;

}  // namespace kv::jvp2xr::cfgwire
