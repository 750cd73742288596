/*
 * Shifts the revision out of the hardware byte, by a distance that depends on the connection.
 */
#include "helpers/HardwareRevision.h"

#include <algorithm>
#include <iterator>

#include "cmdline/LaunchParameters.h"

namespace kv::devframework {

namespace {

constexpr int kRevisionShift = 3;
constexpr int kRevisionShiftBehindMux = 6;
constexpr int kMuxTypesMovingTheRevision[] = {3, 5};

}  // namespace

int DisplayedHardwareRevision(std::uint8_t hwRevByte, std::int32_t connectionState, int muxType) {
    const bool moved =
        connectionState == ConnMux &&
        std::find(std::begin(kMuxTypesMovingTheRevision), std::end(kMuxTypesMovingTheRevision),
                  muxType) != std::end(kMuxTypesMovingTheRevision);
    // For the byte 0x48 this gives 9 directly and 1 behind such a multiplexer; both the connection
    // state and the type must match.
    return hwRevByte >> (moved ? kRevisionShiftBehindMux : kRevisionShift);
}

}  // namespace kv::devframework
