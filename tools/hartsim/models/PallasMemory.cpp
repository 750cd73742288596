/*
 * Builds replies to memory reads from a byte image, and computes a CRC-16 over a byte span. The
 * read type selects a fixed identity block or a slice of the image, and either reply opens with a
 * big-endian 16-bit word. The two functions share no state, and replies carry no CRC.
 */
#include "PallasMemory.h"

#include <string_view>

namespace kv::hartsim {

namespace {

constexpr std::uint16_t kGuardedTag = 0xBEEB;
constexpr std::uint16_t kOpenTag = 0x0001;
constexpr std::string_view kMemoryIdentity = "0713";
constexpr std::size_t kIdentityBytes = 10;
constexpr std::size_t kReplyBytes = 24;

}  // namespace

std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> bytes) {
    constexpr std::uint16_t kPolynomial = 0x1021;
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes) {
        // Bits enter at the top, most significant first; an empty span returns 0xFFFF.
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc =
                static_cast<std::uint16_t>((crc & 0x8000) != 0 ? crc << 1 ^ kPolynomial : crc << 1);
        }
    }
    return crc;
}

std::optional<std::vector<std::uint8_t>> PallasMemoryRead(std::span<const std::uint8_t> memory,
                                                          std::uint16_t address, std::uint8_t type,
                                                          bool guardedFirmware) {
    std::vector<std::uint8_t> reply;
    // Identity reads ignore the address and the image.
    if (type == kPallasMemoryIdentityType) {
        const std::uint16_t tag = guardedFirmware ? kGuardedTag : kOpenTag;
        reply = {static_cast<std::uint8_t>(tag >> 8), static_cast<std::uint8_t>(tag)};
        reply.insert(reply.end(), kMemoryIdentity.begin(), kMemoryIdentity.end());
        // Zero-fills the four characters to ten, ending at byte 12 after the tag.
        reply.resize(2 + kIdentityBytes, 0);
        reply.resize(kReplyBytes, 0);
        return reply;
    }
    // The sum is wider than 16 bits, so high addresses can't wrap past this check.
    if (type != kPallasMemoryDataType || address + kPallasReadBytes > memory.size()) {
        return std::nullopt;
    }
    reply = {static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    reply.insert(reply.end(), memory.begin() + address,
                 memory.begin() + address + kPallasReadBytes);
    return reply;
}

}  // namespace kv::hartsim
