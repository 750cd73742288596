/*
 * Tests the conversion between date texts and a HartDate, whose year byte counts from 1900. Month
 * names come from a table with four characters per month, taken from the program's texts unless a
 * test passes its own. The fixture supplies those texts, and the last test removes them to show
 * what still works. Formatting always yields some text, even for impossible months, whereas
 * parsing returns no value for anything it cannot accept.
 */
#include "helpers/HartDate.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestTexts.h"

namespace kv::devframework {
namespace {

// A table with a four-letter month, to show the fourth letter is written and required.
constexpr std::string_view kFourLetterCodes =
    "JAN FEB MAR APR MAY JUNEJULYAUG SEPTOCT NOV DEC ????";

class HartDateTest : public test::WithProgramTexts {};

TEST_F(HartDateTest, FormatsDayMonthAndYear) {
    struct Case {
        const char* name;
        int day, month, year;
        const char* want;
    };
    // Year 109 is 1900 + 109 = 2009. A month above 13 is taken as swapped with the day if the day
    // could be a month: day 1, month 14 becomes 14 JAN, but day 14, month 15 stays and shows the
    // unknown month. Month 13 is not swapped. Day 0, month 20 is swapped and then has month 0,
    // which is unknown too.
    const Case cases[] = {
        {"plain date", 5, 1, 109, "05 JAN 2009"},
        {"two-digit day", 31, 12, 0, "31 DEC 1900"},
        {"last year", 1, 6, 255, "01 JUN 2155"},
        {"month above 13 with a small day: swapped", 1, 14, 100, "14 JAN 2000"},
        {"month above 13 with a large day: unknown month", 14, 15, 100, "14 UNKN 2000"},
        {"month 13: all four characters of the unknown month", 3, 13, 100, "03 UNKN 2000"},
        {"month 0: unknown month", 3, 0, 100, "03 UNKN 2000"},
        {"swap that yields month 0: unknown month", 0, 20, 100, "20 UNKN 2000"},
        {"largest day after a swap", 12, 255, 100, "255 DEC 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            FormatHartDate(static_cast<std::uint8_t>(c.day), static_cast<std::uint8_t>(c.month),
                           static_cast<std::uint8_t>(c.year)),
            c.want);
    }
}

TEST_F(HartDateTest, FormatWritesTheFourthLetterOnlyWhenTheEntryHasOne) {
    // The entry "JUNE" fills its four characters, while "MAY " ends in a blank that must not
    // appear in the output as a second space.
    EXPECT_EQ(FormatHartDate(2, 6, 99, kFourLetterCodes), "02 JUNE 1999");
    EXPECT_EQ(FormatHartDate(2, 5, 99, kFourLetterCodes), "02 MAY 1999");
}

TEST_F(HartDateTest, FormatWithoutMonthCodesShowsNoMonth) {
    EXPECT_EQ(FormatHartDate(5, 1, 109, ""), "05 ??? 2009");
    // The table ends after two months, so month 12 lies beyond it and is shown as question marks
    // instead of being read past the end.
    EXPECT_EQ(FormatHartDate(5, 12, 109, "JAN FEB "), "05 ??? 2009");
}

TEST_F(HartDateTest, Parses) {
    struct Case {
        const char* text;
        bool valid;
        HartDate want;
    };
    // Years up to 70 belong to 2000 and years from 71 to 99 to 1900: 70 becomes 170, 71 stays 71.
    // Written in full, 1900 to 2155 fit the byte; 100 is neither form and fails. Day limits follow
    // the calendar, so 29 February exists in 2000 and 2008 but not in 2009 or 2100. Text after the
    // year is ignored.
    const Case cases[] = {
        {"5/1/09", true, {5, 1, 109}},
        {"1/1/70", true, {1, 1, 170}},
        {"1/1/71", true, {1, 1, 71}},
        {"1/1/0", true, {1, 1, 100}},
        {"1/1/99", true, {1, 1, 99}},
        {"1/1/1900", true, {1, 1, 0}},
        {"1/1/2155", true, {1, 1, 255}},
        {"1/1/2156", false, {}},
        {"1/1/1899", false, {}},
        {"1/1/100", false, {}},
        {"31/02/2009", false, {}},
        {"29/02/2008", true, {29, 2, 108}},
        {"29/02/2009", false, {}},
        {"29/02/2000", true, {29, 2, 100}},
        {"29/02/2100", false, {}},
        {"31/04/2009", false, {}},
        {"01/00/2009", false, {}},
        {"01/13/2009", false, {}},
        {"00/01/2009", false, {}},
        {"32/01/2009", false, {}},
        {"01jan2009", true, {1, 1, 109}},
        {" 1 JAN 2009", true, {1, 1, 109}},
        {" 1 / 3 / 2009", true, {1, 3, 109}},
        {"15 dec 99", true, {15, 12, 99}},
        {"15 Dec 1999 and more", true, {15, 12, 99}},
        {"01/01", false, {}},
        {"01/01/", false, {}},
        {"01 JAN", false, {}},
        {"01/JAN/2009", false, {}},
        {"1 UNKN 2009", false, {}},
        {"1 JA 2009", false, {}},
        {"JAN 2009", false, {}},
        {"", false, {}},
        {"   ", false, {}},
        {"1", false, {}},
        {"1/", false, {}},
        {"99999999999999999999/1/2009", false, {}},
        {"1/1/99999999999999999999", false, {}},
        {"1/1x/2009", true, {1, 1, 109}},
        {"1/1/  2009", true, {1, 1, 109}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto date = ParseHartDate(c.text);
        // Stops at a mismatch, so the comparison below is made only for rows that expect a date.
        ASSERT_EQ(date.has_value(), c.valid);
        if (date) {
            EXPECT_EQ(*date, c.want);
        }
    }
}

TEST_F(HartDateTest, ParseNeedsTheFourthLetterOfAFourLetterMonth) {
    EXPECT_EQ(ParseHartDate("2 june 1999", kFourLetterCodes), (HartDate{2, 6, 99}));
    EXPECT_EQ(ParseHartDate("2 JUN 1999", kFourLetterCodes), std::nullopt);
    // The entry for the unknown month is in the table but does not count as a month when parsing.
    EXPECT_EQ(ParseHartDate("2 ???? 1999", kFourLetterCodes), std::nullopt);
}

// Positions count from 0. With 13 blanks after "1/1" the second slash is at 3 + 13 = 16 and is
// still found; with 14 it is at 17 and the date fails. Ten leading blanks put the month name at 12
// to 14, which works, while twelve put the blank before the year at 17, too far.
TEST_F(HartDateTest, BlanksAndTheSecondSlashCountOnlyUpToPositionSixteen) {
    EXPECT_EQ(ParseHartDate("1/1" + std::string(13, ' ') + "/2009"), (HartDate{1, 1, 109}));
    EXPECT_EQ(ParseHartDate("1/1" + std::string(14, ' ') + "/2009"), std::nullopt);
    EXPECT_EQ(ParseHartDate(std::string(10, ' ') + "1 JAN 2009"), (HartDate{1, 1, 109}));
    EXPECT_EQ(ParseHartDate(std::string(12, ' ') + "1 JAN 2009"), std::nullopt);
    EXPECT_EQ(ParseHartDate(std::string(18, ' ') + "1 JAN 2009"), std::nullopt);
}

TEST_F(HartDateTest, ParseNeverReadsPastTheText) {
    // Exactly sized heap buffers without a closing zero: the sanitizer reports any read past them.
    for (const std::string_view text : {"1 JA", "1/1/", "1/1", "12 DE", "1 JAN "}) {
        SCOPED_TRACE(text);
        // Built from the range, so the buffer holds just the characters of the text, which a
        // string literal would follow with a zero.
        const std::vector<char> buffer(text.begin(), text.end());
        EXPECT_EQ(ParseHartDate(std::string_view(buffer.data(), buffer.size())), std::nullopt);
    }
}

TEST_F(HartDateTest, WhatIsFormattedParsesBack) {
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        // Day 28 exists in every month, so the loop needs no special case for February. The
        // four-digit year in the text keeps the two-digit rule out of the round trip.
        const HartDate date{28, static_cast<std::uint8_t>(month), 123};
        EXPECT_EQ(ParseHartDate(FormatHartDate(date.day, date.month, date.year)), date);
    }
}

TEST(HartDateWithoutTextsTest, WithoutATextLibraryNoMonthNameParses) {
    // Done by hand because this test does not use the fixture that supplies the texts.
    kv::rc::SetProgramTexts(nullptr);
    EXPECT_EQ(ParseHartDate("1 JAN 2009"), std::nullopt);
    // A numeric date needs no month names and still parses.
    EXPECT_EQ(ParseHartDate("1/1/2009"), (HartDate{1, 1, 109}));
    EXPECT_EQ(FormatHartDate(1, 1, 109), "01 ??? 2009");
}

}  // namespace
}  // namespace kv::devframework
