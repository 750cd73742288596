#pragma once
// The built-in tables by their letters. A device type selects one command table, at most one
// parameter table (for the block commands 128 and 129) and one parameter address table; the
// selection rule lives in TableSelection.

#include <string_view>

namespace kv::hartio {

enum class CommandTableId { D, M, L, J, K, G6, G5, H6, H5 };
enum class ParameterTableId { None, P, Q };
// Table M has no address table of its own: it shares D's.
enum class AddressTableId { D, L, J, K, G6, G5, H6, H5 };

inline constexpr CommandTableId kAllCommandTables[] = {
    CommandTableId::D,  CommandTableId::M,  CommandTableId::L,
    CommandTableId::J,  CommandTableId::K,  CommandTableId::G6,
    CommandTableId::G5, CommandTableId::H6, CommandTableId::H5};
inline constexpr AddressTableId kAllAddressTables[] = {
    AddressTableId::D,  AddressTableId::L,  AddressTableId::J,  AddressTableId::K,
    AddressTableId::G6, AddressTableId::G5, AddressTableId::H6, AddressTableId::H5};

// The table's letters ("G6"), for logs and test names.
std::string_view TableName(CommandTableId id);
std::string_view TableName(ParameterTableId id);
std::string_view TableName(AddressTableId id);

}  // namespace kv::hartio
