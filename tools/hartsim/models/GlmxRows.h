#pragma once
// The GLMX's command rows (device type 100, one row set L) and the types of the names they use:
// the layouts the level transmitter's program reaches through the server's built-in tables,
// written here as the instrument's own data.

#include <span>

#include "TableDevice.h"

namespace kv::hartsim::glmx {

std::span<const table::Row> Rows();
std::span<const table::ParamType> Types();

}  // namespace kv::hartsim::glmx
