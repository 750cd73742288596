#pragma once
// Prints one value with a display format that comes from outside (device-definition files, the
// user). Such a format may hold anything, so it is never handed to printf as it is: it must hold
// at most one conversion, which is rebuilt for the value's actual type. A number shown with an
// integer conversion ("%d", "%02X", "%c") is converted to a 32-bit integer, one shown with a
// floating conversion ("%.2f", "%e", "%g") to a double, so "%d" on a float prints its integral
// part instead of garbage. A format that cannot take the value (two conversions, "%s" for a
// number, "%n", "*" widths, an unknown conversion) prints the value with the fallback format.
// The "l", "h", "hh", "ll", "L" size marks keep their 32-bit meaning: "h" and "hh" cut the
// value to 16 and 8 bits, the others change nothing.

#include <cstdint>
#include <string>

namespace kv::hartcmds {

struct FormatArg {
    enum class Kind { Signed, Unsigned, Floating, Text };
    Kind kind = Kind::Signed;
    std::int32_t i = 0;   // Signed
    std::uint32_t u = 0;  // Unsigned
    double d = 0.0;       // Floating
    const char* s = "";   // Text

    static FormatArg Signed(std::int32_t v) { return {Kind::Signed, v, 0, 0.0, ""}; }
    static FormatArg Unsigned(std::uint32_t v) { return {Kind::Unsigned, 0, v, 0.0, ""}; }
    static FormatArg Floating(double v) { return {Kind::Floating, 0, 0, v, ""}; }
    static FormatArg Text(const char* v) { return {Kind::Text, 0, 0, 0.0, v ? v : ""}; }
};

// The value printed with format (null counts as empty: literal text only), or with fallback
// when format cannot take it. fallback is a fixed format of the caller ("%d", "%f", "%s").
std::string FormatValue(const char* format, const FormatArg& value, const char* fallback);

}  // namespace kv::hartcmds
