#pragma once
// The serial ports the Options dialog offers: port n is the device that key "COM<n>" of section
// [Ports] in the bare "KVSettings.ini" names (default /dev/ttyS<n-1>), and it is offered when
// that device can be opened. Any thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::launcher {

inline constexpr int kMaxPortNumber = 255;

// The device path of port `port`.
std::string SerialPortPath(int port);

// Why the device of port `port` is gone ("COM7 (/dev/pts/3) is gone: No such file or
// directory"), or nothing while it exists. A device that vanished (a pseudo-terminal whose other
// side closed, an unplugged adapter) leaves no node behind.
std::optional<std::string> SerialPortGone(int port);

// Whether a device path can be opened for reading and writing (it is closed again at once).
bool SerialDeviceOpens(const std::string& path);

// "COM<n>" for every port 1..kMaxPortNumber whose device `opens` accepts, in order.
std::vector<std::string> ListSerialPorts(
    const std::function<bool(const std::string&)>& opens = SerialDeviceOpens);

// The index of the entry that is exactly `entry`, or -1 ("COM1" never selects "COM10").
int FindPortEntry(const std::vector<std::string>& entries, const std::string& entry);

}  // namespace kv::launcher
