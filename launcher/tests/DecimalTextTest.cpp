/*
 * Pins two decimal parsers by table: one accepts a text only as a whole and keeps its low 32 bits,
 * the other reads a leading number and ignores the rest.
 */
#include "core/DecimalText.h"

#include <gtest/gtest.h>

#include <climits>

namespace kv::launcher {
namespace {

TEST(DecimalTextTest, Low32OfWholeTexts) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> want;
    };
    // 4294967296 is 2^32, so its low 32 bits are 0; -1 wraps to all ones.
    const Case cases[] = {
        {"0", 0u},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0u},
        {"-1", 0xFFFFFFFFu},
        {"+36", 36u},
        {"2147483648", 0x80000000u},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1x", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalLow32(c.text), c.want);
    }
}

TEST(DecimalTextTest, LeadingNumberAsTheCLibraryReadsIt) {
    struct Case {
        const char* text;
        std::optional<int> want;
    };
    // Leading white space is skipped and overflow clamps to the int limits, but "- 1" has no digit
    // right after its sign and gives nullopt.
    const Case cases[] = {
        {"12", 12},         {"  \t-7x", -7},          {"\r\n9403", 9403},
        {"+5", 5},          {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
        {"", std::nullopt}, {"abc", std::nullopt},    {"- 1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeadingDecimal(c.text), c.want);
    }
}

}  // namespace
}  // namespace kv::launcher
