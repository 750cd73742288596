/*
 * Reads a typed date in one left-to-right pass: day, month, then year. A part that cannot be read
 * gets its marker value and reading goes on, so a refused text can still leave real values in the
 * other bytes. The shorter overload supplies the program's own month codes.
 */
#include "hart/LooseHartDate.h"

#include "helpers/HartDateReader.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

namespace reading = kv::devframework::date_reading;

constexpr std::uint8_t kUnreadDay = 0;

}  // namespace

int ParseLooseHartDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                       std::string_view text, std::string_view monthCodes) {
    bool valid = true;
    reading::DateReader reader(text);
    reader.SkipBlanks();
    const auto typedDay = reader.Number();
    day = kUnreadDay;
    // Tests only the upper bound, before the value is narrowed to a byte; a typed 0 passes.
    if (typedDay && *typedDay <= reading::kMaxDay) {
        day = static_cast<std::uint8_t>(*typedDay);
    } else {
        valid = false;
    }
    reader.SkipBlanks();
    std::optional<unsigned> typedMonth;
    if (reader.Take('/')) {
        reader.SkipBlanks();
        typedMonth = reader.Number();
        // A typed 13 is dropped here; kept, it would equal the unknown-month mark and yet count as
        // valid.
        if (typedMonth && *typedMonth > reading::kMonthsPerYear) {
            typedMonth.reset();
        }
        reader.SkipPastSlash();
    } else {
        typedMonth = reader.MonthName(monthCodes);
    }
    month = reading::kUnknownMonth;
    if (typedMonth) {
        month = static_cast<std::uint8_t>(*typedMonth);
    } else {
        valid = false;
    }
    reader.SkipBlanks();
    const std::optional<int> fullYear = reading::FullYear(reader.Number());
    if (!fullYear) {
        year = kUnreadYearByte;
        return 0;
    }
    // The years 1900 to 2155 give 0 to 255 and so fit the byte: 2024 is stored as 124.
    year = static_cast<std::uint8_t>(*fullYear - reading::kBaseYear);
    return valid ? 1 : 0;
}

int ParseLooseHartDate(std::uint8_t& day, std::uint8_t& month, std::uint8_t& year,
                       std::string_view text) {
    return ParseLooseHartDate(day, month, year, text, kv::rc::ProgramMonthCodes());
}

}  // namespace kv::appkit
