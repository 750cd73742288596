/*
 * Checks date texts in two ways: as a whole, and as separate day, month and year parts chosen by
 * index. Testing a part can also change the bounds kept in the checker, so each case builds a new
 * one.
 */
#include "kv/hartcmds/variables/CHartDateChecker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kv/hartcmds/values/CVarValue.h"

#include "kv/hartcmds/variables/HartTypes.h"

namespace {

TEST(CHartDateCheckerTest, AWholeTextMustBeADate) {
    struct Case {
        const char* text;
        bool out;
    };
    const Case cases[] = {
        {"05 MAY 2011", false}, {"5/5/11", false}, {"05/05/2011", false},
        {"tomorrow", true},     {"", true},        {"05 XYZ 2011", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHartDateChecker checker(H_ARRAY, 1);
        EXPECT_EQ(checker.IsValueOutOfRange(c.text), c.out);
    }
}

// Index 0 takes 1 to 31 and index 1 takes 1 to 12. Index 2 takes a number such as 111 or 2011, but
// not an empty or non-numeric text. Index 3 names no part, and a text there passes unchecked.
TEST(CHartDateCheckerTest, PartsAreDayMonthAndYear) {
    struct Case {
        const char* text;
        std::int32_t index;
        bool out;
    };
    const Case cases[] = {
        {"32", 0, true},    {"31", 0, false}, {"1", 0, false}, {"0", 0, true},
        {"12", 1, false},   {"13", 1, true},  {"0", 1, true},  {"111", 2, false},
        {"2011", 2, false}, {"abc", 2, true}, {"", 2, true},   {"anything", 3, false},
        {"x", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.index));
        CHartDateChecker checker(H_ARRAY, 1);
        EXPECT_EQ(checker.IsValueOutOfRangeAt(c.text, c.index), c.out);
    }
    // The day and month tests set the checker's own bounds.
    CHartDateChecker checker(H_ARRAY, 1);
    // Called for its side effect: testing a month leaves 12 as the maximum, which is read back
    // next.
    checker.IsValueOutOfRangeAt("12", 1);
    EXPECT_EQ(checker.MaxValueAsString(nullptr), "12");
}

TEST(CHartDateCheckerTest, MessageAsksForAValidDate) {
    CHartDateChecker checker(H_ARRAY, 1);
    EXPECT_EQ(checker.RangeErrorStr(), "must have valid day, month, year");
    EXPECT_EQ(checker.RangeStr(), "must have valid day, month, year");
    EXPECT_NE(dynamic_cast<CHartDateChecker*>(checker.Clone(nullptr).get()), nullptr);
}

}  // namespace
