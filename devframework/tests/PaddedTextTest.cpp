/*
 * Checks the two copies into fixed-width fields: short text is filled up with blanks, long text is
 * cut, and no terminator is added. Each test keeps a '#' outside the span, which must survive the
 * copy.
 */
#include "helpers/PaddedText.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::devframework {
namespace {

TEST(PaddedTextTest, FillsExactlyTheWidth) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* want;
    };
    const Case cases[] = {
        {"ABC", 8, "ABC     "},
        {"ABCDEFGHIJ", 8, "ABCDEFGH"},
        {"ABCDEFGH", 8, "ABCDEFGH"},
        {"", 3, "   "},
        {"X", 1, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + std::to_string(c.width));
        // One guard character behind the field shows nothing is written past it.
        std::string buffer(c.width + 1, '#');
        CopyPaddedText(c.text, std::span(buffer.data(), c.width));
        EXPECT_EQ(buffer.substr(0, c.width), c.want);
        EXPECT_EQ(buffer[c.width], '#');
    }
}

TEST(PaddedTextTest, TheUpperCaseCopyFillsTheWidthToo) {
    std::string buffer(9, '#');
    CopyUpperPadded("abc", std::span(buffer.data(), 8));
    EXPECT_EQ(buffer, "ABC     #");
    // Reuses the filled buffer, so the blanks of the first copy must be overwritten. Ten
    // characters are cut to eight, and the digits and the hyphen stay as they are.
    CopyUpperPadded("jvp2-tag1x", std::span(buffer.data(), 8));
    EXPECT_EQ(buffer, "JVP2-TAG#");
}

TEST(PaddedTextTest, AnEmptyFieldGetsNothing) {
    std::string buffer = "#";
    // With a width of 0 the only character in the buffer lies outside the field, so even one
    // padding blank would show.
    CopyPaddedText("ABC", std::span(buffer.data(), 0));
    EXPECT_EQ(buffer, "#");
}

}  // namespace
}  // namespace kv::devframework
