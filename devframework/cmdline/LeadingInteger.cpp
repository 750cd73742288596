/*
 * Reads a leading decimal number in 64-bit arithmetic and clamps it to the int range at the end.
 */
#include "cmdline/LeadingInteger.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace kv::devframework {

int LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // One above INT_MAX, so that -2147483648 is still reached exactly. Clamping after each digit
    // keeps a long digit string from overflowing the 64-bit value.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) {
            value = kLimit;
        }
    }
    value = negative ? -value : value;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value < INT_MIN ? INT_MIN : value);
}

}  // namespace kv::devframework
