#pragma once
// Bounds-checked reading of HART data fields from request bytes. A read past the end throws
// TooFewDataBytes, which the device answers with response code 5, so a command handler can read
// its fields in order and never looks past what arrived.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace kv::hartsim {

class TooFewDataBytes : public std::runtime_error {
public:
    TooFewDataBytes() : std::runtime_error("too few data bytes received") {}
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Remaining() const { return m_bytes.size() - m_pos; }

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U24();
    std::uint32_t U32();
    float Float();
    std::span<const std::uint8_t> Bytes(std::size_t count);

private:
    std::uint32_t BigEndian(std::size_t count);

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

}  // namespace kv::hartsim
