#pragma once
// The byte form of trend files: 32-bit little-endian words and strings with a length prefix of
// one byte (below 255), or 0xFF and 16 bits (below 0xFFFE), or 0xFF, 0xFFFF and 32 bits. A storing
// archive collects bytes; a loading archive reads a byte span and checks every read against the
// bytes left, so a short or inconsistent file is a failed read, never a read past the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv::appkit {

class TrendArchive {
public:
    // A storing archive.
    TrendArchive() = default;
    // A loading archive over `bytes`, which must outlive it.
    explicit TrendArchive(std::span<const std::uint8_t> bytes) : m_in(bytes), m_loading(true) {}

    bool IsStoring() const { return !m_loading; }
    const std::vector<std::uint8_t>& Bytes() const { return m_out; }
    std::size_t Remaining() const { return m_in.size() - m_pos; }

    void WriteInt32(std::int32_t value);
    void WriteFloat(float value);
    void WriteString(const std::string& text);

    [[nodiscard]] bool ReadInt32(std::int32_t& value);
    [[nodiscard]] bool ReadFloat(float& value);
    [[nodiscard]] bool ReadString(std::string& text);

private:
    void WriteWord(std::uint32_t value, int bytes);
    [[nodiscard]] bool ReadWord(std::uint32_t& value, int bytes);

    std::vector<std::uint8_t> m_out;
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    bool m_loading = false;
};

}  // namespace kv::appkit
