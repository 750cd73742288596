/*
 * Checks that CopyUpperPadded fills a fixed field exactly: upper case, blanks behind a short text,
 * and a long text cut, as "Valve-12x" loses its ninth character.
 */
#include "helpers/JvpHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kv::jvp4000::jvp_helpers_test {
namespace {

struct PaddedCase {
    const char* text;
    const char* field;  // the eight characters written
};

TEST(JvpHelpersTest, TextsAreCopiedUpperCasedAndBlankPadded) {
    const PaddedCase cases[] = {
        {"abc", "ABC     "},
        {"", "        "},
        {"Valve-12x", "VALVE-12"},
        {"a1 b2", "A1 B2   "},
    };
    for (const PaddedCase& c : cases) {
        SCOPED_TRACE(c.text);
        // One character longer than the field; the '#' in index 8 would change if the copy ran
        // over.
        std::array<char, 9> field{};
        field.fill('#');
        CopyUpperPadded(c.text, std::span<char>(field.data(), 8));
        EXPECT_EQ(std::string(field.data(), 8), c.field);
        EXPECT_EQ(field[8], '#') << "nothing is written past the field";
    }
}

}  // namespace
}  // namespace kv::jvp4000::jvp_helpers_test
