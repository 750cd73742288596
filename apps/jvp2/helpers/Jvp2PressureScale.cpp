#include "helpers/Jvp2PressureScale.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2HartCommands.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/KvVariant.h"
#include "positioner/PositionerMonitor.h"

namespace kv::jvp2 {

// Named, not anonymous: the library is built in unity batches.
namespace jvp2_pressure_scale {

constexpr std::uint16_t kAddress = 0x3B0C;
constexpr int kByteMask = 0xFF;
constexpr int kResponseShift = 8;
// The packet reply: the device's byte count, response code and device status, then the data.
constexpr std::size_t kReplyHeadBytes = 3;
constexpr std::size_t kStatusBytes = 2;
// Slope and offset.
constexpr std::size_t kFloatBytes = 4;
constexpr std::size_t kScaleBytes = 2 * kFloatBytes;

float BigEndianFloat(std::span<const std::uint8_t> bytes) {
    std::uint32_t bits = 0;
    for (const std::uint8_t byte : bytes.first(kFloatBytes)) {
        bits = (bits << 8) | byte;
    }
    return std::bit_cast<float>(bits);
}

struct Scale {
    float slope = 0.0F;
    float offset = 0.0F;
};

// The two floats of an answered reply (response code 0) whose own byte count holds them both;
// nothing for any other reply, whose missing bytes would read as zeros.
std::optional<Scale> ScaleOf(std::int16_t error, std::int16_t status, const KvVariant& reply) {
    if (error != 0 || ((status >> kResponseShift) & kByteMask) != 0 ||
        reply.Type() != (VT_ARRAY | VT_UI1)) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t>& bytes = reply.Array<std::uint8_t>();
    if (bytes.size() < kReplyHeadBytes + kScaleBytes || bytes[0] < kStatusBytes + kScaleBytes) {
        return std::nullopt;
    }
    const auto data = std::span(bytes).subspan(kReplyHeadBytes);
    return Scale{BigEndianFloat(data), BigEndianFloat(data.subspan(kFloatBytes))};
}

}  // namespace jvp2_pressure_scale

void SetNominalPressureScale() {
    SetBound("PresSlope", kv::appkit::NominalPressureSlope(Bound<std::uint8_t>("PresUnits")));
    SetBound("PresOffset", 0.0F);
}

// The packet form puts the same frame on the wire as a raw request, and its reply carries the
// device's own byte count: the raw form counts everything received (preambles included), so a
// short reply could not be told from a full one there.
void ReadPressureScaleFromMemory() {
    namespace p = jvp2_pressure_scale;
    SetBound("Address", p::kAddress);
    // Element 0 is the request's byte count; the frame writes its own.
    const KvVariant request(
        std::vector<std::uint8_t>{2, static_cast<std::uint8_t>(p::kAddress >> 8),
                                  static_cast<std::uint8_t>(p::kAddress & p::kByteMask)});
    KvVariant reply;
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(kv::appkit::RequireServer().SendCommandPacket(cmd::kReadMemory, request, &reply,
                                                                  &error, &status),
                    "SendCommandPacket");
    // A slope of 0 is no calibration: every pressure would read 0.
    const std::optional<p::Scale> scale = p::ScaleOf(error, status, reply);
    if (scale && std::isfinite(scale->slope) && std::isfinite(scale->offset) &&
        scale->slope != 0.0F) {
        SetBound("PresSlope", scale->slope);
        SetBound("PresOffset", scale->offset);
        return;
    }
    SetNominalPressureScale();
}

}  // namespace kv::jvp2
