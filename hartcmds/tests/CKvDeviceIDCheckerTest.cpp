/*
 * Checks two range checkers for decimal device numbers, one for a seven-digit layout and one for
 * an eight-digit layout. Each test passes text to IsValueOutOfRange, where true means the value is
 * refused. A number has to fit both the numeric type given to the constructor and the digit
 * layout.
 */
#include "kv/hartcmds/variables/CKvDeviceIDChecker.h"

#include <gtest/gtest.h>

#include <memory>

#include "kv/hartcmds/variables/CKvTmrDeviceIDChecker.h"
#include "kv/hartcmds/variables/HartTypes.h"

namespace {

TEST(CKvDeviceIDCheckerTest, SevenDigitsYearWeekSequence) {
    struct Case {
        const char* text;
        bool out;
    };
    // 0912001 splits into 09, 12 and 001. 0955001 fails on week 55, 0912000 on sequence 000 and
    // 0812001 on year 08. 912001 is refused although it is the same number as 0912001, so the
    // leading zero counts. -912001 has seven characters, but not all are digits.
    const Case cases[] = {
        {"0912001", false}, {"9954999", false}, {"0901001", false}, {"0955001", true},
        {"0900001", true},  {"0912000", true},  {"0812001", true},  {"912001", true},
        {"09120010", true}, {"09x2001", true},  {"", true},         {"-912001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CKvDeviceIDChecker checker(H_UINT4, 1);
        EXPECT_EQ(checker.IsValueOutOfRange(c.text), c.out);
    }
}

TEST(CKvDeviceIDCheckerTest, EightDigitsForTheOtherNumbering) {
    struct Case {
        const char* text;
        bool out;
    };
    // 16540001 splits into 16, 54 and 0001, the last permitted year and week. 17010001 fails on
    // the year, 16550001 on the week and 16540000 on the sequence.
    const Case cases[] = {
        {"16540001", false}, {"01010001", false}, {"10019999", false}, {"17010001", true},
        {"00010001", true},  {"16550001", true},  {"16000001", true},  {"16540000", true},
        {"1654001", true},   {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CKvTmrDeviceIDChecker checker(H_UINT4, 1);
        EXPECT_EQ(checker.IsValueOutOfRange(c.text), c.out);
    }
}

TEST(CKvDeviceIDCheckerTest, TheTypeLimitsComeFirst) {
    // A well-formed number that a 2-byte unsigned type cannot hold.
    CKvDeviceIDChecker narrow(H_UINT, 1);
    // As a number this is 912001, above the two-byte maximum of 65535 but well within three bytes.
    EXPECT_TRUE(narrow.IsValueOutOfRange("0912001"));
    CKvDeviceIDChecker wide(H_UINT3, 1);
    EXPECT_FALSE(wide.IsValueOutOfRange("0912001"));
    CKvTmrDeviceIDChecker tooNarrow(H_UINT, 1);
    EXPECT_TRUE(tooNarrow.IsValueOutOfRange("16540001"));
}

TEST(CKvDeviceIDCheckerTest, MessagesDescribeTheLayout) {
    CKvDeviceIDChecker id(H_UINT4, 1);
    const char* idText =
        "is a decimal value formatted as yywwxxx\n"
        "yy: last two digits of the year of the manufactured date, valid range [09, 99]\n"
        "ww: the week number of the year the manufactured date, valid range [01, 54]\n"
        "xxx: the sequential number, valid range [001, 999]";
    EXPECT_EQ(id.RangeErrorStr(), idText);
    EXPECT_EQ(id.RangeStr(), idText);
    CKvTmrDeviceIDChecker tmr(H_UINT4, 1);
    const char* tmrText =
        "is a decimal value formatted as yywwxxxx\n"
        "yy: last two digits of the year of the manufactured date, valid range [01, 16]\n"
        "ww: the week number of the year the manufactured date, valid range [01, 54]\n"
        "xxxx: the sequential number, valid range [0001, 9999]";
    EXPECT_EQ(tmr.RangeErrorStr(), tmrText);
    EXPECT_EQ(tmr.RangeStr(), tmrText);
    // The clone must keep its derived type: under the seven-digit rules 16540001 would be refused
    // for its length.
    auto clone = tmr.Clone(nullptr);
    ASSERT_NE(dynamic_cast<CKvTmrDeviceIDChecker*>(clone.get()), nullptr);
    EXPECT_FALSE(clone->IsValueOutOfRange("16540001"));
    EXPECT_TRUE(clone->IsValueOutOfRange("17010001"));
}

}  // namespace
