/*
 * Copies the bytes of the named bound variables at construction and writes them back on Restore,
 * either all or a chosen few.
 */
#include "binding/Jvp1BoundUndo.h"

#include <algorithm>

#include "startup/Jvp1Globals.h"

namespace kv::jvp {

Jvp1BoundUndo::Jvp1BoundUndo(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const std::uint8_t* bytes = BoundBytes(name);
        // The width fixes how many bytes are saved, and Restore writes back that same number.
        const std::size_t width = Jvp1().parameters.Width(name);
        m_saved.emplace_back(name, std::vector<std::uint8_t>(bytes, bytes + width));
    }
}

void Jvp1BoundUndo::Restore() const {
    for (const auto& [name, bytes] : m_saved) {
        SetBoundBytes(name, bytes.data(), bytes.size());
    }
}

void Jvp1BoundUndo::Restore(std::initializer_list<std::string_view> names) const {
    for (const auto& [name, bytes] : m_saved) {
        // A requested name that was not saved at construction is passed over silently.
        if (std::find(names.begin(), names.end(), std::string_view(name)) != names.end()) {
            SetBoundBytes(name, bytes.data(), bytes.size());
        }
    }
}

}  // namespace kv::jvp
