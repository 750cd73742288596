#pragma once
// The pieces both HART date readers are made of: the framework's ParseHartDate (a calendar date)
// and a program's own reader with looser rules (Orlent 38900's). A month-code text holds 4
// characters a month, January first: three letters and a blank, or four letters. Pure
// functions; any thread.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::devframework::date_reading {

inline constexpr std::size_t kMonthCodeWidth = 4;
inline constexpr std::size_t kMonthLetters = 3;
inline constexpr unsigned kMonthsPerYear = 12;
inline constexpr unsigned kMaxDay = 31;
inline constexpr std::uint8_t kUnknownMonth = 13;
inline constexpr int kBaseYear = 1900;
inline constexpr int kLastYear = 2155;
// Two-digit years up to this one are read as 20xx, the rest as 19xx.
inline constexpr unsigned kLastTwoDigitYearOf2000s = 70;
inline constexpr int kCenturyOfTwoDigitYears = 2000;
inline constexpr unsigned kLastTwoDigitYear = 99;
// The reader looks for blanks and the second '/' only within the first characters of the text.
inline constexpr std::size_t kLastScannedPosition = 16;
// Digit runs longer than any valid part stop growing here, so a long run cannot overflow.
inline constexpr unsigned kNumberCap = 100000;

// Shown when the program's month codes are missing, so a date never shows a wrong month.
inline constexpr std::string_view kNoMonthCode = "??? ";

inline std::string_view MonthCode(std::string_view monthCodes, unsigned month) {
    if (month < 1 || month * kMonthCodeWidth > monthCodes.size()) {
        return kNoMonthCode;
    }
    return monthCodes.substr((month - 1) * kMonthCodeWidth, kMonthCodeWidth);
}

// Walks the typed text; every read checks the end of the text first.
class DateReader {
public:
    explicit DateReader(std::string_view text) : m_text(text) {}

    void SkipBlanks() {
        while (m_pos <= kLastScannedPosition && m_pos < m_text.size() && m_text[m_pos] == ' ') {
            ++m_pos;
        }
    }

    bool Take(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // The run of decimal digits here; empty when there is none.
    std::optional<unsigned> Number() {
        std::optional<unsigned> value;
        while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
            value = std::min(value.value_or(0) * 10 + unsigned(m_text[m_pos] - '0'), kNumberCap);
            ++m_pos;
        }
        return value;
    }

    // Moves behind the next '/' found at or before the last scanned position.
    bool SkipPastSlash() {
        const std::size_t end = std::min(m_text.size(), kLastScannedPosition + 1);
        for (std::size_t i = m_pos; i < end; ++i) {
            if (m_text[i] == '/') {
                m_pos = i + 1;
                return true;
            }
        }
        return false;
    }

    // Months 1 to 12 by their codes, the typed letters taken in upper case: a code with a blank
    // as its 4th character matches on three letters, a 4-letter code needs all four. The unknown
    // month's entry is never matched.
    std::optional<unsigned> MonthName(std::string_view monthCodes) {
        for (unsigned month = 1; month <= kMonthsPerYear; ++month) {
            const std::string_view code = MonthCode(monthCodes, month);
            const bool fourLetters = code[kMonthLetters] != ' ';
            const std::size_t length = fourLetters ? kMonthCodeWidth : kMonthLetters;
            if (code != kNoMonthCode && Matches(code.substr(0, length))) {
                m_pos += length;
                return month;
            }
        }
        return std::nullopt;
    }

private:
    bool Matches(std::string_view letters) const {
        if (m_text.size() - m_pos < letters.size()) {
            return false;
        }
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const auto typed = static_cast<unsigned char>(m_text[m_pos + i]);
            if (std::toupper(typed) != static_cast<unsigned char>(letters[i])) {
                return false;
            }
        }
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The year of the typed digits (two-digit years by the 1971-2070 window); empty without digits
// or outside 1900-2155, the years a HART date byte can carry.
inline std::optional<int> FullYear(std::optional<unsigned> typed) {
    if (!typed) {
        return std::nullopt;
    }
    int year = static_cast<int>(*typed);
    if (*typed <= kLastTwoDigitYearOf2000s) {
        year += kCenturyOfTwoDigitYears;
    } else if (*typed <= kLastTwoDigitYear) {
        year += kBaseYear;
    }
    if (year < kBaseYear || year > kLastYear) {
        return std::nullopt;
    }
    return year;
}

}  // namespace kv::devframework::date_reading
