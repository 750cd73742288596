#pragma once
// The application values the HART I/O server reads and writes under their parameter names
// ("HWRev", "DeviceID", ...). The application owns one object, binds the address of each member
// to its parameter name, and hands the object to the fix-ups after a command. The widths are
// the ones the server writes, so they must not change.

#include <array>
#include <cstdint>

namespace kv::devframework {

struct BoundDeviceValues {
    static constexpr std::size_t kCustomPairs = 10;

    // Command-0 byte of hardware revision (top bits) and physical signalling code.
    std::uint8_t HWRev = 0;
    std::uint32_t DeviceID = 0;    // low 24 bits carry the device id
    std::uint32_t AssyNumber = 0;  // low 24 bits carry the final assembly number
    float PosSetpoint = 0.0f;
    float SigSetpoint = 0.0f;
    std::int16_t DeadZone = 0;
    std::uint16_t Damping = 0;
    // Custom characterization: ten byte pairs.
    std::array<std::uint8_t, 2 * kCustomPairs> Custom{};
};

}  // namespace kv::devframework
