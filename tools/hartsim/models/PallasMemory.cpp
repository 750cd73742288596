#include "PallasMemory.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kv::hartsim {

namespace {

constexpr std::size_t kMemoryBytes = 8192;
constexpr std::size_t kRecordHeader = 4;  // tag and length
constexpr std::size_t kCrcBytes = 2;
constexpr std::size_t kConfigAddress = 16;
constexpr std::uint16_t kGuardedTag = 0xBEEB;
constexpr std::uint16_t kOpenTag = 0x0001;
constexpr std::string_view kMemoryIdentity = "0713";
constexpr std::size_t kIdentityBytes = 10;
constexpr std::size_t kReplyBytes = 24;
constexpr std::uint8_t kLayoutVersion = 1;

// Writes a record at `address` and returns the address after it.
std::size_t PutRecord(std::vector<std::uint8_t>& memory, std::size_t address,
                      std::array<std::uint8_t, 2> tag, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> record{tag[0], tag[1], static_cast<std::uint8_t>(data.size() >> 8),
                                     static_cast<std::uint8_t>(data.size())};
    record.insert(record.end(), data.begin(), data.end());
    const std::uint16_t crc = Crc16Ccitt(record);
    record.push_back(static_cast<std::uint8_t>(crc >> 8));
    record.push_back(static_cast<std::uint8_t>(crc));
    std::ranges::copy(record, memory.begin() + static_cast<std::ptrdiff_t>(address));
    return address + record.size();
}

// Checks the record at `address`; returns its end, or nothing when its CRC fails or it runs
// past the half.
std::optional<std::size_t> CheckRecord(std::span<const std::uint8_t> memory, std::size_t address) {
    if (address + kRecordHeader + kCrcBytes > kPallasMirrorAddress) {
        return std::nullopt;
    }
    const std::size_t length = memory[address + 2] << 8 | memory[address + 3];
    const std::size_t end = address + kRecordHeader + length;
    if (end + kCrcBytes > kPallasMirrorAddress) {
        return std::nullopt;
    }
    const std::uint16_t crc = Crc16Ccitt(memory.subspan(address, end - address));
    if ((memory[end] << 8 | memory[end + 1]) != crc) {
        return std::nullopt;
    }
    return end + kCrcBytes;
}

}  // namespace

std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> bytes) {
    constexpr std::uint16_t kPolynomial = 0x1021;
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes) {
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc =
                static_cast<std::uint16_t>((crc & 0x8000) != 0 ? crc << 1 ^ kPolynomial : crc << 1);
        }
    }
    return crc;
}

std::vector<std::uint8_t> BuildKvMemory(std::span<const std::uint8_t> config, bool corrupt) {
    std::vector<std::uint8_t> memory(kMemoryBytes, 0);
    // Layout record: version, record count, address of the configuration record.
    const std::array<std::uint8_t, 4> layout{kLayoutVersion, 2, 0, kConfigAddress};
    PutRecord(memory, 0, {'K', 'V'}, layout);
    PutRecord(memory, kConfigAddress, {'C', 'F'}, config);
    if (corrupt) {
        memory[kConfigAddress + kRecordHeader] ^= 0x20;
    }
    std::copy_n(memory.begin(), kPallasMirrorAddress, memory.begin() + kPallasMirrorAddress);
    return memory;
}

bool PallasMemoryChecks(std::span<const std::uint8_t> memory) {
    return CheckRecord(memory, 0).has_value() && CheckRecord(memory, kConfigAddress).has_value();
}

std::optional<std::vector<std::uint8_t>> PallasMemoryRead(std::span<const std::uint8_t> memory,
                                                          std::uint16_t address, std::uint8_t type,
                                                          bool guardedFirmware) {
    std::vector<std::uint8_t> reply;
    if (type == kPallasMemoryIdentityType) {
        const std::uint16_t tag = guardedFirmware ? kGuardedTag : kOpenTag;
        reply = {static_cast<std::uint8_t>(tag >> 8), static_cast<std::uint8_t>(tag)};
        reply.insert(reply.end(), kMemoryIdentity.begin(), kMemoryIdentity.end());
        reply.resize(2 + kIdentityBytes, 0);
        reply.resize(kReplyBytes, 0);
        return reply;
    }
    if (type != kPallasMemoryDataType || address + kPallasReadBytes > memory.size()) {
        return std::nullopt;
    }
    reply = {static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    reply.insert(reply.end(), memory.begin() + address,
                 memory.begin() + address + kPallasReadBytes);
    return reply;
}

}  // namespace kv::hartsim
