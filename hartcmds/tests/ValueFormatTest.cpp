/*
 * Checks how one value is put into a format string that comes from outside the code, and how the
 * library's own printf-style helper behaves. FormatValue takes the format, a tagged FormatArg and
 * a fallback format for when the first is refused. Numbers are converted to suit the conversion
 * asked for, while a mismatch between text and number is refused.
 */
#include "kv/hartcmds/support/ValueFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "kv/hartcmds/support/ClassicLocaleScope.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace {

using kv::hartcmds::FormatArg;
using kv::hartcmds::FormatValue;

TEST(ValueFormatTest, OneValueWithAnOutsideFormat) {
    struct Case {
        const char* name;
        const char* format;
        FormatArg value;
        const char* text;
    };
    // Integers are treated as 32 bits even with l or ll, so -1 as "%lu" gives 4294967295, and
    // shorter marks cut further: 300 as "%hhd" is 300 - 256 = 44. Floats headed for an integer are
    // truncated, clamped to its range, or made 0 for NaN. Formats with two conversions, a star
    // width, "%n" or an overlong width go to the fallback, whereas a format with no conversion at
    // all is kept as it is.
    const Case cases[] = {
        {"Decimal", "%d", FormatArg::Signed(-5), "-5"},
        {"UnsignedOfNegativeIs32Bit", "%u", FormatArg::Signed(-1), "4294967295"},
        {"HexPadded", "%02X", FormatArg::Signed(10), "0A"},
        {"LiteralTextAround", "%d sec", FormatArg::Signed(5), "5 sec"},
        {"PercentLiteral", "%d%%", FormatArg::Signed(50), "50%"},
        {"LongMarkIs32Bit", "%lu", FormatArg::Signed(-1), "4294967295"},
        {"LongLongMarkIs32Bit", "%lld", FormatArg::Unsigned(4294967295u), "-1"},
        {"ShortMarkCuts", "%hu", FormatArg::Signed(-1), "65535"},
        {"ByteMarkCuts", "%hhd", FormatArg::Signed(300), "44"},
        {"Character", "%c", FormatArg::Signed('A'), "A"},
        {"WideCharacterAsCharacter", "%C", FormatArg::Signed('B'), "B"},
        {"FloatDecimals", "%.2f", FormatArg::Floating(3.14159), "3.14"},
        {"FloatExponent", "%8.3e", FormatArg::Floating(1234.5), "1.234e+03"},
        {"IntegerAsFloat", "%.1f", FormatArg::Signed(3), "3.0"},
        {"FloatAsIntegerTruncates", "%d", FormatArg::Floating(-2.9), "-2"},
        {"NaNAsIntegerIsZero", "%d", FormatArg::Floating(std::nan("")), "0"},
        {"HugeFloatAsIntegerClamped", "%u", FormatArg::Floating(1e30), "4294967295"},
        {"Text", "[%s]", FormatArg::Text("AB"), "[AB]"},
        {"TextPrecision", "%.1s", FormatArg::Text("AB"), "A"},
        {"NoConversion", "fixed", FormatArg::Signed(1), "fixed"},
        {"EmptyFormat", "", FormatArg::Signed(1), ""},
        {"NullFormat", nullptr, FormatArg::Signed(1), ""},
        {"TwoConversionsFallBack", "%d %d", FormatArg::Signed(7), "<7>"},
        {"StringForNumberFallsBack", "%s", FormatArg::Signed(7), "<7>"},
        {"NumberForStringFallsBack", "%d", FormatArg::Text("x"), "<x>"},
        {"WriteBackRefused", "%n", FormatArg::Signed(7), "<7>"},
        {"StarWidthRefused", "%*d", FormatArg::Signed(7), "<7>"},
        {"PointerRefused", "%p", FormatArg::Signed(7), "<7>"},
        {"UnknownConversionRefused", "%y", FormatArg::Signed(7), "<7>"},
        {"LonePercentRefused", "abc%", FormatArg::Signed(7), "<7>"},
        {"HugeWidthRefused", "%99999d", FormatArg::Signed(7), "<7>"},
        {"WidestAllowed", "%999d", FormatArg::Signed(7), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fallback must match the kind of the value. Its angle brackets mark the result, so
        // "<7>" proves that the fallback was used and not the given format.
        const char* fallback = c.value.kind == FormatArg::Kind::Text ? "<%s>" : "<%d>";
        const std::string text = FormatValue(c.format, c.value, fallback);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        } else {
            // A null text in the table marks the widest case: width 999 is 998 spaces and one
            // digit.
            EXPECT_EQ(text, std::string(998, ' ') + "7");
        }
    }
}

TEST(ValueFormatTest, RefusedFormatWithoutFallbackGivesNothing) {
    EXPECT_EQ(FormatValue("%s", FormatArg::Signed(1), nullptr), "");
}

// Programs run in the user's locale; the library's texts keep the decimal point.
TEST(ValueFormatTest, DecimalPointWhateverTheProgramLocale) {
    const char* commaLocale = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        // setlocale returns null and changes nothing when a locale is not installed, so the search
        // stops at the first one that is, leaving it active for the calls below.
        if ((commaLocale = std::setlocale(LC_NUMERIC, name)) != nullptr) {
            break;
        }
    }
    if (commaLocale == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const std::string formatted = FormatValue("%.1f", FormatArg::Floating(1.5), nullptr);
    const std::string printed = kv::hartcmds::StringPrintf("%.2f", 2.25);
    // The locale is process-wide, so both texts are made first and the locale is put back before
    // the checks, keeping it out of later tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(formatted, "1.5");
    EXPECT_EQ(printed, "2.25");
}

TEST(StringPrintfTest, GrowsToAnyLength) {
    // With the brackets the result is 10002 characters, far beyond a typical fixed buffer; the
    // empty string covers the other end.
    const std::string longText(10000, 'y');
    EXPECT_EQ(kv::hartcmds::StringPrintf("<%s>", longText.c_str()), "<" + longText + ">");
    EXPECT_EQ(kv::hartcmds::StringPrintf("%s", ""), "");
}

}  // namespace
