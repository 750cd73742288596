#pragma once
// The launcher's one settings and state record, read from "KVSettings.ini" at start and changed
// by the Options dialog and the line set-up. The program owns one record and hands it to the
// windows that use it; UI thread only.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kv::launcher {

// How the launcher reaches the instruments; the numbers are the ones the line set-up stores.
enum class LineMode : std::uint8_t { Modem = 0, Multiplexer = 2, Offline = 3 };

// The level of a user who has not logged in, and of every user when passwords are off.
inline constexpr std::uint8_t kUnrestrictedLevel = 9;
inline constexpr std::int32_t kModemBaud = 1200;

struct LauncherSettings {
    std::filesystem::path settingsPath;
    std::uint8_t comPort = 0;
    std::int32_t modemBaud = kModemBaud;
    bool muxOn = false;
    std::int32_t muxBaud = 9600;
    std::uint8_t muxType = 0;
    bool hartServerMode = false;
    bool primaryMaster = false;
    bool multidrop = true;
    std::string deviceListFile;  // at most 127 characters
    bool useDeviceListFile = false;
    std::string udpAddress;
    std::int32_t udpPort = 0;
    LineMode lineMode = LineMode::Modem;
    std::uint8_t userLevel = kUnrestrictedLevel;
    bool burstSeen = false;
    std::string productTitle;
    std::string aboutText;
};

}  // namespace kv::launcher
