/*
 * Checks a range checker's limits through value texts: the lowest and highest text of a type must
 * pass and the next one outside must fail. Besides the limits it checks the entry count, and the
 * error text follows whichever of the two failed last. A type without limits still has its text
 * converted, so an unreadable element fails there as well.
 */
#include "kv/hartcmds/variables/CHartTypeRangeChecker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kv/hartcmds/values/CVarValue.h"

#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace {

TEST(CHartTypeRangeCheckerTest, BoundsAreTheLimitsOfTheType) {
    struct Case {
        std::int32_t type;
        const char* lowest;
        const char* highest;
        const char* below;  // null: nothing below can be written
        // Null skips this check as well, as the H_INT4 row does on both sides.
        const char* above;
    };
    const Case cases[] = {
        {H_CHAR, "-128", "127", "-129", "128"},
        {H_INT, "-32768", "32767", "-32769", "32768"},
        {H_INT3, "-8388608", "8388607", "-8388609", "8388608"},
        {H_INT4, "-2147483648", "2147483647", nullptr, nullptr},
        {H_UCHAR, "0", "255", "-1", "256"},
        {H_UINT, "0", "65535", "-1", "65536"},
        {H_UINT3, "0", "16777215", "-1", "16777216"},
        {H_UINT4, "0", "4294967295", nullptr, "4294967296"},
        {H_FLOAT, "-3.4e38", "3.4e38", nullptr, "3.5e38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CHartTypeRangeChecker checker(c.type, 1);
        EXPECT_FALSE(checker.IsValueOutOfRange(c.lowest));
        EXPECT_FALSE(checker.IsValueOutOfRange(c.highest));
        if (c.below != nullptr) {
            EXPECT_TRUE(checker.IsValueOutOfRange(c.below));
        }
        if (c.above != nullptr) {
            EXPECT_TRUE(checker.IsValueOutOfRange(c.above));
        }
    }
}

TEST(CHartTypeRangeCheckerTest, MessagesNameTheTypesRange) {
    // The second argument is the entry count, so three bytes fail although each fits 0 to 255. The
    // message then names the count plus one, "less than 3" for 2, and stays after the failed call.
    CHartTypeRangeChecker bytes(H_UCHAR, 2);
    EXPECT_EQ(bytes.RangeErrorStr(), "must be between 0 and 255.");
    EXPECT_TRUE(bytes.IsValueOutOfRange("1 2 3"));
    EXPECT_EQ(bytes.RangeErrorStr(), "array must contain less than 3 entries.");
    EXPECT_EQ(bytes.RangeStr(), "array must contain less than 3 entries.");

    CKvHartVariable real("Real", H_FLOAT, 1);
    CHartTypeRangeChecker floats(H_FLOAT, 1);
    floats.Parent(&real);
    EXPECT_EQ(floats.RangeErrorStr(), "must be within the range of the float data type");
    floats.SetRangeStr("finite");
    EXPECT_EQ(floats.RangeErrorStr(), "finite");
}

TEST(CHartTypeRangeCheckerTest, ATypeWithoutLimitsTestsOnlyTheConversion) {
    // With no minimum, the count of 1 does not refuse three entries either; "1 x" fails because x
    // is no number.
    CHartTypeRangeChecker bytes(H_ARRAY + 16, 1);
    EXPECT_EQ(bytes.GetMinValue(), nullptr);
    EXPECT_FALSE(bytes.IsValueOutOfRange("1 2 3"));
    EXPECT_TRUE(bytes.IsValueOutOfRange("1 x"));
    EXPECT_NE(dynamic_cast<CHartTypeRangeChecker*>(bytes.Clone(nullptr).get()), nullptr);
}

}  // namespace
