#pragma once
// The command line a device application is started with, for the launcher's line mode. The
// application is started from the argument array, never through a shell, so a text that came
// from outside (a HART-server path, a gateway address, a program path) stays one argument; the
// text form is what the same arguments look like as one line, bounded as the application
// expects. Pure functions; any thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DeviceList.h"

namespace kv::launcher {

struct LauncherSettings;

// The longest command line a device application accepts.
inline constexpr std::size_t kMaxCommandLineChars = 255;

// The device to start an application for, as its list row and the identity check give it.
struct LaunchTarget {
    RowAddress address;
    std::string manufacturer;
    std::string deviceType;
    std::uint32_t deviceId = 0;                 // low 24 bits
    std::string serverPath;                     // its name on another HART server
    std::array<std::uint8_t, 5> gatewayAddress{};  // the gateway's unique address
};

struct DeviceCommandLine {
    std::vector<std::string> argv;  // the program first
    std::string text;
};

// The device code of a device-type text: the launcher's own names, else the text's leading
// decimal value (0 without one).
std::uint8_t DeviceCode(std::string_view deviceTypeText);

// Nothing when a value holds a double quote or the line would be longer than
// kMaxCommandLineChars: such a line could not reach the application as written.
std::optional<DeviceCommandLine> BuildDeviceCommandLine(const std::filesystem::path& program,
                                                        const LaunchTarget& target,
                                                        const LauncherSettings& settings);

}  // namespace kv::launcher
