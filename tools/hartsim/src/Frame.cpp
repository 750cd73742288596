/*
 * Builds the wire form of a frame, including the delimiter and checksum that are derived from the
 * rest. EncodeFrame checks the length limits first, then writes preambles, delimiter, address,
 * expansion, command, byte count, data and checksum in that order.
 */
#include "kv/hartsim/Frame.h"

#include <stdexcept>

namespace kv::hartsim {

// The bits outside the first byte's mask do not count, so a broadcast is recognized whatever they
// hold.
bool Frame::IsBroadcast() const {
    if (!longAddress || (address[0] & kLongAddressFirstMask) != 0) {
        return false;
    }
    for (std::size_t i = 1; i < kLongAddressSize; ++i) {
        if (address[i] != 0) {
            return false;
        }
    }
    return true;
}

// The expansion count shares the byte with the other flags; EncodeFrame refuses a count above the
// limit before it gets here.
std::uint8_t Delimiter(const Frame& frame) {
    const auto expansion = static_cast<std::uint8_t>(frame.expansion.size()
                                                     << kDelimiterExpansionShift);
    return static_cast<std::uint8_t>((frame.longAddress ? kDelimiterLongAddress : 0) | expansion |
                                     static_cast<std::uint8_t>(frame.type));
}

std::uint8_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t b : bytes) {
        sum ^= b;
    }
    return sum;
}

std::vector<std::uint8_t> EncodeFrame(const Frame& frame, std::size_t preambles) {
    if (frame.data.size() > kMaxDataBytes) {
        throw std::invalid_argument("a HART frame carries at most 255 data bytes");
    }
    if (frame.expansion.size() > kMaxExpansionBytes) {
        throw std::invalid_argument("a HART frame carries at most 3 expansion bytes");
    }
    std::vector<std::uint8_t> wire(preambles, kPreamble);
    // The checksum starts at the delimiter, so the number of preambles does not affect it.
    const std::size_t start = wire.size();
    wire.push_back(Delimiter(frame));
    const auto address = frame.AddressBytes();
    wire.insert(wire.end(), address.begin(), address.end());
    wire.insert(wire.end(), frame.expansion.begin(), frame.expansion.end());
    wire.push_back(frame.command);
    wire.push_back(static_cast<std::uint8_t>(frame.data.size()));
    wire.insert(wire.end(), frame.data.begin(), frame.data.end());
    wire.push_back(Checksum(std::span(wire).subspan(start)));
    return wire;
}

}  // namespace kv::hartsim
