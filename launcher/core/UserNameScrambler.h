#pragma once
// Scrambles and unscrambles the user names of the user file. The keystream is combined by
// exclusive-or, so one routine does both directions. Pure functions; any thread.

#include <string>
#include <string_view>

namespace kv::launcher {

// The bytes of `name` combined with the keystream, which starts afresh for every name.
std::string ScrambleUserName(std::string_view name);
std::string UnscrambleUserName(std::string_view scrambled);

}  // namespace kv::launcher
