/*
 * Appends big-endian numbers, floats and raw bytes to a growing buffer; each call returns the
 * writer, so calls can be chained.
 */
#include "kv/hartsim/ByteWriter.h"

#include <bit>

namespace kv::hartsim {

ByteWriter& ByteWriter::U8(std::uint8_t value) {
    m_bytes.push_back(value);
    return *this;
}

ByteWriter& ByteWriter::U16(std::uint16_t value) { return BigEndian(value, 2); }
ByteWriter& ByteWriter::U24(std::uint32_t value) { return BigEndian(value, 3); }
ByteWriter& ByteWriter::U32(std::uint32_t value) { return BigEndian(value, 4); }
ByteWriter& ByteWriter::Float(float value) { return U32(std::bit_cast<std::uint32_t>(value)); }

ByteWriter& ByteWriter::Bytes(std::span<const std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::BigEndian(std::uint32_t value, int bytes) {
    // Highest byte first; bits above the asked width are dropped, so U24 of 0x12345678 appends 34
    // 56 78.
    for (int i = bytes - 1; i >= 0; --i) {
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return *this;
}

}  // namespace kv::hartsim
