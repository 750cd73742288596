// The name tables a connection reports its finds with: the framework's until the host program
// gives its own, and a partial replacement keeps the other table.

#include <gtest/gtest.h>

#include <string>

#include "connections/CHartConnection.h"
#include "connections/CMTLMuxConnection.h"
#include "helpers/HartNames.h"

namespace kv::devframework::test {
namespace {

std::string HostMaker(std::uint16_t id) {
    return "maker " + std::to_string(id);
}

std::string HostType(std::uint16_t id, std::uint16_t type) {
    return "type " + std::to_string(id) + "/" + std::to_string(type);
}

TEST(HartNameFunctionsTest, TheFrameworksTablesUntilTheHostGivesItsOwn) {
    CMTLMuxConnection connection;
    const HartNameFunctions& names = connection.NameFunctions();
    ASSERT_NE(names.manufacturer, nullptr);
    ASSERT_NE(names.deviceType, nullptr);
    EXPECT_EQ(names.manufacturer(64), ManufacturerName(64));
    EXPECT_EQ(names.deviceType(64, 21), DeviceTypeName(64, 21));

    connection.SetNameFunctions({&HostMaker, nullptr});
    EXPECT_EQ(connection.NameFunctions().manufacturer(300), "maker 300");
    EXPECT_EQ(connection.NameFunctions().deviceType(64, 21), DeviceTypeName(64, 21));

    connection.SetNameFunctions({nullptr, &HostType});
    EXPECT_EQ(connection.NameFunctions().manufacturer(7), "maker 7");
    EXPECT_EQ(connection.NameFunctions().deviceType(224, 172), "type 224/172");
}

TEST(HartNameFunctionsTest, AWideIdHasNoEntryInTheFrameworksTable) {
    CHartConnection connection;
    // Only the low byte reaches the 8-bit table: no out-of-range lookup.
    EXPECT_EQ(connection.NameFunctions().manufacturer(0x0140), ManufacturerName(0x40));
}

}  // namespace
}  // namespace kv::devframework::test
