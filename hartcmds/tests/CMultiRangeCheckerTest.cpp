/*
 * Checks a checker that combines several ranges: a value passes when a sub-range accepts it, and a
 * set without ranges refuses it. Multi builds one single-element H_UINT checker per table row from
 * text bounds and moves each into the combined checker. The tests then look at the verdicts, at
 * the message put together from the sub-ranges, and at what a variable and a clone see after
 * taking the checker over.
 */
#include "kv/hartcmds/variables/CMultiRangeChecker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <vector>
#include "kv/hartcmds/values/CVarValue.h"

#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace {

struct Range {
    const char* min;
    const char* max;
    bool inverted;
};

std::unique_ptr<CMultiRangeChecker> Multi(const std::vector<Range>& ranges) {
    auto multi = std::make_unique<CMultiRangeChecker>();
    for (const auto& range : ranges) {
        auto checker = std::make_unique<CHartRangeChecker>(H_UINT, 1);
        checker->UpdateMinValue(range.min);
        checker->UpdateMaxValue(range.max);
        checker->SetInvertLogic(range.inverted ? 1 : 0);
        multi->AddRangeChecker(std::move(checker));
    }
    return multi;
}

TEST(CMultiRangeCheckerTest, OneAcceptingRangeIsEnough) {
    struct Case {
        const char* name;
        std::vector<Range> ranges;
        const char* text;
        bool out;
    };
    const std::vector<Range> twoRanges{{"0", "10", false}, {"20", "30", false}};
    // The range list 0..10 and 20..30 leaves a gap, so 15 is refused though it lies between the
    // outer limits. A lone excluding range 40..50 accepts 60 and refuses 45. With the two
    // excluding ranges 40..50 and 60..70 even 10 is refused, while an including range 0..100 next
    // to an excluding one lets 10 through.
    const Case cases[] = {
        {"second range", twoRanges, "25", false},
        {"between", twoRanges, "15", true},
        {"first range", twoRanges, "5", false},
        {"above both", twoRanges, "31", true},
        {"not a number", twoRanges, "x", true},
        {"only an excluding range: outside it", {{"40", "50", true}}, "60", false},
        {"only an excluding range: inside it", {{"40", "50", true}}, "45", true},
        {"two excluding ranges refuse all", {{"40", "50", true}, {"60", "70", true}}, "10", true},
        {"excluding range then including", {{"40", "50", true}, {"0", "100", false}}, "10", false},
        {"no ranges", {}, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Multi(c.ranges)->IsValueOutOfRange(c.text), c.out);
    }
}

TEST(CMultiRangeCheckerTest, MessageIsTheRangeTextOrTheRanges) {
    auto multi = Multi({{"0", "10", false}, {"20", "30", false}});
    // The sub-range messages are joined in the order they were added, with a line break between
    // them and none at the end.
    EXPECT_EQ(multi->RangeErrorStr(), "must be between 0 and 10.\nmust be between 20 and 30.");
    multi->SetRangeStr("0 to 10 or 20 to 30");
    EXPECT_EQ(multi->RangeErrorStr(), "0 to 10 or 20 to 30");
    EXPECT_EQ(multi->RangeStr(), "0 to 10 or 20 to 30");
    EXPECT_EQ(multi->GetTempValue(), nullptr);
    EXPECT_EQ(CMultiRangeChecker().RangeErrorStr(), "");
}

TEST(CMultiRangeCheckerTest, ParentAndClonesReachEverySubChecker) {
    CKvHartVariable level("Level", H_UINT, 1);
    auto multi = Multi({{"0", "10", false}, {"20", "30", false}});
    multi->SetRangeStr("two ranges");
    // The variable takes ownership here and multi is null afterwards, so later checks must go
    // through GetRangeChecker().
    level.SetRangeChecker(std::move(multi));
    EXPECT_EQ(level.GetRangeChecker()->GetParent(), &level);

    CKvHartVariable other("Other", H_UINT, 1);
    auto clone = level.GetRangeChecker()->Clone(&other);
    // Clone hands back a base pointer; the cast proves that the combined type survived and gives
    // access to GetRangeCheckerCount().
    auto* copy = dynamic_cast<CMultiRangeChecker*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), &other);
    EXPECT_EQ(copy->GetRangeCheckerCount(), 2u);
    EXPECT_EQ(copy->RangeStr(), "two ranges");
    EXPECT_FALSE(copy->IsValueOutOfRange("25"));
    EXPECT_TRUE(copy->IsValueOutOfRange("15"));

    // Through a variable: the multi-range message is the variable's.
    level.EnableRangeCheck(true);
    // 15 falls in the gap between the ranges, while 20 is the inclusive lower bound of the second
    // one.
    EXPECT_TRUE(level.IsValueOutOfRange("15"));
    EXPECT_FALSE(level.IsValueOutOfRange("20"));
}

}  // namespace
