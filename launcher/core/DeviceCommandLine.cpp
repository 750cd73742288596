/*
 * Builds a device application's arguments twice in step: as an array to start the program with,
 * and as one line for showing and measuring. Small formatters make the fixed-width switches;
 * BuildDeviceCommandLine picks which of them a row gets from its node and the line settings, the
 * first matching form winning. The finished line is checked last, so a caller gets either a
 * complete command line or nothing.
 */
#include "core/DeviceCommandLine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/DecimalText.h"
#include "core/LauncherDeviceNames.h"
#include "core/LauncherSettings.h"
#include "core/MuxTypeNames.h"

namespace kv::launcher {
namespace {

// Names match by exact case, hence the two spellings of some entries. The table is searched before
// any number is read: "38900" gives 101 here, while its decimal value cut to one byte would be
// 244.
constexpr std::pair<std::string_view, std::uint8_t> kDeviceCodes[] = {
    {"JVP", 200},     {"JVP2", 201},   {"JVP2 XR", 202}, {"JVP2 XR HART6", 206},
    {"GLMX", 100},    {"38900", 101},  {"JVp4000", 204}, {"PALLAS", 205},
    {"Pallas", 205},  {"LANCET", 172}, {"Lancet", 172},
};

constexpr int kOfflineComPort = 0;
constexpr unsigned kByteMask = 0xFF;

// snprintf returns the length the full text would have had, so the count is capped at what the
// buffer holds; a negative result (a format error) gives an empty text.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[kMaxCommandLineChars + 1];
    const int n = std::snprintf(text, sizeof text, format, args...);
    return n < 0 ? std::string() : std::string(text, std::min<std::size_t>(n, sizeof text - 1));
}

// Manufacturer, code and the id's three low bytes, high byte first, as two hex digits each: 'a',
// 0x26, 200 and id 0x012345 give "-a26C8012345".
std::string AddressSwitch(char letter, std::uint8_t mfg, std::uint8_t code, std::uint32_t id) {
    return Format("-%c%02X%02X%02X%02X%02X", letter, unsigned{mfg}, unsigned{code},
                  (id >> 16) & kByteMask, (id >> 8) & kByteMask, id & kByteMask);
}

// Fields are told apart by width alone: polling 0, port 1, 1200 baud, primary give "-p000101200P".
std::string PollingSwitch(int polling, int port, int baud, bool primary) {
    return Format("-p%02d%02d%05d%c", polling, port, baud, primary ? 'P' : 'S');
}

// The mask keeps each number to two hex digits; a negative int would otherwise print eight. Node
// 1, subnode 0, loop 12, type 3 give "-m01000C03".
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
    const std::string address = AddressSwitch('a', mfg, code, target.deviceId);

    DeviceCommandLine line{{program.string()}, program.string()};
    // `shown` is how the argument is written in the one-line form, separator included.
    const auto add = [&line](std::string arg, std::string shown) {
        line.argv.push_back(std::move(arg));
        line.text += shown;
    };
    const auto addPlain = [&add](const std::string& arg) { add(arg, " " + arg); };
    addPlain(Format("-l%d", int{s.userLevel}));
    // Tested before the line mode, because an offline row has no device to reach whatever the line
    // is set to.
    if (a.node >= kFirstOfflineNode) {
        addPlain(address);
        addPlain(PollingSwitch(a.pollingAddress, kOfflineComPort, s.modemBaud, s.primaryMaster));
        addPlain("-o");
    } else if (s.muxOn && s.muxType == kGatewayMuxType) {
        // Bytes 0 and 1 are the gateway's manufacturer and device code, bytes 2 to 4 its id, high
        // byte first: 01 02 03 becomes 0x010203.
        const auto& g = target.gatewayAddress;
        const std::uint32_t gatewayId = (std::uint32_t{g[2]} << 16) | (g[3] << 8) | g[4];
        addPlain(AddressSwitch('g', g[0], g[1], gatewayId));
        addPlain(address);
        const std::string mux = MuxSwitch(a, s.muxType);
        add(mux, "  " + mux);  // this form has always carried two blanks here
        const std::string port = Format("%u", static_cast<unsigned>(s.udpPort));
        add("-u" + port, " -u" + Quoted(port));
        add("-w" + s.udpAddress, " -w" + Quoted(s.udpAddress));
    } else if (s.muxOn) {
        addPlain(address);
        addPlain(PollingSwitch(a.pollingAddress, s.comPort, s.muxBaud, s.primaryMaster));
        addPlain(MuxSwitch(a, s.muxType));
    } else if (s.hartServerMode) {
        addPlain(address);
        add("-h" + target.serverPath, " -h" + Quoted(target.serverPath));
    } else {
        addPlain(address);
        addPlain(PollingSwitch(a.pollingAddress, s.comPort, s.modemBaud, s.primaryMaster));
    }

    // Looks at the array, not the line, since the line holds the quotes that Quoted adds around
    // some values.
    const bool quoteInside = std::any_of(line.argv.begin(), line.argv.end(), [](const auto& arg) {
        return arg.find('"') != std::string::npos;
    });
    if (quoteInside || line.text.size() > kMaxCommandLineChars) {
        return std::nullopt;
    }
    return line;
}

}  // namespace kv::launcher
