#include "core/DeviceCommandLine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/DecimalText.h"
#include "core/LauncherDeviceNames.h"
#include "core/LauncherSettings.h"

namespace kv::launcher {
namespace {

constexpr std::pair<std::string_view, std::uint8_t> kDeviceCodes[] = {
    {"JVP", 200},     {"JVP2", 201},   {"JVP2 XR", 202}, {"JVP2 XR HART6", 206},
    {"GLMX", 100},    {"38900", 101},  {"JVp4000", 204}, {"PALLAS", 205},
    {"Pallas", 205},  {"LANCET", 172}, {"Lancet", 172},
};

constexpr std::uint8_t kGatewayMuxType = 6;
constexpr int kOfflineComPort = 0;
constexpr unsigned kByteMask = 0xFF;

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[kMaxCommandLineChars + 1];
    const int n = std::snprintf(text, sizeof text, format, args...);
    return n < 0 ? std::string() : std::string(text, std::min<std::size_t>(n, sizeof text - 1));
}

std::string AddressSwitch(char letter, std::uint8_t mfg, std::uint8_t code, std::uint32_t id) {
    return Format("-%c%02X%02X%02X%02X%02X", letter, unsigned{mfg}, unsigned{code},
                  (id >> 16) & kByteMask, (id >> 8) & kByteMask, id & kByteMask);
}

std::string PollingSwitch(int polling, int port, int baud, bool primary) {
    return Format("-p%02d%02d%05d%c", polling, port, baud, primary ? 'P' : 'S');
}

std::string MuxSwitch(const RowAddress& a, std::uint8_t muxType) {
    return Format("-m%02X%02X%02X%02X", unsigned(a.node) & kByteMask,
                  unsigned(a.subNode) & kByteMask, unsigned(a.loop) & kByteMask,
                  unsigned{muxType});
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

std::uint8_t DeviceCode(std::string_view deviceTypeText) {
    for (const auto& [name, code] : kDeviceCodes) {
        if (name == deviceTypeText) {
            return code;
        }
    }
    const std::optional<int> value = LeadingDecimal(deviceTypeText);
    return static_cast<std::uint8_t>(value.value_or(0));
}

std::optional<DeviceCommandLine> BuildDeviceCommandLine(const std::filesystem::path& program,
                                                        const LaunchTarget& target,
                                                        const LauncherSettings& s) {
    const RowAddress& a = target.address;
    const auto mfg = static_cast<std::uint8_t>(ManufacturerIdFromName(target.manufacturer));
    const std::uint8_t code = DeviceCode(target.deviceType);
    const std::string level = Format("-l%d", int{s.userLevel});
    const std::string address = AddressSwitch('a', mfg, code, target.deviceId);

    DeviceCommandLine line;
    line.argv = {program.string(), level, address};
    std::string tail;  // how the text form differs from the arguments joined by blanks
    if (a.node >= kFirstOfflineNode) {
        line.argv.push_back(PollingSwitch(a.pollingAddress, kOfflineComPort, s.modemBaud,
                                          s.primaryMaster));
        line.argv.push_back("-o");
    } else if (s.muxOn && s.muxType == kGatewayMuxType) {
        const auto& g = target.gatewayAddress;
        const std::uint32_t gatewayId = (std::uint32_t{g[2]} << 16) | (g[3] << 8) | g[4];
        line.argv = {program.string(), level, AddressSwitch('g', g[0], g[1], gatewayId), address,
                     MuxSwitch(a, s.muxType)};
        const std::string port = Format("%u", static_cast<unsigned>(s.udpPort));
        line.argv.push_back("-u" + port);
        line.argv.push_back("-w" + s.udpAddress);
        tail = " -u" + Quoted(port) + " -w" + Quoted(s.udpAddress);
    } else if (s.muxOn) {
        line.argv.push_back(PollingSwitch(a.pollingAddress, s.comPort, s.muxBaud, s.primaryMaster));
        line.argv.push_back(MuxSwitch(a, s.muxType));
    } else if (s.hartServerMode) {
        line.argv.push_back("-h" + target.serverPath);
        tail = " -h" + Quoted(target.serverPath);
    } else {
        line.argv.push_back(PollingSwitch(a.pollingAddress, s.comPort, s.modemBaud,
                                          s.primaryMaster));
    }

    for (const std::string& arg : line.argv) {
        if (arg.find('"') != std::string::npos) {
            return std::nullopt;
        }
    }
    const std::size_t plainArgs = line.argv.size() - (tail.empty() ? 0 : tail.starts_with(" -u") ? 2 : 1);
    for (std::size_t i = 0; i < plainArgs; ++i) {
        // The gateway form carries two blanks before its -m switch.
        const bool wideGap = s.muxOn && s.muxType == kGatewayMuxType && a.node < kFirstOfflineNode &&
                             line.argv[i].starts_with("-m");
        line.text += (i == 0 ? "" : wideGap ? "  " : " ") + line.argv[i];
    }
    line.text += tail;
    if (line.text.size() > kMaxCommandLineChars) {
        return std::nullopt;
    }
    return line;
}

}  // namespace kv::launcher
