// The Status page's views of fault arrays: rows, lamps, labels and column headers.

#include "status/LevelFaultTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kv::level38900 {
namespace level_fault_table_test {

// Sets the bit of each listed fault: fault n lies in byte (n - 1) / 8 at bit (n - 1) % 8, so fault
// 40 is bit 7 of byte 4. Numbers must be from 1 to 128; a 0 would shift by a negative count. A
// repeated number changes nothing.
FaultBits BitsOf(std::initializer_list<int> faults) {
    FaultBits bits{};
    for (int fault : faults) {
        bits[static_cast<std::size_t>((fault - 1) / 8)] |=
            static_cast<std::uint8_t>(1U << ((fault - 1) % 8));
    }
    return bits;
}

// Sets faults 1 to count: 12 fills byte 0 and the low four bits of byte 1. A count of 0 leaves the
// array empty.
FaultBits FirstFaults(int count) {
    FaultBits bits{};
    for (int fault = 1; fault <= count; ++fault) {
        bits[static_cast<std::size_t>((fault - 1) / 8)] |=
            static_cast<std::uint8_t>(1U << ((fault - 1) % 8));
    }
    return bits;
}

// Takes the rows in view order and includes those whose shown flag is false, so a hidden SIL fault
// still counts.
std::vector<int> RowFaults(const FaultTabView& view) {
    std::vector<int> faults;
    for (const FaultRowView& row : view.rows) {
        faults.push_back(row.fault);
    }
    return faults;
}

// One fault array pair with the rows, header pairs and no-error flag its tab must give. The tab is
// an index into FaultTabTable().
struct ViewCase {
    const char* name;
    int tab;
    FaultBits current;
    FaultBits history;
    bool silHidden;
    std::vector<int> rows;
    int headerPairs;
    bool noError;
};

// Both ends are included; a last below first gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> faults;
    for (int fault = first; fault <= last; ++fault) {
        faults.push_back(fault);
    }
    return faults;
}

// Must stand before kViewCases, which copies it during initialisation. Fault 63 is at index 14,
// which a later test uses.
const std::vector<int> kFailsafeRows = {3, 6, 15, 16, 17, 18, 19, 20, 26, 29, 33, 44, 60, 62, 63, 64};

// A header pair serves up to twelve rows, so 12 rows need one, 13 need two and 25 need three. The
// active view ends at 36 rows, so a 37th fault adds neither row nor header. Category tabs list
// their fixed faults even when no bit is set, and do not report the absence of errors.
const ViewCase kViewCases[] = {
    {"noFault", 0, {}, {}, true, {}, 0, true},
    {"twelveActive", 0, FirstFaults(12), {}, true, Range(1, 12), 1, false},
    {"thirteenActive", 0, FirstFaults(13), {}, true, Range(1, 13), 2, false},
    {"twentyFourActive", 0, FirstFaults(24), {}, true, Range(1, 24), 2, false},
    {"twentyFiveActive", 0, FirstFaults(25), {}, true, Range(1, 25), 3, false},
    {"thirtySeventhNotShown", 0, FirstFaults(37), {}, true, Range(1, 36), 3, false},
    {"historyOnlyIsNotActive", 0, {}, FirstFaults(5), true, {}, 0, true},
    {"silFaultKeepsItsRow", 0, BitsOf({5, 63, 64}), {}, true, {5, 63, 64}, 1, false},
    {"failsafeTab", 4, {}, {}, true, kFailsafeRows, 2, false},
    {"userFaults2Tab", 3, {}, {}, true, {3, 6, 15, 16, 17, 18}, 1, false},
    {"userFaults1Tab", 5, {}, {}, true, {44}, 1, false},
};

class LevelFaultViews : public ::testing::TestWithParam<ViewCase> {};

TEST_P(LevelFaultViews, RowsAndHeaders) {
    const ViewCase& c = GetParam();
    const FaultTabView view =
        c.tab == kActiveFaultsTab
            ? ActiveFaultsView(c.current, c.history, c.silHidden)
            : CategoryView(FaultTabTable()[static_cast<std::size_t>(c.tab)].category, c.current,
                           c.history, c.silHidden, true);
    EXPECT_EQ(RowFaults(view), c.rows);
    EXPECT_EQ(view.headerPairs, c.headerPairs);
    EXPECT_EQ(view.noError, c.noError);
}

