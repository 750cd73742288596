/*
 * Copies the bytes of chosen variables out of a store so that they can later be compared with the
 * live ones or written back. Take captures, Changed compares and Restore writes into the store,
 * leaving the copy as it was. Bytes are held only after a lookup through a non-null store, so an
 * empty snapshot never reaches the store pointer.
 */
#include "server/BoundSnapshot.h"

#include <cstring>

#include "server/BoundParameterStore.h"

namespace kv::appkit {

BoundSnapshot::BoundSnapshot(BoundParameterStore& store,
                             std::initializer_list<std::string_view> names)
    : m_store(&store) {
    Take(names);
}

BoundSnapshot BoundSnapshot::All(BoundParameterStore& store) {
    BoundSnapshot snapshot(store);
    for (const kv::devframework::BoundParameter& variable : store.Bindings()) {
        const auto* bytes = static_cast<const std::uint8_t*>(variable.address);
        snapshot.m_bytes[variable.name] = std::vector<std::uint8_t>(bytes, bytes + variable.size);
    }
    return snapshot;
}

// Adds to what is held: names not listed here keep their earlier bytes.
void BoundSnapshot::Take(std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        TakeOne(name);
    }
}

void BoundSnapshot::TakeOne(std::string_view name) {
    const auto* bytes =
        m_store != nullptr ? static_cast<const std::uint8_t*>(m_store->Address(name)) : nullptr;
    if (bytes != nullptr) {
        m_bytes[std::string(name)] = std::vector<std::uint8_t>(bytes, bytes + m_store->Width(name));
    }
}

bool BoundSnapshot::Holds(std::string_view name) const {
    return m_bytes.find(name) != m_bytes.end();
}

// Compares raw bytes, so 0.0f and -0.0f count as different, as do texts that differ only after
// their terminator.
bool BoundSnapshot::Changed(std::string_view name) const {
    const auto it = m_bytes.find(name);
    return it != m_bytes.end() &&
           std::memcmp(m_store->Address(name), it->second.data(), it->second.size()) != 0;
}

std::vector<std::string> BoundSnapshot::ChangedNames() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : m_bytes) {
        if (Changed(name)) {
            names.push_back(name);
        }
    }
    return names;
}

void BoundSnapshot::Restore(std::string_view name) const {
    const auto it = m_bytes.find(name);
    if (it != m_bytes.end()) {
        std::memcpy(m_store->Address(name), it->second.data(), it->second.size());
    }
}

// Variables that were never taken keep their present values.
void BoundSnapshot::Restore() const {
    for (const auto& [name, bytes] : m_bytes) {
        std::memcpy(m_store->Address(name), bytes.data(), bytes.size());
    }
}

}  // namespace kv::appkit
