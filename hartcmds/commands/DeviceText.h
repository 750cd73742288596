#pragma once
// Texts at the device boundary: single bytes (Latin-1) on the wire, UTF-8 in the library, and
// HART packed ASCII. Private to the commands folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hartcmds {

// One byte a character; a character outside Latin-1, or a byte that is not valid UTF-8,
// becomes '?'.
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

// Bytes that n packed characters fill (6 bits each).
std::int32_t PackedAsciiBytes(std::int32_t n);
// n characters of text (cut, or padded with blanks from its end or first zero byte), a to z
// made upper case, packed 6 bits a character, most significant bit first.
std::vector<std::uint8_t> PackAscii(std::string_view latin1, std::int32_t n);
// n characters from PackedAsciiBytes(n) bytes; a 6-bit value below 0x20 stands for 0x40 more.
std::string UnpackAscii(const std::uint8_t* bytes, std::int32_t n);

}  // namespace kv::hartcmds
