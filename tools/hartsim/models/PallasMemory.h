#pragma once
// The PALLAS adapter's memory as the server's table-driven memory commands see it: the image
// itself is a "KV" layout of KvMemoryLayout.h; here are the command types and the 129 reply.
// Crc16Ccitt: CRC-16/CCITT (0x1021, initial 0xFFFF), the records' checksum.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv::hartsim {

constexpr std::uint8_t kPallasMemoryGuardType = 128;  // 130: the guard value
constexpr std::uint8_t kPallasMemoryDataType = 130;   // 129 reads / 130 writes memory bytes
constexpr std::uint8_t kPallasMemoryIdentityType = 131;
constexpr std::size_t kPallasReadBytes = 22;  // memory bytes in one 129 reply

std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> bytes);
// The 129 reply for Address and Type: nothing for a type or address the adapter refuses.
std::optional<std::vector<std::uint8_t>> PallasMemoryRead(std::span<const std::uint8_t> memory,
                                                          std::uint16_t address, std::uint8_t type,
                                                          bool guardedFirmware);

}  // namespace kv::hartsim
