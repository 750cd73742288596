#pragma once
// Appends HART data fields (big-endian integers, IEEE 754 floats) to a byte vector.

#include <cstdint>
#include <span>
#include <vector>

namespace kv::hartsim {

class ByteWriter {
public:
    ByteWriter& U8(std::uint8_t value);
    ByteWriter& U16(std::uint16_t value);
    ByteWriter& U24(std::uint32_t value);  // the low 24 bits
    ByteWriter& U32(std::uint32_t value);
    ByteWriter& Float(float value);
    ByteWriter& Bytes(std::span<const std::uint8_t> bytes);

    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    ByteWriter& BigEndian(std::uint32_t value, int bytes);

    std::vector<std::uint8_t> m_bytes;
};

}  // namespace kv::hartsim
