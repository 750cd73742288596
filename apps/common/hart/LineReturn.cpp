#include "hart/LineReturn.h"

#include <array>

#include "kv/hartio/IKVHartIO.h"

namespace kv::appkit {

namespace {
// Command 0's identity bytes before the device id: expansion code, manufacturer, device type,
// preambles, universal, device, software and hardware revisions, flags.
constexpr std::size_t kIdentityBytes = 9;
constexpr std::size_t kManufacturerByte = 1;
constexpr std::size_t kDeviceTypeByte = 2;
// The server sign-extends the 24-bit device id.
constexpr std::uint32_t kDeviceIdMask = 0x00FFFFFFU;
}  // namespace

std::optional<DeviceIdentity> ConnectAgain(IKVHartIO& server) {
    std::int16_t error = 0;
    std::int16_t status = 0;
    if (FAILED(server.Connect(&error, &status)) || error != 0) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kIdentityBytes> bytes{};
    for (std::uint8_t& byte : bytes) {
        if (FAILED(server.GetChar(&byte))) {
            return std::nullopt;
        }
    }
    std::int32_t deviceId = 0;
    if (FAILED(server.GetInt3(&deviceId))) {
        return std::nullopt;
    }
    return DeviceIdentity{bytes[kManufacturerByte], bytes[kDeviceTypeByte],
                          static_cast<std::uint32_t>(deviceId) & kDeviceIdMask};
}

bool LineReturn::CheckReturn(IKVHartIO& server) {
    const std::optional<DeviceIdentity> found = ConnectAgain(server);
    if (!found) {
        return false;
    }
    // A program that never learnt its device's identity takes the one that answers.
    return !m_identity || *found == *m_identity;
}

}  // namespace kv::appkit
