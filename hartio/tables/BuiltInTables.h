#pragma once
// The built-in tables as the library ships them: the command and parameter table texts (the
// derived ones are built once, on first use) and the entries of each parameter address table.
// Everything here is constant after its first use and may be read from any thread.

#include <string_view>
#include <vector>

#include "tables/TableIds.h"

namespace kv::hartio {

std::string_view BuiltInCommandTable(CommandTableId id);
// Empty for ParameterTableId::None.
std::string_view BuiltInParameterTable(ParameterTableId id);

struct ParamAddressEntry {
    std::string_view name;
    int type = 0;
};
// Every parameter name the table's rows use (for J and K also their block parameter tables),
// first use first, without the names the table leaves out and with the extra names it holds.
std::vector<ParamAddressEntry> BuiltInAddressEntries(AddressTableId id);

}  // namespace kv::hartio
