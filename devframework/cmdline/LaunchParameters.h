#pragma once
// What a device application learns from its command line: which instrument it serves and how to
// reach it. The command-line parsers fill one record at start-up; afterwards it is only read.

#include <array>
#include <cstdint>
#include <string>

namespace kv::devframework {

// Connection states; every other value (kNoConnectionState included) is run as offline.
inline constexpr std::int32_t kNoConnectionState = -1;
inline constexpr std::int32_t ConnModem = 0;
inline constexpr std::int32_t ConnAmsSnapOn = 1;
inline constexpr std::int32_t ConnMux = 2;
inline constexpr std::int32_t ConnOffline = 3;
inline constexpr std::int32_t ConnPrmPlugIn = 4;
inline constexpr std::int32_t ConnHartServer = 5;
inline constexpr std::int32_t ConnWirelessGateway = 100;

// The multiplexer type that stands for a WirelessHART gateway reached over HART-IP.
inline constexpr std::uint8_t kGatewayMuxType = 6;
inline constexpr std::int16_t kDefaultUserLevel = 4;

// Manufacturer id, device type, device id high, middle and low byte.
using UniqueAddress = std::array<std::uint8_t, 5>;

struct LaunchParameters {
    std::int32_t connectionState = kNoConnectionState;
    std::int16_t userLevel = kDefaultUserLevel;
    UniqueAddress deviceAddress{};
    UniqueAddress gatewayAddress{};
    std::uint8_t muxNode = 0;
    std::uint8_t muxSubNode = 0;
    std::uint8_t muxLoop = 0;
    std::uint8_t muxType = 0;
    std::uint8_t pollingAddress = 0;
    std::int16_t comPort = 0;
    std::uint32_t baudRate = 0;
    std::int32_t primaryMaster = 0;
    std::string opcServerName;
    std::string devicePath;
    std::string hartIpAddress;
    std::int32_t hartIpPort = 0;
    std::int32_t offlineFileRequested = 0;
    std::string offlineFileName;

    bool operator==(const LaunchParameters&) const = default;
};

}  // namespace kv::devframework
