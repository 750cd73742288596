#include "helpers/Jvp2PressureScale.h"

#include <cmath>
#include <cstdint>

#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2HartCommands.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "positioner/PositionerMonitor.h"

namespace kv::jvp2 {

// Named, not anonymous: the library is built in unity batches.
namespace jvp2_pressure_scale {

constexpr std::uint16_t kAddress = 0x3B0C;
constexpr int kStatusByte = 0xFF;
constexpr int kResponseShift = 8;

// The reply came with response code 0.
bool Answered(std::int16_t error, std::int16_t status) {
    return error == 0 && ((status >> kResponseShift) & kStatusByte) == 0;
}

}  // namespace jvp2_pressure_scale

void SetNominalPressureScale() {
    SetBound("PresSlope", kv::appkit::NominalPressureSlope(Bound<std::uint8_t>("PresUnits")));
    SetBound("PresOffset", 0.0F);
}

void ReadPressureScaleFromMemory() {
    namespace p = jvp2_pressure_scale;
    SetBound("Address", p::kAddress);
    IKVHartIO& server = kv::appkit::RequireServer();
    KvThrowIfFailed(server.BuildCommand(static_cast<std::uint8_t>(cmd::kReadMemory)),
                    "BuildCommand");
    KvThrowIfFailed(server.AddInt2(static_cast<std::int16_t>(p::kAddress)), "AddInt2");
    std::int16_t count = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(server.SendCommand(&count, &error, &status), "SendCommand");
    // The floats come only from an answered read; anything else keeps the nominal slope.
    if (p::Answered(error, status)) {
        float slope = 0.0F;
        float offset = 0.0F;
        KvThrowIfFailed(server.GetFloat(&slope), "GetFloat");
        KvThrowIfFailed(server.GetFloat(&offset), "GetFloat");
        if (std::isfinite(slope) && std::isfinite(offset)) {
            SetBound("PresSlope", slope);
            SetBound("PresOffset", offset);
            return;
        }
    }
    SetNominalPressureScale();
}

}  // namespace kv::jvp2
