#pragma once
// Typed reads and writes of Orlent JVP II XR's bound variables by parameter name (the values the
// server's command tables fill and send), in host order as the server stores them. UI thread
// only, like every table-driven exchange of the program.

#include <cstring>
#include <string_view>

#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

template <class T>
T Bound(std::string_view name) {
    return Jvp2xr().parameters.Value<T>(name);
}

// Throws std::logic_error for a name the program does not bind (a programming error).
template <class T>
void SetBound(std::string_view name, T value) {
    Jvp2xr().parameters.Set(name, value);
}

inline std::uint8_t BoundByte(std::string_view name, int index = 0) {
    return BoundBytes(name)[index];
}

}  // namespace kv::jvp2xr
