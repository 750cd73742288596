// Library texts filled from typed values: each conversion takes the next value in the kind it
// names, so a text whose conversions do not match its values still gives a text and never reads
// past them.

#include "console/LibraryText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kv::appkit::library_text_test {
namespace {

struct FillCase {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(LibraryTextTest, ConversionsTakeTheirValuesInTheirOwnKind) {
    const FillCase cases[] = {
        {"Matching", FillLibraryText("P = %d, x = %.2f %s", {3, 1.5F, "psi"}),
         "P = 3, x = 1.50 psi"},
        {"Percent", FillLibraryText("%.1f %%", {12.25}), "12.2 %"},
        {"WidthAndFlags", FillLibraryText("[%7.2f][%-4d][%05d]", {3.14159, 7, 42}),
         "[   3.14][7   ][00042]"},
        {"RealIntoWhole", FillLibraryText("%d", {2.9}), "2"},
        {"WholeIntoReal", FillLibraryText("%.1f", {7}), "7.0"},
        {"NumberIntoText", FillLibraryText("%s|%s", {12, 0.5}), "12|0.5"},
        {"TextIntoNumber", FillLibraryText("%d", {"41 psi"}), "41"},
        {"Unsigned", FillLibraryText("%u %x", {16777215, 255}), "16777215 ff"},
        {"LengthModifiers", FillLibraryText("%ld %lf", {5, 2.5}), "5 2.500000"},
        {"MissingValuesWriteNothing", FillLibraryText("a=%d b=%s c=%f.", {1}), "a=1 b= c=."},
        {"ExtraValuesAreLeft", FillLibraryText("only", {1, 2}), "only"},
        {"WritesNothingThroughN", FillLibraryText("x%ny", {1}), "xy"},
        {"UndefinedFlagsDropped", FillLibraryText("[%#s][%05s]", {"ab", "cd"}), "[ab][   cd]"},
        {"HugeWidthBounded", FillLibraryText("%99999d", {1}).size() <= 300 ? "ok" : "long", "ok"},
        {"TrailingPercent", FillLibraryText("50%", {1}), "50"},
        {"NotANumberIntoWhole", FillLibraryText("%d", {std::numeric_limits<double>::quiet_NaN()}),
         "0"},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

}  // namespace
}  // namespace kv::appkit::library_text_test
