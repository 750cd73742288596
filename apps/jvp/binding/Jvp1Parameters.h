#pragma once
// The 159 variables Orlent JVP binds by name to the HART I/O server's parameter table of device
// type 200, in binding order, with the width the server's table gives each (a text keeps its
// characters and a terminator). Ten names the table does not hold are bound too and stay zero.

#include <span>

#include "server/BoundParameterStore.h"

namespace kv::jvp {

std::span<const kv::appkit::ParameterWidth> Jvp1Parameters();

}  // namespace kv::jvp
