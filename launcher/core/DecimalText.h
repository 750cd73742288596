#pragma once
// The two ways the launcher reads decimal numbers from its files. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::launcher {

// A whole text of an optional sign and digits, as its low 32 bits ("-1" is 0xFFFFFFFF,
// "4294967296" is 0): exact for any length, nothing for an empty text or any other character.
std::optional<std::uint32_t> DecimalLow32(std::string_view text);

// The number at the start of a text, as the C library reads it: leading white space, an
// optional sign, then digits up to the first other character. Nothing without digits; a value
// beyond the int range is held at INT_MAX or INT_MIN.
std::optional<int> LeadingDecimal(std::string_view text);

}  // namespace kv::launcher
