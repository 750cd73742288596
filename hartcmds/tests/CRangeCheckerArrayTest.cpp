/*
 * Checks a range checker that holds separate bounds for each array element. TwoElements supplies
 * the bounds 0..10 and 0..20, and each table row gets a fresh checker so that its settings do not
 * leak into the next. Values are tested either as a whole list or one at a time against the bounds
 * of an index. The error text depends on state: a list that is too long changes the message that
 * later calls return.
 */
#include "kv/hartcmds/variables/CRangeCheckerArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/HartTypes.h"

namespace {

// "StandardArray" of two bytes: element 0 within 0..10, element 1 within 0..20.
std::unique_ptr<CRangeCheckerArray> TwoElements() {
    // The bounds are given as blank-separated lists, one number per element, so both texts need as
    // many numbers as the array has elements.
    auto checker = std::make_unique<CRangeCheckerArray>(H_UCHAR, 2);
    checker->UpdateMinValue("0 0");
    checker->UpdateMaxValue("10 20");
    return checker;
}

TEST(CRangeCheckerArrayTest, EachElementHasItsOwnBounds) {
    struct Case {
        const char* text;
        std::int32_t inclusive;
        std::int32_t invert;
        bool out;
    };
    // In "5 25" the 25 exceeds the second bound of 20, so one failing element refuses the list;
    // inverted logic turns that verdict round and accepts it. Three values for two elements are
    // refused.
    const Case cases[] = {
        {"5 15", 1, 0, false},
        {"5 25", 1, 0, true},
        {"15 5", 1, 0, true},
        {"10 20", 1, 0, false},
        {"0 0", 1, 0, false},
        {"5 15", 1, 1, true},
        {"5 25", 1, 1, false},
        {"5 15", 0, 0, true},
        {"", 1, 0, true},
        {"5 x", 1, 0, true},
        {"1 2 3", 1, 0, true},
        // Fewer values than bounds are not compared.
        {"50", 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        auto checker = TwoElements();
        checker->SetInclusive(c.inclusive);
        checker->SetInvertLogic(c.invert);
        EXPECT_EQ(checker->IsValueOutOfRange(c.text), c.out);
    }
}

TEST(CRangeCheckerArrayTest, OneElementAgainstTheBoundsOfItsIndex) {
    struct Case {
        const char* text;
        std::int32_t index;
        std::int32_t inclusive;
        std::int32_t invert;
        bool out;
    };
    // The same 15 is refused at index 0 (0..10) and accepted at index 1 (0..20). The text must
    // hold exactly one value, so "1 2" and an empty text are out. Inversion does not turn a
    // missing bound into acceptance: index 2 stays out in both modes.
    const Case cases[] = {
        {"5", 0, 1, 0, false},
        {"15", 0, 1, 0, true},
        {"15", 1, 1, 0, false},
        {"21", 1, 1, 0, true},
        {"15", 0, 1, 1, false},
        {"5", 0, 0, 0, false},
        {"5", 0, 0, 1, true},
        {"1 2", 0, 1, 0, true},
        {"", 0, 1, 0, true},
        // No bounds exist for these elements: out, and nothing is read beyond the bounds.
        {"5", 2, 1, 0, true},
        {"5", 2, 1, 1, true},
        {"5", -1, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' at " + std::to_string(c.index));
        auto checker = TwoElements();
        checker->SetInclusive(c.inclusive);
        checker->SetInvertLogic(c.invert);
        EXPECT_EQ(checker->IsValueOutOfRangeAt(c.text, c.index), c.out);
    }
}

TEST(CRangeCheckerArrayTest, MessagesListTheBoundsPerElement) {
    auto checker = TwoElements();
    EXPECT_EQ(checker->RangeErrorStr(),
              "[0] must be between 0 and 10.\n[1] must be between 0 and 20.");
    EXPECT_EQ(checker->RangeStr(), checker->RangeErrorStr());
    EXPECT_EQ(checker->RangeErrorStr(1), "must be between 0 and 20.");
    // Index 5 has no bounds of its own, so the message falls back to the full list.
    EXPECT_EQ(checker->RangeErrorStr(5), checker->RangeErrorStr());
    // This call must come before the next two checks: it is the refused third entry that switches
    // the message to the length complaint, with or without an index.
    EXPECT_TRUE(checker->IsValueOutOfRange("1 2 3"));
    EXPECT_EQ(checker->RangeErrorStr(), "array must contain less than 3 entries.");
    EXPECT_EQ(checker->RangeErrorStr(0), "array must contain less than 3 entries.");
    // A text set by the user of the checker replaces even the pending length complaint.
    checker->SetRangeStr("see the manual");
    EXPECT_EQ(checker->RangeErrorStr(1), "see the manual");
}

TEST(CRangeCheckerArrayTest, AClonedCheckerKeepsItsPerElementBounds) {
    auto checker = TwoElements();
    auto clone = checker->Clone(nullptr);
    ASSERT_NE(dynamic_cast<CRangeCheckerArray*>(clone.get()), nullptr);
    // Two elements in the cloned minimum show that the bounds were kept per element and not
    // reduced to one.
    EXPECT_EQ(clone->GetMinValue()->GetCapacity(), 2);
    EXPECT_FALSE(clone->IsValueOutOfRange("5 15"));
    EXPECT_TRUE(clone->IsValueOutOfRange("5 25"));
}

}  // namespace
