/*
 * Prints one value through a printf format that need not match the value's type. The format is
 * parsed and rebuilt so that its single conversion takes a known C++ type, then the value is
 * converted to that type and handed to snprintf. A format with two conversions, an unsupported
 * letter or a mix of text and number is refused before printf sees it. FormatValue then tries the
 * fallback, and the result is empty if that is null or refused too. Nothing is kept between calls.
 */
#include "kv/hartcmds/support/ValueFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "kv/hartcmds/support/ClassicLocaleScope.h"

namespace kv::hartcmds {

namespace {

// Widths and precisions beyond this are refused: an element is a short text, and a huge width
// would only produce a huge string.
constexpr std::size_t kMaxWidthDigits = 3;

// Decides the argument type printf is given: long long, int, double or a C string.
enum class ConvClass { Integer, Char, Floating, Text };

// Counts the h marks of a conversion. They are applied to the value itself, because the rebuilt
// integer conversion carries "ll" instead.
enum class SizeMark { None, Short, Byte };

// The one conversion of a format, rebuilt so that printf gets exactly the argument it expects.
struct ParsedFormat {
    std::string rebuilt;  // the whole format with the conversion in its final form
    bool hasConversion = false;
    ConvClass convClass = ConvClass::Integer;
    // True for d and i alone; PrintInteger uses it to choose between sign and zero extension.
    bool signedConv = false;
    SizeMark sizeMark = SizeMark::None;
};

bool IsOneOf(char c, const char* set) {
    // strchr also finds the terminator of set, so without the first test the end of a format would
    // count as a match and the scanning loops would run past it.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// Copies the digits at format[pos] into out; false when there are too many.
bool TakeDigits(const char* format, std::size_t& pos, std::string& out) {
    std::size_t count = 0;
    while (format[pos] >= '0' && format[pos] <= '9') {
        out += format[pos++];
        // The fourth digit fails: "%999d" passes, "%1000d" does not.
        if (++count > kMaxWidthDigits) {
            return false;
        }
    }
    return true;
}

SizeMark TakeSizeMarks(const char* format, std::size_t& pos) {
    SizeMark mark = SizeMark::None;
    // l and L are skipped without effect. One h gives Short and a second one Byte, so "%hhX" shows
    // 300 (hex 12C) as 2C.
    while (IsOneOf(format[pos], "hlL")) {
        if (format[pos] == 'h') {
            mark = mark == SizeMark::Short ? SizeMark::Byte : SizeMark::Short;
        }
        ++pos;
    }
    return mark;
}

// Parses the conversion starting at format[pos] (just after '%') and appends its rebuilt form.
bool TakeConversion(const char* format, std::size_t& pos, ParsedFormat& parsed) {
    std::string spec = "%";
    while (IsOneOf(format[pos], "-+ #0")) {
        spec += format[pos++];
    }
    if (!TakeDigits(format, pos, spec)) {
        return false;
    }
    if (format[pos] == '.') {
        spec += format[pos++];
        if (!TakeDigits(format, pos, spec)) {
            return false;
        }
    }
    parsed.sizeMark = TakeSizeMarks(format, pos);
    // At the end of the format this reads the terminator and moves pos beyond it. The last branch
    // then returns false and ParseFormat stops, so pos is not used again.
    const char conv = format[pos++];
    if (IsOneOf(conv, "diouxX")) {
        parsed.convClass = ConvClass::Integer;
        parsed.signedConv = conv == 'd' || conv == 'i';
        // Integers are passed as long long whatever size the format named: "%5hd" becomes "%5lld".
        spec += "ll";
        spec += conv;
    } else if (IsOneOf(conv, "cC")) {
        parsed.convClass = ConvClass::Char;
        spec += 'c';
    } else if (IsOneOf(conv, "fFeEgGaA")) {
        parsed.convClass = ConvClass::Floating;
        spec += conv;
    } else if (IsOneOf(conv, "sS")) {
        parsed.convClass = ConvClass::Text;
        spec += 's';
    } else {
        return false;  // '*', 'n', 'p', unknown letters and a '%' at the very end
    }
    parsed.rebuilt += spec;
    return true;
}

std::optional<ParsedFormat> ParseFormat(const char* format) {
    ParsedFormat parsed;
    for (std::size_t pos = 0; format[pos] != '\0';) {
        if (format[pos] != '%') {
            parsed.rebuilt += format[pos++];
        } else if (format[pos + 1] == '%') {
            parsed.rebuilt += "%%";
            pos += 2;
        } else {
            ++pos;
            // A second conversion would make printf read an argument that was not passed.
            if (parsed.hasConversion || !TakeConversion(format, pos, parsed)) {
                return std::nullopt;
            }
            parsed.hasConversion = true;
        }
    }
    return parsed;
}

template <class Arg>
std::string Print(const std::string& format, Arg arg) {
    ClassicLocaleScope locale;
    char small[128];
    // The format may hold one conversion at most, and it must fit the type of arg; ParseFormat and
    // the switch in TryFormat see to that.
    const int needed = std::snprintf(small, sizeof small, format.c_str(), arg);
    if (needed < 0) {
        return {};
    }
    // The terminator needs a byte, so 127 characters fit and 128 take the second pass. Giving the
    // length keeps a zero character printed by "%c".
    if (static_cast<std::size_t>(needed) < sizeof small) {
        return std::string(small, static_cast<std::size_t>(needed));
    }
    std::string text(static_cast<std::size_t>(needed), '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), arg);
    return text;
}

// The value as the 32 bits an integer conversion shows. A floating value is cut toward zero and
// kept within the 32-bit range, NaN as 0.
std::uint32_t IntegerBits(const FormatArg& value) {
    switch (value.kind) {
        case FormatArg::Kind::Signed:
            return static_cast<std::uint32_t>(value.i);
        case FormatArg::Kind::Unsigned:
            return value.u;
        case FormatArg::Kind::Floating: {
            // NaN has to be caught first, because fmin and fmax would drop it and return a bound.
            if (std::isnan(value.d)) {
                return 0;
            }
            const double clamped = std::fmax(-2147483648.0, std::fmin(4294967295.0, value.d));
            // Going through int64 keeps negative values defined: -1.5 becomes -1 and then
            // 0xFFFFFFFF, which "%d" shows as -1 and "%u" as 4294967295.
            return static_cast<std::uint32_t>(static_cast<std::int64_t>(clamped));
        }
        case FormatArg::Kind::Text:
            break;
    }
    return 0;
}

double FloatingValue(const FormatArg& value) {
    switch (value.kind) {
        case FormatArg::Kind::Signed:
            return value.i;
        case FormatArg::Kind::Unsigned:
            return value.u;
        case FormatArg::Kind::Floating:
            return value.d;
        case FormatArg::Kind::Text:
            break;
    }
    return 0.0;
}

std::string PrintInteger(const ParsedFormat& parsed, std::uint32_t bits) {
    if (parsed.convClass == ConvClass::Char) {
        return Print(parsed.rebuilt, static_cast<int>(bits & 0xFFu));
    }
    if (parsed.signedConv) {
        // Narrowing to the marked size can change the sign: 65535 under "%hd" gives -1, and 200
        // under "%hhd" gives -56.
        long long v = static_cast<std::int32_t>(bits);
        if (parsed.sizeMark == SizeMark::Short) {
            v = static_cast<std::int16_t>(bits);
        } else if (parsed.sizeMark == SizeMark::Byte) {
            v = static_cast<std::int8_t>(bits);
        }
        return Print(parsed.rebuilt, v);
    }
    unsigned long long v = bits;
    if (parsed.sizeMark == SizeMark::Short) {
        v = static_cast<std::uint16_t>(bits);
    } else if (parsed.sizeMark == SizeMark::Byte) {
        v = static_cast<std::uint8_t>(bits);
    }
    return Print(parsed.rebuilt, v);
}

std::optional<std::string> TryFormat(const char* format, const FormatArg& value) {
    // A null format counts as an empty one: it succeeds with an empty text and does not lead to
    // the fallback.
    const auto parsed = ParseFormat(format != nullptr ? format : "");
    if (!parsed) {
        return std::nullopt;
    }
    if (!parsed->hasConversion) {
        // printf still has to run to turn "%%" into "%"; it ignores the extra 0.
        return Print(parsed->rebuilt, 0);
    }
    const bool isText = value.kind == FormatArg::Kind::Text;
    switch (parsed->convClass) {
        case ConvClass::Integer:
        case ConvClass::Char:
            if (isText) {
                return std::nullopt;
            }
            return PrintInteger(*parsed, IntegerBits(value));
        case ConvClass::Floating:
            if (isText) {
                return std::nullopt;
            }
            return Print(parsed->rebuilt, FloatingValue(value));
        case ConvClass::Text:
            if (!isText) {
                return std::nullopt;
            }
            return Print(parsed->rebuilt, value.s);
    }
    return std::nullopt;
}

}  // namespace

std::string FormatValue(const char* format, const FormatArg& value, const char* fallback) {
    if (auto text = TryFormat(format, value)) {
        return *std::move(text);
    }
    if (fallback == nullptr) {
        return {};
    }
    return TryFormat(fallback, value).value_or(std::string());
}

}  // namespace kv::hartcmds
