#pragma once
// One parameter address table: the parameter names of a device family with their type codes,
// and the caller's variable bound to each name. There is one table per family for the whole
// process: a binding made through one server object is seen by every object that selects the
// same table, and it stays when a server object selects another device type.
//
// A bound address points into the caller's memory; the server reads and writes there while a
// command runs and never frees it. The caller keeps the variable alive as long as the binding is
// in use. A binding given with its storage size is refused when the storage is smaller than the
// type needs. Thread-safe: the bindings are guarded; the bound memory itself is not.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/BuiltInTables.h"
#include "tables/TableIds.h"

namespace kv::hartio {

class ParamAddressTable {
public:
    struct Found {
        // Position of the entry in the table.
        std::size_t index = 0;
        int type = 0;
        void* address = nullptr;
        // The bound storage's size; none when the binding did not say.
        std::optional<std::size_t> size;
    };
    enum class BindResult { Bound, UnknownName, TooSmall };

    explicit ParamAddressTable(const std::vector<ParamAddressEntry>& entries);
    ParamAddressTable(const ParamAddressTable&) = delete;
    ParamAddressTable& operator=(const ParamAddressTable&) = delete;

    // The process-wide table of a family.
    static ParamAddressTable& Process(AddressTableId id);

    // The first entry whose name matches exactly (case-sensitive).
    std::optional<Found> FindExact(std::string_view name) const;
    // The first entry whose name matches without regard to case.
    std::optional<Found> FindNoCase(std::string_view name) const;

    // Binds the first entry named exactly `name` to the address. Without a size the caller
    // vouches for storage of the type's width; a storage too small leaves the entry unbound.
    [[nodiscard]] BindResult Bind(std::string_view name, void* address,
                                  std::optional<std::size_t> size);

    std::size_t Count() const { return m_entries.size(); }
    std::string_view Name(std::size_t index) const { return m_entries[index].name; }
    int Type(std::size_t index) const { return m_entries[index].type; }

private:
    struct Entry {
        std::string name;
        int type = 0;
        void* address = nullptr;
        std::optional<std::size_t> size;
    };
    template <class Match>
    std::optional<Found> FindFirst(Match match) const;

    std::vector<Entry> m_entries;       // names and types never change after construction
    mutable std::mutex m_bindingMutex;  // guards address and size of every entry
};

}  // namespace kv::hartio
