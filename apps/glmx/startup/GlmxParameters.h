#pragma once
// The 136 variables of Orlent GLMX bound by name to the HART I/O server's device-code-100 tables:
// the binding order, and the widths of the server's parameter types (char and uchar 1 byte,
// int16 and uint16 2, uint24, int32 and float 4, ASCII n as n characters and a terminator,
// bytes n as n bytes). "URV" and "LRV" have no storage of their own: they are bound to the
// storage of "UpperLevel" and "Lowerlevel".

#include <span>
#include <string_view>

#include "server/BoundParameterStore.h"

namespace kv::glmx {

inline constexpr int kBoundParameterCount = 136;

// The 134 names with storage of their own, each with its width.
std::span<const kv::appkit::ParameterWidth> GlmxParameters();
// The 136 names in the order the server gets them.
std::span<const std::string_view> GlmxBindingOrder();

struct ParameterAlias {
    std::string_view name;
    std::string_view storage;  // the name whose variable it shares
};
std::span<const ParameterAlias> GlmxParameterAliases();

}  // namespace kv::glmx
