/*
 * Turns typed text into an address, and four raw bytes into display text. The bytes are first
 * joined into one unsigned number, most significant first, and the display type then decides how
 * many are used and how the bits are read.
 */
#include "dialogs/MemoryView.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>

namespace kv::dialogs {

namespace {

std::uint32_t BigEndian(const MemoryBytes& bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes 12 34 give 0x12, then 0x1234.
        value = (value << 8) | bytes[i];
    }
    return value;
}

template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, format, args...);
    // snprintf returns the length it wanted, so the text must fit the buffer; the longest made
    // here, a large negative float, has 44 characters. An error gives an empty string.
    return std::string(text, static_cast<std::size_t>(std::max(0, length)));
}

}  // namespace

std::optional<std::uint32_t> ParseHexAddress(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    // The prefix counts only if a digit follows it. "0x" alone is read as the digit 0, stopping at
    // the x.
    const bool prefixed = text.size() - at >= 3 && text[at] == '0' &&
                          (text[at + 1] == 'x' || text[at + 1] == 'X') &&
                          std::isxdigit(static_cast<unsigned char>(text[at + 2]));
    if (prefixed) {
        at += 2;
    }
    std::uint32_t value = 0;
    bool any = false;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
        const std::uint32_t digit = c <= '9' ? static_cast<std::uint32_t>(c - '0')
                                             : static_cast<std::uint32_t>(c - 'A' + 10);
        // Nine digits push the first one out: "123456789" gives 0x23456789.
        value = (value << 4) | digit;
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    return value;
}

std::string FormatMemoryBytes(int displayType, const MemoryBytes& bytes) {
    switch (static_cast<MemoryDisplay>(displayType)) {
        case MemoryDisplay::kUnsignedInt:
            return Format("%ld", static_cast<long>(BigEndian(bytes, 2)));
        case MemoryDisplay::kLong:
            // Narrowed to 32 bits before widening, so FF FF FF FE shows as -2 even where long has
            // 64 bits.
            return Format("%ld", static_cast<long>(static_cast<std::int32_t>(BigEndian(bytes, 4))));
        case MemoryDisplay::kFloatingPoint:
            // Reinterprets the bits without converting the number: 3F C0 00 00 shows as 1.500,
            // padded to nine characters.
            return Format("%9.3f", static_cast<double>(std::bit_cast<float>(BigEndian(bytes, 4))));
        case MemoryDisplay::kCharacterString:
            return Format("%X %X %X %X", unsigned{bytes[0]}, unsigned{bytes[1]}, unsigned{bytes[2]},
                          unsigned{bytes[3]});
        case MemoryDisplay::kInteger:
        default:
            // FF FE shows as -2 here, but as 65534 for the unsigned type.
            return Format("%ld", static_cast<long>(static_cast<std::int16_t>(BigEndian(bytes, 2))));
    }
}

}  // namespace kv::dialogs
