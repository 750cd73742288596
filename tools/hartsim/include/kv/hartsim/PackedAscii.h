#pragma once
// HART packed ASCII: four 6-bit characters in three bytes. The simulator keeps its own codec so
// that a fault in the product's codec cannot hide itself in a test against this device.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hartsim {

// Packs the first `chars` characters of text (a multiple of 4), padded with spaces. Lower-case
// letters become upper-case; characters outside the packed set (0x20..0x5F) become '?'.
// Throws std::invalid_argument when chars is not a multiple of 4.
std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t chars);

// Unpacks every whole group of three bytes into four characters; a partial group is ignored.
std::string UnpackAscii(std::span<const std::uint8_t> packed);

// True when every character of text survives packing unchanged (so a configured tag reads back
// exactly as it was given).
bool IsPackable(std::string_view text);

}  // namespace kv::hartsim
