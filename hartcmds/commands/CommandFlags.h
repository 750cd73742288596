#pragma once
// HartCmdInfo_t::CmdFlagsToBits and ModeAllowedToBits of a text wherever it lies: the loader
// reads a command's flags from the document, and a copy of each text into a string cost more
// than reading it.

#include <cstdint>
#include <string_view>

namespace kv::hartcmds {

std::uint32_t CmdFlagsOf(std::string_view text);
std::uint32_t AllowedModesOf(std::string_view text);

}  // namespace kv::hartcmds
