/*
 * Checks the mapping between unit codes and names in both directions, with the loaded test texts,
 * with a table passed in, and with no text library at all. A code without a name is shown as its
 * number, and a name without a code gives 255.
 */
#include "helpers/UnitsCode.h"

#include <gtest/gtest.h>

#include "TestTexts.h"
#include "kv/rc/UnitNameTable.h"

namespace kv::devframework {
namespace {

class UnitsCodeTest : public test::WithProgramTexts {};

TEST_F(UnitsCodeTest, NamesKnownCodesAndShowsOthersAsNumbers) {
    struct Case {
        int code;
        const char* want;
    };
    const Case cases[] = {
        {6, "psi"}, {32, "degC"}, {39, "mA"},   {57, "%"},    {251, "None"},
        {0, "0"},   {200, "200"}, {254, "254"}, {255, "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FormatUnitsCode(static_cast<std::uint8_t>(c.code)), c.want);
    }
}

TEST_F(UnitsCodeTest, UsesTheTableItIsGiven) {
    const std::uint8_t codes[] = {7, 9};
    const char* const names[] = {"seven", "nine"};
    const kv::rc::UnitNameTable table{std::span(codes), std::span(names)};
    EXPECT_EQ(FormatUnitsCode(9, table), "nine");
    // Code 6 is psi in the loaded texts, so "6" shows that a given table is not topped up from
    // them.
    EXPECT_EQ(FormatUnitsCode(6, table), "6");
}

TEST_F(UnitsCodeTest, FindsTheCodeOfANameExactly) {
    struct Case {
        const char* name;
        int want;
    };
    // Matching is by case and whole name: "PSI" and "ps" both miss.
    const Case cases[] = {
        {"psi", 6}, {"degC", 32}, {"%", 57}, {"None", 251}, {"PSI", 255}, {"ps", 255}, {"", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnitCodeFromName(c.name), c.want);
    }
    const std::uint8_t codes[] = {7, 9};
    const char* const names[] = {"seven", "nine"};
    const kv::rc::UnitNameTable table{std::span(codes), std::span(names)};
    EXPECT_EQ(UnitCodeFromName("nine", table), 9);
    EXPECT_EQ(UnitCodeFromName("psi", table), 255);
}

TEST(UnitsCodeWithoutTextsTest, WithoutATextLibraryEveryCodeIsANumber) {
    // Clears the library explicitly, so the result does not depend on tests run before.
    kv::rc::SetProgramTexts(nullptr);
    EXPECT_EQ(FormatUnitsCode(6), "6");
    EXPECT_EQ(UnitCodeFromName("psi"), 255);
}

}  // namespace
}  // namespace kv::devframework
