/*
 * Checks a table that maps parameter names to type codes and to the addresses of the caller's
 * variables. Binding looks a name up, compares the stated size with what the type code needs and
 * records the address, which later lookups return. The tests cover exact and case-blind lookup,
 * the outcome of each kind of bind, and the process-wide tables selected by id.
 */
#include "tables/ParamAddressTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BindingReset.h"

namespace kv::hartio::test {
namespace param_address_table_test {

// "Mode" stands at 0 and 3 with different type codes, and "mode" at 2, so an index or type in a
// result tells which entry was matched.
const std::vector<ParamAddressEntry> kEntries = {
    {"Mode", 9}, {"Tag", 208}, {"mode", 1}, {"Mode", 2}, {"Packet", 17}};

TEST(ParamAddressTable, ExactLookupIsCaseSensitiveAndTakesTheFirstEntry) {
    const ParamAddressTable table(kEntries);
    EXPECT_EQ(table.FindExact("Mode")->index, 0U);
    EXPECT_EQ(table.FindExact("mode")->index, 2U);
    EXPECT_FALSE(table.FindExact("MODE").has_value());
    EXPECT_EQ(table.FindNoCase("MODE")->index, 0U);
    // A prefix of a name is no match.
    EXPECT_FALSE(table.FindNoCase("Mod").has_value());
}

TEST(ParamAddressTable, BindingsAndTheirSizes) {
    ParamAddressTable table(kEntries);
    std::uint8_t byte = 0;
    char tag[9] = {};
    std::uint8_t packet[256] = {};
    struct Case {
        const char* name;
        std::string_view param;
        void* address;
        std::optional<std::size_t> size;
        ParamAddressTable::BindResult result;
        void* bound;
    };
    // The cases share one table and run in order, so earlier bindings carry over. Tag is bound at
    // 9 bytes (8 characters and the end) and then refused at 8; the null expected there means a
    // refused bind also drops the previous address. A null address unbinds, and its size of 0 is
    // not held against the 256 a packet needs.
    const std::vector<Case> cases = {
        {"Unsized", "Mode", &byte, std::nullopt, ParamAddressTable::BindResult::Bound, &byte},
        {"ExactWidth", "Tag", tag, sizeof tag, ParamAddressTable::BindResult::Bound, tag},
        {"TextWithoutRoomForItsEnd", "Tag", tag, 8, ParamAddressTable::BindResult::TooSmall,
         nullptr},
        {"PacketNeeds256", "Packet", packet, 255, ParamAddressTable::BindResult::TooSmall, nullptr},
        {"PacketOf256", "Packet", packet, 256, ParamAddressTable::BindResult::Bound, packet},
        {"Unbinding", "Packet", nullptr, 0, ParamAddressTable::BindResult::Bound, nullptr},
        {"UnknownName", "Nope", &byte, 1, ParamAddressTable::BindResult::UnknownName, nullptr},
        {"OnlyTheFirstOfTwinNames", "Mode", &byte, 1, ParamAddressTable::BindResult::Bound, &byte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.Bind(c.param, c.address, c.size), c.result);
        const auto found = table.FindExact(c.param);
        if (found) {
            EXPECT_EQ(found->address, c.bound);
        }
    }
    // Relies on the last case, which bound Mode again with size 1 after the first had given no
    // size.
    EXPECT_EQ(table.FindExact("Mode")->size, 1U);
    // Name lookup stops at index 0, so the second "Mode" is reached by index.
    EXPECT_EQ(table.Type(3), 2);
    EXPECT_EQ(table.Name(3), "Mode");
}

TEST(ParamAddressTable, ProcessTablesAreSharedAndKeepTheirBindings) {
    BindingReset reset;
    std::uint8_t mode = 0;
    ASSERT_EQ(ParamAddressTable::Process(AddressTableId::G6).Bind("Mode", &mode, 1),
              ParamAddressTable::BindResult::Bound);
    EXPECT_EQ(ParamAddressTable::Process(AddressTableId::G6).FindExact("Mode")->address, &mode);
    // Mode exists in this table too, but the bind made through G6 must not show here.
    EXPECT_EQ(ParamAddressTable::Process(AddressTableId::G5).FindExact("Mode")->address, nullptr);
}

}  // namespace param_address_table_test
}  // namespace kv::hartio::test
