#pragma once
// The parameter address tables live for the whole process, so a test that binds its own
// variables unbinds every table before it starts and again when it ends: no binding of one test
// can point into another test's (gone) variables.

#include "tables/ParamAddressTable.h"
#include "tables/TableIds.h"

namespace kv::hartio::test {

inline void UnbindAll() {
    for (AddressTableId id : kAllAddressTables) {
        ParamAddressTable& table = ParamAddressTable::Process(id);
        for (std::size_t i = 0; i < table.Count(); ++i) {
            (void)table.Bind(table.Name(i), nullptr, std::nullopt);
        }
    }
}

class BindingReset {
public:
    BindingReset() { UnbindAll(); }
    ~BindingReset() { UnbindAll(); }
    BindingReset(const BindingReset&) = delete;
    BindingReset& operator=(const BindingReset&) = delete;
};

}  // namespace kv::hartio::test
