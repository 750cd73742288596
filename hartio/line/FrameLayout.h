#pragma once
// The bytes every HART frame shares, requests and replies alike: the preamble, the delimiter's
// address-length and expansion bits, the address lengths and the master bit of the address.

#include <cstddef>
#include <cstdint>

namespace kv::hartio::frame {

inline constexpr std::uint8_t kPreamble = 0xFF;
inline constexpr std::uint8_t kShortRequestDelimiter = 0x02;
inline constexpr std::uint8_t kLongRequestDelimiter = 0x82;
inline constexpr std::uint8_t kLongAddressBit = 0x80;  // in the delimiter
inline constexpr std::uint8_t kExpansionMask = 0x60;   // expansion byte count, in the delimiter
inline constexpr int kExpansionShift = 5;
inline constexpr std::uint8_t kMasterBit = 0x80;  // in the first address byte
inline constexpr std::size_t kShortAddressLength = 1;
inline constexpr std::size_t kLongAddressLength = 5;
// A request's byte count is one byte.
inline constexpr std::size_t kMaxRequestCount = 0xFF;

// The first address byte's master bit for the primary (set) or the secondary master.
constexpr std::uint8_t MasterBit(bool primary) {
    return primary ? kMasterBit : 0;
}

}  // namespace kv::hartio::frame
