/*
 * Packs a damping magnitude and its direction into one signed word and unpacks it, giving each
 * direction its own band of numbers.
 */
#include "positioner/DampingDirection.h"

namespace kv::appkit {

namespace {

constexpr int kClosedDampingBase = -1000;

}  // namespace

std::int16_t EncodeDamping(int magnitude, int direction) {
    if (magnitude == 0) {
        return 0;
    }
    switch (direction) {
        case kDampingOpen:
            return static_cast<std::int16_t>(-magnitude);
        case kDampingClosed:
            return static_cast<std::int16_t>(kClosedDampingBase - magnitude);
        default:
            return static_cast<std::int16_t>(magnitude);
    }
}

DirectedDamping DecodeDamping(std::int16_t damping) {
    if (damping >= -kLongestDamping && damping <= -1) {
        return {-damping, kDampingOpen};
    }
    // For example, -1030 lies within -1250..-1001 and decodes to -1000 + 1030 = 30, closing.
    if (damping >= kClosedDampingBase - kLongestDamping && damping <= kClosedDampingBase - 1) {
        return {kClosedDampingBase - damping, kDampingClosed};
    }
    return {damping, kDampingBoth};
}

}  // namespace kv::appkit
