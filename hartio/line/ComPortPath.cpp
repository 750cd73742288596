/*
 * Builds the settings key and the fallback path from the port number, then lets the profile lookup
 * choose between them.
 */
#include "line/ComPortPath.h"

#include "kv/platform/ProfileFile.h"

namespace kv::hartio {

namespace {

constexpr char kSettingsFile[] = "KVSettings.ini";
constexpr char kPortsSection[] = "Ports";

}  // namespace

std::string ComPortPath(int port) {
    // COM1 is the first standard port, /dev/ttyS0.
    const std::string fallback = "/dev/ttyS" + std::to_string(port - 1);
    // Port 3 looks up COM3 and falls back to /dev/ttyS2.
    return kv::platform::GetPrivateProfileString(kPortsSection, "COM" + std::to_string(port),
                                                 fallback, kSettingsFile);
}

}  // namespace kv::hartio
