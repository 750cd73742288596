#include "core/SerialPortList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kv/platform/ProfileFile.h"

namespace kv::launcher {

namespace {

// The port mapping lives in the bare settings file of the Windows folder, where the server
// looks it up when it opens a port.
constexpr const char* kPortMapFile = "KVSettings.ini";
constexpr const char* kPortsSection = "Ports";

}  // namespace

std::string SerialPortPath(int port) {
    // COM1 is the first standard port, /dev/ttyS0.
    return kv::platform::GetPrivateProfileString(kPortsSection, "COM" + std::to_string(port),
                                                 "/dev/ttyS" + std::to_string(port - 1),
                                                 kPortMapFile);
}

std::optional<std::string> SerialPortGone(int port) {
    const std::string path = SerialPortPath(port);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return std::nullopt;
    }
    const int error = errno;
    return "COM" + std::to_string(port) + " (" + path + ") is gone: " + std::strerror(error);
}

bool SerialDeviceOpens(const std::string& path) {
    // Non-blocking, so a port whose modem lines are down does not hold the dialog; a standard
    // port without hardware behind it fails here with EIO.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

std::vector<std::string> ListSerialPorts(const std::function<bool(const std::string&)>& opens) {
    std::vector<std::string> entries;
    for (int port = 1; port <= kMaxPortNumber; ++port) {
        if (opens(SerialPortPath(port))) {
            entries.push_back("COM" + std::to_string(port));
        }
    }
    return entries;
}

int FindPortEntry(const std::vector<std::string>& entries, const std::string& entry) {
    const auto it = std::find(entries.begin(), entries.end(), entry);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

}  // namespace kv::launcher
