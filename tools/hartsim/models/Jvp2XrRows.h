#pragma once
// The JVP II XR's command rows (row sets G5 and G6) and the types of the names they use: the
// layouts the positioner's program reaches through the server's built-in tables, written here
// as the instrument's own data.

#include <span>

#include "TableDevice.h"

namespace kv::hartsim::jvp2xr {

std::span<const table::Row> Rows();
std::span<const table::ParamType> Types();

}  // namespace kv::hartsim::jvp2xr
