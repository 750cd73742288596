/*
 * Turns the three bytes of a HART date into text and typed text back into the bytes. Formatting
 * always yields a text and falls back to the unknown month, while parsing walks a DateReader from
 * left to right and gives nothing for a date that does not exist.
 */
#include "helpers/HartDate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "helpers/HartDateReader.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::devframework {

namespace {

using namespace date_reading;


bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table.
int DaysInMonth(int year, unsigned month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string FormatHartDate(std::uint8_t day, std::uint8_t month, std::uint8_t year,
                           std::string_view monthCodes) {
    // Day 5 with month 20 becomes day 20, MAY. A day of 0 swapped in gives month 0, so the test
    // for 0 has to follow.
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
        // A month of 0 gets past this test and is refused below, together with the day.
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
    // The order matters: the year decides on 29 February, and month 0 must be ruled out before
    // DaysInMonth uses it.
    if (!year || *month < 1 || static_cast<int>(*day) > DaysInMonth(*year, *month)) {
        return std::nullopt;
    }
    // FullYear keeps the year within 1900 to 2155, so the difference of 0 to 255 fits the byte.
    return HartDate{static_cast<std::uint8_t>(*day), static_cast<std::uint8_t>(*month),
                    static_cast<std::uint8_t>(*year - kBaseYear)};
}

std::optional<HartDate> ParseHartDate(std::string_view text) {
    return ParseHartDate(text, kv::rc::ProgramMonthCodes());
}

}  // namespace kv::devframework
