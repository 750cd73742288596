#pragma once
// The memory read of the debug dialog apart from its window: the address as typed and the text
// that four memory bytes make in each display type. Pure functions; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::dialogs {

// The radio buttons of the display type, in order; -1 (none checked) shows as kInteger.
enum class MemoryDisplay { kInteger = 0, kUnsignedInt, kLong, kFloatingPoint, kCharacterString };

using MemoryBytes = std::array<std::uint8_t, 4>;

// The address text read as "%X" reads it: leading blanks, an optional 0x, then hexadecimal
// digits up to the first other character. Empty when no digit follows; digits beyond 32 bits
// keep the low 32 bits, as the C conversion does.
std::optional<std::uint32_t> ParseHexAddress(std::string_view text);

// b0 is the most significant byte throughout: "Integer" and "Unsigned Int" take b0 b1 as 16
// bits, "Long" and "Floating Point" (IEEE 754, "%9.3f") all four, "Character String" shows the
// four bytes in hexadecimal without leading zeros. Any other display type is "Integer".
std::string FormatMemoryBytes(int displayType, const MemoryBytes& bytes);

}  // namespace kv::dialogs
