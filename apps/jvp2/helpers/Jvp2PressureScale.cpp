/*
 * Sets the slope and offset of the pressure scale, from device memory when usable and from the
 * nominal values otherwise. Both routes write both variables, so a slope from one source is never
 * paired with an offset from the other.
 */
#include "helpers/Jvp2PressureScale.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "hart/MemoryBlock.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "positioner/PositionerMonitor.h"

namespace kv::jvp2 {

// Named, not anonymous: the library is built in unity batches.
namespace jvp2_pressure_scale {

constexpr std::uint16_t kAddress = 0x3B0C;
constexpr std::size_t kFloatBytes = 4;
// Slope and offset.
constexpr std::size_t kScaleBytes = 2 * kFloatBytes;

}  // namespace jvp2_pressure_scale

void SetNominalPressureScale() {
    // "PresUnits" must already be read, because the slope is chosen by it.
    SetBound("PresSlope", kv::appkit::NominalPressureSlope(Bound<std::uint8_t>("PresUnits")));
    SetBound("PresOffset", 0.0F);
}

void ReadPressureScaleFromMemory() {
    namespace p = jvp2_pressure_scale;
    SetBound("Address", p::kAddress);
    const kv::appkit::MemoryBlockReply reply =
        kv::appkit::ReadMemoryBlock(kv::appkit::RequireServer(), p::kAddress, p::kScaleBytes);
    if (reply.Read()) {
        const std::span<const std::uint8_t> bytes(reply.bytes);
        const float slope = kv::appkit::BigEndianFloat(bytes);
        // The slope takes bytes 0 to 3 and the offset bytes 4 to 7, both big-endian.
        const float offset = kv::appkit::BigEndianFloat(bytes.subspan(p::kFloatBytes));
        // A slope of 0 is no calibration: every pressure would read 0.
        if (std::isfinite(slope) && std::isfinite(offset) && slope != 0.0F) {
            SetBound("PresSlope", slope);
            SetBound("PresOffset", offset);
            return;
        }
    }
    // Reached when the read failed and also when its floats were rejected.
    SetNominalPressureScale();
}

}  // namespace kv::jvp2
