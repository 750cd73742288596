// Orlent 38900's reading of typed dates and its unit names, which must find their codes back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dates/LevelDate.h"
#include "helpers/UnitsCode.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::level38900 {
namespace level_date_test {

// Three-letter codes but June and July, which need their fourth letter.
constexpr char kFourLetterCodes[] = "JAN FEB MAR APR MAY JUNEJULYAUG SEP OCT NOV DEC UNKN";

// One typed text with the result and the three bytes expected from it. The year byte counts from
// 1900, so 2014 is 114 and 1985 is 85.
struct DateCase {
    const char* name;
    const char* text;
    const char* monthCodes;
    int result;
    std::uint8_t day;
    std::uint8_t month;
    std::uint8_t year;
};

// Each code takes four characters, with a blank closing those of three letters, so the position in
// the string gives the month. UNKN is the thirteenth entry, and 13 is also the month expected when
// no name is read.
constexpr char kThreeLetterCodes[] = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC UNKN";

// Rows with result 0 still list all three bytes, because a failed part does not stop the others:
// "32/01/14" gives day 0, yet month 1 and year 114. A year that is not read or not accepted is
// expected as 148. Day 0 alone does not mean failure, since "00/00/14" gives result 1.
constexpr DateCase kDateCases[] = {
    {"TwoDigitYearOf2000s", "12/05/14", kThreeLetterCodes, 1, 12, 5, 114},
    {"TwoDigitYearOf1900s", "12/05/85", kThreeLetterCodes, 1, 12, 5, 85},
    {"FourDigitYear", "12/05/2014", kThreeLetterCodes, 1, 12, 5, 114},
    {"YearAfter2155", "12/05/2156", kThreeLetterCodes, 0, 12, 5, 148},
    {"DayAndMonthZero", "00/00/14", kThreeLetterCodes, 1, 0, 0, 114},
    {"DayAbove31", "32/01/14", kThreeLetterCodes, 0, 0, 1, 114},
    {"NoCalendarCheck", "31/02/14", kThreeLetterCodes, 1, 31, 2, 114},
    {"MonthAbove12", "12/13/14", kThreeLetterCodes, 0, 12, 13, 114},
    {"BlanksAroundParts", "  7 / 3 / 99", kThreeLetterCodes, 1, 7, 3, 99},
    {"MonthNameInLowerCase", "12 may 2014", kThreeLetterCodes, 1, 12, 5, 114},
    {"ThreeLetterCodeMovesPastThreeLetters", "12 JUNE 2014", kThreeLetterCodes, 0, 12, 6, 148},
    {"FourLetterCode", "12 july 2014", kFourLetterCodes, 1, 12, 7, 114},
    // An unread month name stays in the way of the year.
    {"FourthLetterDiffers", "12 JUNX 2014", kFourLetterCodes, 0, 12, 13, 148},
    {"UnknownMonthName", "12 XYZ 2014", kThreeLetterCodes, 0, 12, 13, 148},
    {"NoYearDigits", "12/05/", kThreeLetterCodes, 0, 12, 5, 148},
    {"NoDayDigits", "/05/14", kThreeLetterCodes, 0, 0, 5, 114},
    {"EmptyText", "", kThreeLetterCodes, 0, 0, 13, 148},
    {"LongDigitRun", "99999999999/05/14", kThreeLetterCodes, 0, 0, 5, 114},
};

class LevelDateParse : public ::testing::TestWithParam<DateCase> {};

TEST_P(LevelDateParse, GivesResultAndAlwaysTheThreeBytes) {
    const DateCase& c = GetParam();
    // No row expects 77, so a byte that the parser leaves untouched fails its comparison.
    std::uint8_t day = 77;
    std::uint8_t month = 77;
    std::uint8_t year = 77;
    EXPECT_EQ(ParseHartDate(day, month, year, c.text, c.monthCodes), c.result);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(year, c.year);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, LevelDateParse, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LevelUnitNames : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, as the tests here look up names in the loaded
    // program texts. A failed load is reported with the loader's own message.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("38900", error)) << error;
    }
};

struct UnitCase {
    std::uint8_t code;
    const char* name;
};

// The level unit list, then the displacer's volume, weight and height units.
constexpr UnitCase kLevelUnits[] = {
    {57, "%"},     {49, "mm"},    {48, "cm"}, {45, "m"}, {41, "liter"}, {43, "m3"},
    {47, "inch"},  {44, "feet"},  {113, "Cu_In"}, {112, "Cu_Ft"}, {61, "kg"}, {60, "g"},
    {63, "pound"},
};

// Checks both directions for each unit, so two codes in the list cannot share a name: the way back
// from the name could give only one of them.
TEST_F(LevelUnitNames, EveryLevelAndDisplacerUnitFindsItsCodeBack) {
    for (const UnitCase& unit : kLevelUnits) {
        SCOPED_TRACE(unit.name);
        EXPECT_EQ(kv::devframework::FormatUnitsCode(unit.code), unit.name);
        EXPECT_EQ(kv::devframework::UnitCodeFromName(unit.name), unit.code);
    }
}

// 255 is the answer for a name that is not found. The comparison is exact, so "LITER" does not
// find the code 41 of "liter", and the empty name finds nothing either.
TEST_F(LevelUnitNames, ANameDifferingInCaseOrUnknownFindsNoCode) {
    for (const char* name : {"LITER", "Inch", "cu_in", "", "furlong"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kv::devframework::UnitCodeFromName(name), 255);
    }
}

// Passes no month codes, so the parser's default ones are used, unlike in the table above. 2026 is
// expected as 126, counted from 1900.
TEST_F(LevelUnitNames, MonthCodesOfTheProgramReadAMonthName) {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;
    EXPECT_EQ(ParseHartDate(day, month, year, "05 Dec 2026"), 1);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(year, 126);
}

}  // namespace level_date_test
}  // namespace kv::level38900
