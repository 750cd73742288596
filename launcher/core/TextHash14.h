#pragma once
// The 14-bit hash of the user file: it makes the password hashes and the file's check value.
// Pure function; any thread.

#include <cstdint>
#include <string_view>

namespace kv::launcher {

inline constexpr std::uint16_t kTextHashLimit = 1u << 14;

// Hashes the bytes of `text` up to its end or its first zero byte, each taken as a signed 8-bit
// value. The result is below kTextHashLimit.
std::uint16_t TextHash14(std::string_view text);

}  // namespace kv::launcher
