/*
 * Converts between the three bytes of a date (day, month, years since 1900) and text such as "05
 * MAR 2024". Parsing moves one DateReader through day, month and year, each step leaving the
 * position where the next begins. A bad part does not stop the walk: it gets a marker value, so
 * all three outputs are set, and the result tells whether the whole text was valid.
 */
#include "kv/hartcmds/values/CJVP2Util.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "kv/hartcmds/support/StringPrintf.h"

namespace {

// Months 1 to 12, then the mark of an invalid month. A blank fourth character means a
// three-letter name.
constexpr std::array<const char*, 13> kMonthNames = {"JAN ", "FEB ", "MAR ", "APR ", "MAY ",
                                                     "JUN ", "JUL ", "AUG ", "SEP ", "OCT ",
                                                     "NOV ", "DEC ", "XXXX"};
constexpr int kInvalidMonth = 13;
constexpr int kLastMonth = 12;
constexpr int kLastDay = 31;
constexpr int kBaseYear = 1900;
// The year is one byte, so the range ends at 2155.
constexpr int kLastYear = kBaseYear + 255;
// Year byte of a missing or unusable year.
constexpr std::uint8_t kBadYearByte = 148;
// Two-digit years up to this one are in this century, later ones in the last.
constexpr int kLastYearOf2000s = 70;
constexpr int kLastTwoDigitYear = 99;
// Blanks are skipped only within the first characters, as dates are short.
constexpr std::size_t kSkipLimit = 16;
// Larger numbers of digits are all equally wrong; the cap keeps the sum from overflowing.
constexpr int kNumberCap = 100000;

// Only views the text, which must outlive the reader.
class DateReader {
public:
    explicit DateReader(std::string_view text) : m_text(text) {}

    void SkipBlanks() {
        while (m_pos < kSkipLimit && Peek() == ' ') {
            ++m_pos;
        }
    }
    void SkipAllBlanks() {
        while (Peek() == ' ') {
            ++m_pos;
        }
    }
    // The zero returned past the end is no digit, blank or slash, so loops that test for one of
    // these stop there without a check of their own.
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    bool AtDigit() const { return std::isdigit(static_cast<unsigned char>(Peek())) != 0; }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    void Advance(std::size_t n) { m_pos += n; }

    int ReadNumber() {
        int value = 0;
        while (AtDigit()) {
            // Capped digits are still consumed, so the position ends behind the whole number.
            value = std::min(kNumberCap, value * 10 + (Peek() - '0'));
            ++m_pos;
        }
        return value;
    }

    // Moves past the next '/' within the first characters, or to where the search stopped.
    void SkipPastSlash() {
        while (m_pos < kSkipLimit && !AtEnd() && Peek() != '/') {
            ++m_pos;
        }
        if (Peek() == '/') {
            ++m_pos;
        }
    }

    // The month whose name starts here (1..12), or 0.
    int MonthName() const {
        // The min keeps the unsigned subtraction from wrapping if the position is past the end.
        if (m_text.size() - std::min(m_pos, m_text.size()) < 3) {
            return 0;
        }
        for (int month = 1; month <= kLastMonth; ++month) {
            const char* name = kMonthNames[static_cast<std::size_t>(month - 1)];
            bool same = true;
            for (std::size_t i = 0; i < 3; ++i) {
                same =
                    same && std::toupper(static_cast<unsigned char>(m_text[m_pos + i])) == name[i];
            }
            if (same) {
                return month;
            }
        }
        return 0;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// 24 becomes 2024 and 71 becomes 1971. A number such as 100 stays as it is and fails the caller's
// range check.
int FullYear(int year) {
    if (year <= kLastYearOf2000s) {
        return 2000 + year;
    }
    if (year <= kLastTwoDigitYear) {
        return kBaseYear + year;
    }
    return year;
}

}  // namespace

CJVP2Util::~CJVP2Util() = default;

std::string CJVP2Util::FormatHartDate(std::uint8_t day, std::uint8_t month, std::uint8_t year) {
    // A month above 13 may be a swapped pair: day 5 with month 20 prints as 20 MAY. If the day
    // cannot be a month either, the month prints as XXXX.
    if (month > kInvalidMonth) {
        if (day <= kLastMonth) {
            std::swap(day, month);
        } else {
            month = kInvalidMonth;
        }
    }
    // Month 0 has no entry and would index before the array, so it takes the invalid mark.
    const char* name =
        kMonthNames[static_cast<std::size_t>(month == 0 ? kInvalidMonth : month) - 1];
    std::string text = kv::hartcmds::StringPrintf("%02d %c%c%c", day, name[0], name[1], name[2]);
    if (name[3] != ' ') {
        text += name[3];
    }
    return text + kv::hartcmds::StringPrintf(" %04d", kBaseYear + year);
}

bool CJVP2Util::ParseHartDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                              const char* text) {
    DateReader reader(text != nullptr ? text : "");
    bool valid = true;

    reader.SkipBlanks();
    const int dayNumber = reader.AtDigit() ? reader.ReadNumber() : 0;
    const bool dayValid = dayNumber >= 1 && dayNumber <= kLastDay;
    day = static_cast<std::uint8_t>(dayValid ? dayNumber : 0);
    valid = valid && dayValid;

    reader.SkipBlanks();
    int monthNumber = kInvalidMonth;
    if (reader.Peek() == '/') {
        reader.Advance(1);
        reader.SkipBlanks();
        if (reader.AtDigit()) {
            const int number = reader.ReadNumber();
            monthNumber = number <= kLastMonth ? number : kInvalidMonth;
        }
        // Runs even when no month number was found, so "5/x/2024" still yields its year.
        reader.SkipPastSlash();
    } else if (const int named = reader.MonthName(); named != 0) {
        monthNumber = named;
        // Only three letters are consumed: "5 MARCH 2024" stops at "CH", finds no year and is
        // invalid.
        reader.Advance(3);
    }
    month = static_cast<std::uint8_t>(monthNumber);
    valid = valid && monthNumber != kInvalidMonth;

    reader.SkipBlanks();
    // Noted before reading, because a missing number reads as 0, which FullYear would turn into
    // 2000.
    const bool hasYear = reader.AtDigit();
    const int fullYear = FullYear(reader.ReadNumber());
    reader.SkipAllBlanks();
    // Text after the year makes the date invalid, but the year byte is still filled from the
    // number read.
    valid = valid && reader.AtEnd();

    const bool yearValid = hasYear && fullYear >= kBaseYear && fullYear <= kLastYear;
    year = yearValid ? static_cast<std::uint8_t>(fullYear - kBaseYear) : kBadYearByte;
    return valid && yearValid;
}
