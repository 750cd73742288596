#include "server/FrameDump.h"
#include "line/FrameLayout.h"

#include <algorithm>
#include <cstdio>

namespace kv::hartio {

namespace {

using frame::kExpansionMask;
using frame::kExpansionShift;
using frame::kLongAddressBit;
using frame::kLongAddressLength;
using frame::kPreamble;
using frame::kShortAddressLength;

// Index of the first byte after the byte count; bytes.size() when the frame ends before it, so a
// secret frame that cannot be parsed is masked whole from its delimiter on.
std::size_t DataStart(std::span<const std::uint8_t> bytes) {
    std::size_t delimiter = 0;
    while (delimiter < bytes.size() && bytes[delimiter] == kPreamble) {
        ++delimiter;
    }
    if (delimiter >= bytes.size()) {
        return bytes.size();
    }
    const std::uint8_t d = bytes[delimiter];
    const std::size_t address =
        (d & kLongAddressBit) != 0 ? kLongAddressLength : kShortAddressLength;
    const std::size_t expansion = (d & kExpansionMask) >> kExpansionShift;
    // Delimiter, address, expansion bytes, command, byte count.
    const std::size_t start = delimiter + 1 + address + expansion + 2;
    return start <= bytes.size() ? start : delimiter;
}

std::string Dump(std::string_view head, std::span<const std::uint8_t> bytes, std::size_t maskFrom) {
    std::string text(head);
    text.reserve(head.size() + 3 * bytes.size() + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i >= maskFrom) {
            text += " **";
            continue;
        }
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        text += hex;
    }
    text += "\r\n";
    return text;
}

}  // namespace

std::string FormatFrameDump(std::string_view head, std::span<const std::uint8_t> bytes,
                            bool secret) {
    return Dump(head, bytes, secret ? DataStart(bytes) : bytes.size());
}

std::string FormatUnframedDump(std::string_view head, std::span<const std::uint8_t> bytes,
                               bool secret) {
    // Command and byte count lead; everything after them is data.
    constexpr std::size_t kUnframedDataStart = 2;
    return Dump(head, bytes, secret ? std::min(kUnframedDataStart, bytes.size()) : bytes.size());
}

}  // namespace kv::hartio
