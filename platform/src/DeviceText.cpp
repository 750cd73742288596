#include "kv/platform/DeviceText.h"

#include <array>

namespace kv::platform {

namespace {

constexpr char kReplacement = '?';
constexpr char kBlank = ' ';
constexpr std::uint32_t kLatin1Last = 0xFF;
constexpr std::uint8_t kSixBits = 0x3F;
constexpr std::uint8_t kContinuationMask = 0xC0;
constexpr std::uint8_t kContinuation = 0x80;
constexpr unsigned kBitsPerCharacter = 6;
constexpr unsigned kBitsPerByte = 8;
// Unpacked values below this come from the letters '@'..'_' and get their 0x40 back.
constexpr std::uint8_t kFirstPunctuation = 0x20;
constexpr std::uint8_t kLetterBase = 0x40;
// The smallest character a UTF-8 sequence of each length may carry; less is an over-long form.
constexpr std::array<std::uint32_t, 5> kSmallestOfLength{0, 0, 0x80, 0x800, 0x10000};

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

// The character of the well-formed sequence at utf8[i] of `length` bytes; false when the bytes
// do not form one.
bool Decode(std::string_view utf8, std::size_t i, std::size_t length, std::uint32_t& code) {
    if (length == 0 || i + length > utf8.size()) {
        return false;
    }
    code = static_cast<unsigned char>(utf8[i]) & (0x7Fu >> (length == 1 ? 0 : length));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(utf8[i + k]);
        if ((next & kContinuationMask) != kContinuation) {
            return false;
        }
        code = (code << kBitsPerCharacter) | (next & kSixBits);
    }
    return true;
}

}  // namespace

std::string Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(utf8[i]));
        std::uint32_t code = 0;
        if (!Decode(utf8, i, length, code)) {
            out += kReplacement;
            ++i;
            continue;
        }
        // An over-long form is well formed but no character: one '?' for the whole sequence.
        const bool character = code >= kSmallestOfLength[length] && code <= kLatin1Last;
        out += character ? static_cast<char>(code) : kReplacement;
        i += length;
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(kContinuation | (byte & kSixBits));
        }
    }
    return out;
}

std::vector<std::uint8_t> PackAscii(std::string_view latin1, std::size_t characters) {
    std::vector<std::uint8_t> packed(PackedAsciiSize(characters), 0);
    std::size_t bit = 0;  // the next bit to fill, from the first byte's most significant
    bool ended = false;
    for (std::size_t i = 0; i < characters; ++i) {
        char c = !ended && i < latin1.size() ? latin1[i] : '\0';
        if (c == '\0') {
            ended = true;
            c = kBlank;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
        const unsigned value = static_cast<unsigned char>(c) & kSixBits;
        for (int k = static_cast<int>(kBitsPerCharacter) - 1; k >= 0; --k, ++bit) {
            if (((value >> k) & 1u) != 0) {
                packed[bit / kBitsPerByte] |=
                    static_cast<std::uint8_t>(0x80u >> (bit % kBitsPerByte));
            }
        }
    }
    return packed;
}

std::string UnpackAscii(std::span<const std::uint8_t> packed, std::size_t characters) {
    std::string text;
    text.reserve(characters);
    std::size_t bit = 0;
    for (std::size_t i = 0; i < characters; ++i) {
        unsigned value = 0;
        for (unsigned k = 0; k < kBitsPerCharacter; ++k, ++bit) {
            const std::size_t at = bit / kBitsPerByte;
            const unsigned byte = at < packed.size() ? packed[at] : 0;
            value = (value << 1) | ((byte >> (kBitsPerByte - 1 - bit % kBitsPerByte)) & 1u);
        }
        text += static_cast<char>(value < kFirstPunctuation ? value + kLetterBase : value);
    }
    return text;
}

}  // namespace kv::platform
