/*
 * Compares the command, parameter and address tables built into the library with the rows written
 * out in BuiltInTableRows.h. The command and parameter texts are cut at their semicolons and
 * walked in step with the expected rows, so the order of entries counts as well as their content.
 * A second test parses the command texts into a CommandTableIndex and looks up every number, and
 * another derives the expected content of the address tables from the same rows.
 */
#include "tables/BuiltInTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuiltInTableRows.h"
#include "tables/CommandTableIndex.h"
#include "tables/ParamAddressTable.h"
#include "tables/ParamType.h"
#include "tables/TableEntry.h"

namespace kv::hartio::test {
namespace {

// Above every version marker of the tables: the whole text is parsed.
constexpr int kEveryVersion = 999999;

// Command tables are found by their name; P and Q name the parameter tables. An unknown name
// records a failure and yields an empty text, so the caller goes on with no entries rather than
// with a wrong table.
std::string_view TextOf(std::string_view table) {
    for (CommandTableId id : kAllCommandTables) {
        if (TableName(id) == table) {
            return BuiltInCommandTable(id);
        }
    }
    if (table == "P") {
        return BuiltInParameterTable(ParameterTableId::P);
    }
    if (table == "Q") {
        return BuiltInParameterTable(ParameterTableId::Q);
    }
    ADD_FAILURE() << "no table " << table;
    return {};
}

// The start offsets of the entries of a text, in order.
std::vector<std::size_t> EntryOffsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    // Steps from each semicolon to the character after it. A closing semicolon adds no empty
    // entry, and a last entry without one still counts: "1:A;2:B" and "1:A;2:B;" both give 0 and
    // 4.
    for (std::size_t p = 0; p < text.size();) {
        offsets.push_back(p);
        const std::size_t end = text.find(';', p);
        p = end == std::string_view::npos ? text.size() : end + 1;
    }
    return offsets;
}

// Builds the form that EntryDescription is expected to return: number, letter if there is one,
// colon, name. Number 48 with letter W gives "48W:" and the name; a letter of 0 is left out.
std::string Heading(const RowText& row) {
    std::string heading = std::to_string(row.number);
    if (row.letter != 0) {
        heading += row.letter;
    }
    return heading + ":" + std::string(row.name);
}

// Copies the views into strings, so that both sides of a comparison have the same type and own
// their text.
std::vector<std::string> Strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

// Walks each entry of the library's texts, in order, beside the written-out row of its place.
template <class CheckRow>
void WalkEveryRow(const std::vector<TableRowsText>& tables, CheckRow checkRow) {
    for (const TableRowsText& table : tables) {
        SCOPED_TRACE(std::string(table.table));
        const std::string_view text = TextOf(table.table);
        const auto offsets = EntryOffsets(text);
        // Rows are paired with entries by index, so unequal counts must stop the walk before
        // table.rows is read past its end. The return leaves the whole walk, and the tables after
        // this one are not compared.
        ASSERT_EQ(offsets.size(), table.rows.size());
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const RowText& row = table.rows[i];
            SCOPED_TRACE(Heading(row));
            EXPECT_EQ(EntryDescription(text, offsets[i]), Heading(row));
            checkRow(text, offsets[i], row);
        }
    }
}

// Number, letter, name and both parameter lists of every command row.
TEST(BuiltInTables, EveryCommandRowInItsPlace) {
    WalkEveryRow(CommandTableRows(),
                 [](std::string_view text, std::size_t offset, const RowText& row) {
                     // A row keeps each parameter list joined in one text, which Names takes
                     // apart. Order and repetitions count here, as vectors are compared.
                     EXPECT_EQ(Strings(EntryParameters(text, offset, ParamDirection::Request)),
                               Strings(Names(row.sends)));
                     EXPECT_EQ(Strings(EntryParameters(text, offset, ParamDirection::Response)),
                               Strings(Names(row.receives)));
                 });
}

TEST(BuiltInTables, EveryParameterRowInItsPlace) {
    WalkEveryRow(ParameterTableRows(),
                 [](std::string_view text, std::size_t offset, const RowText& row) {
                     // A parameter row has its value names in receives; sends plays no part in
                     // this check.
                     EXPECT_EQ(Strings(EntryValueNames(text, offset)), Strings(Names(row.receives)));
                 });
}

