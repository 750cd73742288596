#pragma once
// The looser reading of a typed HART date that Orlent 38900 and Orlent JVP2 share. Unlike the
// framework's ParseHartDate it has no calendar check (a 31st of February, day 0 and month 0
// pass) and it always writes the three date bytes, also for a text it refuses: day 0 for a day
// it cannot read, month 13 for a month, year byte 148 for a year. Pure functions; any thread.

#include <cstdint>
#include <string_view>

namespace kv::appkit {

// The year byte written when the text holds no year of 1900 to 2155.
inline constexpr std::uint8_t kUnreadYearByte = 148;

// Reads "dd/mm/yy", "dd/mm/yyyy" or "dd Mon yyyy" with the month codes (4 characters a month,
// January first; a code ending in a blank matches on its first three letters). 1 when the text is
// a date, else 0.
int ParseLooseHartDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                       std::string_view text, std::string_view monthCodes);
// The same with the month codes of the program's text library.
int ParseLooseHartDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                       std::string_view text);

}  // namespace kv::appkit
