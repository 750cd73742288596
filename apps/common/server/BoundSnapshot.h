#pragma once
// The bytes of bound variables as they were at one moment: a write the device did not take puts
// back the variables it carried, so the program never holds values the device does not. UI
// thread only (the variables are the program's).

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kv::appkit {

class BoundParameterStore;

class BoundSnapshot {
public:
    // Holds nothing and names no store.
    BoundSnapshot() = default;
    // `names` of `store` as they are now; `store` outlives the snapshot. A name the store lacks
    // is not held.
    BoundSnapshot(BoundParameterStore& store, std::initializer_list<std::string_view> names);
    // Every variable of `store` as it is now.
    static BoundSnapshot All(BoundParameterStore& store);

    // Takes `names` as they are now, in place of what the snapshot held of them.
    void Take(std::initializer_list<std::string_view> names);
    bool Empty() const { return m_bytes.empty(); }
    bool Holds(std::string_view name) const;
    // True when the snapshot holds `name` and the variable holds other bytes now.
    bool Changed(std::string_view name) const;
    // The names held whose variables hold other bytes now, in name order.
    std::vector<std::string> ChangedNames() const;
    // Puts `name` back as it was; nothing for a name the snapshot does not hold.
    void Restore(std::string_view name) const;
    // Puts back every variable the snapshot holds.
    void Restore() const;

private:
    explicit BoundSnapshot(BoundParameterStore& store) : m_store(&store) {}
    void TakeOne(std::string_view name);

    BoundParameterStore* m_store = nullptr;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_bytes;
};

}  // namespace kv::appkit
