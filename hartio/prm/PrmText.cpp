/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, by way of a char32_t. Bad input
 * never stops a conversion: it turns into the replacement character and decoding goes on behind
 * it. Only the byte limit of FromUtf16 ends one early.
 */
#include "prm/PrmText.h"

#include <cstdint>

namespace kv::hartio {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kSupplementaryFirst = 0x10000;

// One code point from the front of text; `used` bytes consumed (at least 1).
char32_t DecodeUtf8(std::string_view text, std::size_t& used) {
    // The text must not be empty, which the loop in ToUtf16 ensures.
    const auto lead = static_cast<unsigned char>(text[0]);
    used = 1;
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = kSupplementaryFirst;
    } else {
        return kReplacement;
    }
    if (text.size() < length) {
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            // Here `used` is still 1, so only the lead byte is consumed and decoding resumes at
            // the byte that broke the sequence.
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    used = length;
    const bool surrogate = value >= kSurrogateFirst && value <= kSurrogateLast;
    // `least` rejects overlong forms: C0 80 decodes to 0, below 0x80. At this point the whole
    // sequence is consumed and yields a single replacement.
    return value < least || value > kLastCodePoint || surrogate ? kReplacement : value;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < kSupplementaryFirst) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Must agree with the branches of AppendUtf8, since FromUtf16 checks its limit with this length
// before appending.
std::size_t Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < kSupplementaryFirst ? 3 : 4;
}

}  // namespace

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no code point takes more UTF-16 units than it took bytes.
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t used = 0;
        const char32_t c = DecodeUtf8(text, used);
        text.remove_prefix(used);
        if (c < kSupplementaryFirst) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves v = 0xF600, which splits into 0x3D and 0x200 and gives the pair D83D
            // DE00.
            const char32_t v = c - kSupplementaryFirst;
            out += static_cast<char16_t>(kSurrogateFirst + (v >> 10));
            out += static_cast<char16_t>(kLowSurrogateFirst + (v & 0x3FF));
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view text, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        const bool high = c >= kSurrogateFirst && c < kLowSurrogateFirst;
        const bool low = c >= kLowSurrogateFirst && c <= kSurrogateLast;
        if (high && i + 1 < text.size() && text[i + 1] >= kLowSurrogateFirst &&
            text[i + 1] <= kSurrogateLast) {
            // The reverse of ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i skips the low half.
            c = kSupplementaryFirst + ((c - kSurrogateFirst) << 10) +
                (text[i + 1] - kLowSurrogateFirst);
            ++i;
        } else if (high || low) {
            c = kReplacement;
        }
        // Stops at the first character that does not fit, even if a later one would: with a limit
        // of 4, "ab" followed by a three-byte character gives "ab".
        if (out.size() + Utf8Length(c) > maxBytes) {
            break;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace kv::hartio
