#pragma once
// Select on the device list: checks the listed device is still the one on the line, finds its
// application in "Devices.ini", refuses a bursting device on a modem line, frees the port and
// starts the application with the command line of the line mode. Remembers the started
// processes so that line-changing commands can be refused while one runs. UI thread only; the
// server, settings, bound parameters and process list are the caller's and outlive this object.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class CHartConnection;
class IKVHartIO;

namespace kv::devframework {
struct MuxParameters;
}

namespace kv::launcher {

struct DeviceCommandLine;
struct LaunchTarget;
struct LauncherParameters;
struct LauncherSettings;
class StartedProcesses;

inline constexpr const char* kDevicesIniFile = "Devices.ini";
inline constexpr const char* kDifferentDeviceText =
    "A device different from the listed one was found";

// The program for manufacturer and device-type text, a relative value taken from the file's own
// folder; empty when none is listed, and when the value is too long to be a path the table may
// hold (it would name a cut-off program).
std::string FindDeviceApplication(const std::filesystem::path& devicesIni,
                                  std::string_view manufacturer, std::string_view deviceType);

// The refusal of a device that "Devices.ini" names no program for: the start failure, then the
// manufacturer and device type it lacks.
std::string NoProgramText(std::string_view manufacturer, std::string_view deviceType);

// Starts the application in `workingFolder` (this process's folder stays); its process id, or
// nothing (with the reason in `error`, when given) when it could not be started.
std::optional<pid_t> StartDeviceProcess(const DeviceCommandLine& line,
                                        const std::filesystem::path& workingFolder,
                                        std::string* error = nullptr);

class DeviceApplicationStarter {
public:
    DeviceApplicationStarter(IKVHartIO& server, LauncherSettings& settings,
                             kv::devframework::MuxParameters& bound, LauncherParameters& own,
                             StartedProcesses& processes, std::filesystem::path programFolder);

    // The page's connection object of a multiplexer line (null when it has none yet: a list
    // read from a file before any scan); it addresses the device behind the multiplexer.
    void SetConnection(CHartConnection* connection) { m_connection = connection; }
    // False offline; else whether a started application still runs.
    bool IsDeviceModuleRunning();
    // The text to show when the start is refused or fails; nothing when it started.
    std::optional<std::string> Start(const LaunchTarget& target);

private:
    // Addresses the listed device by the line mode; false when it cannot be addressed.
    bool AddressListedDevice(const LaunchTarget& target);
    bool IsSameDevice(const LaunchTarget& target);
    // Addresses the device behind the gateway and reads the gateway's own address into
    // `target` (left zero when the gateway does not answer).
    void AddressThroughGateway(LaunchTarget& target);
    bool NeedsBurstCheck(const LaunchTarget& target);
    bool IsBursting();

    IKVHartIO& m_server;
    LauncherSettings& m_settings;
    kv::devframework::MuxParameters& m_bound;
    LauncherParameters& m_own;
    StartedProcesses& m_processes;
    std::filesystem::path m_programFolder;
    CHartConnection* m_connection = nullptr;
};

}  // namespace kv::launcher
