#pragma once
// The bytes of some bound variables as they were, to be put back when a write the device did not
// take (or never got) leaves values in them that the device does not hold. UI thread only, like
// the bound variables.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::jvp {

class Jvp1BoundUndo {
public:
    // The program's names; a name the store lacks throws std::logic_error.
    explicit Jvp1BoundUndo(std::initializer_list<const char*> names);
    // Puts back all the variables, or only those of `names`.
    void Restore() const;
    void Restore(std::initializer_list<std::string_view> names) const;

private:
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> m_saved;
};

}  // namespace kv::jvp
