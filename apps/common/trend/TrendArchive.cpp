/*
 * Turns numbers and strings into trend file bytes and back. Every number passes through the word
 * helpers, which fix the byte order whatever the machine's own. Reading moves one position forward
 * and never back, so values must be read in the order they were written. After a failed read the
 * position may already be past a length prefix, so the caller should give up on the archive.
 */
#include "trend/TrendArchive.h"

#include <bit>

namespace kv::appkit {

namespace {
constexpr std::uint32_t kByteEscape = 0xFF;
constexpr std::uint32_t kWordEscape = 0xFFFF;
// A 16-bit length of 0xFFFE marks a wide-character string, which trend files never hold.
constexpr std::uint32_t kWideMark = 0xFFFE;
}  // namespace

void TrendArchive::WriteWord(std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // Lowest byte first: 0x0102 in two bytes becomes 02 01.
        m_out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

bool TrendArchive::ReadWord(std::uint32_t& value, int bytes) {
    // Checked before anything is taken, so a failure leaves both the value and the position
    // unchanged.
    if (Remaining() < static_cast<std::size_t>(bytes)) {
        return false;
    }
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint32_t>(m_in[m_pos++]) << (8 * i);
    }
    return true;
}

void TrendArchive::WriteInt32(std::int32_t value) {
    WriteWord(static_cast<std::uint32_t>(value), 4);
}

void TrendArchive::WriteFloat(float value) {
    WriteWord(std::bit_cast<std::uint32_t>(value), 4);
}

void TrendArchive::WriteString(const std::string& text) {
    const std::size_t length = text.size();
    // Length 254 takes the single byte FE; 255 would look like the escape, so it becomes FF FF 00.
    if (length < kByteEscape) {
        WriteWord(static_cast<std::uint32_t>(length), 1);
    } else if (length < kWideMark) {
        WriteWord(kByteEscape, 1);
        WriteWord(static_cast<std::uint32_t>(length), 2);
    } else {
        WriteWord(kByteEscape, 1);
        WriteWord(kWordEscape, 2);
        WriteWord(static_cast<std::uint32_t>(length), 4);
    }
    m_out.insert(m_out.end(), text.begin(), text.end());
}

bool TrendArchive::ReadInt32(std::int32_t& value) {
    std::uint32_t word = 0;
    if (!ReadWord(word, 4)) {
        return false;
    }
    value = static_cast<std::int32_t>(word);
    return true;
}

bool TrendArchive::ReadFloat(float& value) {
    std::uint32_t word = 0;
    if (!ReadWord(word, 4)) {
        return false;
    }
    value = std::bit_cast<float>(word);
    return true;
}

bool TrendArchive::ReadString(std::string& text) {
    std::uint32_t length = 0;
    if (!ReadWord(length, 1)) {
        return false;
    }
    if (length == kByteEscape) {
        // The 16-bit read replaces the escape value in length, and a 32-bit read replaces it again
        // if it is 0xFFFF.
        if (!ReadWord(length, 2) || length == kWideMark) {
            return false;
        }
        if (length == kWordEscape && !ReadWord(length, 4)) {
            return false;
        }
    }
    // The length comes from the file, so it is checked before the string is allocated.
    if (length > Remaining()) {
        return false;
    }
    const auto* begin = m_in.data() + m_pos;
    text.assign(reinterpret_cast<const char*>(begin), length);
    m_pos += length;
    return true;
}

}  // namespace kv::appkit
