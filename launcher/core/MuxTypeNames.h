#pragma once
// The multiplexer types the launcher offers, by number and by the name the settings file and the
// Options dialog use. Pure functions; any thread.

#include <array>
#include <string_view>

namespace kv::launcher {

struct MuxTypeEntry {
    int number;
    const char* name;
};

// The WirelessHART gateway, reached over HART-IP instead of a serial line.
inline constexpr int kGatewayMuxType = 6;

inline constexpr std::array<MuxTypeEntry, 6> kMuxTypes{{
    {0, "MTL-Cornerstone"},
    {1, "MTL-AMS"},
    {2, "PF-2700G"},
    {3, "PF-2700F"},
    {5, "SoftMux"},
    {kGatewayMuxType, "PF-WHA-GW"},
}};

// The number of an exactly equal name (case-sensitive); 0 for any other text.
int MuxTypeFromName(std::string_view name);
// The name of a number; "MTL-Cornerstone" for numbers without one.
const char* MuxTypeName(int number);

}  // namespace kv::launcher
