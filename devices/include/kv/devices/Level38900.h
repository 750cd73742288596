#pragma once
// Constants of the 38900 level transmitter that the transmitter and its program share.

#include <cstdint>

namespace kv::devices {

// The key that 171/250 ("Option Config Key") must carry before the transmitter takes a new
// "controller status" and "Factory Options". Written once, here.
inline constexpr std::uint16_t kOption38900ConfigKey = 0x5A39;

}  // namespace kv::devices
