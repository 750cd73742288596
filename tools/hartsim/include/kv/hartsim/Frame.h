#pragma once
// One HART data-link frame as it travels on the line, and its encoder. The layout after the
// preambles: delimiter, address (1 or 5 bytes), expansion bytes, command, byte count, data,
// checksum (XOR of every byte from the delimiter on). For replies and burst frames `data` starts
// with the response code and the field-device status byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv::hartsim {

// Frame type: the low three bits of the delimiter.
enum class FrameType : std::uint8_t {
    Burst = 0x01,    // slave to all, unasked
    Request = 0x02,  // master to slave
    Reply = 0x06,    // slave to master
};

constexpr std::uint8_t kDelimiterLongAddress = 0x80;
constexpr std::uint8_t kDelimiterExpansionMask = 0x60;
constexpr unsigned kDelimiterExpansionShift = 5;
// Physical-layer bits; 0 is the asynchronous (FSK) layer, the only one this line speaks.
constexpr std::uint8_t kDelimiterPhysicalMask = 0x18;
constexpr std::uint8_t kDelimiterTypeMask = 0x07;

constexpr std::uint8_t kAddressMasterBit = 0x80;  // set: primary master
constexpr std::uint8_t kAddressBurstBit = 0x40;   // set: the slave is in burst mode
constexpr std::uint8_t kPollingAddressMask = 0x3F;
// The first long-address byte keeps six bits of the manufacturer (or expanded device type).
constexpr std::uint8_t kLongAddressFirstMask = 0x3F;

constexpr std::uint8_t kPreamble = 0xFF;
constexpr std::size_t kMinRequestPreambles = 2;
constexpr std::size_t kShortAddressSize = 1;
constexpr std::size_t kLongAddressSize = 5;
constexpr std::size_t kMaxExpansionBytes = 3;
constexpr std::size_t kMaxDataBytes = 255;

using LongAddress = std::array<std::uint8_t, kLongAddressSize>;

struct Frame {
    FrameType type = FrameType::Request;
    bool longAddress = false;
    // A short frame uses address[0] only.
    LongAddress address{};
    std::vector<std::uint8_t> expansion;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;

    std::span<const std::uint8_t> AddressBytes() const {
        return {address.data(), longAddress ? kLongAddressSize : kShortAddressSize};
    }
    bool PrimaryMaster() const { return (address[0] & kAddressMasterBit) != 0; }
    std::uint8_t PollingAddress() const { return address[0] & kPollingAddressMask; }
    // The long broadcast address: no manufacturer bits, then four zero bytes.
    bool IsBroadcast() const;
};

std::uint8_t Delimiter(const Frame& frame);
std::uint8_t Checksum(std::span<const std::uint8_t> bytes);
// Preambles, then the frame. Throws std::invalid_argument for more than 255 data bytes or more
// than three expansion bytes.
std::vector<std::uint8_t> EncodeFrame(const Frame& frame, std::size_t preambles);

}  // namespace kv::hartsim
