/*
 * Converts between text and packed ASCII, where four 6-bit characters share three bytes. PackAscii
 * maps characters to the packable range and fills a field of fixed length; UnpackAscii restores
 * the dropped bit. IsPackable tells whether text would be packed without replacing characters.
 */
#include "kv/hartsim/PackedAscii.h"

#include <stdexcept>

namespace kv::hartsim {

namespace {

constexpr std::size_t kCharsPerGroup = 4;
constexpr std::size_t kBytesPerGroup = 3;
constexpr unsigned kBitsPerChar = 6;
constexpr std::uint32_t kCharMask = 0x3F;
constexpr std::uint32_t kByteMask = 0xFF;
constexpr char kFirstPackable = 0x20;
constexpr char kLastPackable = 0x5F;
// Codes below 0x20 stand for the characters 0x40..0x5F ('@', 'A'..'Z', ...).
constexpr std::uint32_t kLowCodeLimit = 0x20;
constexpr std::uint32_t kLowCodeOffset = 0x40;

char ToPackable(char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<char>(c - 'a' + 'A');
    }
    // Bytes of 0x80 and above become '?' whether char is signed or not: they compare either below
    // 0x20 or above 0x5F.
    if (c < kFirstPackable || c > kLastPackable) {
        return '?';
    }
    return c;
}

}  // namespace

std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t chars) {
    if (chars % kCharsPerGroup != 0) {
        throw std::invalid_argument("packed ASCII length must be a multiple of 4 characters");
    }
    std::vector<std::uint8_t> packed;
    packed.reserve(chars / kCharsPerGroup * kBytesPerGroup);
    for (std::size_t group = 0; group < chars; group += kCharsPerGroup) {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < kCharsPerGroup; ++i) {
            const std::size_t pos = group + i;
            // Short text is padded with spaces, and text beyond chars is cut off.
            const char c = pos < text.size() ? ToPackable(text[pos]) : ' ';
            // The mask keeps the low six bits: 'A' (0x41) becomes 0x01, while '1' (0x31) stays
            // 0x31.
            bits = (bits << kBitsPerChar) | (static_cast<std::uint32_t>(c) & kCharMask);
        }
        for (std::size_t i = 0; i < kBytesPerGroup; ++i) {
            // The highest byte goes first. "ABCD" has the codes 1, 2, 3, 4, which pack to 04 20
            // C4.
            const unsigned shift = static_cast<unsigned>(8 * (kBytesPerGroup - 1 - i));
            packed.push_back(static_cast<std::uint8_t>((bits >> shift) & kByteMask));
        }
    }
    return packed;
}

std::string UnpackAscii(std::span<const std::uint8_t> packed) {
    std::string text;
    // The division drops an incomplete last group: 7 bytes yield 8 characters. Padding spaces are
    // kept in the result.
    const std::size_t groups = packed.size() / kBytesPerGroup;
    text.reserve(groups * kCharsPerGroup);
    for (std::size_t group = 0; group < groups; ++group) {
        const auto bytes = packed.subspan(group * kBytesPerGroup, kBytesPerGroup);
        const std::uint32_t bits = (std::uint32_t{bytes[0]} << 16) |
                                   (std::uint32_t{bytes[1]} << 8) | std::uint32_t{bytes[2]};
        for (std::size_t i = 0; i < kCharsPerGroup; ++i) {
            const unsigned shift = static_cast<unsigned>(kBitsPerChar * (kCharsPerGroup - 1 - i));
            const std::uint32_t code = (bits >> shift) & kCharMask;
            // Code 0x01 gets bit 0x40 back and becomes 'A'; 0x20 and above already equal their
            // character.
            text.push_back(static_cast<char>(code < kLowCodeLimit ? code | kLowCodeOffset : code));
        }
    }
    return text;
}

// Lowercase letters fail here even though PackAscii would convert them. Empty text passes.
bool IsPackable(std::string_view text) {
    for (const char c : text) {
        if (c < kFirstPackable || c > kLastPackable) {
            return false;
        }
    }
    return true;
}

}  // namespace kv::hartsim
