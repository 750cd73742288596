/*
 * Converts variants between kinds in the manner of the Windows VariantChangeType, and calendar
 * times to and from OLE dates. KvVariantChangeType checks the target kind, then Convert picks a
 * route: a copy, the error pair, text, or a number. Numeric routes pass through Number, which
 * ReadNumber fills from the source and NumberTo narrows to the target with range checks. Dates go
 * through a day number counted from 1 January 1970, which the calendar helpers and the OLE helpers
 * share.
 */
#include "kv/platform/KvVariant.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "kv/platform/KvComError.h"

namespace {

using kv::platform::DateTime;

// OLE dates cover 1 January 100 (day -657434) to 31 December 9999 (day 2958465).
constexpr double kFirstOleDay = -657434.0;
constexpr double kLastOleDay = 2958465.0;
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;
// Day number of 30 December 1899, the OLE day 0, counted from 1 January 1970.
constexpr std::int64_t kOleEpochUnixDay = -25569;
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr double kR4Max = 3.402823466e38;
// Significant digits of a number written as text, as VarBstrFromR8 / VarBstrFromR4 write them.
constexpr int kR8TextDigits = 15;
constexpr int kR4TextDigits = 7;
// An exponent this large already decides overflow or zero; the cap keeps the sum from wrapping.
constexpr long kExponentCap = 100'000;
constexpr std::string_view kBlanks = " \t\r\n\v\f";

bool IsIntegerKind(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
            return true;
        default:
            return false;
    }
}

// Kinds accepted as a conversion target. Arrays are known only with integer or VT_R4 elements, so
// an array of VT_R8 or VT_BSTR is refused.
bool IsKnownKind(VARTYPE vt) {
    if ((vt & VT_ARRAY) != 0) {
        const auto element = static_cast<VARTYPE>(vt & ~VT_ARRAY);
        return IsIntegerKind(element) || element == VT_R4;
    }
    switch (vt) {
        case VT_EMPTY:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_ERROR:
        case VT_BOOL:
            return true;
        default:
            return IsIntegerKind(vt);
    }
}

// Text of blanks alone gives an empty view; without that test substr would be called with npos and
// throw.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// ---- calendar ---------------------------------------------------------------------------------

struct CivilDate {
    int year;
    int month;
    int day;
};

// Day number (0 = 1 January 1970) of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, so a leap day falls at the end of its year and January and
    // February belong to the year before.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    // Division truncates towards zero; taking off 399 first makes it round down for negative
    // years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;  // March = 0
    // (153 * m + 2) / 5 is the number of days before month m counted from March: April, m = 1,
    // gives 155 / 5 = 31.
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. For 1 March 2000 the era is 5 and dayOfEra 0, so the
    // result is 5 * 146097 - 719468 = 11017.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, with the same shift to years that start in March.
CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year too far.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    // Shifted months 10 and 11 are January and February, which is why the year gains 1 below when
    // month is 2 or less.
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// The order of the tests matters: the month is checked before DaysInMonth uses it as an index.
bool IsValid(const DateTime& t) {
    return t.year >= kFirstYear && t.year <= kLastYear && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < 24 &&
           t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 && t.millisecond >= 0 &&
           t.millisecond < 1000;
}

// Splits an OLE date into its calendar day number (0 = 1 January 1970) and the time of day in
// `unitsPerDay` steps, rounded; a time that rounds up to midnight moves to the next day. A
// negative OLE date counts its day backwards but its time forwards (-1.25 is 29 December 1899,
// 06:00).
bool SplitOleDate(DATE date, std::int64_t unitsPerDay, std::int64_t& day, std::int64_t& units) {
    // Written as a negated range so that NaN is refused, before the cast to an integer below. The
    // margin of one day lets in the times of the first and last days, such as -657434.75, which is
    // 18:00 on 1 January 100.
    if (!(date > kFirstOleDay - 1.0 && date < kLastOleDay + 1.0)) {
        return false;
    }
    const double whole = std::trunc(date);
    day = static_cast<std::int64_t>(whole) + kOleEpochUnixDay;
    units = std::llround(std::fabs(date - whole) * static_cast<double>(unitsPerDay));
    // In seconds, -1.999999 gives 86399.91, rounded to 86400: units becomes 0 and the day moves on
    // from 29 to 30 December 1899.
    if (units >= unitsPerDay) {
        units -= unitsPerDay;
        ++day;
    }
    // Checked after the carry, since a time rounded up on 31 December 9999 lands in the year
    // 10000.
    const int year = CivilFromDays(day).year;
    return year >= kFirstYear && year <= kLastYear;
}

