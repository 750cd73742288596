/*
 * Checks how CommandTableIndex turns table text into a lookup from entry number to offset and
 * type, and how the device version hides entries behind markers. An entry is a number, an optional
 * type letter, a colon, a body and a semicolon. Short texts test the parsing and its error
 * reports; the built-in tables K and P are then parsed for several versions.
 */
#include "tables/CommandTableIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CaseNames.h"
#include "tables/BuiltInTables.h"
#include "tables/TableEntry.h"

namespace kv::hartio::test {
namespace command_table_index_test {

struct ParseCase {
    const char* name;
    std::string text;
    // Two digits each for the lower parts of the version: 1.2.4 is 10204 and 2.0.0 is 20000.
    int deviceVersion;
    int result;
    // Empty when nothing is reported.
    std::string message;
    // number -> type of every number the parse defines
    std::vector<std::pair<int, int>> defined;
};

// The type letters R, W and P give 0, 1 and 2, and no letter gives -1. A reported index is where
// the bad entry starts: "1:a;2:b;" takes 8 characters, so the entry 300 is reported at 8, and the
// two entries before it stay defined. Entry 256 is a marker: what follows it is indexed only if
// the device version is at least the marker's, so 10204 sees entry 2 and 10203 does not. The
// marker itself is defined either way.
const std::vector<ParseCase> kParseCases = {
    {"TypeLetters", "5R:a;6W:b;7P:c;8:d;", 0, 1, "", {{5, 0}, {6, 1}, {7, 2}, {8, -1}}},
    {"LeadingBlanksInNumber", "  12:a;", 0, 1, "", {{12, -1}}},
    {"LaterEntryReplaces", "3:a;3W:b;", 0, 1, "", {{3, 1}}},
    {"EmptyText", "", 0, 0, "", {}},
    {"NoColon", "0:a;junk", 0, 0, "Bad command table at index 4", {{0, -1}}},
    {"NumberTooLarge", "1:a;2:b;300:c;", 0, 0, "Bad command table at index 8", {{1, -1}, {2, -1}}},
    {"NegativeNumber", "-1:a;", 0, 0, "Bad command table at index 0", {}},
    {"MarkerBelowVersion", "1:a;256:010204;2:b;", 10204, 1, "", {{1, -1}, {2, -1}, {256, -1}}},
    {"MarkerAboveVersion", "1:a;256:010204;2:b;", 10203, 1, "", {{1, -1}, {256, -1}}},
    {"LastEntryWithoutEnd", "1:a;2:b", 0, 1, "", {{1, -1}, {2, -1}}},
};

class TableParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TableParseTest, IndexesEntriesAndReportsBadText) {
    const ParseCase& c = GetParam();
    std::vector<std::string> reports;
    CommandTableIndex index;
    EXPECT_EQ(index.ParseCommandTable(c.text, c.deviceVersion,
                                      [&reports](const std::string& m) { reports.push_back(m); }),
              c.result);
    EXPECT_EQ(reports,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // Looks at every number up to the marker, not just the listed ones, so an entry that should
    // not exist fails the row too.
    for (int number = 0; number <= CommandTableIndex::kMarkerNumber; ++number) {
        SCOPED_TRACE(number);
        const auto expected =
            std::ranges::find_if(c.defined, [number](const auto& d) { return d.first == number; });
        ASSERT_EQ(index.Offset(number).has_value(), expected != c.defined.end());
        EXPECT_EQ(index.Type(number), expected != c.defined.end() ? expected->second : -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Parse, TableParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandTableIndex, ParameterTableReadsNoTypeLetter) {
    std::vector<std::string> reports;
    CommandTableIndex index;
    // "4W:desc,A;" takes 10 characters, so the stray x is reported at index 10. The parse returns
    // 0, yet entry 4 stays defined, with type -1 in spite of its W.
    ASSERT_EQ(index.ParseParameterTable("4W:desc,A;x", 0,
                                        [&reports](const std::string& m) { reports.push_back(m); }),
              0);
    EXPECT_EQ(index.Type(4), -1);
    ASSERT_TRUE(index.Offset(4).has_value());
    EXPECT_EQ(reports, std::vector<std::string>{"Bad command table at index 10"});
}

TEST(CommandTableIndex, NewParseForgetsTheOldEntries) {
    CommandTableIndex index;
    ASSERT_EQ(index.ParseCommandTable("7W:a;", 0, {}), 1);
    ASSERT_EQ(index.ParseCommandTable("8:b;", 0, {}), 1);
    EXPECT_FALSE(index.Offset(7).has_value());
    EXPECT_EQ(index.Type(7), -1);
}

TEST(CommandTableIndex, NothingDefinedBeforeTheFirstParse) {
    const CommandTableIndex index;
    for (int number = 0; number <= CommandTableIndex::kMarkerNumber; ++number) {
        EXPECT_FALSE(index.Offset(number).has_value()) << number;
    }
}

struct VersionCase {
    const char* name;
    int deviceVersion;
    // Whether commands 184 and 202 of K and parameters 88 and 92 of P are defined.
    bool k184;
    bool k202;
    bool p92;
    // The request parameters of K's command 190 (the later definition replaces the first).
    std::vector<std::string_view> k190Sends;
};

// Versions on either side of each change: 184 and the request parameter of 190 arrive with 1.2.1,
// while 202 and parameter 92 are still hidden at 1.2.3 and appear at 1.2.4.
const std::vector<VersionCase> kVersionCases = {
    {"Version1_2_0", 10200, false, false, false, {}},
    {"Version1_2_1", 10201, true, false, false, {"Speed"}},
    {"Version1_2_3", 10203, true, false, false, {"Speed"}},
    {"Version1_2_4", 10204, true, true, true, {"Speed"}},
    {"Version2_0_0", 20000, true, true, true, {"Speed"}},
};

class TableVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(TableVersionTest, MarkersHideTheEntriesOfLaterFirmware) {
    const VersionCase& c = GetParam();
    CommandTableIndex k;
    CommandTableIndex p;
    ASSERT_EQ(k.ParseCommandTable(BuiltInCommandTable(CommandTableId::K), c.deviceVersion, {}), 1);
    ASSERT_EQ(
        p.ParseParameterTable(BuiltInParameterTable(ParameterTableId::P), c.deviceVersion, {}), 1);
    EXPECT_EQ(k.Offset(184).has_value(), c.k184);
    EXPECT_EQ(k.Offset(202).has_value(), c.k202);
    // Has no column in the table, because it is expected for every version.
    EXPECT_TRUE(p.Offset(88).has_value());
    EXPECT_EQ(p.Offset(92).has_value(), c.p92);
    // Expected to appear together with parameter 92, so it shares that flag.
    EXPECT_EQ(p.Offset(255).has_value(), c.p92);
    // Dereferenced for every row, so 190 must be defined in all versions. At 1.2.0 the earlier
    // definition, without request parameters, is the one found.
    const auto sends = EntryParameters(k.Text(), *k.Offset(190), ParamDirection::Request);
    EXPECT_EQ(sends, c.k190Sends);
}

INSTANTIATE_TEST_SUITE_P(KVersions, TableVersionTest, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace command_table_index_test
}  // namespace kv::hartio::test
