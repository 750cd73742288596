#pragma once
// The positioner's 48 fault bits by name, in bit order; bit n is bit (n mod 8) of byte (n div 8)
// of the status bytes ("CurrentStatus", "HistoryStatus"). Bits without a name are never shown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kv::jvp4000 {

inline constexpr std::size_t kJvpFaultBits = 48;

// The fault's name; empty for a bit without one.
const char* JvpFaultName(std::size_t bit);

// The console's fault text: "Current Fault Status: " with one line per named set bit (or
// "Current Fault : No Fault"), then "History Fault Status: " and its lines when any history
// bit is set. Status spans shorter than six bytes count the missing bytes as clear.
std::string JvpFaultStatusText(std::span<const std::uint8_t> current,
                               std::span<const std::uint8_t> history);

}  // namespace kv::jvp4000