// ---- texts ------------------------------------------------------------------------------------

// Order of the leading significant digit of a mantissa text ("123.4" -> 3, "0.0012" -> -2).
long DecimalOrder(std::string_view mantissa) {
    // Without a point the find gives npos, and min places the point after the last digit.
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) {
        return 0;
    }
    return first < point ? static_cast<long>(point - first) : -static_cast<long>(first - point - 1);
}

// Reads the digits of an exponent; false when there are none.
bool ReadExponent(std::string_view text, std::size_t& pos, long& exponent) {
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t start = pos;
    exponent = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        exponent = std::min(exponent * 10 + (text[pos] - '0'), kExponentCap);
    }
    if (negative) {
        exponent = -exponent;
    }
    // A sign with no digit after it, as in "1e+", is refused.
    return pos > start;
}

// A number text by the rules in the header. The syntax is checked here because from_chars
// would also take "inf", "nan" and other forms Windows refuses.
HRESULT ParseNumberText(std::string_view text, double& value) {
    // The sign is taken off by hand because from_chars does not accept a leading '+'. A second
    // sign then fails the digit test.
    std::string_view body = Trim(text);
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    std::size_t pos = 0;
    std::size_t digits = 0;
    for (; pos < body.size() && (IsDigit(body[pos]) || body[pos] == '.'); ++pos) {
        // Digits are counted apart from points, so "5." and ".5" pass while "." alone does not.
        digits += IsDigit(body[pos]) ? 1 : 0;
    }
    const std::string_view mantissa = body.substr(0, pos);
    if (digits == 0 || std::count(mantissa.begin(), mantissa.end(), '.') > 1) {
        return DISP_E_TYPEMISMATCH;
    }
    long exponent = 0;
    if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
        ++pos;
        if (!ReadExponent(body, pos, exponent)) {
            return DISP_E_TYPEMISMATCH;
        }
    }
    if (pos != body.size()) {
        return DISP_E_TYPEMISMATCH;
    }
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
    // from_chars reports too large and too small alike, and the decimal order tells them apart:
    // "1e400" has order 1 + 400 and overflows, while "1e-400" has order 1 - 400 and becomes zero.
    if (error == std::errc::result_out_of_range) {
        if (DecimalOrder(mantissa) + exponent > 0) {
            return DISP_E_OVERFLOW;
        }
        magnitude = 0.0;
    } else if (error != std::errc{} || end != body.data() + body.size()) {
        return DISP_E_TYPEMISMATCH;
    }
    value = negative ? -magnitude : magnitude;
    return S_OK;
}

// Writes at most `digits` significant digits, in plain or exponent form as printf's %g would
// choose: with 15 digits, 1e20 becomes "1E+20".
std::string FormatReal(double value, int digits) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, digits);
    std::string text(buffer.data(), result.ptr);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

