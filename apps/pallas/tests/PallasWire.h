#pragma once
// For the tests that watch the adapter's line: a received request as its command number and,
// for command 31, its extended command number, decoded from the simulator's frame log.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace kv::pallas::test {

// A request on the wire: command number, and the extended command number of a 31 (else -1).
// A short frame is a request by polling address (the connect's command 0).
struct WireRequest {
    int command;
    int subCommand;
    bool shortFrame = false;
    friend bool operator==(const WireRequest&, const WireRequest&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const WireRequest& r) {
    return out << r.command << "/" << r.subCommand << (r.shortFrame ? "s" : "");
}

// Where the command byte of a request frame (preambles included) sits, and whether the frame
// addresses by polling address; the command offset is the frame's size when the frame is too
// short to hold a command and its byte count.
struct RequestLayout {
    std::size_t command;
    bool shortFrame;
};

inline RequestLayout LayOutRequest(const std::vector<std::uint8_t>& bytes) {
    constexpr std::uint8_t kPreamble = 0xFF;
    constexpr std::uint8_t kLongFrameBit = 0x80;
    constexpr std::uint8_t kExpansionMask = 0x60;
    constexpr int kExpansionShift = 5;
    constexpr std::size_t kLongAddressBytes = 5;
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == kPreamble) {
        ++at;
    }
    if (at >= bytes.size()) {
        return {bytes.size(), false};
    }
    const std::uint8_t delimiter = bytes[at];
    const bool shortFrame = (delimiter & kLongFrameBit) == 0;
    at += 1 + (shortFrame ? 1 : kLongAddressBytes) +
          ((delimiter & kExpansionMask) >> kExpansionShift);
    return {at + 1 < bytes.size() ? at : bytes.size(), shortFrame};
}

// Decodes a request frame (preambles included) into its command and extended command.
inline WireRequest DecodeRequest(const std::vector<std::uint8_t>& bytes) {
    constexpr int kExtendedCommand = 31;
    const auto [at, shortFrame] = LayOutRequest(bytes);
    if (at >= bytes.size()) {
        return {-1, -1};
    }
    const int command = bytes[at];
    const std::size_t count = bytes[at + 1];
    int sub = -1;
    if (command == kExtendedCommand && count >= 2 && at + 3 < bytes.size()) {
        sub = (bytes[at + 2] << 8) | bytes[at + 3];
    }
    return {command, sub, shortFrame};
}

// The data bytes of a request frame (without the checksum); empty for a frame cut short.
inline std::vector<std::uint8_t> RequestData(const std::vector<std::uint8_t>& bytes) {
    const std::size_t at = LayOutRequest(bytes).command;
    if (at >= bytes.size() || at + 2 + bytes[at + 1] > bytes.size()) {
        return {};
    }
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at + 2);
    return {first, first + bytes[at + 1]};
}

// Whether two request frames (preambles included) carry the same request: equal from the
// delimiter on. The preambles are left out: on a loaded machine the simulator does not always
// receive all of them (a retry seen with 5 where the first try had 6), so a retry compared with
// them would count as a request of its own.
inline bool SameRequest(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    constexpr std::uint8_t kPreamble = 0xFF;
    const auto body = [](const std::vector<std::uint8_t>& frame) {
        return std::find_if(frame.begin(), frame.end(),
                            [](std::uint8_t byte) { return byte != kPreamble; });
    };
    return std::equal(body(a), a.end(), body(b), b.end());
}

// The command of each request heard, in order, a request that repeats the one before it (the
// server's retry) once; `bytesOf` gives an element's frame.
template <class Element, class BytesOf>
std::vector<int> CommandsHeardOnce(const std::vector<Element>& heard, BytesOf bytesOf) {
    std::vector<int> commands;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        if (i == 0 || !SameRequest(bytesOf(heard[i - 1]), bytesOf(heard[i]))) {
            commands.push_back(DecodeRequest(bytesOf(heard[i])).command);
        }
    }
    return commands;
}

}  // namespace kv::pallas::test
