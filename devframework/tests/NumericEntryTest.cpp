/*
 * Runs tables of typed texts through the integer and the number parser and pins the message of
 * each. A refused text gives an empty optional, which keeps a typed 0 apart from a refusal.
 */
#include "helpers/NumericEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::devframework {
namespace {

TEST(NumericEntryTest, Integers) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> want;
    };
    // Leading blanks pass but a leading tab does not, while blanks, tab, CR and LF may all follow
    // the digits. The range is that of int32: 2147483647 passes and 2147483648 is refused instead
    // of wrapping.
    const Case cases[] = {
        {"  -12", -12},
        {"12  ", 12},
        {"12\t\r\n", 12},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1 2", std::nullopt},
        {"-", std::nullopt},
        {"+12", std::nullopt},
        {"- 12", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"\t12", std::nullopt},
        {"--1", std::nullopt},
        {"1-", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ParseIntegerEntry(c.text), c.want);
    }
}

TEST(NumericEntryTest, Numbers) {
    // Sixty nines are about 1e60, beyond the float maximum of about 3.4e38. The table keeps only a
    // pointer to this text, so the string has to outlive it.
    const std::string tooLarge(60, '9');
    struct Case {
        const char* text;
        std::optional<float> want;
    };
    // A second point ends the number, so "1.2.3" gives 1.2, whereas an exponent, a comma or an
    // inner blank refuses the whole text.
    const Case cases[] = {
        {"-.5", -0.5f},        {"1.2.3", 1.2f},
        {" 3.25 ", 3.25f},     {"5.", 5.0f},
        {".5", 0.5f},          {"-12", -12.0f},
        {"1e5", std::nullopt}, {".", std::nullopt},
        {"-.", std::nullopt},  {"+1", std::nullopt},
        {"1,5", std::nullopt}, {"1 .5", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},
        {"", std::nullopt},    {tooLarge.c_str(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ParseNumberEntry(c.text), c.want);
    }
}

TEST(NumericEntryTest, MessagesOfTheEditFields) {
    EXPECT_STREQ(kIntegerEntryMessage, "Please enter an integer");
    EXPECT_STREQ(kNumberEntryMessage, "Please enter a number");
}

}  // namespace
}  // namespace kv::devframework