// Writes month/day/year, followed by the time unless it is midnight. 2.5 becomes "01/01/1900
// 12:00:00". A date out of range gives nullopt.
std::optional<std::string> FormatDate(DATE date) {
    std::int64_t day = 0;
    std::int64_t seconds = 0;
    if (!SplitOleDate(date, kSecondsPerDay, day, seconds)) {
        return std::nullopt;
    }
    const CivilDate civil = CivilFromDays(day);
    std::array<char, 40> buffer{};
    const auto hms = [&](int offset) {
        return std::snprintf(buffer.data() + offset,
                             buffer.size() - static_cast<std::size_t>(offset), "%02d:%02d:%02d",
                             static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                             static_cast<int>(seconds % 60));
    };
    // Day 0 stands for a time without a date, so only the time is written, even at midnight.
    if (day == kOleEpochUnixDay) {
        hms(0);
    } else {
        const int length = std::snprintf(buffer.data(), buffer.size(), "%02d/%02d/%04d",
                                         civil.month, civil.day, civil.year);
        if (seconds != 0) {
            // Overwrites the terminator of the date text; hms then writes the time after it with a
            // terminator of its own.
            buffer[static_cast<std::size_t>(length)] = ' ';
            hms(length + 1);
        }
    }
    return std::string(buffer.data());
}

// Reads 1 to maxDigits decimal digits.
bool ReadField(std::string_view& text, std::size_t maxDigits, int& value) {
    std::size_t count = 0;
    value = 0;
    // The digit limit keeps the value within an int and leaves further digits in the text: a year
    // of "20245" is read as 2024 with "5" left over, which the caller must deal with.
    while (count < text.size() && count < maxDigits && IsDigit(text[count])) {
        value = value * 10 + (text[count] - '0');
        ++count;
    }
    text.remove_prefix(count);
    return count > 0;
}

