#pragma once
// The JVP2's command rows (device type 201; row sets K0, K1 and K4 by firmware), the types of the
// names they use, and the block parameters that commands 128 and 129 read and write: the layouts
// the positioner's program reaches through the server's built-in tables, written here as the
// instrument's own data.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "TableDevice.h"

namespace kv::hartsim::jvp2 {

constexpr std::size_t kMaxBlockValues = 12;

struct BlockParam {
    std::uint8_t number = 0;
    bool late = false;  // only from firmware 1.2.4 on
    std::string_view description;
    std::array<std::string_view, kMaxBlockValues> values{};  // in order; unused slots empty
};

std::span<const table::Row> Rows();
std::span<const table::ParamType> Types();
std::span<const BlockParam> BlockParams();
// The block parameter `number`, or null.
const BlockParam* FindBlockParam(std::uint8_t number);

}  // namespace kv::hartsim::jvp2
