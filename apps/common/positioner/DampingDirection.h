#pragma once
// The positioners' "Damping" word with its direction (JVP II XR's stroke time, JVP2's damping
// coefficient): the magnitude m for both directions, -m for the opening direction and -1000 - m
// for the closing one. Values only; any thread.

#include <cstdint>

namespace kv::appkit {

inline constexpr int kDampingBoth = 0;
inline constexpr int kDampingOpen = 1;
inline constexpr int kDampingClosed = 2;
inline constexpr int kLongestDamping = 250;

struct DirectedDamping {
    int magnitude = 0;
    int direction = kDampingBoth;
    friend bool operator==(const DirectedDamping&, const DirectedDamping&) = default;
};

// "Damping" for a magnitude and direction; a magnitude of 0 is always "both directions".
std::int16_t EncodeDamping(int magnitude, int direction);
// A word outside -250..-1 and -1250..-1001 is a magnitude for both directions as it stands
// (-1000 too: the pages' range checks then refuse it).
DirectedDamping DecodeDamping(std::int16_t damping);

}  // namespace kv::appkit
