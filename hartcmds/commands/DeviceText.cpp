#include "commands/DeviceText.h"

namespace kv::hartcmds {

namespace {

constexpr char kUnknown = '?';
constexpr char kBlank = ' ';
constexpr std::uint32_t kLatin1Last = 0xFF;
constexpr unsigned kSixBits = 0x3F;

// The length of the UTF-8 sequence a lead byte opens; 0 for a byte that cannot open one.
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

std::string Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = SequenceLength(lead);
        if (length == 0 || i + length > utf8.size()) {
            out += kUnknown;
            ++i;
            continue;
        }
        std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & kSixBits);
        }
        if (!valid) {
            out += kUnknown;
            ++i;
            continue;
        }
        out += code <= kLatin1Last ? static_cast<char>(code) : kUnknown;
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
            out += static_cast<char>(0x80 | (byte & kSixBits));
        }
    }
    return out;
}

std::int32_t PackedAsciiBytes(std::int32_t n) {
    return n > 0 ? static_cast<std::int32_t>((static_cast<std::int64_t>(n) * 6 + 7) / 8) : 0;
}

std::vector<std::uint8_t> PackAscii(std::string_view latin1, std::int32_t n) {
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(PackedAsciiBytes(n)), 0);
    std::size_t bit = 0;  // next bit to fill, counted from the first byte's most significant
    bool ended = false;
    for (std::int32_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        char c = !ended && at < latin1.size() ? latin1[at] : '\0';
        if (c == '\0') {
            ended = true;
            c = kBlank;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
        const unsigned value = static_cast<unsigned char>(c) & kSixBits;
        for (int k = 5; k >= 0; --k, ++bit) {
            if ((value >> k) & 1u) {
                packed[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
            }
        }
    }
    return packed;
}

std::string UnpackAscii(const std::uint8_t* bytes, std::int32_t n) {
    std::string text;
    if (bytes == nullptr || n <= 0) {
        return text;
    }
    text.reserve(static_cast<std::size_t>(n));
    std::size_t bit = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        unsigned value = 0;
        for (int k = 0; k < 6; ++k, ++bit) {
            value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
        }
        text += static_cast<char>(value < 0x20 ? value + 0x40 : value);
    }
    return text;
}

}  // namespace kv::hartcmds