INSTANTIATE_TEST_SUITE_P(Arrays, LevelFaultViews, ::testing::ValuesIn(kViewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelFaultTable, TheActiveViewLabelsByNameAndNumberAndLightsBothLamps) {
    const FaultTabView view = ActiveFaultsView(BitsOf({2, 40, 63}), BitsOf({40}), true);
    ASSERT_EQ(view.rows.size(), 3U);
    // The label is the name followed by " (number)", so an empty name leaves just the blank and
    // the number.
    EXPECT_EQ(view.rows[0].label, " (2)") << "a fault without a name is listed too";
    EXPECT_EQ(view.rows[1].label, "Incorrect Mounting Config.  (40)");
    EXPECT_TRUE(view.rows[1].curLit);
    EXPECT_TRUE(view.rows[1].hisLit);
    EXPECT_FALSE(view.rows[0].hisLit);
    // The row is kept and only its flag is cleared, so hiding it does not move the rows after it.
    EXPECT_FALSE(view.rows[2].shown) << "fault 63 with SIL not configured";
    EXPECT_TRUE(view.rows[0].shown);
    const FaultTabView sil = ActiveFaultsView(BitsOf({63}), {}, false);
    EXPECT_TRUE(sil.rows[0].shown);
}

TEST(LevelFaultTable, ACategoryTabLightsByTheBitsAndLabelsOnlyWhenFull) {
    const FaultTabView full = CategoryView(kUserFaults2, BitsOf({6}), BitsOf({3, 6}), true, true);
    ASSERT_EQ(full.rows.size(), 6U);
    EXPECT_EQ(full.rows[0].label, "Level Sensor Disconnected");
    // Row 0 is fault 3, set only in the history, and row 1 is fault 6, set in both arrays. This
    // shows that each lamp follows its own array.
    EXPECT_FALSE(full.rows[0].curLit);
    EXPECT_TRUE(full.rows[0].hisLit);
    EXPECT_TRUE(full.rows[1].curLit);
    // The last argument false asks for the lamps alone: labels stay empty while the current bit of
    // fault 63 still lights its row.
    const FaultTabView lamps = CategoryView(kFailsafe, BitsOf({63}), {}, true, false);
    EXPECT_FALSE(lamps.full);
    EXPECT_TRUE(lamps.rows[14].label.empty());
    EXPECT_TRUE(lamps.rows[14].curLit);
    EXPECT_TRUE(lamps.rows[14].shown) << "the SIL rule is applied by a full view only";
}

TEST(LevelFaultTable, FaultNumbersMapToBitsOfTheSixteenBytes) {
    FaultBits bits{};
    bits[1] = 0x01;   // fault 9
    bits[15] = 0x80;  // fault 128 does not exist; bit 127
    bits[7] = 0x80;   // fault 64
    EXPECT_TRUE(FaultBitSet(bits, 9));
    EXPECT_TRUE(FaultBitSet(bits, 64));
    // Fault 8 is the last bit of byte 0, right before fault 9 in byte 1, so a mapping shifted by
    // one would be noticed here.
    EXPECT_FALSE(FaultBitSet(bits, 8));
    EXPECT_FALSE(FaultBitSet(bits, 0));
    EXPECT_FALSE(FaultBitSet(bits, 65));
}

TEST(LevelFaultTable, TheTablesHoldTheirNamesAndTwoNamesEndInABlank) {
    int endingInBlank = 0;
    for (std::size_t i = 0; i < FaultTable().size(); ++i) {
        // Numbers run without gaps from 1, so a fault is found at index number - 1.
        EXPECT_EQ(FaultTable()[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(FaultTable()[i].colourIndex, 0);
        const std::string name = FaultTable()[i].name;
        // The test for an empty name comes first because back() on an empty string is undefined.
        // The bool adds 0 or 1.
        endingInBlank += !name.empty() && name.back() == ' ';
    }
    EXPECT_EQ(endingInBlank, 2);
    // Must hold a title for each entry of FaultTabTable(), as the loop below runs to the size of
    // that table.
    const char* titles[] = {"Active Faults", "Log Only",  "Annunciate",
                            "User Faults 2", "Failsafe", "User Faults 1"};
    for (std::size_t t = 0; t < FaultTabTable().size(); ++t) {
        EXPECT_STREQ(FaultTabTable()[t].title, titles[t]);
        EXPECT_EQ(FaultTabTable()[t].category, static_cast<int>(t));
        EXPECT_EQ(FaultTabTable()[t].userFault, t == 3 || t == 5);
    }
}

}  // namespace level_fault_table_test
}  // namespace kv::level38900
