#include "core/DeviceApplicationStarter.h"

#include <utility>

#include "connections/MuxParameters.h"
#include "core/DeviceCommandLine.h"
#include "core/DeviceListGuards.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "core/StartedProcesses.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/Process.h"

namespace kv::launcher {
namespace {

constexpr std::size_t kMaxProgramChars = 127;
constexpr std::uint32_t kDeviceIdMask = 0xFFFFFF;
constexpr int kIdentifyCommand = 0;
constexpr const char* kMakerManufacturer = "Brokmar ";

std::string Text(const char* symbol) {
    return std::string(LauncherText(symbol));
}

bool IsModemDevice(const LauncherSettings& s, const LaunchTarget& target) {
    return s.lineMode == LineMode::Modem && !s.muxOn && !s.hartServerMode &&
           target.address.node < kFirstOfflineNode;
}

// The maker's hand-held era devices keep their burst setting to themselves: the check would
// refuse them for nothing.
bool SkipsBurstCheck(const LaunchTarget& target) {
    return target.manufacturer == kMakerManufacturer &&
           (target.deviceType == "JVP2" || target.deviceType == "JVP2 XR");
}

}  // namespace

std::string FindDeviceApplication(const std::filesystem::path& devicesIni,
                                  std::string_view manufacturer, std::string_view deviceType) {
    std::string program =
        kv::platform::GetPrivateProfileString(manufacturer, deviceType, "", devicesIni);
    return program.size() > kMaxProgramChars ? std::string() : program;
}

std::optional<pid_t> StartDeviceProcess(const DeviceCommandLine& line,
                                        const std::filesystem::path& workingFolder) {
    kv::platform::Process process;
    if (!process.Start(line.argv, workingFolder)) {
        return std::nullopt;
    }
    // Only the id is kept: the process list reaps the child once it has ended.
    return process.Pid();
}

DeviceApplicationStarter::DeviceApplicationStarter(IKVHartIO& server, LauncherSettings& settings,
                                                   kv::devframework::MuxParameters& bound,
                                                   StartedProcesses& processes,
                                                   std::filesystem::path programFolder)
    : m_server(server),
      m_settings(settings),
      m_bound(bound),
      m_processes(processes),
      m_programFolder(std::move(programFolder)) {}

bool DeviceApplicationStarter::IsDeviceModuleRunning() {
    return m_settings.lineMode != LineMode::Offline && m_processes.AnyRunning();
}

bool DeviceApplicationStarter::IsSameDevice(const LaunchTarget& target) {
    CmdCtrlBlock block(1, 1);
    m_bound.PollingAddress = static_cast<std::uint8_t>(target.address.pollingAddress);
    KvThrowIfFailed(m_server.SetPollingAddress(target.address.pollingAddress), "SetPollingAddress");
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(m_server.Connect(&error, &status), "Connect");
    KvThrowIfFailed(m_server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
    return (m_bound.DeviceID & kDeviceIdMask) == (target.deviceId & kDeviceIdMask);
}

bool DeviceApplicationStarter::IsBursting() {
    std::int32_t burst = 0;
    KvThrowIfFailed(m_server.IsBurstMode(&burst), "IsBurstMode");
    if (burst != 0) {
        std::int32_t burstingId = 0;
        KvThrowIfFailed(m_server.GetBurstingDeviceID(&burstingId), "GetBurstingDeviceID");
        if ((static_cast<std::uint32_t>(burstingId) & kDeviceIdMask) !=
            (m_bound.DeviceID & kDeviceIdMask)) {
            burst = 0;
        }
    }
    m_settings.burstSeen = burst != 0;
    return burst == 1;
}

std::optional<std::string> DeviceApplicationStarter::Start(const LaunchTarget& target) {
    const bool running = !m_settings.hartServerMode && IsDeviceModuleRunning();
    if (auto refusal = GuardRefusal(GuardedCommand::Select, running, m_settings.hartServerMode)) {
        return refusal;
    }
    const bool modemDevice = IsModemDevice(m_settings, target);
    if (modemDevice && !IsSameDevice(target)) {
        return std::string(kDifferentDeviceText);
    }
    const std::string program = FindDeviceApplication(m_programFolder / kDevicesIniFile,
                                                      target.manufacturer, target.deviceType);
    if (program.empty()) {
        return Text(text::kCannotStartApplication);
    }
    m_settings.burstSeen = false;
    if (modemDevice && !SkipsBurstCheck(target) && IsBursting()) {
        return Text(text::kDeviceBursting);
    }
    KvThrowIfFailed(m_server.CloseComPort(), "CloseComPort");
    const auto line = BuildDeviceCommandLine(program, target, m_settings);
    const auto pid = line ? StartDeviceProcess(*line, m_programFolder) : std::nullopt;
    if (!pid) {
        return Text(text::kCannotStartApplication);
    }
    m_processes.Remember(*pid);
    return std::nullopt;
}

}  // namespace kv::launcher
