#pragma once
// Reads the records of a login user file held in memory: user name (scrambled, as hexadecimal
// digit pairs), password hash and level, each field ended by ',' or ';', records ended by ';'
// and the whole list by the first '.'. CR and LF are skipped wherever they stand. The reader
// never reads past the end of the text: a text without '.' simply ends there. The text must
// outlive the reader. Not thread-safe; one login at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CUserFileReader {
public:
    // A field holds at most this many characters; a longer one makes its record unusable.
    static constexpr std::size_t kMaxFieldLength = 20;

    explicit CUserFileReader(std::string_view text) : m_text(text) {}

    // Moves to the next record; false at the end mark or the end of the text.
    bool NextRecord();
    // The characters of the next field, or nothing when it is longer than kMaxFieldLength.
    std::optional<std::string> ReadField();
    // The unscrambled user name, or nothing when the field is too long or not hexadecimal.
    std::optional<std::string> ReadUserName();
    // The password-hash field: a 14-bit hash, or a strong hash of up to kMaxStrongHashField
    // characters (core/PasswordHash.h).
    std::optional<std::string> ReadPasswordHash();
    // The level field's value as the launcher stores it (its low 8 bits), or nothing when the
    // field is empty, too long or not a decimal number.
    std::optional<std::uint8_t> ReadLevel();
    // Where the next field starts (its line breaks included); after a field, just past the
    // ',' or ';' that ended it.
    std::size_t Position() const { return m_pos; }

private:
    std::optional<std::string> ReadField(std::size_t maxLength);
    bool AtEnd() const { return m_pos >= m_text.size(); }
    void SkipLineBreaks();

    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_started = false;
};

namespace kv::launcher {

// The low 16 bits of a decimal text with an optional sign ("-1" gives 0xFFFF), or nothing when
// the text is empty or holds anything but the sign and digits. Exact for any length.
std::optional<std::uint16_t> DecimalLow16(std::string_view text);

}  // namespace kv::launcher
