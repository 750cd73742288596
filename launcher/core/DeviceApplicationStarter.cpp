/*
 * Starts the device application that belongs to a listed device, after checking that the line and
 * the device allow it. Start runs the steps in a fixed order: the guard, addressing or identity
 * check, program lookup, burst check, closing the COM port, and finally the process. An empty
 * result means that the application was started; a text is the reason it was not, and a failed
 * server call throws instead. The checks share the bound parameters, which command 0 fills with
 * the identity of the device that answered, so the order of the HART calls matters.
 */
#include "core/DeviceApplicationStarter.h"

#include <utility>

#include "connections/CHartConnection.h"
#include "connections/MuxParameters.h"
#include "core/DeviceCommandLine.h"
#include "core/DeviceListGuards.h"
#include "core/LauncherDeviceNames.h"
#include "core/LauncherParameters.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "core/MuxTypeNames.h"
#include "core/StartedProcesses.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartcmds/support/TextFunctions.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Process.h"
#include "kv/platform/ProfileFile.h"

namespace kv::launcher {
namespace {

using kv::devframework::kDeviceIdMask;
using kv::devframework::kIdentifyCommand;

constexpr std::size_t kMaxProgramChars = 127;
// The trailing space belongs to the name: NeedsBurstCheck compares it exactly, without trimming.
constexpr const char* kMakerManufacturer = "Brokmar ";
constexpr std::uint8_t kGatewayLevel = 0;
constexpr std::uint8_t kDeviceBehindGatewayLevel = 2;
constexpr std::uint8_t kGatewayIdMask = 0x3F;
constexpr std::uint8_t kGatewayIdMarker = 0x80;
// The JVP firmware from this revision on keeps burst mode apart from the host's traffic.
constexpr int kLastJvpRevisionWithBurstCheck = 90200;

std::string Text(const char* symbol) {
    return std::string(LauncherText(symbol));
}

// Means a device directly on the modem: no multiplexer, no HART server in between, and no row
// numbered from kFirstOfflineNode on.
bool IsModemDevice(const LauncherSettings& s, const LaunchTarget& target) {
    return s.lineMode == LineMode::Modem && !s.muxOn && !s.hartServerMode &&
           target.address.node < kFirstOfflineNode;
}

// The listed device is checked on a modem or multiplexer line, and behind another HART server.
bool ChecksIdentity(const LauncherSettings& s, const LaunchTarget& target) {
    return (s.lineMode == LineMode::Modem || s.lineMode == LineMode::Multiplexer) &&
           target.address.node < kFirstOfflineNode;
}

// Narrower than ChecksIdentity, which also holds for such a target; Start therefore has to ask
// this one first.
bool IsGatewayDevice(const LauncherSettings& s, const LaunchTarget& target) {
    return (s.lineMode == LineMode::Modem || s.lineMode == LineMode::Multiplexer) && s.muxOn &&
           s.muxType == kGatewayMuxType && target.address.node < kFirstOfflineNode;
}

}  // namespace

// Looks up the device type as a key in the manufacturer's section of the file. An empty result
// stands for both a missing entry and one that is too long.
std::string FindDeviceApplication(const std::filesystem::path& devicesIni,
                                  std::string_view manufacturer, std::string_view deviceType) {
    const std::string program =
        kv::platform::GetPrivateProfileString(manufacturer, deviceType, "", devicesIni);
    if (program.empty() || program.size() > kMaxProgramChars) {
        return std::string();
    }
    // The build writes the programs relative to the file's own folder, so that a copied or
    // installed program folder starts its own programs, not those of the tree it was built in.
    const std::filesystem::path path(program);
    // The path is tidied as text, without looking at the disk: "../apps/a" named in
    // /opt/kv/devices.ini gives "/opt/apps/a".
    return path.is_absolute() ? program : (devicesIni.parent_path() / path).lexically_normal().string();
}

std::string NoProgramText(std::string_view manufacturer, std::string_view deviceType) {
    // Names may be padded with trailing spaces, which would show inside the quotation marks of the
    // message.
    const auto trimmed = [](std::string_view s) {
        std::string text(s);
        ::TrimRight(text);
        return text;
    };
    return Text(text::kCannotStartApplication) + "\n\n\"" + kDevicesIniFile +
           "\" names no program for the device type \"" + trimmed(deviceType) + "\" of \"" +
           trimmed(manufacturer) + "\".";
}

std::optional<pid_t> StartDeviceProcess(const DeviceCommandLine& line,
                                        const std::filesystem::path& workingFolder,
                                        std::string* error) {
    kv::platform::Process process;
    if (!process.Start(line.argv, workingFolder)) {
        // The caller may pass null when the reason does not matter; the text is set only on
        // failure.
        if (error != nullptr) {
            *error = process.ErrorText();
        }
        return std::nullopt;
    }
    // Only the id is kept: the process list reaps the child once it has ended.
    return process.Pid();
}

DeviceApplicationStarter::DeviceApplicationStarter(IKVHartIO& server, LauncherSettings& settings,
                                                   kv::devframework::MuxParameters& bound,
                                                   LauncherParameters& own,
                                                   StartedProcesses& processes,
                                                   std::filesystem::path programFolder)
    : m_server(server),
      m_settings(settings),
      m_bound(bound),
      m_own(own),
      m_processes(processes),
      m_programFolder(std::move(programFolder)) {}

bool DeviceApplicationStarter::IsDeviceModuleRunning() {
    // In offline mode running applications do not count, and the process list is not asked.
    return m_settings.lineMode != LineMode::Offline && m_processes.AnyRunning();
}

// Points the server at the listed device by one of three routes: through the multiplexer
// connection, by its path on another HART server, or by polling address. False means that there
// was no connection object to address it with.
bool DeviceApplicationStarter::AddressListedDevice(const LaunchTarget& target) {
    const RowAddress& a = target.address;
    std::int16_t error = 0;
    std::int16_t status = 0;
    if (m_settings.muxOn) {
        if (m_connection == nullptr) {
            return false;
        }
        KvThrowIfFailed(m_server.Connect(&error, &status), "Connect");
        m_connection->ConnectDevice(a.node, a.subNode, a.loop, a.pollingAddress, &error, &status);
    } else if (m_settings.hartServerMode) {
        KvThrowIfFailed(m_server.ConnectByTag(&error, &status, target.serverPath), "ConnectByTag");
    } else {
        m_bound.PollingAddress = static_cast<std::uint8_t>(a.pollingAddress);
        KvThrowIfFailed(m_server.SetPollingAddress(a.pollingAddress), "SetPollingAddress");
    }
    return true;
}

// Addresses the device, has it identify itself and compares the id with the listed one. Only the
// bits of kDeviceIdMask count. As a side effect the bound parameters hold the identity that
// IsBursting compares with later.
bool DeviceApplicationStarter::IsSameDevice(const LaunchTarget& target) {
    if (!AddressListedDevice(target)) {
        return true;  // nothing to compare with; the application checks the device itself
    }
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(m_server.Connect(&error, &status), "Connect");
    CmdCtrlBlock block(1, 1);
    KvThrowIfFailed(m_server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
    return (m_bound.DeviceID & kDeviceIdMask) == (target.deviceId & kDeviceIdMask);
}

// Works in two stages: at level 0 the gateway is identified and its own address is noted in
// target, then at level 2 the server is given the device's long address. The target is changed, so
// Start passes a copy.
void DeviceApplicationStarter::AddressThroughGateway(LaunchTarget& target) {
    const RowAddress& a = target.address;
    // The gateway is addressed with loop 0; the device's own loop is set further down.
    KvThrowIfFailed(m_server.SetMuxAddress(a.node, a.subNode, 0), "SetMuxAddress");
    KvThrowIfFailed(m_server.SetWHCommand(kGatewayLevel), "SetWHCommand");
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(m_server.Connect(&error, &status), "Connect");
    if (error == 0) {
        CmdCtrlBlock block(1, 1);
        KvThrowIfFailed(m_server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
        // Without a good answer the gateway address stays as it was, and the start continues.
        if (block.IsCommOk()) {
            const std::uint32_t id = m_bound.DeviceID;
            // The first byte keeps the low six bits of the manufacturer id and sets the top bit:
            // 0x45 becomes 0x05, then 0x85. The last three bytes are the id from high to low, so
            // 0x123456 gives 0x12, 0x34, 0x56.
            target.gatewayAddress = {
                static_cast<std::uint8_t>((m_bound.MfgID & kGatewayIdMask) | kGatewayIdMarker),
                m_bound.DeviceType, static_cast<std::uint8_t>(id >> 16),
                static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
        }
    }
    const std::uint32_t id = target.deviceId;
    // Built from the listed names and id alone, because the device itself has not been asked
    // anything at this point.
    const std::uint8_t device[5] = {
        static_cast<std::uint8_t>(ManufacturerIdFromName(target.manufacturer)),
        DeviceCode(target.deviceType), static_cast<std::uint8_t>(id >> 16),
        static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
    KvThrowIfFailed(m_server.SetWHCommand(kDeviceBehindGatewayLevel), "SetWHCommand");
    KvThrowIfFailed(m_server.SetAdaPassthrough(0), "SetAdaPassthrough");
    KvThrowIfFailed(m_server.SetLongAddress(static_cast<int>(std::size(device)), device),
                    "SetLongAddress");
    KvThrowIfFailed(m_server.SetMuxAddress(a.node, a.subNode, a.loop), "SetMuxAddress");
    // Whether the device answers shows in the application; the start goes on either way.
    KvThrowIfFailed(m_server.Connect(&error, &status), "Connect");
}

// Answers true whenever there is no ground for an exception: another manufacturer, another device
// type, or a device that does not connect. Only the type "JVP" needs HART traffic to decide.
bool DeviceApplicationStarter::NeedsBurstCheck(const LaunchTarget& target) {
    if (target.manufacturer != kMakerManufacturer) {
        return true;
    }
    // These keep their burst setting to themselves; the check would refuse them for nothing.
    if (target.deviceType == "JVP2" || target.deviceType == "JVP2 XR") {
        return false;
    }
    if (target.deviceType != "JVP") {
        return true;
    }
    m_bound.PollingAddress = static_cast<std::uint8_t>(target.address.pollingAddress);
    KvThrowIfFailed(m_server.SetPollingAddress(target.address.pollingAddress), "SetPollingAddress");
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(m_server.Connect(&error, &status), "Connect");
    if (error != 0) {
        return true;
    }
    CmdCtrlBlock block(1, 1);
    KvThrowIfFailed(m_server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
    // Packs three revisions into one number, with the low three bits of HWRev dropped by the
    // division. HWRev 72, TXRev 2 and SWRev 0 give 90000 + 200 + 0 = 90200, which is still
    // checked; SWRev 1 gives 90201, which is not.
    const int revision = m_own.SWRev + 100 * m_own.TXRev + 10000 * (m_own.HWRev / 8);
    return revision <= kLastJvpRevisionWithBurstCheck;
}

// Relies on an earlier command 0 having put the selected device's id into the bound parameters.
bool DeviceApplicationStarter::IsBursting() {
    std::int32_t burst = 0;
    KvThrowIfFailed(m_server.IsBurstMode(&burst), "IsBurstMode");
    if (burst != 0) {
        std::int32_t burstingId = 0;
        KvThrowIfFailed(m_server.GetBurstingDeviceID(&burstingId), "GetBurstingDeviceID");
        // A burst from another device on the line does not count against the selected one.
        if ((static_cast<std::uint32_t>(burstingId) & kDeviceIdMask) !=
            (m_bound.DeviceID & kDeviceIdMask)) {
            burst = 0;
        }
    }
    // The server names the command the device bursts: any of them keeps the line busy.
    m_settings.burstSeen = burst != 0;
    return burst != 0;
}

std::optional<std::string> DeviceApplicationStarter::Start(const LaunchTarget& target) {
    // With another HART server in use, running applications are not counted.
    const bool running = !m_settings.hartServerMode && IsDeviceModuleRunning();
    if (auto refusal = GuardRefusal(GuardedCommand::Select, running, m_settings.hartServerMode)) {
        return refusal;
    }
    const bool modemDevice = IsModemDevice(m_settings, target);
    // The caller's target is const, and the gateway address found on the way has to reach the
    // command line.
    LaunchTarget addressed = target;
    if (IsGatewayDevice(m_settings, target)) {
        AddressThroughGateway(addressed);
    } else if (ChecksIdentity(m_settings, target) && !IsSameDevice(target)) {
        return std::string(kDifferentDeviceText);
    }
    const std::string program = FindDeviceApplication(m_programFolder / kDevicesIniFile,
                                                      target.manufacturer, target.deviceType);
    if (program.empty()) {
        return NoProgramText(target.manufacturer, target.deviceType);
    }
    // Cleared first, because the condition below may skip IsBursting and would then leave the
    // result of an earlier start.
    m_settings.burstSeen = false;
    // The order keeps traffic low: NeedsBurstCheck may itself connect to the device, so it runs
    // for modem devices only, and IsBursting runs last.
    if (modemDevice && NeedsBurstCheck(target) && IsBursting()) {
        return Text(text::kDeviceBursting);
    }
    // Comes after the last HART command and before the process starts, so that the port is free
    // for the application.
    KvThrowIfFailed(m_server.CloseComPort(), "CloseComPort");
    const auto line = BuildDeviceCommandLine(program, addressed, m_settings);
    std::string why;
    const auto pid = line ? StartDeviceProcess(*line, m_programFolder, &why) : std::nullopt;
    if (!pid) {
        // If no command line could be built there is no error text, and the program path is shown
        // instead.
        return Text(text::kCannotStartApplication) + "\n\n" + (why.empty() ? program : why);
    }
    // The process list is what IsDeviceModuleRunning asks, so the next Start knows of this
    // application.
    m_processes.Remember(*pid);
    return std::nullopt;
}

}  // namespace kv::launcher
