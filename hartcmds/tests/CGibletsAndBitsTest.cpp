/*
 * Tests CGibletsAndBits in both directions: taking a variable's value apart into single bits, and
 * collecting bits into a value. Either way the highest bit comes first, and HasMoreBits ends the
 * loop once the width is used up.
 */
#include "kv/hartcmds/commands/CGibletsAndBits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace {

std::string BitsOf(CGibletsAndBits& bits) {
    std::string text;
    while (bits.HasMoreBits()) {
        text += bits.GetNextBit() != 0 ? '1' : '0';
    }
    return text;
}

TEST(CGibletsAndBitsTest, AValuesBitsComeMostSignificantFirst) {
    struct Case {
        std::int32_t type;
        const char* value;
        unsigned bits;
        const char* sequence;
    };
    // The width decides what is seen: 5 in 3 bits is 101, while 128 in 1 bit gives 0 because only
    // bit 7 is set. A width of 34 puts 32 zeros before the 11 of the value 3.
    const Case cases[] = {
        {H_UCHAR, "5", 3, "101"},
        {H_UCHAR, "5", 8, "00000101"},
        {H_UCHAR, "128", 1, "0"},  // only the low bits of the field
        {H_UINT, "4660", 16, "0001001000110100"},
        {H_UINT4, "4294967295", 32, "11111111111111111111111111111111"},
        {H_UCHAR, "3", 34, "0000000000000000000000000000000011"},
        {H_UCHAR, "3", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " in " + std::to_string(c.bits));
        CKvHartVariable v("V", c.type, 1);
        v.Update(c.value);
        v.SetNumberOfBits(c.bits);
        CGibletsAndBits bits(v);
        EXPECT_EQ(BitsOf(bits), c.sequence);
    }
}

TEST(CGibletsAndBitsTest, CollectedBitsEndAsTheLowBits) {
    CGibletsAndBits bits(3);
    for (const bool bit : {true, false, true}) {
        ASSERT_TRUE(bits.HasMoreBits());
        bits.PutBit(bit);
    }
    EXPECT_FALSE(bits.HasMoreBits());
    // The bits 1, 0, 1 build up as 1, 2, 5.
    EXPECT_EQ(bits.GetValue(), 5u);
    // A negative width leaves no bits to collect.
    CGibletsAndBits none(-1);
    EXPECT_FALSE(none.HasMoreBits());
}

}  // namespace
