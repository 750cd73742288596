/*
 * Checks the conversion between date texts and three bytes for day, month and year, where the year
 * counts from 1900. Parsing fills all three bytes even when it reports failure, using 0 for the
 * day, 13 for the month and 148 for the year where a part cannot be read. CDate stores those bytes
 * whatever the parser reported, and formats them again when asked for its text.
 */
#include "kv/hartcmds/values/CJVP2Util.h"

#include <gtest/gtest.h>

#include <string>

#include "kv/hartcmds/values/CDate.h"
#include "kv/platform/KvVariant.h"

namespace {

TEST(CJVP2UtilTest, FormatHartDate) {
    struct Case {
        int day, month, year;
        const char* text;
    };
    // The year byte is added to 1900, so 111 gives 2011 and 255 gives 2155. When the month is out
    // of range but the day could be one, the two trade places: day 5 with month 25 reads 25 MAY.
    // Month 13 is exempt, so day 1 with month 13 stays 01 XXXX.
    const Case cases[] = {
        {5, 5, 111, "05 MAY 2011"},       {25, 12, 99, "25 DEC 1999"},
        {5, 25, 111, "25 MAY 2011"},      {20, 25, 111, "20 XXXX 2011"},
        {0, 0, 0, "00 XXXX 1900"},        {1, 13, 255, "01 XXXX 2155"},
        {12, 200, 1, "200 DEC 1901"},     {31, 1, 148, "31 JAN 2048"},
        {255, 255, 255, "255 XXXX 2155"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CJVP2Util::FormatHartDate(static_cast<std::uint8_t>(c.day),
                                            static_cast<std::uint8_t>(c.month),
                                            static_cast<std::uint8_t>(c.year)),
                  c.text);
    }
}

TEST(CJVP2UtilTest, ParseHartDate) {
    struct Case {
        const char* text;
        int day, month, year;
        bool valid;
    };
    // Two-digit years split after 70: 70 becomes 170 for 2070, while 71 stays 71 for 1971. The
    // year 2156 would need 256, more than a byte holds, so it falls back to 148. The day is not
    // checked against the month's length, so 31 FEB passes, and month 0 passes too.
    const Case cases[] = {
        {"05 MAY 2011", 5, 5, 111, true},
        {"5 may 2011", 5, 5, 111, true},
        {" 5/5/11", 5, 5, 111, true},
        {"05/05/2011", 5, 5, 111, true},
        {"31 FEB 2011", 31, 2, 111, true},
        {"5 May 99", 5, 5, 99, true},
        {"5 May 70", 5, 5, 170, true},
        {"5 May 71", 5, 5, 71, true},
        {"5 May 2156", 5, 5, 148, false},
        {"5 May", 5, 5, 148, false},
        {"5 May 2011x", 5, 5, 111, false},
        {"5 May 2011   ", 5, 5, 111, true},
        {"5 Mai 2011", 5, 13, 148, false},
        {"1/0/2011", 1, 0, 111, true},
        {"1/13/2011", 1, 13, 111, false},
        {"32 MAY 2011", 0, 5, 111, false},
        {"0 MAY 2011", 0, 5, 111, false},
        {"MAYBE", 0, 5, 148, false},
        {"garbage", 0, 13, 148, false},
        {"", 0, 13, 148, false},
        // Blanks are skipped only within the first 16 characters.
        {"99999999999999999999 MAY 2011", 0, 13, 148, false},
        {"5 MAY 99999999999999999999", 5, 5, 148, false},
        {"5 XXX 2011", 5, 13, 148, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 77 is expected in no row, so a byte the parser left untouched would show.
        std::uint8_t day = 77, month = 77, year = 77;
        EXPECT_EQ(CJVP2Util::ParseHartDate(day, month, year, c.text), c.valid);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(year, c.year);
    }
}

TEST(CJVP2UtilTest, NullTextIsNoDate) {
    std::uint8_t day = 1, month = 1, year = 1;
    EXPECT_FALSE(CJVP2Util::ParseHartDate(day, month, year, nullptr));
    EXPECT_EQ(month, 13);
}

TEST(CDateTest, ShowsTheDateWhateverTheFormat) {
    struct Case {
        const char* name;
        const char* text;
        const char* shown;
    };
    // The garbage row stores 0, 13 and 148, which format as 00, XXXX and 1900 + 148 = 2048. Update
    // still returns true for it.
    const Case cases[] = {
        {"ValidDate", "05 MAY 2011", "05 MAY 2011"},
        {"GarbageStoredAnyway", "garbage", "00 XXXX 2048"},
        {"MonthZero", "1/0/2011", "01 XXXX 2011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDate date;
        EXPECT_TRUE(date.Update(c.text));
        EXPECT_EQ(date.GetCount(), 3);
        EXPECT_EQ(date.AsString(nullptr), c.shown);
        EXPECT_EQ(date.AsString("%02X"), c.shown);
    }
}

TEST(CDateTest, ElementsAreTheThreeBytes) {
    CDate date;
    date.Update("05 MAY 2011");
    const auto* bytes = static_cast<const std::uint8_t*>(date.GetBuffer());
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], 111);
    EXPECT_EQ(date.AsStringAt(1, nullptr), "5");
    EXPECT_EQ(date.GetFormat(), "%u");

    date.SetVt(VT_UI1);
    KvVariant array;
    // With one slot the whole date arrives as a byte array; with three, each slot takes one byte.
    // The return value is 3 both times, so it counts elements and not slots filled.
    EXPECT_EQ(date.GetVariant(&array, 1), 3);
    EXPECT_EQ(array, KvVariant(std::vector<std::uint8_t>{5, 5, 111}));
    KvVariant three[3];
    EXPECT_EQ(date.GetVariant(three, 3), 3);
    EXPECT_EQ(three[2], KvVariant(std::uint8_t{111}));

    // Index 0 is the day; month and year keep their bytes.
    EXPECT_TRUE(date.UpdateAt(0, "20"));
    EXPECT_EQ(date.AsString(nullptr), "20 MAY 2011");
}

TEST(CDateTest, UpdateKeepsWithinAShrunkenCapacity) {
    CDate date;
    // With room for one element, the update succeeds but keeps one byte instead of three.
    date.Resize(1);
    EXPECT_TRUE(date.Update("05 MAY 2011"));
    EXPECT_EQ(date.GetCount(), 1);
}

}  // namespace
