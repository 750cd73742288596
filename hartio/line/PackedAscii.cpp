#include "line/PackedAscii.h"

#include <array>

namespace kv::hartio {

namespace {

constexpr std::size_t kGroupCharacters = 4;
constexpr std::size_t kGroupBytes = 3;
constexpr std::uint8_t kSixBits = 0x3F;
constexpr std::uint8_t kBlank = ' ';
// Unpacked values below this come from the letters '@'..'_' and get their 0x40 back.
constexpr std::uint8_t kFirstPunctuation = 0x20;
constexpr std::uint8_t kLetterBase = 0x40;
constexpr char kReplacement = '?';

std::uint8_t SixBitsOf(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') {
        c = static_cast<std::uint8_t>(c - 'a' + 'A');
    }
    return c & kSixBits;
}

std::array<std::uint8_t, kGroupBytes> PackGroup(
    const std::array<std::uint8_t, kGroupCharacters>& c) {
    return {static_cast<std::uint8_t>((c[0] << 2) | ((c[1] >> 4) & 0x03)),
            static_cast<std::uint8_t>((c[1] << 4) | ((c[2] >> 2) & 0x0F)),
            static_cast<std::uint8_t>((c[2] << 6) | (c[3] & kSixBits))};
}

std::array<std::uint8_t, kGroupCharacters> UnpackGroup(
    const std::array<std::uint8_t, kGroupBytes>& b) {
    return {static_cast<std::uint8_t>(b[0] >> 2),
            static_cast<std::uint8_t>(((b[0] & 0x03) << 4) | (b[1] >> 4)),
            static_cast<std::uint8_t>(((b[1] & 0x0F) << 2) | (b[2] >> 6)),
            static_cast<std::uint8_t>(b[2] & kSixBits)};
}

char CharacterOf(std::uint8_t sixBits) {
    return static_cast<char>(sixBits < kFirstPunctuation ? sixBits + kLetterBase : sixBits);
}

// Length of the UTF-8 sequence that starts with `lead`, or 0 when `lead` cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

}  // namespace

std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t characters) {
    const std::string bytes = ToLatin1(text);
    std::vector<std::uint8_t> packed;
    packed.reserve(PackedAsciiSize(characters) + kGroupBytes);
    for (std::size_t start = 0; start < characters; start += kGroupCharacters) {
        std::array<std::uint8_t, kGroupCharacters> group{};
        for (std::size_t i = 0; i < kGroupCharacters && start + i < characters; ++i) {
            const std::size_t at = start + i;
            group[i] = SixBitsOf(at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : kBlank);
        }
        const auto groupBytes = PackGroup(group);
        packed.insert(packed.end(), groupBytes.begin(), groupBytes.end());
    }
    packed.resize(PackedAsciiSize(characters));
    return packed;
}

std::string UnpackAscii(std::span<const std::uint8_t> packed, std::size_t characters) {
    std::string text;
    text.reserve(characters);
    for (std::size_t group = 0; text.size() < characters; ++group) {
        std::array<std::uint8_t, kGroupBytes> bytes{};
        for (std::size_t i = 0; i < kGroupBytes; ++i) {
            const std::size_t at = group * kGroupBytes + i;
            bytes[i] = at < packed.size() ? packed[at] : 0;
        }
        for (std::uint8_t sixBits : UnpackGroup(bytes)) {
            if (text.size() == characters) {
                break;
            }
            text.push_back(CharacterOf(sixBits));
        }
    }
    return text;
}

std::string ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = SequenceLength(lead);
        if (length == 1) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        bool valid = length != 0 && i + length <= utf8.size();
        char32_t code = valid ? lead & (0x7F >> length) : 0;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(valid && code <= 0xFF && code >= 0x80 ? static_cast<char>(code)
                                                            : kReplacement);
        i += valid ? length : 1;
    }
    return out;
}

}  // namespace kv::hartio
