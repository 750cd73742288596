/*
 * Takes big-endian numbers, floats and raw bytes off the front of a byte view; a read past the end
 * throws and leaves the position where it was.
 */
#include "kv/hartsim/ByteReader.h"

#include <bit>

namespace kv::hartsim {

std::uint8_t ByteReader::U8() { return static_cast<std::uint8_t>(BigEndian(1)); }
std::uint16_t ByteReader::U16() { return static_cast<std::uint16_t>(BigEndian(2)); }
std::uint32_t ByteReader::U24() { return BigEndian(3); }
std::uint32_t ByteReader::U32() { return BigEndian(4); }
float ByteReader::Float() { return std::bit_cast<float>(BigEndian(4)); }

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
    if (count > Remaining()) {
        throw TooFewDataBytes();
    }
    const auto bytes = m_bytes.subspan(m_pos, count);
    m_pos += count;
    return bytes;
}

std::uint32_t ByteReader::BigEndian(std::size_t count) {
    std::uint32_t value = 0;
    for (const std::uint8_t b : Bytes(count)) {
        // Earlier bytes move up: 0x12 then 0x34 gives 0x1234.
        value = (value << 8) | b;
    }
    return value;
}

}  // namespace kv::hartsim
