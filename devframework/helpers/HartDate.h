#pragma once
// HART dates as the pages and dialogs show and read them. A HART date is three bytes: day,
// month and year - 1900. The month names come from a month-code text: 13 entries of 4
// characters (January to December, then the unknown month), each three capital letters and a
// blank or a fourth capital letter; the overloads without it use the program's text library.
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::devframework {

struct HartDate {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;  // years since 1900

    friend bool operator==(const HartDate&, const HartDate&) = default;
};

// "05 JAN 2009": the day with at least two digits, the month's letters and year + 1900. A month
// above 13 is taken as the day when the day could be a month (day and month came swapped),
// otherwise it is the unknown month; a month of 0 is the unknown month too.
std::string FormatHartDate(std::uint8_t day, std::uint8_t month, std::uint8_t year,
                           std::string_view monthCodes);
std::string FormatHartDate(std::uint8_t day, std::uint8_t month, std::uint8_t year);

// Reads "day/month/year" or "day monthname year" (blanks allowed before each part, no separator
// needed around the name), with a year of two digits (0-70: 2000-2070, 71-99: 1971-1999) or
// four (1900-2155). Empty unless the date exists in the calendar.
std::optional<HartDate> ParseHartDate(std::string_view text, std::string_view monthCodes);
std::optional<HartDate> ParseHartDate(std::string_view text);

}  // namespace kv::devframework
