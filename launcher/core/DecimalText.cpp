/*
 * Reads decimal text by two different rules: one judges the whole text and wraps, the other stops
 * at the first character that does not fit and clamps.
 */
#include "core/DecimalText.h"

#include <climits>

namespace kv::launcher {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Removes a leading sign; true when it was '-'.
bool TakeSign(std::string_view& text) {
    if (text.empty() || (text.front() != '-' && text.front() != '+')) {
        return false;
    }
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

}  // namespace

std::optional<std::uint32_t> DecimalLow32(std::string_view text) {
    const bool negative = TakeSign(text);
    // The sign is already gone, so a lone "-" is refused like an empty text.
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;  // arithmetic modulo 2^32 keeps exactly the low bits
    for (const char c : text) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    // Unsigned subtraction wraps as well: "-2" gives 0xFFFFFFFE.
    return negative ? 0u - value : value;
}

std::optional<int> LeadingDecimal(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    const bool negative = TakeSign(text);
    if (text.empty() || !IsDigit(text.front())) {
        return std::nullopt;
    }
    long long value = 0;
    for (std::size_t i = 0; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Tested after every digit, so the 64-bit value cannot overflow however long the text is.
        // "-2147483648" is caught here too, and INT_MIN is its exact value.
        if (value > INT_MAX) {
            return negative ? INT_MIN : INT_MAX;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace kv::launcher
