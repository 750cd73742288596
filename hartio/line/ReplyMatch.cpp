#include "line/ReplyMatch.h"
#include "line/FrameLayout.h"

#include <algorithm>
#include <optional>

namespace kv::hartio {

namespace {

using frame::kExpansionMask;
using frame::kExpansionShift;
using frame::kLongAddressBit;
using frame::kLongAddressLength;
using frame::kPreamble;
using frame::kShortAddressLength;

// The frame kinds without the long-address and expansion bits.
constexpr std::uint8_t kKindMask = 0x07;
constexpr std::uint8_t kRequestKind = 0x02;
constexpr std::uint8_t kReplyKind = 0x06;
// Master and burst bits of the first address byte; the rest is the address.
constexpr std::uint8_t kAddressBitsOfFirstByte = 0x3F;
constexpr std::size_t kMaxAddressLength = kLongAddressLength;

struct Header {
    bool longAddress = false;
    std::uint8_t address[kMaxAddressLength] = {};
    std::uint8_t command = 0;
};

// The delimiter, address and command of the first frame of `kind` in `bytes`.
std::optional<Header> ReadHeader(std::span<const std::uint8_t> bytes, std::uint8_t kind) {
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] == kPreamble) {
        ++i;
    }
    if (i >= bytes.size() || (bytes[i] & kKindMask) != kind) {
        return std::nullopt;
    }
    Header header;
    const std::uint8_t delimiter = bytes[i];
    header.longAddress = (delimiter & kLongAddressBit) != 0;
    const std::size_t length = header.longAddress ? kLongAddressLength : kShortAddressLength;
    const std::size_t expansion = (delimiter & kExpansionMask) >> kExpansionShift;
    const std::size_t address = i + 1;
    const std::size_t command = address + length + expansion;
    if (command >= bytes.size()) {
        return std::nullopt;
    }
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(address), length, header.address);
    header.address[0] &= kAddressBitsOfFirstByte;
    header.command = bytes[command];
    return header;
}

bool IsBroadcast(const Header& request) {
    return request.longAddress &&
           std::all_of(std::begin(request.address), std::end(request.address),
                       [](std::uint8_t b) { return b == 0; });
}

}  // namespace

bool AnswersRequest(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply) {
    const auto sent = ReadHeader(request, kRequestKind);
    if (!sent) {
        return true;
    }
    // The reply may follow garbage the frame test skipped: find its delimiter as it did.
    const auto start = std::find_if(reply.begin(), reply.end(), [](std::uint8_t b) {
        return (b & ~(kLongAddressBit | kExpansionMask)) == kReplyKind;
    });
    if (start == reply.end()) {
        return false;
    }
    const auto got = ReadHeader(reply.subspan(static_cast<std::size_t>(start - reply.begin())),
                                kReplyKind);
    if (!got || got->longAddress != sent->longAddress || got->command != sent->command) {
        return false;
    }
    return IsBroadcast(*sent) ||
           std::equal(std::begin(sent->address), std::end(sent->address), std::begin(got->address));
}

}  // namespace kv::hartio
