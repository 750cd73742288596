#pragma once
// Which built-in tables serve a device: by its device type and, for the families that changed
// their commands with HART 6, by the universal command revision the last Connect read.

#include "tables/TableIds.h"

namespace kv::hartio {

struct TableSelection {
    CommandTableId command = CommandTableId::D;
    ParameterTableId parameter = ParameterTableId::None;
    AddressTableId address = AddressTableId::D;

    friend bool operator==(const TableSelection&, const TableSelection&) = default;
};

TableSelection SelectTables(int deviceType, int universalRevision);

}  // namespace kv::hartio
