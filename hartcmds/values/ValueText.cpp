/*
 * Cuts text at blanks and reads the pieces as numbers, reporting trouble through flags in the
 * result. SplitAtBlanks and LastPiece deliver the pieces; ParseUnsigned32 picks a base, reads the
 * digits and sets rangeError or badText, and ParseFloat sets the same flags from what strtod
 * reports.
 */
#include "values/ValueText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "kv/hartcmds/support/CStringToken.h"
#include "kv/hartcmds/support/ClassicLocaleScope.h"

namespace kv::hartcmds {

namespace {

constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
// The largest float; texts beyond it are refused rather than stored as infinity.
constexpr double kMaxFloat = 3.402823466e38;

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // Not a digit: 99 is above the bases used here, so it ends the digit loop.
    return 99;
}

bool HexPrefixAt(const std::string& text, std::size_t pos) {
    // A hex digit must follow the x, so "0x" alone is read as the digit 0 with an x left over.
    return pos + 2 < text.size() && text[pos] == '0' &&
           (text[pos + 1] == 'x' || text[pos + 1] == 'X') && DigitValue(text[pos + 2]) < 16;
}

int BaseFor(const std::string& piece, bool hex) {
    if (hex) {
        return 16;
    }
    const bool hexPrefix = piece.size() > 1 && (piece[1] == 'x' || piece[1] == 'X');
    // A leading zero does not mean octal: "010" is ten.
    if (!piece.empty() && piece[0] == '0' && !hexPrefix) {
        return 10;
    }
    return 0;
}

}  // namespace

std::vector<std::string> SplitAtBlanks(const char* text) {
    std::vector<std::string> pieces;
    NameKvJmzDb::CStringToken tokens(text, " ");
    // Empty pieces are kept, because UpdateArray takes one at the end as its sign to fill.
    while (tokens.HasMoreTokens()) {
        pieces.push_back(tokens.NextToken());
    }
    return pieces;
}

// Walks the pieces as SplitAtBlanks cuts them, without keeping them all: every value a variable
// takes passes through here, twice when it is checked first.
ScalarText LastPiece(const char* text) {
    ScalarText scalar;
    NameKvJmzDb::CStringToken tokens(text, " ");
    while (tokens.HasMoreTokens()) {
        std::string piece = tokens.NextToken();
        // Empty pieces are passed over, so "12  34 " counts 2 pieces with "34" as the last.
        if (!piece.empty()) {
            ++scalar.pieces;
            scalar.last = std::move(piece);
        }
    }
    return scalar;
}

ParsedNumber ParseUnsigned32(const std::string& piece, bool hex) {
    ParsedNumber result;
    std::size_t pos = 0;
    while (pos < piece.size() && std::isspace(static_cast<unsigned char>(piece[pos]))) {
        ++pos;
    }
    bool negative = false;
    if (pos < piece.size() && (piece[pos] == '+' || piece[pos] == '-')) {
        negative = piece[pos] == '-';
        ++pos;
    }
    int base = BaseFor(piece, hex);
    if ((base == 0 || base == 16) && HexPrefixAt(piece, pos)) {
        base = 16;
        pos += 2;
    } else if (base == 0) {
        // A sign hides the zero from BaseFor, so "-010" is octal here and gives -8.
        base = pos < piece.size() && piece[pos] == '0' ? 8 : 10;
    }
    const std::size_t firstDigit = pos;
    std::uint64_t magnitude = 0;
    for (; pos < piece.size() && DigitValue(piece[pos]) < base; ++pos) {
        magnitude =
            magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(piece[pos]));
        if (magnitude > kMax32) {
            result.rangeError = true;
            magnitude = kMax32 + 1;  // keeps reading the digits without overflowing
        }
    }
    // No digit at all: nothing was converted, and the whole piece is left over.
    result.badText = pos == firstDigit || pos < piece.size();
    if (result.rangeError) {
        result.value = static_cast<std::uint32_t>(kMax32);
    } else {
        const auto value = static_cast<std::uint32_t>(magnitude);
        // Negative numbers wrap: "-1" gives 4294967295, which turns back into -1 in a signed
        // 32-bit integer.
        result.value = negative ? 0u - value : value;
    }
    return result;
}

ParsedFloat ParseFloat(const std::string& piece) {
    ParsedFloat result;
    ClassicLocaleScope locale;
    char* end = nullptr;
    // strtod sets errno but does not reset it, so an older ERANGE would look like a range error.
    errno = 0;
    result.value = std::strtod(piece.c_str(), &end);
    result.rangeError = errno == ERANGE || result.value > kMaxFloat || result.value < -kMaxFloat;
    result.badText = end == piece.c_str() || *end != '\0';
    return result;
}

}  // namespace kv::hartcmds