// Takes the character off only when it matches, so a caller can also use it to test for an
// optional part.
bool ReadChar(std::string_view& text, char c) {
    if (text.empty() || text[0] != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// Checks the form and the first year only; days and months out of range are caught later, by
// DateTimeToOleDate.
bool ReadCalendarDate(std::string_view& text, DateTime& t) {
    constexpr std::size_t kYearDigits = 4;
    return ReadField(text, 2, t.month) && ReadChar(text, '/') && ReadField(text, 2, t.day) &&
           ReadChar(text, '/') && ReadField(text, kYearDigits, t.year) && t.year >= kFirstYear;
}

bool ReadTimeOfDay(std::string_view& text, DateTime& t) {
    if (!ReadField(text, 2, t.hour) || !ReadChar(text, ':') || !ReadField(text, 2, t.minute)) {
        return false;
    }
    // Seconds may be missing, but a second colon must be followed by them.
    return !ReadChar(text, ':') || ReadField(text, 2, t.second);
}

HRESULT ParseDateText(std::string_view text, DATE& date) {
    std::string_view rest = Trim(text);
    DateTime t;
    // A slash anywhere makes the date part compulsory; without one the text is read as a time and
    // the date fields keep their DateTime defaults.
    if (rest.find('/') != std::string_view::npos) {
        if (!ReadCalendarDate(rest, t)) {
            return DISP_E_TYPEMISMATCH;
        }
        rest = Trim(rest);
    }
    if (!rest.empty() && !ReadTimeOfDay(rest, t)) {
        return DISP_E_TYPEMISMATCH;
    }
    // Refuses leftover text, and through the validity check also fields such as hour 25 or 30
    // February.
    return rest.empty() && kv::platform::DateTimeToOleDate(t, date) ? S_OK : DISP_E_TYPEMISMATCH;
}

// Folds only the letters A to Z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// ---- numbers ----------------------------------------------------------------------------------

// A source value on its way to the target: integers stay exact, the rest is a double.
struct Number {
    bool whole = true;
    std::int64_t integer = 0;
    double real = 0.0;

    double AsDouble() const { return whole ? static_cast<double>(integer) : real; }
    bool IsZero() const { return whole ? integer == 0 : real == 0.0; }
};

Number Whole(std::int64_t v) {
    return {true, v, 0.0};
}
Number Real(double v) {
    return {false, 0, v};
}

// On failure n must not be used: a bad text still stores 0 in it. Arrays and VT_ERROR have no
// numeric reading here.
HRESULT ReadNumber(const KvVariant& src, Number& n) {
    switch (src.Type()) {
        case VT_EMPTY:
            n = Whole(0);
            return S_OK;
        case VT_I1:
            n = Whole(src.I1());
            return S_OK;
        case VT_UI1:
            n = Whole(src.UI1());
            return S_OK;
        case VT_I2:
            n = Whole(src.I2());
            return S_OK;
        case VT_UI2:
            n = Whole(src.UI2());
            return S_OK;
        case VT_I4:
            n = Whole(src.I4());
            return S_OK;
        case VT_UI4:
            n = Whole(src.UI4());
            return S_OK;
        case VT_BOOL:
            n = Whole(src.Bool());
            return S_OK;
        case VT_R4:
            n = Real(src.R4());
            return S_OK;
        case VT_R8:
            n = Real(src.R8());
            return S_OK;
        case VT_DATE:
            n = Real(src.Date());
            return S_OK;
        case VT_BSTR: {
            double value = 0.0;
            const HRESULT hr = ParseNumberText(src.Bstr(), value);
            n = Real(value);
            return hr;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is
// odd, so the result is -2.
double RoundHalfEven(double v) {
    const double below = std::floor(v);
    const double fraction = v - below;
    if (fraction < 0.5) {
        return below;
    }
    if (fraction > 0.5) {
        return below + 1.0;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

template <class T>
HRESULT StoreInteger(const Number& n, KvVariant& out) {
    using Limits = std::numeric_limits<T>;
    // Whole numbers are range-checked as integers, with no rounding.
    if (n.whole) {
        if (!std::in_range<T>(n.integer)) {
            return DISP_E_OVERFLOW;
        }
        out = KvVariant(static_cast<T>(n.integer));
        return S_OK;
    }
    // Rounds before the range test, so for a std::uint8_t 255.4 is stored as 255, while 255.5
    // rounds to 256 and overflows, and -0.5 rounds to zero and fits.
    const double rounded = RoundHalfEven(n.real);
    // Written so that NaN fails the test too.
    if (!(rounded >= static_cast<double>(Limits::min()) &&
          rounded <= static_cast<double>(Limits::max()))) {
        return DISP_E_OVERFLOW;
    }
    out = KvVariant(static_cast<T>(rounded));
    return S_OK;
}

// The result replaces out only on success; each refused value returns before the assignment.
HRESULT NumberTo(const Number& n, VARTYPE vt, KvVariant& out) {
    switch (vt) {
        case VT_I1:
            return StoreInteger<std::int8_t>(n, out);
        case VT_UI1:
            return StoreInteger<std::uint8_t>(n, out);
        case VT_I2:
            return StoreInteger<std::int16_t>(n, out);
        case VT_UI2:
            return StoreInteger<std::uint16_t>(n, out);
        case VT_I4:
            return StoreInteger<std::int32_t>(n, out);
        case VT_UI4:
            return StoreInteger<std::uint32_t>(n, out);
        case VT_R4:
            if (std::fabs(n.AsDouble()) > kR4Max) {
                return DISP_E_OVERFLOW;
            }
            out = KvVariant(static_cast<float>(n.AsDouble()));
            return S_OK;
        case VT_R8:
            out = KvVariant(n.AsDouble());
            return S_OK;
        case VT_BOOL:
            out = KvVariant::FromBool(!n.IsZero());
            return S_OK;
        case VT_DATE:
            // The same limits as in SplitOleDate, again written so that NaN is refused.
            if (!(n.AsDouble() > kFirstOleDay - 1.0 && n.AsDouble() < kLastOleDay + 1.0)) {
                return DISP_E_OVERFLOW;
            }
            out = KvVariant::FromDate(n.AsDouble());
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// BOOL to an integer kind is a plain cast: VARIANT_TRUE becomes all bits set.
KvVariant WrapBool(VARIANT_BOOL b, VARTYPE vt) {
    // VARIANT_TRUE becomes 255 as VT_UI1, where the range check in StoreInteger would refuse a
    // negative number.
    switch (vt) {
        case VT_I1:
            return KvVariant(static_cast<std::int8_t>(b));
        case VT_UI1:
            return KvVariant(static_cast<std::uint8_t>(b));
        case VT_I2:
            return KvVariant(static_cast<std::int16_t>(b));
        case VT_UI2:
            return KvVariant(static_cast<std::uint16_t>(b));
        case VT_I4:
            return KvVariant(static_cast<std::int32_t>(b));
        // Convert calls this for integer kinds only, so what is left here is VT_UI4.
        default:
            return KvVariant(static_cast<std::uint32_t>(b));
    }
}

// ---- conversions by target --------------------------------------------------------------------

HRESULT ToText(const KvVariant& src, KvVariant& out) {
    std::string text;
    switch (src.Type()) {
        case VT_EMPTY:
            break;
        case VT_I1:
            // to_string takes the 8-bit value as an int, so it writes digits and not a character.
            text = std::to_string(src.I1());
            break;
        case VT_UI1:
            text = std::to_string(src.UI1());
            break;
        case VT_I2:
            text = std::to_string(src.I2());
            break;
        case VT_UI2:
            text = std::to_string(src.UI2());
            break;
        case VT_I4:
            text = std::to_string(src.I4());
            break;
        case VT_UI4:
            text = std::to_string(src.UI4());
            break;
        case VT_BOOL:
            text = src.Bool() != VARIANT_FALSE ? "-1" : "0";
            break;
        case VT_R4:
            text = FormatReal(src.R4(), kR4TextDigits);
            break;
        case VT_R8:
            text = FormatReal(src.R8(), kR8TextDigits);
            break;
        case VT_DATE: {
            auto formatted = FormatDate(src.Date());
            if (!formatted) {
                return DISP_E_OVERFLOW;
            }
            text = std::move(*formatted);
            break;
        }
        // The bytes become the characters of the text unchanged, one for one and zeros included.
        // Other arrays have no text form.
        case VT_ARRAY | VT_UI1: {
            const auto& bytes = src.Array<std::uint8_t>();
            text.assign(bytes.begin(), bytes.end());
            break;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
    out = KvVariant(std::move(text));
    return S_OK;
}

HRESULT FromText(const std::string& text, VARTYPE vt, KvVariant& out) {
    if (vt == VT_DATE) {
        DATE date = 0.0;
        const HRESULT hr = ParseDateText(text, date);
        if (SUCCEEDED(hr)) {
            out = KvVariant::FromDate(date);
        }
        return hr;
    }
    // Must come before the general refusal of arrays below, as bytes are the one array kind that
    // text converts to.
    if (vt == (VT_ARRAY | VT_UI1)) {
        out = KvVariant(std::vector<std::uint8_t>(text.begin(), text.end()));
        return S_OK;
    }
    // These two words are tried first because the number parser would refuse them. Other texts go
    // on as numbers, so "2" gives true and "0" false.
    if (vt == VT_BOOL && (EqualsNoCase(Trim(text), "true") || EqualsNoCase(Trim(text), "false"))) {
        out = KvVariant::FromBool(EqualsNoCase(Trim(text), "true"));
        return S_OK;
    }
    if ((vt & VT_ARRAY) != 0) {
        return DISP_E_TYPEMISMATCH;
    }
    Number n;
    // Wraps the text in a variant so that it takes the same path through ReadNumber as the other
    // sources. "300" to VT_UI1 thus parses, then overflows in NumberTo.
    const HRESULT hr = ReadNumber(KvVariant(text), n);
    return FAILED(hr) ? hr : NumberTo(n, vt, out);
}

// VT_ERROR converts only to and from VT_I4, with the value carried over as it is; not even text is
// accepted.
HRESULT ConvertError(const KvVariant& src, VARTYPE vt, KvVariant& out) {
    if (src.Type() == VT_ERROR && vt == VT_I4) {
        out = KvVariant(static_cast<std::int32_t>(src.Scode()));
        return S_OK;
    }
    if (src.Type() == VT_I4 && vt == VT_ERROR) {
        out = KvVariant::FromError(src.I4());
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// The order of the tests carries rules: the error test stands before the text tests so that errors
// never become text, and the text tests stand before the array test so that byte arrays can still
// convert to and from text.
HRESULT Convert(const KvVariant& src, VARTYPE vt, KvVariant& out) {
    if (src.Type() == vt) {
        out = src;
        return S_OK;
    }
    // Leaves out as it came; KvVariantChangeType passes a newly made variant, which is the empty
    // result wanted here.
    if (vt == VT_EMPTY) {
        return S_OK;
    }
    if (src.Type() == VT_ERROR || vt == VT_ERROR) {
        return ConvertError(src, vt, out);
    }
    if (vt == VT_BSTR) {
        return ToText(src, out);
    }
    if (src.Type() == VT_BSTR) {
        return FromText(src.Bstr(), vt, out);
    }
    if (src.IsArray() || (vt & VT_ARRAY) != 0) {
        return DISP_E_TYPEMISMATCH;
    }
    // Handled before the numeric path, whose range check would refuse VARIANT_TRUE for the
    // unsigned kinds.
    if (src.Type() == VT_BOOL && IsIntegerKind(vt)) {
        out = WrapBool(src.Bool(), vt);
        return S_OK;
    }
    Number n;
    const HRESULT hr = ReadNumber(src, n);
    return FAILED(hr) ? hr : NumberTo(n, vt, out);
}

}  // namespace

KvVariant KvVariant::FromBool(bool value) {
    return KvVariant(VT_BOOL, value ? VARIANT_TRUE : VARIANT_FALSE);
}

KvVariant KvVariant::FromDate(DATE value) {
    return KvVariant(VT_DATE, value);
}

KvVariant KvVariant::FromError(HRESULT scode) {
    return KvVariant(VT_ERROR, scode);
}

// Names both kinds by their numbers, the one held and the one asked for.
void KvVariant::ThrowTypeMismatch(VARTYPE wanted) const {
    throw KvComError(DISP_E_TYPEMISMATCH, "KvVariant of VARTYPE " + std::to_string(m_vt) +
                                              " read as VARTYPE " + std::to_string(wanted));
}

HRESULT KvVariantChangeType(KvVariant& dest, const KvVariant& src, VARTYPE vt) {
    if (!IsKnownKind(vt)) {
        return DISP_E_BADVARTYPE;
    }
    // Converts into a separate variant, so dest keeps its value on failure and may be the same
    // object as src.
    KvVariant result;
    const HRESULT hr = Convert(src, vt, result);
    if (SUCCEEDED(hr)) {
        dest = std::move(result);
    }
    return hr;
}

namespace kv::platform {

// Leaves date untouched when a field is out of range.
bool DateTimeToOleDate(const DateTime& time, DATE& date) {
    if (!IsValid(time)) {
        return false;
    }
    const std::int64_t day = DaysFromCivil(time.year, time.month, time.day) - kOleEpochUnixDay;
    const std::int64_t ms =
        ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 + time.millisecond;
    const double fraction = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    // Before day 0 the fraction is subtracted, because the time still counts forwards: 06:00 on 29
    // December 1899 is day -1 with fraction 0.25, giving -1.25.
    date = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    return true;
}

// The inverse of DateTimeToOleDate, rounded to the nearest millisecond. On failure time is left
// untouched.
bool OleDateToDateTime(DATE date, DateTime& time) {
    std::int64_t day = 0;
    std::int64_t ms = 0;
    if (!SplitOleDate(date, kMsPerDay, day, ms)) {
        return false;
    }
    const CivilDate civil = CivilFromDays(day);
    time.year = civil.year;
    time.month = civil.month;
    time.day = civil.day;
    // ms is below one day after SplitOleDate, so the hour stays within 0 to 23 without a remainder
    // step.
    time.hour = static_cast<int>(ms / 3'600'000);
    time.minute = static_cast<int>(ms / 60'000 % 60);
    time.second = static_cast<int>(ms / 1000 % 60);
    time.millisecond = static_cast<int>(ms % 1000);
    return true;
}

}  // namespace kv::platform
