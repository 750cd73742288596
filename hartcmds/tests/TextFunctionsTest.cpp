/*
 * Pins down the exact texts that the small string helpers and the variant conversion produce. Most
 * tests walk a table of cases, naming the current row with SCOPED_TRACE and checking with EXPECT,
 * so one wrong row is reported and the rest still run. Helpers that edit their argument in place
 * get a fresh string for each row.
 */
#include "kv/hartcmds/support/TextFunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "kv/hartcmds/support/VariantToString.h"
#include "kv/platform/KvVariant.h"

namespace {

// A null format and a format that does not fit a number both end in plain decimal, so 7 with "%s"
// gives "7".
TEST(TextFunctionsTest, FormatByteAsString) {
    struct Case {
        const char* name;
        std::uint8_t value;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"NullFormatIsDecimal", 200, nullptr, "200"},
        {"Hex", 0x1F, "%02X", "1F"},
        {"UnsafeFormatFallsBackToDecimal", 7, "%s", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatByteAsString(c.value, c.format), c.text);
    }
}

TEST(TextFunctionsTest, LongToString) {
    // The lowest 32-bit value is written as a subtraction because 2147483648 on its own does not
    // fit a 32-bit int.
    EXPECT_EQ(LongToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(LongToString(42), "42");
}

TEST(TextFunctionsTest, SplitPath) {
    struct Case {
        const char* name;
        const char* path;
        const char* folder;
        const char* fileName;
    };
    const Case cases[] = {
        {"FolderAndName", "/opt/orlent/Devices/Kv2601.kvx", "/opt/orlent/Devices", "Kv2601.kvx"},
        {"NoFolderKeepsTheOldOne", "Kv2601.kvx", "unchanged", "Kv2601.kvx"},
        {"TrailingSeparator", "/opt/", "/opt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value that shows whether SplitPath wrote to the folder: a path without a
        // separator must leave it alone, while "/opt/" must set it to "/opt" and give an empty
        // name.
        std::string folder = "unchanged";
        std::string name;
        SplitPath(c.path, folder, name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.fileName);
    }
}

TEST(TextFunctionsTest, ExtensionHelpers) {
    struct Case {
        const char* text;
        const char* withoutExtension;
        const char* extension;
    };
    // Only the last dot counts, so "data.tool.exe" loses just "exe". A trailing dot is removed
    // too, yet its extension is empty, the same as for a name with no dot.
    const Case cases[] = {
        {"data.tool.exe", "data.tool", "exe"},
        {"monitor", "monitor", ""},
        {"trailing.", "trailing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        RemoveExtension(text);
        EXPECT_EQ(text, c.withoutExtension);
        EXPECT_EQ(GetExtension(c.text), c.extension);
    }
}

TEST(TextFunctionsTest, TrimRight) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // Tabs go as well as spaces, text made only of them becomes empty, and leading or inner spaces
    // stay.
    const Case cases[] = {{"AB \t ", "AB"}, {" \t ", ""}, {" A B", " A B"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        TrimRight(text);
        EXPECT_EQ(text, c.trimmed);
    }
}

TEST(VariantToStringTest, TextByKind) {
    struct Case {
        const char* name;
        KvVariant value;
        const char* floatFormat;
        const char* text;
    };
    // Doubles and dates keep six decimals whatever the float format; only R4 values use it, with
    // four decimals by default. 1.25 with "%.1f" gives "1.2" because an exact tie rounds to the
    // even digit. True is -1, as in a VARIANT_BOOL, and empty, error and array values give no
    // text.
    const Case cases[] = {
        {"Empty", KvVariant(), nullptr, ""},
        {"R8OneAndAHalf", KvVariant(1.5), nullptr, "1.500000"},
        {"R8IgnoresFloatFormat", KvVariant(2.0), "%.1f", "2.000000"},
        {"BoolTrue", KvVariant::FromBool(true), nullptr, "-1"},
        {"BoolFalse", KvVariant::FromBool(false), nullptr, "0"},
        {"Date", KvVariant::FromDate(40000.25), nullptr, "40000.250000"},
        {"I2", KvVariant(std::int16_t{-12}), nullptr, "-12"},
        {"I4", KvVariant(std::int32_t{-70000}), nullptr, "-70000"},
        {"R4Default", KvVariant(1.25f), nullptr, "1.2500"},
        {"R4WithFormat", KvVariant(1.25f), "%.1f", "1.2"},
        {"R4UnsafeFormatUsesDefault", KvVariant(1.25f), "%s %n", "1.2500"},
        {"Bstr", KvVariant("tag"), nullptr, "tag"},
        {"I1", KvVariant(std::int8_t{-5}), nullptr, "-5"},
        {"UI1", KvVariant(std::uint8_t{250}), nullptr, "250"},
        {"UI2", KvVariant(std::uint16_t{65535}), nullptr, "65535"},
        {"UI4", KvVariant(std::uint32_t{4294967295u}), nullptr, "4294967295"},
        {"Error", KvVariant::FromError(E_FAIL), nullptr, ""},
        {"Array", KvVariant(std::vector<std::uint8_t>{1, 2}), nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VariantToString(c.value, c.floatFormat), c.text);
    }
}

}  // namespace
