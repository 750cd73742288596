/*
 * Refuses a text at the first byte that packed ASCII cannot carry; an empty text has none and
 * passes.
 */
#include "dialogs/PackedAsciiEntry.h"

#include <algorithm>

namespace kv::dialogs {

namespace {

constexpr std::string_view kRefusedChars = "`{|}~";
// Packed ASCII carries the printable ASCII characters only.
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

bool Unpackable(char c) {
    // As unsigned, a UTF-8 byte such as 0xC3 is 195 and fails the upper bound.
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte > kLastPrintable ||
           kRefusedChars.find(c) != std::string_view::npos;
}

}  // namespace

bool HoldsRefusedPackedChar(std::string_view text) {
    return std::ranges::any_of(text, Unpackable);
}

}  // namespace kv::dialogs
