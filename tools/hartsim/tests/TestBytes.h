/*
 * Builds request frames byte by byte and takes reply frames apart, with spaced hex text for
 * writing inputs and comparing results. LongRequest and ShortRequest lay out preambles, delimiter,
 * address, command, byte count and data, then pass the frame through WithChecksum. ParseReply
 * walks the same layout from the other end, so a test can feed in a built request and check the
 * answer field by field.
 */
#pragma once
// Helpers for byte-exact simulator tests. They are written apart from the library's frame code
// so that a fault there shows up here.

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hartsim::test {

using Bytes = std::vector<std::uint8_t>;

// "FF 02 80" -> {0xFF, 0x02, 0x80}
inline Bytes Hex(std::string_view text) {
    Bytes out;
    std::istringstream in{std::string(text)};
    std::string token;
    while (in >> token) {
        // A token that is not a hex number makes stoul throw, and a larger one keeps just its low
        // byte: 1FF becomes 0xFF. Empty text has no tokens and gives an empty vector.
        out.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    }
    return out;
}

// Appends the XOR checksum of everything after the leading 0xFF preambles.
inline Bytes WithChecksum(Bytes frame) {
    std::size_t i = 0;
    while (i < frame.size() && frame[i] == 0xFF) {
        ++i;
    }
    std::uint8_t sum = 0;
    for (; i < frame.size(); ++i) {
        // For 02 80 00 00 the sum is 0x82.
        sum ^= frame[i];
    }
    frame.push_back(sum);
    return frame;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string ToHex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (const std::uint8_t b : bytes) {
        if (!s.empty()) {
            s += ' ';
        }
        s += kDigits[b >> 4];
        s += kDigits[b & 0xF];
    }
    return s;
}

// Default device n (0-based) answers at 20 11 00 00 n+1; a primary master sets bit 7.
inline Bytes DeviceAddress(std::uint8_t deviceId, bool primary = true) {
    return {static_cast<std::uint8_t>(primary ? 0xA0 : 0x20), 0x11, 0x00, 0x00, deviceId};
}

inline Bytes LongRequest(const Bytes& address, std::uint8_t command, const Bytes& data = {},
                         std::size_t preambles = 5) {
    Bytes frame(preambles, 0xFF);
    frame.push_back(0x82);
    frame.insert(frame.end(), address.begin(), address.end());
    frame.push_back(command);
    // The count is a single byte, so data must stay within 255 bytes.
    frame.push_back(static_cast<std::uint8_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    return WithChecksum(frame);
}

inline Bytes ShortRequest(std::uint8_t address, std::uint8_t command, const Bytes& data = {}) {
    Bytes frame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, address, command,
                static_cast<std::uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    return WithChecksum(frame);
}

// One reply or burst frame, taken apart by hand.
struct ParsedReply {
    std::size_t preambles = 0;
    std::uint8_t delimiter = 0;
    Bytes address;
    std::uint8_t command = 0;
    std::uint8_t responseCode = 0;
    std::uint8_t status = 0;
    Bytes data;
    bool checksumOk = false;
    std::size_t size = 0;  // bytes the frame took, preambles included
};

// Returns nothing when the frame is cut short. A wrong checksum still returns the frame, with
// checksumOk false, so callers must look at that flag.
inline std::optional<ParsedReply> ParseReply(const Bytes& wire, std::size_t from = 0) {
    ParsedReply r;
    std::size_t i = from;
    while (i < wire.size() && wire[i] == 0xFF) {
        ++i;
        ++r.preambles;
    }
    if (i >= wire.size()) {
        return std::nullopt;
    }
    const std::size_t start = i;
    r.delimiter = wire[i++];
    // Bit 7 of the delimiter marks a long address: 0x86 means five bytes, 0x06 means one.
    const std::size_t addressSize = (r.delimiter & 0x80) != 0 ? 5 : 1;
    if (i + addressSize + 2 > wire.size()) {
        return std::nullopt;
    }
    r.address.assign(wire.begin() + static_cast<long>(i),
                     wire.begin() + static_cast<long>(i + addressSize));
    i += addressSize;
    r.command = wire[i++];
    const std::size_t count = wire[i++];
    // The count covers response code, status and data, so 2 means no data. The added 1 is the
    // checksum byte.
    if (count < 2 || i + count + 1 > wire.size()) {
        return std::nullopt;
    }
    r.responseCode = wire[i];
    r.status = wire[i + 1];
    r.data.assign(wire.begin() + static_cast<long>(i + 2), wire.begin() + static_cast<long>(i + count));
    i += count;
    std::uint8_t sum = 0;
    for (std::size_t k = start; k < i; ++k) {
        sum ^= wire[k];
    }
    r.checksumOk = sum == wire[i];
    // Measured from the starting offset, so from + size is where a following frame begins.
    r.size = i + 1 - from;
    return r;
}

}  // namespace kv::hartsim::test
