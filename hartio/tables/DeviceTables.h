#pragma once
// The built-in tables one server object has selected for its device: the parsed command and
// parameter tables, the family's (process-wide) parameter address table, and the block
// parameter number of the last block command. Nothing is selected until the first Select; a
// later Select chooses and parses again and leaves the bindings as they are.
//
// Owned by one server object. Select runs on the caller's thread between requests; the IO
// thread only reads the selection while it unpacks the reply to a request that the caller
// waits for (or, without waiting, that the caller made before any new Select).

#include <cstdint>
#include <optional>
#include <string_view>

#include "tables/CommandTableIndex.h"
#include "tables/TableSelection.h"

namespace kv::hartio {

class ParamAddressTable;

class DeviceTables {
public:
    using Report = CommandTableIndex::Report;

    // Device type 201 reads the block write of parameter 255 with these server-owned values.
    static constexpr std::string_view kZeroName = "Zero";
    static constexpr std::string_view kKeyName = "Key";
    static constexpr int kKeyDeviceType = 201;

    // Selects the tables of the device type (by the universal revision the last Connect read),
    // parses them for the device version (hardware x 10000 + transmitter x 100 + software) and,
    // for device type 201, binds "Zero" and "Key" to the server's own values.
    void Select(int deviceType, int deviceVersion, int universalRevision, const Report& report);

    bool IsSelected() const { return m_addresses != nullptr; }
    const TableSelection& Selection() const { return m_selection; }
    const CommandTableIndex& Commands() const { return m_commands; }
    const CommandTableIndex& Parameters() const { return m_parameters; }
    // Null until the first Select.
    ParamAddressTable* Addresses() const { return m_addresses; }
    // The type code of the name (exact match); 0 when the address table lacks it.
    int TypeOf(std::string_view name) const;

    int BlockParameter() const { return m_blockParameter; }
    void SetBlockParameter(int number) { m_blockParameter = number; }

private:
    TableSelection m_selection;
    CommandTableIndex m_commands;
    CommandTableIndex m_parameters;
    ParamAddressTable* m_addresses = nullptr;
    int m_blockParameter = 0;
};

}  // namespace kv::hartio
