#pragma once
// HART packed ASCII: 6 bits a character, 4 characters in 3 bytes. A count of characters that is
// not a multiple of 4 packs its last partial group into as many bytes as its bits need, so
// packing and unpacking the same count always use the same number of bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hartio {

// Bytes that `characters` packed characters occupy: 6 bits each, rounded up to whole bytes.
constexpr std::size_t PackedAsciiSize(std::size_t characters) {
    return (characters * 6 + 7) / 8;
}

// The text (UTF-8) as single device bytes, cut or padded with blanks to `characters`, upper-cased
// and packed.
std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t characters);

// Unpacks `characters` characters from `packed`; bytes missing at its end count as zero.
std::string UnpackAscii(std::span<const std::uint8_t> packed, std::size_t characters);

// A UTF-8 text as Latin-1 bytes: characters outside Latin-1, and bytes that are not valid
// UTF-8, become '?'.
std::string ToLatin1(std::string_view utf8);

}  // namespace kv::hartio
