/*
 * Checks how the fault table turns current and history bits into the rows of a tab. Bits builds
 * the input bytes from bit numbers and RowBits reduces a layout to its bit numbers, so a case can
 * be written as plain lists. The tests cover which rows each tab shows, the lamps and colours, the
 * order of the records and the limit on rows.
 */
#include "faults/FaultTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kv::jvp4000::fault_table_test {
namespace {

// Bits count from the lowest bit of byte 0: bit 9 goes to byte 9 / 8 = 1 with mask 1 << 1 = 0x02.
// The index is not checked, so each number must lie within the array.
FaultBytes Bits(std::initializer_list<std::uint32_t> bits) {
    FaultBytes bytes{};
    for (std::uint32_t bit : bits) {
        bytes[bit / 8] |= static_cast<std::uint8_t>(1U << (bit % 8));
    }
    return bytes;
}

// Rows stay in layout order, so comparing the result checks their sequence as well as their
// presence.
std::vector<std::uint32_t> RowBits(const FaultTabLayout& layout) {
    std::vector<std::uint32_t> bits;
    for (const FaultRow& row : layout.rows) {
        bits.push_back(row.bit);
    }
    return bits;
}

struct LayoutCase {
    const char* name;
    int tab;
    FaultBytes current;
    FaultBytes history;
    std::vector<std::uint32_t> rows;
    int columns;
    bool noError;
};

TEST(FaultTableTest, EachTabShowsItsNamedFaultsAndTheHeadersOfTheColumnsInUse) {
    // The active tab takes its rows from the current bits alone, while the group tabs list their
    // named faults even with no bit set. Two rows need one column and thirteen need two. In the
    // last case bits 15 and 30 are set, yet neither becomes a row.
    const LayoutCase cases[] = {
        {"no fault: No Error", kActiveFaultsTab, {}, {}, {}, 0, true},
        {"history only is not active", kActiveFaultsTab, {}, Bits({0, 9}), {}, 0, true},
        {"bit 15 has no name", kActiveFaultsTab, Bits({15}), {}, {}, 0, true},
        {"two active faults", kActiveFaultsTab, Bits({9, 40}), {}, {9, 40}, 1, false},
        {"thirteen active faults",
         kActiveFaultsTab,
         Bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16}),
         {},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16},
         2,
         false},
        {"General lists its group whatever is set", 1, {}, {}, {0, 3, 6, 8, 9, 10, 16, 23, 28, 31},
         1, false},
        {"Pneumatics", 5, {}, {}, {17}, 1, false},
        {"Electronics", 6, {}, {}, {32, 33, 34, 35, 40, 41}, 1, false},
        {"Instrumentation", 2, Bits({15, 30}), {}, {1, 7, 13, 29, 43, 44, 46, 47}, 1, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FaultTabLayout layout = LayoutFaultTab(c.tab, c.current, c.history);
        EXPECT_EQ(RowBits(layout), c.rows);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.noError, c.noError);
    }
}

TEST(FaultTableTest, NoTabShowsBitsWithoutAName) {
    // With every bit set in both arrays, a nameless record would show up on whichever tab failed
    // to leave it out.
    FaultBytes all{};
    all.fill(0xFF);
    for (int tab = 0; tab < kFaultTabs; ++tab) {
        SCOPED_TRACE(tab);
        for (const FaultRow& row : LayoutFaultTab(tab, all, all).rows) {
            EXPECT_NE(FaultRecords()[row.bit].name, nullptr) << row.bit;
            EXPECT_NE(row.bit, 15U);
        }
    }
}

TEST(FaultTableTest, LampsFollowTheirOwnBitAndTakeTheClassColour) {
    struct Case {
        const char* name;
        std::uint32_t bit;
        bool current;
        bool history;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {"Reset: blue", 0, true, false, 0x0000FF},
        {"Low Air Supply Warning: amber", 3, false, true, 0xF4BA0B},
        {"Internal Error: red", 5, true, true, 0xFF0000},
        {"I/P Out Of Range (class 1): red", 17, true, false, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FaultRecord& record = FaultRecords()[c.bit];
        const FaultBytes current = c.current ? Bits({c.bit}) : FaultBytes{};
        const FaultBytes history = c.history ? Bits({c.bit}) : FaultBytes{};
        // The tab comes from the record's own group, because a group tab lists the fault whatever
        // is set. The active tab would have no row for bit 3, which is set only in the history.
        const FaultTabLayout layout =
            LayoutFaultTab(static_cast<int>(record.group), current, history);
        const FaultRow* row = nullptr;
        for (const FaultRow& candidate : layout.rows) {
            if (candidate.bit == c.bit) {
                row = &candidate;
            }
        }
        // Stops here when the row is missing, since the checks below dereference it.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->currentLit, c.current);
        EXPECT_EQ(row->historyLit, c.history);
        EXPECT_EQ(row->colour, c.colour);
        EXPECT_EQ(row->name, record.name);
    }
}

// The other tests index the records by bit number, which is right only while each record stands at
// its own bit.
TEST(FaultTableTest, TheRecordsAreInBitOrderWithGroupsAndClassesInRange) {
    for (std::size_t bit = 0; bit < FaultRecords().size(); ++bit) {
        const FaultRecord& record = FaultRecords()[bit];
        SCOPED_TRACE(bit);
        EXPECT_EQ(record.bit, bit);
        EXPECT_GE(record.group, 1U);
        EXPECT_LE(record.group, 7U);
        EXPECT_LE(record.severity, 3U);
    }
}

TEST(FaultTableTest, ATabStopsAtThirtySixRows) {
    // Forty records in group 1, more than a tab can hold, passed in place of the program's own
    // table.
    std::vector<FaultRecord> many;
    for (std::uint32_t bit = 0; bit < 40; ++bit) {
        many.push_back({bit, "Fault", 1, 1});
    }
    FaultBytes all{};
    all.fill(0xFF);
    const FaultTabLayout active = LayoutFaultTab(kActiveFaultsTab, all, all, many);
    EXPECT_EQ(active.rows.size(), static_cast<std::size_t>(kFaultRows));
    EXPECT_EQ(active.columns, 3);
    // The group tab is cut at the same limit with no bit set, as its rows do not depend on the
    // faults.
    EXPECT_EQ(LayoutFaultTab(1, {}, {}, many).rows.size(), static_cast<std::size_t>(kFaultRows));
}

}  // namespace
}  // namespace kv::jvp4000::fault_table_test
