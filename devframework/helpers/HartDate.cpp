#include "helpers/HartDate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kv/rc/ProgramTexts.h"

namespace kv::devframework {

namespace {

constexpr std::size_t kMonthCodeWidth = 4;
constexpr std::size_t kMonthLetters = 3;
constexpr unsigned kMonthsPerYear = 12;
constexpr std::uint8_t kUnknownMonth = 13;
constexpr unsigned kMaxDay = 31;
constexpr int kBaseYear = 1900;
constexpr int kLastYear = 2155;
// Two-digit years up to this one are read as 20xx, the rest as 19xx.
constexpr unsigned kLastTwoDigitYearOf2000s = 70;
constexpr int kCenturyOfTwoDigitYears = 2000;
constexpr unsigned kLastTwoDigitYear = 99;
// The reader looks for blanks and the second '/' only within the first characters of the text.
constexpr std::size_t kLastScannedPosition = 16;
// Digit runs longer than any valid part stop growing here, so a long run cannot overflow.
constexpr unsigned kNumberCap = 100000;

// Shown when the program's month codes are missing, so a date never shows a wrong month.
constexpr std::string_view kNoMonthCode = "??? ";

std::string_view MonthCode(std::string_view monthCodes, unsigned month) {
    if (month < 1 || month * kMonthCodeWidth > monthCodes.size()) {
        return kNoMonthCode;
    }
    return monthCodes.substr((month - 1) * kMonthCodeWidth, kMonthCodeWidth);
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, unsigned month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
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

    // Months 1 to 12 by their letters; the unknown month's entry is never matched.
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
            if (std::toupper(typed) != letters[i]) {
                return false;
            }
        }
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

std::optional<int> FullYear(std::optional<unsigned> typed) {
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

}  // namespace

std::string FormatHartDate(std::uint8_t day, std::uint8_t month, std::uint8_t year,
                           std::string_view monthCodes) {
    if (month > kUnknownMonth) {
        if (day <= kMonthsPerYear) {
            std::swap(day, month);
        } else {
            month = kUnknownMonth;
        }
    }
    if (month == 0) {
        month = kUnknownMonth;
    }
    const std::string_view code = MonthCode(monthCodes, month);
    const std::string_view letters =
        code[kMonthLetters] == ' ' ? code.substr(0, kMonthLetters) : code;
    char dayText[8];
    std::snprintf(dayText, sizeof dayText, "%02u", unsigned{day});
    char yearText[8];
    std::snprintf(yearText, sizeof yearText, " %04d", kBaseYear + year);
    return std::string(dayText) + ' ' + std::string(letters) + yearText;
}

std::string FormatHartDate(std::uint8_t day, std::uint8_t month, std::uint8_t year) {
    return FormatHartDate(day, month, year, kv::rc::ProgramMonthCodes());
}

std::optional<HartDate> ParseHartDate(std::string_view text, std::string_view monthCodes) {
    DateReader reader(text);
    reader.SkipBlanks();
    const auto day = reader.Number();
    if (!day || *day < 1 || *day > kMaxDay) {
        return std::nullopt;
    }
    reader.SkipBlanks();
    std::optional<unsigned> month;
    if (reader.Take('/')) {
        reader.SkipBlanks();
        month = reader.Number();
        if (!month || *month > kMonthsPerYear || !reader.SkipPastSlash()) {
            return std::nullopt;
        }
    } else {
        month = reader.MonthName(monthCodes);
        if (!month) {
            return std::nullopt;
        }
    }
    reader.SkipBlanks();
    const auto year = FullYear(reader.Number());
    if (!year || *month < 1 || static_cast<int>(*day) > DaysInMonth(*year, *month)) {
        return std::nullopt;
    }
    return HartDate{static_cast<std::uint8_t>(*day), static_cast<std::uint8_t>(*month),
                    static_cast<std::uint8_t>(*year - kBaseYear)};
}

std::optional<HartDate> ParseHartDate(std::string_view text) {
    return ParseHartDate(text, kv::rc::ProgramMonthCodes());
}

}  // namespace kv::devframework
