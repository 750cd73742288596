/*
 * Keeps each parameter's name, type code and bound variable, and hands out one shared table per
 * family. Lookups and Bind scan the entries in table order and take the first match. The scan runs
 * without the lock because names and types are fixed at construction; only the address and size
 * are touched under the mutex.
 */
#include "tables/ParamAddressTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "tables/ParamType.h"

namespace kv::hartio {

namespace {

// The casts are needed because tolower is undefined for negative char values.
bool SameNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

ParamAddressTable::ParamAddressTable(const std::vector<ParamAddressEntry>& entries) {
    m_entries.reserve(entries.size());
    for (const ParamAddressEntry& entry : entries) {
        m_entries.push_back({std::string(entry.name), entry.type, nullptr, std::nullopt});
    }
}

ParamAddressTable& ParamAddressTable::Process(AddressTableId id) {
    // Built on first use and kept for the life of the process, as the bindings are.
    static const auto tables = [] {
        // Held by pointer because the mutex makes a table immovable. An id's numeric value is its
        // slot, so every listed id must be below the number of ids.
        std::array<std::unique_ptr<ParamAddressTable>, std::size(kAllAddressTables)> made;
        for (AddressTableId table : kAllAddressTables) {
            made[static_cast<std::size_t>(table)] =
                std::make_unique<ParamAddressTable>(BuiltInAddressEntries(table));
        }
        return made;
    }();
    return *tables[static_cast<std::size_t>(id)];
}

template <class Match>
std::optional<ParamAddressTable::Found> ParamAddressTable::FindFirst(Match match) const {
    const auto entry = std::ranges::find_if(m_entries, match);
    if (entry == m_entries.end()) {
        return std::nullopt;
    }
    // Address and size are copied under one lock, so a concurrent Bind cannot pair an old address
    // with a new size.
    std::lock_guard lock(m_bindingMutex);
    return Found{static_cast<std::size_t>(entry - m_entries.begin()), entry->type, entry->address,
                 entry->size};
}

std::optional<ParamAddressTable::Found> ParamAddressTable::FindExact(std::string_view name) const {
    return FindFirst([name](const Entry& entry) { return entry.name == name; });
}

std::optional<ParamAddressTable::Found> ParamAddressTable::FindNoCase(std::string_view name) const {
    return FindFirst([name](const Entry& entry) { return SameNoCase(entry.name, name); });
}

ParamAddressTable::BindResult ParamAddressTable::Bind(std::string_view name, void* address,
                                                      std::optional<std::size_t> size) {
    const auto entry =
        std::ranges::find_if(m_entries, [name](const Entry& e) { return e.name == name; });
    if (entry == m_entries.end()) {
        return BindResult::UnknownName;
    }
    // The check is skipped for a null address, which unbinds the name, and when no size is given.
    // Type 208 needs 9 bytes, so a size of 8 is refused, and the refusal also drops any earlier
    // binding.
    const bool tooSmall = address != nullptr && size && *size < StorageSize(entry->type);
    std::lock_guard lock(m_bindingMutex);
    entry->address = tooSmall ? nullptr : address;
    entry->size = tooSmall ? std::nullopt : size;
    return tooSmall ? BindResult::TooSmall : BindResult::Bound;
}

}  // namespace kv::hartio
