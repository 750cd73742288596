/*
 * Checks how a text is judged against a minimum and a maximum. The checker parses the text into a
 * temporary value, compares the numbers with the bounds and applies the inclusive and invert
 * settings. Further tests cover the messages, the storage chosen for a type, and clones, which
 * copy bounds and settings but get their own parent and temporary value.
 */
#include "kv/hartcmds/variables/CHartRangeChecker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kv/hartcmds/values/CVarValue.h"

#include "kv/hartcmds/values/CAscii.h"
#include "kv/hartcmds/values/CTVarValue.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CRangeCheckerArray.h"

namespace {

std::unique_ptr<CHartRangeChecker> Standard(std::int32_t type, std::int32_t count, const char* min,
                                            const char* max) {
    auto checker = std::make_unique<CHartRangeChecker>(type, count);
    checker->UpdateMinValue(min);
    checker->UpdateMaxValue(max);
    return checker;
}

TEST(CHartRangeCheckerTest, StandardZeroToHundredWithInclusiveAndInvert) {
    struct Case {
        const char* text;
        std::int32_t inclusive;
        std::int32_t invert;
        bool out;
    };
    // Inclusive 1 counts 0 and 100 as inside, inclusive 0 as outside. Invert then flips the
    // answer: 100 with inclusive 0 is outside, so inverted it is accepted. A text that cannot be
    // parsed is refused whatever invert says, so abc, an empty text and 99999999999, which exceeds
    // 32 bits, stay out. "1 2" holds more values than the count of 1, and 0x64 is read as
    // hexadecimal 100.
    const Case cases[] = {
        {"100", 1, 0, false},
        {"0", 1, 0, false},
        {"101", 1, 0, true},
        {"50", 1, 0, false},
        {"100", 0, 0, true},
        {"0", 0, 0, true},
        {"99", 0, 0, false},
        {"1", 0, 0, false},
        {"50", 1, 1, true},
        {"150", 1, 1, false},
        {"100", 1, 1, true},
        {"100", 0, 1, false},
        {"", 1, 0, true},
        {"", 0, 0, true},
        {"", 1, 1, true},
        {"abc", 1, 1, true},
        {"5x", 1, 0, true},
        {"1 2", 1, 0, true},
        {"99999999999", 1, 1, true},
        {"0x64", 1, 0, false},
        {"0x65", 1, 0, true},
        {"-1", 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' inclusive " + std::to_string(c.inclusive) +
                     " invert " + std::to_string(c.invert));
        auto checker = Standard(H_UINT, 1, "0", "100");
        checker->SetInclusive(c.inclusive);
        checker->SetInvertLogic(c.invert);
        EXPECT_EQ(checker->IsInverted(), c.invert != 0);
        EXPECT_EQ(checker->IsValueOutOfRange(c.text), c.out);
        EXPECT_EQ(checker->IsValueOutOfRangeAt(c.text, 0), c.out);
    }
}

TEST(CHartRangeCheckerTest, OtherKindsCompareInTheirOwnKind) {
    struct Case {
        const char* name;
        std::int32_t type;
        const char* min;
        const char* max;
        const char* text;
        bool out;
    };
    // The kind matters at the edges. 3999999999 does not fit a signed 32-bit number, so large
    // bounds need an unsigned comparison. nan compares false with both bounds, so a plain
    // below-or-above test would let it through, yet it must count as out of range.
    const Case cases[] = {
        {"signed inside", H_INT, "-10", "10", "-5", false},
        {"signed below", H_INT, "-10", "10", "-11", true},
        {"signed char widened", H_CHAR, "-10", "10", "-10", false},
        {"float inside", H_FLOAT, "0", "1", "0.5", false},
        {"float above", H_FLOAT, "0", "1", "1.01", true},
        {"float not a number", H_FLOAT, "0", "1", "nan", true},
        {"large unsigned", H_UINT4, "0", "4000000000", "3999999999", false},
        {"large unsigned above", H_UINT4, "0", "4000000000", "4000000001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Standard(c.type, 1, c.min, c.max)->IsValueOutOfRange(c.text), c.out);
    }
}

TEST(CHartRangeCheckerTest, SeveralValuesAreEachTestedAgainstTheSingleBounds) {
    struct Case {
        const char* text;
        bool out;
    };
    // One value that is out of bounds or unreadable fails the whole text, as does a fourth value
    // where the count is 3. Fewer values than the count are accepted.
    const Case cases[] = {
        {"1 2 3", false}, {"1 200 3", true}, {"100 0", false}, {"1 2 3 4", true}, {"1 x 3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Standard(H_UINT, 3, "0", "100")->IsValueOutOfRange(c.text), c.out);
    }
}

TEST(CHartRangeCheckerTest, MessagesNameTheBoundsOrTheCount) {
    auto checker = Standard(H_UINT, 3, "0", "100");
    EXPECT_EQ(checker->RangeErrorStr(), "must be between 0 and 100.");
    EXPECT_EQ(checker->RangeErrorStr(2), "must be between 0 and 100.");
    EXPECT_EQ(checker->RangeStr(), "must be between 0 and 100.");
    // The message depends on the last test: after too many values it names the limit, 3 + 1 = 4,
    // instead of the bounds. A text set with SetRangeStr replaces both.
    EXPECT_TRUE(checker->IsValueOutOfRange("1 2 3 4"));
    EXPECT_EQ(checker->RangeErrorStr(), "array must contain less than 4 entries.");
    checker->SetRangeStr("between nothing and everything");
    EXPECT_EQ(checker->RangeErrorStr(), "between nothing and everything");
    EXPECT_EQ(checker->RangeStr(), "between nothing and everything");
    auto real = Standard(H_FLOAT, 1, "-1.5", "2");
    EXPECT_EQ(real->RangeErrorStr(), "must be between -1.50 and 2.00.");
    EXPECT_EQ(real->MinValueAsString("%.1f"), "-1.5");
    EXPECT_EQ(real->MaxValueAsString(nullptr), "2.00");
}

// Tells whether a storage holds exactly the element type T, so int32 and uint32 count as
// different. A null pointer gives false.
template <class T>
bool IsKind(const CVarValue* value) {
    return dynamic_cast<const CTVarValue<T>*>(value) != nullptr;
}

TEST(CHartRangeCheckerTest, StoragesAreTheWidenedKindOfTheType) {
    struct Case {
        const char* name;
        std::int32_t type;
        std::int32_t count;
        bool perElement;
        bool (*kind)(const CVarValue*);
        const char* format;
        std::int32_t tempCapacity;
        std::int32_t boundCapacity;
    };
    // H_CHAR to H_INT4 are held as int32, their unsigned partners as uint32. The temporary value
    // takes its capacity from the number added to an array or text code, 16 for H_ARRAY + 16, or
    // from the count when the code is bare. A bound holds one value, but text bounds get the full
    // length and a per-element checker gets as many as its count: 4 for uint4, and 1 for 8 x int2,
    // whose count is 1.
    const Case cases[] = {
        {"char", H_CHAR, 2, false, IsKind<std::int32_t>, "%d", 2, 1},
        {"int2", H_INT, 1, false, IsKind<std::int32_t>, "%d", 1, 1},
        {"int3", H_INT3, 1, false, IsKind<std::int32_t>, "%d", 1, 1},
        {"int4", H_INT4, 1, false, IsKind<std::int32_t>, "%d", 1, 1},
        {"float", H_FLOAT, 3, false, IsKind<float>, "%.2f", 3, 1},
        {"uchar", H_UCHAR, 1, false, IsKind<std::uint32_t>, "%u", 1, 1},
        {"uint2", H_UINT, 1, false, IsKind<std::uint32_t>, "%u", 1, 1},
        {"uint3", H_UINT3, 1, false, IsKind<std::uint32_t>, "%u", 1, 1},
        {"uint4 per element", H_UINT4, 4, true, IsKind<std::uint32_t>, "%u", 4, 4},
        {"16 bytes", H_ARRAY + 16, 1, false, IsKind<unsigned char>, "%u", 16, 1},
        {"bare array code takes the count", H_ARRAY, 3, false, IsKind<unsigned char>, "%u", 3, 1},
        {"8 x int2", H_INTARR + 8, 1, true, IsKind<short>, "%u", 8, 1},
        {"text", H_ASCII + 32, 1, false, IsKind<char>, "%s", 32, 32},
        {"bare text code takes the count", H_ASCII, 12, false, IsKind<char>, "%s", 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CHartRangeChecker> checker;
        if (c.perElement) {
            checker = std::make_unique<CRangeCheckerArray>(c.type, c.count);
        } else {
            checker = std::make_unique<CHartRangeChecker>(c.type, c.count);
        }
        for (const CVarValue* storage :
             {checker->GetTempValue(), checker->GetMinValue(), checker->GetMaxValue()}) {
            ASSERT_NE(storage, nullptr);
            EXPECT_TRUE(c.kind(storage));
            EXPECT_EQ(storage->GetFormat(), c.format);
        }
        EXPECT_EQ(checker->GetTempValue()->GetCapacity(), c.tempCapacity);
        EXPECT_EQ(checker->GetMinValue()->GetCapacity(), c.boundCapacity);
        EXPECT_EQ(checker->GetMaxValue()->GetCapacity(), c.boundCapacity);
    }
    EXPECT_NE(dynamic_cast<const CAscii*>(CHartRangeChecker(H_ASCII + 8, 1).GetTempValue()),
              nullptr);
    EXPECT_EQ(CHartRangeChecker(H_FLOAT, 1).GetTempValue()->GetPrecision(), 2);
    // Not a HART type: no storages, and every text is refused.
    CHartRangeChecker odd(7, 1);
    EXPECT_EQ(odd.GetTempValue(), nullptr);
    EXPECT_TRUE(odd.IsValueOutOfRange("1"));
    // Without storages both bounds print as nothing.
    EXPECT_EQ(odd.RangeErrorStr(), "must be between  and .");
}

TEST(CHartRangeCheckerTest, AClonePreservesBoundsSettingsAndFormatForItsNewParent) {
    CKvHartVariable level("Level", H_UCHAR, 1);
    auto checker = Standard(H_UCHAR, 1, "16", "32");
    checker->SetInclusive(0);
    checker->SetInvertLogic(1);
    checker->SetRangeStr("not 0x10 to 0x20");
    // The format works in both directions: 16 prints as 10, and texts are read as hexadecimal. The
    // text 20 below is therefore 32, the upper bound; being exclusive it is outside, and inversion
    // accepts it. The text 18 is 24, which is inside and so refused.
    checker->SetAsStringFormat("%02X");
    level.SetRangeChecker(std::move(checker));
    const auto* original = level.GetRangeChecker();
    EXPECT_EQ(original->GetParent(), &level);

    CKvHartVariable other("Other", H_UCHAR, 1);
    auto clone = original->Clone(&other);
    ASSERT_NE(dynamic_cast<CHartRangeChecker*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetParent(), &other);
    EXPECT_EQ(clone->GetInclusive(), 0);
    EXPECT_TRUE(clone->IsInverted());
    EXPECT_EQ(clone->RangeStr(), "not 0x10 to 0x20");
    EXPECT_EQ(clone->MinValueAsString(nullptr), "10");
    EXPECT_EQ(clone->MaxValueAsString(nullptr), "20");
    EXPECT_TRUE(clone->IsValueOutOfRange("18"));   // inside, inverted
    EXPECT_FALSE(clone->IsValueOutOfRange("20"));  // a bound, not inclusive, inverted
    // The clone parses into its own storage, so a test on one does not disturb the other.
    EXPECT_NE(clone->GetTempValue(), original->GetTempValue());
}

TEST(CHartRangeCheckerTest, AClonesValueFollowsTheCountOfTheVariableItGuarded) {
    CKvHartVariable values("Values", H_UINT, 1);
    values.SetRangeChecker(Standard(H_UINT, 1, "0", "9"));
    // The checker was made for one value; after this resize its clone takes three, and 10 in third
    // place fails against the maximum of 9.
    values.ResizeVarValue(3);
    auto clone = values.GetRangeChecker()->Clone(nullptr);
    EXPECT_EQ(clone->GetTempValue()->GetCapacity(), 3);
    EXPECT_FALSE(clone->IsValueOutOfRange("1 2 3"));
    EXPECT_TRUE(clone->IsValueOutOfRange("1 2 10"));
}

TEST(CHartRangeCheckerTest, ResizeAndGreaterTest) {
    auto checker = Standard(H_UINT, 1, "0", "100");
    checker->ResizeVarValue(2);
    EXPECT_EQ(checker->GetTempValue()->GetCapacity(), 2);
    EXPECT_FALSE(checker->IsValueOutOfRange("5 6"));
    // H_UINT is held widened, so the pointers lead to 32-bit numbers. The result is true while the
    // maximum of 100 is at or above the number, which includes 100 itself.
    const std::uint32_t fifty = 50;
    const std::uint32_t hundred = 100;
    const std::uint32_t more = 101;
    EXPECT_TRUE(checker->IsValueGreater(&fifty));
    EXPECT_TRUE(checker->IsValueGreater(&hundred));
    EXPECT_FALSE(checker->IsValueGreater(&more));
}

}  // namespace
