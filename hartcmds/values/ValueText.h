#pragma once
// Reading value texts: the pieces of a text and the number conversions shared by the storage
// kinds. Private to the values folder.

#include <cstdint>
#include <string>
#include <vector>

namespace kv::hartcmds {

// The text split at every blank, each piece trimmed; two blanks in a row give an empty piece.
std::vector<std::string> SplitAtBlanks(const char* text);

// The non-empty pieces of a scalar's text: how many, and the last one (the one that counts).
struct ScalarText {
    int pieces = 0;
    std::string last;
};
ScalarText LastPiece(const char* text);

struct ParsedNumber {
    std::uint32_t value = 0;
    bool rangeError = false;  // the magnitude needs more than 32 bits
    bool badText = false;     // characters after the number, or no number at all
};

// A 32-bit strtoul: optional sign (a minus wraps the magnitude), base 16 with hex, else base 10
// for a leading "0" not followed by "x"/"X" (a leading zero never means octal), else the
// automatic base ("0x" hexadecimal, "0" after a sign octal, otherwise decimal). An out-of-range
// magnitude gives all bits set, as strtoul does.
ParsedNumber ParseUnsigned32(const std::string& piece, bool hex);

struct ParsedFloat {
    double value = 0.0;
    bool rangeError = false;  // out of range for strtod or for a float
    bool badText = false;
};

// strtod in the "C" locale; a value beyond the float range on either side is a range error.
ParsedFloat ParseFloat(const std::string& piece);

}  // namespace kv::hartcmds
