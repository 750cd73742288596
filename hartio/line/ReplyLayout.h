#pragma once
// Layout of a HART reply frame and the checks every reply path shares: the serial line's frame
// test and the HART-IP reply check read replies the same way and must not drift apart.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line/FrameLayout.h"

namespace kv::hartio::reply {

constexpr std::uint8_t kShortReplyDelimiter = 0x06;
constexpr std::uint8_t kLongReplyDelimiter = 0x86;
using frame::kMasterBit;
// From the delimiter to the command byte: the address (1 or 5 bytes) and the delimiter itself.
constexpr std::size_t kShortCommandOffset = 2;
constexpr std::size_t kLongCommandOffset = 6;
// Response code and device status open the data of every reply.
constexpr std::size_t kStatusBytes = 2;
constexpr std::size_t kMinCount = 2;

// Response codes with which a multiplexer or gateway refuses a passed command.
constexpr std::uint8_t kMuxWrongGender = 12;
constexpr std::uint8_t kMuxBusy = 32;
constexpr std::uint8_t kMuxNotImplemented = 64;

constexpr bool IsReplyDelimiter(std::uint8_t byte) {
    return byte == kShortReplyDelimiter || byte == kLongReplyDelimiter;
}

constexpr std::string_view kLessData = "CheckCommand less data received.\r\n";
constexpr std::string_view kInvalidResponse = "CheckCommand HCM_INVALID_RESPONSE.\r\n";

}  // namespace kv::hartio::reply
