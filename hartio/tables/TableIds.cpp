/*
 * Gives table ids their printable letters by using the enumerator's value as an index into a name
 * array.
 */
#include "tables/TableIds.h"

#include <cstddef>

namespace kv::hartio {

namespace {

// In the order of the enumerations.
constexpr std::string_view kCommandTableNames[] = {"D", "M", "L", "J", "K", "G6", "G5", "H6", "H5"};
constexpr std::string_view kParameterTableNames[] = {"none", "P", "Q"};
// There is no "M" here, so from index 1 on the positions differ from the command table names.
constexpr std::string_view kAddressTableNames[] = {"D", "L", "J", "K", "G6", "G5", "H6", "H5"};

template <std::size_t N, class Id>
std::string_view NameIn(const std::string_view (&names)[N], Id id) {
    const auto index = static_cast<std::size_t>(id);
    // A value outside the enumeration, a negative one included, becomes an index of at least N and
    // gives "?".
    return index < N ? names[index] : "?";
}

}  // namespace

std::string_view TableName(CommandTableId id) {
    return NameIn(kCommandTableNames, id);
}

std::string_view TableName(ParameterTableId id) {
    return NameIn(kParameterTableNames, id);
}

std::string_view TableName(AddressTableId id) {
    return NameIn(kAddressTableNames, id);
}

}  // namespace kv::hartio
