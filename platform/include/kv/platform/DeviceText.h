#pragma once
// Texts at the device boundary, one routine for the whole suite: UTF-8 inside the programs,
// single bytes (Latin-1) on the wire, and HART packed ASCII (6 bits a character, 4 characters
// in 3 bytes, most significant bit first).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

// One byte a character. A character outside Latin-1, a byte that is not valid UTF-8 and an
// over-long form (a character written with more bytes than it needs) become '?'.
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

// Bytes that `characters` packed characters occupy: 6 bits each, rounded up to whole bytes. A
// count that is not a multiple of 4 packs its last partial group into as many bytes as its bits
// need, so packing and unpacking the same count use the same number of bytes.
constexpr std::size_t PackedAsciiSize(std::size_t characters) {
    return (characters * 6 + 7) / 8;
}

// `characters` characters of the Latin-1 text, cut or padded with blanks (a NUL byte ends the
// text: blanks follow it), a to z made upper case, packed.
std::vector<std::uint8_t> PackAscii(std::string_view latin1, std::size_t characters);

// `characters` characters from `packed`; a 6-bit value below 0x20 stands for 0x40 more. Bytes
// missing at the end of `packed` count as zero.
std::string UnpackAscii(std::span<const std::uint8_t> packed, std::size_t characters);

}  // namespace kv::platform
