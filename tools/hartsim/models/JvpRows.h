#pragma once
// The JVP's command rows (device type 200, one row set J), the types of the names they use, and
// its one block parameter (6 "Controller Enable", read by 128): the layouts the positioner's
// program reaches through the server's built-in tables, written here as the instrument's own
// data.

#include <cstdint>
#include <span>

#include "TableDevice.h"

namespace kv::hartsim::jvp {

// The block parameter 128 reads: 6, the controller option byte CtrlEnable.
constexpr std::uint8_t kControllerEnableParam = 6;

std::span<const table::Row> Rows();
std::span<const table::ParamType> Types();

}  // namespace kv::hartsim::jvp
