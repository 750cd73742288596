#pragma once
// The HART commands and bits the Calibrate page of Orlent JVP II XR works with, by what they do
// (the setpoint commands are the Monitor's, in monitor/Jvp2xrHartCommands.h).

#include <cstdint>

namespace kv::jvp2xr::calwire {

inline constexpr int kReadStatus = 136;
inline constexpr int kReadRawData = 141;
inline constexpr int kSetOpenStop = 167;
inline constexpr int kReadOpenStop = 169;
inline constexpr int kWritePid = 173;
inline constexpr int kReplaceStops = 178;
inline constexpr int kAcceptStop = 179;
inline constexpr int kCalibrate = 185;
inline constexpr int kReadPressures = 201;
inline constexpr int kReadConfig = 210;
inline constexpr int kReadPid = 216;

// Sends `command` through the Monitor's send, waiting for the server (the device object's
// error box when `errorBox`); true when the device answered and took it (no error response
// code such as busy).
bool SendTaken(int command, bool errorBox = true);

inline constexpr std::uint8_t kAirToOpenBit = 0x02;  // "ConfigFlags1" bit 1
inline constexpr std::uint8_t kBumplessBit = 0x40;   // "ConfigFlags1" bit 6
// "OptionConfig" byte 0: bits 0 and 1 the actuator pressure sensors, bit 2 the supply sensor.
inline constexpr std::uint8_t kActuatorSensorBits = 0x03;
inline constexpr std::uint8_t kSupplySensorBit = 0x04;

}  // namespace kv::jvp2xr::calwire
