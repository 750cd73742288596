/*
 * Builds one HART message front to back in a byte buffer. ComposeHartIpRequest checks the bare
 * request and picks the layout by device level, then a Composer collects wrappers, the addressed
 * frame and the data. Every count byte starts as a zero placeholder whose position is remembered,
 * because its value depends on what is still to be written. Finish therefore has to come last: it
 * fills in the counts and then appends the checksum over them.
 */
#include "transports/HartIpRequestFrame.h"

#include <array>

#include "line/FrameLayout.h"
#include "line/LineAddressing.h"

namespace kv::hartio {

namespace {

using frame::kMasterBit;
using frame::MasterBit;

constexpr std::uint8_t kSendToSubDevice = 77;
// Preambles the gateway (or adapter) puts in front of the frame it passes on.
constexpr std::uint8_t kWrappedPreambles = 6;
constexpr std::uint8_t kDeviceLevelDirect = 0;
constexpr std::uint8_t kDeviceLevelAdapter = 1;
constexpr std::uint8_t kDeviceLevelDevice = 2;
constexpr std::size_t kBareHeader = 2;  // command and byte count

class Composer {
public:
    void Byte(std::uint8_t byte) { m_bytes.push_back(byte); }
    // The master bit is merged into the first address byte only; the remaining bytes go out
    // unchanged.
    void Address(const UniqueAddress& address, bool primary) {
        Byte(static_cast<std::uint8_t>(address[0] | MasterBit(primary)));
        m_bytes.insert(m_bytes.end(), address.begin() + 1, address.end());
    }
    void BroadcastAddress(bool primary) {
        Byte(MasterBit(primary));
        m_bytes.insert(m_bytes.end(), 4, 0);
    }
    // Opens a frame with a count byte that Finish fills in.
    void Count() {
        // An index is kept rather than a pointer, since the vector may reallocate as it grows.
        m_counts.push_back(m_bytes.size());
        Byte(0);
    }
    void Wrapper(const UniqueAddress& address, bool primary, std::uint8_t card,
                 std::uint8_t channel) {
        Byte(frame::kLongRequestDelimiter);
        Address(address, primary);
        Byte(kSendToSubDevice);
        Count();
        Byte(card);
        Byte(channel);
        Byte(kWrappedPreambles);
    }
    void Data(std::span<const std::uint8_t> data) {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    // Each count covers the bytes after it to the last data byte; one checksum ends the message.
    std::optional<std::vector<std::uint8_t>> Finish() {
        for (std::size_t position : m_counts) {
            // Example: level 1, no data, broadcast inner address. Card, channel and preambles are
            // 3 bytes, the inner delimiter, five address bytes, command and count are 8, so the
            // outer count is 11 and the inner one 0.
            const std::size_t count = m_bytes.size() - position - 1;
            if (count > frame::kMaxRequestCount) {
                return std::nullopt;
            }
            m_bytes[position] = static_cast<std::uint8_t>(count);
        }
        // Summed only after the counts are in place, because the count bytes are part of the
        // checksum.
        std::uint8_t sum = 0;
        for (std::uint8_t byte : m_bytes) {
            sum ^= byte;
        }
        Byte(sum);
        // Moving empties the buffer, so a Composer can finish only one message.
        return std::move(m_bytes);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::size_t> m_counts;
};

void InnerFrame(Composer& out, const UniqueAddress& address, const LineAddressing& a,
                std::uint8_t command) {
    out.Byte(frame::kLongRequestDelimiter);
    if (a.SendsBroadcast(command)) {
        out.BroadcastAddress(a.adapterMaster);
    } else {
        out.Address(address, a.adapterMaster);
    }
    out.Byte(command);
    out.Count();
}

// Command 0 goes out in a short frame with a one-byte polling address; other commands need the
// long address or the broadcast.
void DirectFrame(Composer& out, const LineAddressing& a, std::uint8_t command) {
    if (command == 0) {
        out.Byte(frame::kShortRequestDelimiter);
        out.Byte(static_cast<std::uint8_t>(static_cast<std::uint8_t>(a.muxNode) |
                                           MasterBit(a.primaryMaster)));
    } else {
        out.Byte(frame::kLongRequestDelimiter);
        if (a.SendsBroadcast(command)) {
            out.BroadcastAddress(a.primaryMaster);
        } else {
            out.Address(a.muxAddress, a.primaryMaster);
        }
    }
    out.Byte(command);
    out.Count();
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ComposeHartIpRequest(const LineAddressing& a,
                                                              std::span<const std::uint8_t> bare) {
    // The size test comes first: it guards both the read of bare[1] and the unsigned subtraction.
    // Four bytes with a count of 2 pass, since 4 - 2 = 2.
    if (bare.size() < kBareHeader || bare[1] != bare.size() - kBareHeader) {
        return std::nullopt;
    }
    const std::uint8_t command = bare[0];
    Composer out;
    switch (a.deviceLevel) {
        case kDeviceLevelDirect:
            DirectFrame(out, a, command);
            break;
        case kDeviceLevelAdapter:
            out.Wrapper(a.muxAddress, a.primaryMaster, static_cast<std::uint8_t>(a.muxSubNode),
                        static_cast<std::uint8_t>(a.muxLoop));
            InnerFrame(out, a.adapterAddress, a, command);
            break;
        case kDeviceLevelDevice:
            out.Wrapper(a.muxAddress, a.primaryMaster, static_cast<std::uint8_t>(a.muxSubNode),
                        static_cast<std::uint8_t>(a.muxLoop));
            // The second wrapper lies inside the first, so the outer count covers it as well.
            if (a.adapterPassThrough) {
                out.Wrapper(a.adapterAddress, a.adapterMaster, a.adapterCard, a.adapterChannel);
            }
            InnerFrame(out, a.deviceAddress, a, command);
            break;
        default:
            return std::nullopt;
    }
    // The bare count byte is dropped here; Finish works it out again for the innermost frame.
    out.Data(bare.subspan(kBareHeader));
    return out.Finish();
}

}  // namespace kv::hartio
