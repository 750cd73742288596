/*
 * Checks which command, parameter and address tables a device type and revision lead to. The case
 * list pairs inputs with the expected three ids, and one test runs through it, comparing the
 * tables by name so that a failure tells which table was chosen.
 */
#include "tables/TableSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::hartio::test {
namespace table_selection_test {

using C = CommandTableId;
using P = ParameterTableId;
using A = AddressTableId;

struct SelectionCase {
    const char* name;
    int deviceType;
    int revision;
    TableSelection expected;
};

// For types 101, 202, 203, 206 and 207 the revision decides: 101 gives H6 at revision 6 and H5 at
// 5. Type 204 stays with G5 even at 7, and unlisted or negative types fall back to D.
const std::vector<SelectionCase> kCases = {
    {"Gateway93", 93, 5, {C::M, P::None, A::D}},
    {"Level100", 100, 7, {C::L, P::None, A::L}},
    {"H6For101Rev6", 101, 6, {C::H6, P::None, A::H6}},
    {"H5For101Rev5", 101, 5, {C::H5, P::None, A::H5}},
    {"H6For203Rev7", 203, 7, {C::H6, P::None, A::H6}},
    {"H5For207Rev5", 207, 5, {C::H5, P::None, A::H5}},
    {"JWithQ200", 200, 6, {C::J, P::Q, A::J}},
    {"KWithP201", 201, 5, {C::K, P::P, A::K}},
    {"G6For202Rev6", 202, 6, {C::G6, P::None, A::G6}},
    {"G5For202Rev5", 202, 5, {C::G5, P::None, A::G5}},
    {"G6For206Rev7", 206, 7, {C::G6, P::None, A::G6}},
    {"G5For206Rev4", 206, 4, {C::G5, P::None, A::G5}},
    {"G5For204EvenRev7", 204, 7, {C::G5, P::None, A::G5}},
    {"DefaultD", 42, 7, {C::D, P::None, A::D}},
    {"DefaultDForNegative", -1, 5, {C::D, P::None, A::D}},
};

TEST(TableSelection, ByDeviceTypeAndRevision) {
    for (const SelectionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TableSelection selected = SelectTables(c.deviceType, c.revision);
        EXPECT_EQ(TableName(selected.command), TableName(c.expected.command));
        EXPECT_EQ(TableName(selected.parameter), TableName(c.expected.parameter));
        EXPECT_EQ(TableName(selected.address), TableName(c.expected.address));
    }
}

}  // namespace table_selection_test
}  // namespace kv::hartio::test