// Parsed for a device that knows every version, each number leads to its last row and carries
// that row's letter; no other number is defined.
TEST(BuiltInTables, ParsedIndexLeadsToTheLastRowOfEachNumber) {
    for (const TableRowsText& table : CommandTableRows()) {
        SCOPED_TRACE(std::string(table.table));
        const std::string_view text = TextOf(table.table);
        CommandTableIndex index;
        ASSERT_EQ(index.ParseCommandTable(text, kEveryVersion, {}), 1);
        std::map<int, const RowText*> last;
        for (const RowText& row : table.rows) {
            // Later rows overwrite earlier ones, which leaves the last row of a number that occurs
            // more than once.
            last[row.number] = &row;
        }
        // Runs over all numbers below the marker, not just those with a row, so that a number the
        // parser defines by mistake shows up too.
        for (int number = 0; number < CommandTableIndex::kMarkerNumber; ++number) {
            SCOPED_TRACE(number);
            const auto offset = index.Offset(number);
            if (!last.contains(number)) {
                EXPECT_FALSE(offset.has_value());
                // Type gives -1 for an undefined number and also for a row without the letter W,
                // so only the offset tells the two apart.
                EXPECT_EQ(index.Type(number), -1);
                continue;
            }
            ASSERT_TRUE(offset.has_value());
            EXPECT_EQ(EntryDescription(text, *offset), Heading(*last[number]));
            EXPECT_EQ(index.Type(number), last[number]->letter == 'W' ? 1 : -1);
        }
    }
}

// A type given for a name in one particular table goes before the type given for the name in
// general, so the special list must be searched first. A name in neither list is expected to have
// type 0.
int ExpectedType(std::string_view table, std::string_view name) {
    for (const TableTypeText& special : TableNameTypes()) {
        if (special.name == name && special.table == table) {
            return special.type;
        }
    }
    for (const auto& [typed, type] : NameTypes()) {
        if (typed == name) {
            return type;
        }
    }
    return 0;
}

// Collects request and response names alike. The set merges names that occur in several rows or
// source tables, since an address table holds each name once.
std::set<std::string> ExpectedNames(const AddressTableText& address) {
    std::set<std::string> names;
    const auto addRows = [&names](const std::vector<TableRowsText>& tables, std::string_view id) {
        for (const TableRowsText& table : tables) {
            if (table.table != id) {
                continue;
            }
            for (const RowText& row : table.rows) {
                for (std::string_view joined : {row.sends, row.receives}) {
                    for (std::string_view name : Names(joined)) {
                        names.emplace(name);
                    }
                }
            }
        }
    };
    for (std::string_view source : address.sources) {
        // A source id may be that of a command or of a parameter table, so both lists are
        // searched; the list without that id adds nothing.
        addRows(CommandTableRows(), source);
        addRows(ParameterTableRows(), source);
    }
    for (std::string_view lacking : address.lacking) {
        names.erase(std::string(lacking));
    }
    // Extras go in after the lacking names are taken out, so a name in both lists stays.
    names.insert(address.extra.begin(), address.extra.end());
    return names;
}

// Every address table holds exactly the names of its rows (less those it lacks, plus its
// extras), each once, each with its type, and every type a valid one.
TEST(BuiltInTables, AddressTablesHoldEveryNameWithItsType) {
    for (AddressTableId id : kAllAddressTables) {
        SCOPED_TRACE(std::string(TableName(id)));
        const auto written = std::ranges::find_if(
            AddressTables(), [id](const AddressTableText& a) { return a.table == TableName(id); });
        // Stops here when no expectation is written for the table, as the end iterator must not be
        // dereferenced below.
        ASSERT_NE(written, AddressTables().end());
        const ParamAddressTable& table = ParamAddressTable::Process(id);
        std::set<std::string> held;
        for (std::size_t i = 0; i < table.Count(); ++i) {
            const std::string name(table.Name(i));
            SCOPED_TRACE(name);
            // The set comparison after the loop cannot see a repeated name, so the repetition is
            // caught at insertion.
            EXPECT_TRUE(held.insert(name).second) << "held twice";
            EXPECT_EQ(table.Type(i), ExpectedType(TableName(id), name));
            EXPECT_GT(StorageSize(table.Type(i)), 0U) << "type " << table.Type(i);
        }
        EXPECT_EQ(held, ExpectedNames(*written));
    }
}

// Compares positions in the text, not numbers. If the entry on the left is missing, find gives
// npos, the largest value, and the comparison fails.
TEST(BuiltInTables, DerivedEntryKeepsItsBaseRowsPlace) {
    const std::string_view text = BuiltInCommandTable(CommandTableId::M);
    // Table D has 151 between 150 and 152, both of which M leaves out.
    EXPECT_LT(text.find("133: Write Preamble Count,"), text.find("151:Write Master Mode"));
    EXPECT_LT(text.find("151:Write Master Mode"), text.find("153:Write Search Mthd"));
    // The text is not sorted by number: 246 stands before 48.
    EXPECT_LT(text.find("246:Read Protocol"), text.find("48:Read Addl Status"));
}

}  // namespace
}  // namespace kv::hartio::test
