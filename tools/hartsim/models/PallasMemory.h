#pragma once
// The PALLAS adapter's 8192-byte memory as the server's table-driven memory commands see it:
// CRC-protected records, the first a layout record "KV" mirrored in the upper half.
// Record: tag (2 bytes), data length (U16), data, CRC-16/CCITT (0x1021, initial 0xFFFF) over
// tag, length and data; all big-endian.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv::hartsim {

constexpr std::uint8_t kPallasMemoryGuardType = 128;  // 130: the guard value
constexpr std::uint8_t kPallasMemoryDataType = 130;   // 129 reads / 130 writes memory bytes
constexpr std::uint8_t kPallasMemoryIdentityType = 131;
constexpr std::size_t kPallasMirrorAddress = 4096;
constexpr std::size_t kPallasReadBytes = 22;  // memory bytes in one 129 reply

std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> bytes);
// An image of the "KV" family: the layout record, a configuration record "CF" holding `config`,
// the lower half mirrored in the upper; `corrupt` spoils one byte of the configuration record
// (its CRC then fails).
std::vector<std::uint8_t> BuildKvMemory(std::span<const std::uint8_t> config, bool corrupt);
// Whether every record in the lower half checks.
bool PallasMemoryChecks(std::span<const std::uint8_t> memory);
// The 129 reply for Address and Type: nothing for a type or address the adapter refuses.
std::optional<std::vector<std::uint8_t>> PallasMemoryRead(std::span<const std::uint8_t> memory,
                                                          std::uint16_t address, std::uint8_t type,
                                                          bool guardedFirmware);

}  // namespace kv::hartsim
