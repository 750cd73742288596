#pragma once
// Typed reads and writes of Orlent JVP2's bound variables by parameter name (the values the
// server's command tables fill and send), in host order as the server stores them. UI thread
// only, like every table-driven exchange of the program.

#include <string_view>

#include "server/HostOrderBytes.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

// Throws std::logic_error for a name the program does not bind (a programming error).
template <class T>
T Bound(std::string_view name) {
    return kv::appkit::ReadHostOrder<T>(BoundBytes(name));
}

template <class T>
void SetBound(std::string_view name, T value) {
    kv::appkit::WriteHostOrder(BoundBytes(name), value);
}

}  // namespace kv::jvp2
