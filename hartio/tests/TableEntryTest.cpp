/*
 * Checks the functions that cut a table text into entries and names, and the ones that derive one
 * command table from another. A table is a single string of entries separated by ';'. The entry
 * functions take the whole text plus the offset where an entry starts, so the tests find most
 * offsets by searching for the entry's number. The tests share nothing but constants and can run
 * in any order.
 */
#include "tables/TableEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/TableDerivation.h"

namespace kv::hartio::test {
namespace {

// '<' marks a response parameter and '>' a request parameter. Entry 7W mixes both with blanks
// before some marks, 9 has no parameters, and 12 lacks the closing ';', so a search in it can
// reach the end of the text.
constexpr std::string_view kTable = "0:Ask Address,<A,<B;7W:Mixed, >X,<Y, >Z;9:Bare;12:Open,>Q";

TEST(TableEntry, DescriptionRunsToTheFirstSeparator) {
    EXPECT_EQ(EntryDescription(kTable, 0), "0:Ask Address");
    EXPECT_EQ(EntryDescription(kTable, kTable.find("9:")), "9:Bare");
    // An offset equal to the text's size is valid input and gives an empty description.
    EXPECT_EQ(EntryDescription(kTable, kTable.size()), "");
}

TEST(TableEntry, ParametersKeepTheirOrderPerDirectionAndSkipBlanks) {
    const std::size_t mixed = kTable.find("7W");
    EXPECT_EQ(EntryParameters(kTable, mixed, ParamDirection::Request),
              (std::vector<std::string_view>{"X", "Z"}));
    EXPECT_EQ(EntryParameters(kTable, mixed, ParamDirection::Response),
              (std::vector<std::string_view>{"Y"}));
    EXPECT_TRUE(EntryParameters(kTable, kTable.find("9:"), ParamDirection::Request).empty());
}

TEST(TableEntry, LongNamesAreCut) {
    const std::string text = "1:a,<" + std::string(150, 'n') + ";";
    const auto names = EntryParameters(text, 0, ParamDirection::Response);
    ASSERT_EQ(names.size(), 1U);
    EXPECT_EQ(names[0].size(), kMaxParamNameLength);
}

TEST(TableEntry, CountsStopAtTheEntryEnd) {
    const MarkerCount mixed = CountMarkers(kTable, kTable.find("7W"));
    EXPECT_EQ(mixed.requests, 2);
    EXPECT_EQ(mixed.responses, 1);
    // D belongs to entry 5 and must not be counted; an entry without a comma still gives 1.
    EXPECT_EQ(CountFields("4:Smooth,A,B,C;5:x,D;", 0), 3);
    EXPECT_EQ(CountFields("4:Alone;", 0), 1);
}

struct NthCase {
    const char* name;
    std::size_t offset;
    ParamDirection direction;
    int n;
    NthName::Outcome outcome;
    std::string_view found;
};

// n counts from 1 within one direction, so the second request of 7W is Z although response Y
// stands before it. A miss tells how the search ended: EntryEnded at a ';', TextEnded when the
// text stops first, as in entry 12.
const std::vector<NthCase> kNthCases = {
    {"FirstResponse", 0, ParamDirection::Response, 1, NthName::Outcome::Found, "A"},
    {"SecondResponse", 0, ParamDirection::Response, 2, NthName::Outcome::Found, "B"},
    {"PastTheLast", 0, ParamDirection::Response, 3, NthName::Outcome::EntryEnded, ""},
    {"NoRequests", 0, ParamDirection::Request, 1, NthName::Outcome::EntryEnded, ""},
    {"ZeroIsNone", 0, ParamDirection::Response, 0, NthName::Outcome::EntryEnded, ""},
    {"SecondRequestAfterResponse", kTable.find("7W"), ParamDirection::Request, 2,
     NthName::Outcome::Found, "Z"},
    {"OpenEntryFound", kTable.find("12:"), ParamDirection::Request, 1, NthName::Outcome::Found,
     "Q"},
    {"TextEndsFirst", kTable.find("12:"), ParamDirection::Request, 2, NthName::Outcome::TextEnded,
     ""},
};

TEST(TableEntry, NthParameter) {
    for (const NthCase& c : kNthCases) {
        SCOPED_TRACE(c.name);
        const NthName nth = NthParameter(kTable, c.offset, c.direction, c.n);
        EXPECT_EQ(nth.outcome, c.outcome);
        EXPECT_EQ(nth.name, c.found);
    }
}

TEST(TableEntry, NthValueName) {
    constexpr std::string_view kParameters = "4:SmartSmoothTime,SmoothTime,ValidationCount;5:x,Y";
    // Counting starts after the first comma: SmoothTime is value 1 and ValidationCount value 2.
    EXPECT_EQ(NthValueName(kParameters, 0, 2).name, "ValidationCount");
    EXPECT_EQ(NthValueName(kParameters, 0, 3).outcome, NthName::Outcome::EntryEnded);
    EXPECT_EQ(NthValueName(kParameters, kParameters.find("5:"), 2).outcome,
              NthName::Outcome::TextEnded);
}

TEST(TableDerivation, RemovesReplacesInPlaceAndAppends) {
    constexpr int kRemoved[] = {2};
    // Entries match by number, so 3W takes the place of 3. Entry 8 replaces nothing and is
    // appended, ahead of the added entry 9.
    const TableDerivation derivation{kRemoved, "3W:C,>x;8:lost;", "9:z;"};
    EXPECT_EQ(DeriveCommandTable("1:a;2:b;3:c;4:d;", derivation), "1:a;3W:C,>x;4:d;8:lost;9:z;");
}

TEST(TableDerivation, EntryNumber) {
    EXPECT_EQ(EntryNumber("235W:Write"), 235);
    EXPECT_EQ(EntryNumber("  7:x"), 7);
    EXPECT_EQ(EntryNumber("x:7"), -1);
}

}  // namespace
}  // namespace kv::hartio::test
