/*
 * Walks the text of a user list with a single position that only moves forward. NextRecord places
 * it at a record, after which the caller reads name, hash and level in file order, each through
 * the private ReadField. An unusable field is still consumed to its end, so the next read starts
 * at the right place. Reading more fields than the record has would run into the following record.
 */
#include "core/CUserFileReader.h"

#include <cstdint>

#include "core/DecimalText.h"
#include "core/PasswordHash.h"
#include "core/UserNameScrambler.h"

namespace {

constexpr char kEndMark = '.';
constexpr char kFieldEnd = ',';
constexpr char kRecordEnd = ';';
constexpr unsigned kLow8Mask = 0xFF;

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

namespace kv::launcher {

// Cutting the low 32 bits again stays exact: "65537" gives 1.
std::optional<std::uint16_t> DecimalLow16(std::string_view text) {
    const std::optional<std::uint32_t> value = DecimalLow32(text);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value & 0xFFFFu);
}

}  // namespace kv::launcher

void CUserFileReader::SkipLineBreaks() {
    while (!AtEnd() && IsLineBreak(m_text[m_pos])) {
        ++m_pos;
    }
}

bool CUserFileReader::NextRecord() {
    // The first call must not skip anything, or the first record would be lost.
    if (m_started) {
        // A record whose fields were not all read is left at its ';'.
        if (m_pos == 0 || m_text[m_pos - 1] != kRecordEnd) {
            while (!AtEnd() && m_text[m_pos] != kRecordEnd) {
                ++m_pos;
            }
            if (!AtEnd()) {
                ++m_pos;
            }
        }
    }
    m_started = true;
    // Line breaks go first, so that an end mark on a line of its own is recognised.
    SkipLineBreaks();
    return !AtEnd() && m_text[m_pos] != kEndMark;
}

std::optional<std::string> CUserFileReader::ReadField() {
    return ReadField(kMaxFieldLength);
}

// The end of the text closes a field just as a separator does. An empty field gives an empty
// string, not nothing.
std::optional<std::string> CUserFileReader::ReadField(std::size_t maxLength) {
    std::string field;
    bool tooLong = false;
    while (!AtEnd()) {
        const char c = m_text[m_pos++];
        if (c == kFieldEnd || c == kRecordEnd) {
            break;
        }
        // Dropped before the length check, so line breaks do not count towards maxLength.
        if (IsLineBreak(c)) {
            continue;
        }
        if (field.size() == maxLength) {
            tooLong = true;  // read on to the field's end, so the record stays in step
            continue;
        }
        field.push_back(c);
    }
    if (tooLong) {
        return std::nullopt;
    }
    return field;
}

std::optional<std::string> CUserFileReader::ReadUserName() {
    const std::optional<std::string> field = ReadField();
    if (!field) {
        return std::nullopt;
    }
    std::string bytes;
    // An odd last digit is ignored.
    for (std::size_t i = 0; i + 1 < field->size(); i += 2) {
        const int high = HexDigitValue((*field)[i]);
        const int low = HexDigitValue((*field)[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Each pair gives one byte: "4A" becomes 4 * 16 + 10 = 74.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return kv::launcher::UnscrambleUserName(bytes);
}

std::optional<std::string> CUserFileReader::ReadPasswordHash() {
    return ReadField(kv::launcher::kMaxStrongHashField);
}

std::optional<std::uint8_t> CUserFileReader::ReadLevel() {
    const std::optional<std::string> field = ReadField();
    if (!field) {
        return std::nullopt;
    }
    const std::optional<std::uint16_t> value = kv::launcher::DecimalLow16(*field);
    if (!value) {
        return std::nullopt;
    }
    // "257" is stored as 1.
    return static_cast<std::uint8_t>(*value & kLow8Mask);
}
