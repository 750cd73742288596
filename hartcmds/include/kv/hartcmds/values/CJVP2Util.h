#pragma once
// HART dates as text. A HART date is three bytes: day, month (1..12) and year - 1900. It shows
// as a two-digit day, a three-letter month and a four-digit year ("05 MAY 2011"); an invalid
// month shows as "XXXX". Stateless.

#include <cstdint>
#include <string>

class CJVP2Util {
public:
    virtual ~CJVP2Util();

    // A month above 13 with a day of 12 or less was stored month first and is swapped back.
    static std::string FormatHartDate(std::uint8_t day, std::uint8_t month, std::uint8_t year);
    // Reads "05 MAY 2011", "5 may 11", "5/5/11" or "05/05/2011". Always fills the three bytes:
    // a missing or bad day gives 0, a bad month 13, a missing or bad year 148 (2048). True only
    // for a valid date with nothing but blanks after it (days are not checked against months).
    static bool ParseHartDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                              const char* text);
};
