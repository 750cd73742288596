/*
 * Moves the options between three places: the dialog's OptionsValues, the running LauncherSettings
 * and the settings file, with the HART server told of changes on the way. LoadOptions builds the
 * dialog's values, CheckOptions names the first entry that cannot be accepted, and ApplyOptions
 * updates the settings, drives the server and writes the file. The two kinds of failure are kept
 * apart: a failed server call throws and ends ApplyOptions, while a failed write is only
 * remembered and returned as an error number.
 */
#include "core/OptionsValues.h"

#include <cerrno>

#include "core/DecimalText.h"
#include "core/LauncherSettings.h"
#include "core/MuxTypeNames.h"
#include "core/SettingsFile.h"
#include "core/SettingsKeys.h"
#include "helpers/HartNames.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"

namespace kv::launcher {

namespace {

using kv::platform::GetPrivateProfileInt;

constexpr std::uint32_t kSpecificBufferSize = 1024;
constexpr int kStandardPorts = 4;  // the radios "Com1".."Com4"

// A rate outside kMuxBauds selects the first entry, the same fallback ApplyOptions uses for an
// index out of range.
int BaudIndexOf(std::int32_t baud) {
    for (int i = 0; i < static_cast<int>(std::size(kMuxBauds)); ++i) {
        if (kMuxBauds[i] == baud) {
            return i;
        }
    }
    return 0;
}

// PortChoice counts from 0, so port 3 becomes choice 2, the third radio. Ports above the radios go
// to the Other field, held down to kMaxOtherPort.
void LoadPort(std::uint8_t comPort, OptionsValues& v) {
    if (comPort == 0) {
        v.portChoice = PortChoice::Com1;
        v.otherPort = 0;
    } else if (comPort <= kStandardPorts) {
        v.portChoice = static_cast<PortChoice>(comPort - 1);
    } else {
        v.portChoice = PortChoice::Other;
        v.otherPort = comPort <= kMaxOtherPort ? comPort : kMaxOtherPort;
    }
    // Built from the stored port, not the limited one. ChosenPort lets this entry win over the
    // radios, so it has to be kept in step with them.
    v.selectedPortEntry = "COM" + std::to_string(comPort);
}

// Writes one key; the first failure's error stays in `error` (0 while all went well).
void Write(const char* section, const char* name, const std::string& value,
           const std::filesystem::path& file, int& error) {
    // Cleared so that a value left by an earlier call is not taken for this write's error. EIO
    // stands in when a write fails without setting errno, because 0 would read as success.
    errno = 0;
    if (!kv::platform::WritePrivateProfileString(section, name, value.c_str(), file) &&
        error == 0) {
        error = errno != 0 ? errno : EIO;
    }
}

const char* OnOff(bool on) {
    return on ? "ON" : "OFF";
}

// The polling option, range and list come from v, because ApplyOptions does not store them in s.
// Everything else comes from s, which must therefore be updated before this runs.
void WriteSettings(const OptionsValues& v, const LauncherSettings& s, int& e) {
    const std::filesystem::path& f = s.settingsPath;
    // A settings file that cannot be written keeps the old values; the session goes on with the
    // new ones, as the server already has them, and the caller tells the user.
    Write(key::kJvp, key::kPort, "COM" + std::to_string(s.comPort), f, e);
    Write(key::kJvp, key::kFile, s.deviceListFile, f, e);
    Write(key::kJvp, key::kFileUsed, s.useDeviceListFile ? "TRUE" : "FALSE", f, e);
    Write(key::kHart, key::kMultidrop, OnOff(s.multidrop), f, e);
    Write(key::kHart, key::kMaster, s.primaryMaster ? "Primary" : "Secondary", f, e);
    Write(key::kHart, key::kHartSvr, OnOff(s.hartServerMode), f, e);
    Write(key::kHart, key::kMultidropOption, std::to_string(static_cast<int>(v.pollingOption)), f,
          e);
    Write(key::kHart, key::kMultidropFrom, std::to_string(v.from), f, e);
    Write(key::kHart, key::kMultidropTo, std::to_string(v.to), f, e);
    Write(key::kHart, key::kMultidropSpecific, v.specific, f, e);
    Write(key::kMtl, key::kMux, OnOff(s.muxOn), f, e);
    Write(key::kMtl, key::kBaud, std::to_string(s.muxBaud), f, e);
}

}  // namespace

// The mask is written as an unsigned number ("Scan all nodes" is 4294967295), which the
// integer read of the profile functions would clamp to 2147483647 and so lose node 31: the
// text is read as a 32-bit number instead (a negative value wraps, so -1 is all nodes too).
std::uint32_t ReadNodesMask(const std::filesystem::path& file) {
    // A set bit n selects node n, so a stored 5 means nodes 0 and 2.
    const std::string text =
        kv::platform::GetPrivateProfileString(key::kMuxSection, key::kNodesSelection, "", file);
    // Missing or not a number: node 0.
    return DecimalLow32(text).value_or(1);
}

// What LauncherSettings holds is taken from s; the polling option, range, specific list and node
// mask are read from the file.
OptionsValues LoadOptions(const LauncherSettings& s, const std::filesystem::path& file) {
    OptionsValues v;
    v.baudIndex = BaudIndexOf(s.muxBaud);
    LoadPort(s.comPort, v);
    v.filePath = s.deviceListFile;
    v.useFile = s.useDeviceListFile;
    v.multidrop = s.multidrop;
    // Only 0 means the range; other stored numbers mean the list, the same split PollAddressList
    // makes.
    v.pollingOption = GetPrivateProfileInt(key::kHart, key::kMultidropOption, 1, file) == 0
                          ? PollingOption::Range
                          : PollingOption::Specific;
    v.from = GetPrivateProfileInt(key::kHart, key::kMultidropFrom, 0, file);
    v.to = GetPrivateProfileInt(key::kHart, key::kMultidropTo, kMaxPollingAddress, file);
    std::string specific(kSpecificBufferSize, '\0');
    const std::uint32_t length = kv::platform::GetPrivateProfileString(
        key::kHart, key::kMultidropSpecific, "0,1,15", specific.data(), kSpecificBufferSize, file);
    // Drops the unused zero bytes of the buffer. Left in, they would make SpecificAddressesValid
    // refuse the list, since a zero byte is neither a digit nor a comma.
    specific.resize(length);
    v.specific = specific;
    v.ipAddress = s.udpAddress;
    v.udpPort = s.udpPort;
    v.muxTypeName = MuxTypeName(s.muxType);
    v.mux = s.muxOn;
    v.primaryMaster = s.primaryMaster;
    const std::uint32_t mask = ReadNodesMask(file);
    v.scanAllNodes = mask == kAllNodes;
    // The condition groups as (all nodes or mask not 0). A stored 0 would select no node at all,
    // so it becomes 1, which is node 0.
    v.selectedNodes = v.scanAllNodes || mask != 0 ? mask : 1;
    v.hartServer = s.hartServerMode;
    return v;
}

// Checks in one pass, keeping only the digit count and value of the current piece. "0,15,63"
// passes; "64" fails on its value, "007" on its third digit and "1,,2" at the second comma.
bool SpecificAddressesValid(std::string_view text) {
    // The language of ^((6[0-3])|([0-5]?[0-9]))(,((6[0-3])|([0-5]?[0-9])))*$ : pieces of one or
    // two digits worth at most 63, joined by single commas.
    constexpr std::size_t kMaxDigits = 2;
    std::size_t digits = 0;
    int value = 0;
    for (const char c : text) {
        if (c == ',') {
            if (digits == 0) {
                return false;
            }
            digits = 0;
            value = 0;
            continue;
        }
        // The order matters: digits is raised only once c is known to be a digit.
        if (c < '0' || c > '9' || ++digits > kMaxDigits) {
            return false;
        }
        value = value * 10 + (c - '0');
        if (value > kMaxPollingAddress) {
            return false;
        }
    }
    // Refuses an empty text and a trailing comma, which both end with no digit in the current
    // piece.
    return digits > 0;
}

// Reports only the first problem, with the field it belongs to. Range and list are both checked
// whichever polling option is chosen, because WriteSettings stores both.
std::optional<OptionsRefusal> CheckOptions(const OptionsValues& v) {
    if (v.from < 0 || v.from > kMaxPollingAddress) {
        return OptionsRefusal{OptionsRefusal::Field::From, kPollingRangeText};
    }
    if (v.to < 0 || v.to > kMaxPollingAddress) {
        return OptionsRefusal{OptionsRefusal::Field::To, kPollingRangeText};
    }
    // Both ends are known to lie in 0..63 here. Equal ends pass and give a range of one address.
    if (v.to < v.from) {
        return OptionsRefusal{OptionsRefusal::Field::To, kFromAboveToText};
    }
    if (!SpecificAddressesValid(v.specific)) {
        return OptionsRefusal{OptionsRefusal::Field::Specific, kInvalidSpecificText};
    }
    if (v.portChoice == PortChoice::Other && (v.otherPort < 1 || v.otherPort > kMaxOtherPort)) {
        return OptionsRefusal{OptionsRefusal::Field::OtherPort, kInvalidPortText};
    }
    return std::nullopt;
}

std::uint8_t ChosenPort(const OptionsValues& v) {
    int port = v.portChoice == PortChoice::Other ? v.otherPort : static_cast<int>(v.portChoice) + 1;
    // More than three characters means that something follows a prefix such as "COM". A listed
    // port above 0 overrides the radios: the first radio with "COM7" listed gives 7.
    if (v.selectedPortEntry.size() > 3) {
        const std::uint8_t listed = ComPortFromText(v.selectedPortEntry);
        if (listed > 0) {
            port = listed;
        }
    }
    return static_cast<std::uint8_t>(port);
}

// The counterpart of the mask handling in LoadOptions: an empty selection again becomes node 0, so
// a mask of 0 is not written.
std::uint32_t NodesMask(const OptionsValues& v) {
    if (v.scanAllNodes) {
        return kAllNodes;
    }
    return v.selectedNodes != 0 ? v.selectedNodes : 1;
}

// Works in a fixed order: the settings record, the server, the file, and last the master role. A
// throw can therefore leave s already changed, and one before WriteSettings leaves the file
// untouched. Returns 0, or the error number of the first write that failed.
int ApplyOptions(const OptionsValues& v, LauncherSettings& s, IKVHartIO& server) {
    s.deviceListFile = v.filePath;
    s.useDeviceListFile = v.useFile;
    s.multidrop = v.multidrop;
    // HART server mode wins over the multiplexer: with both boxes ticked muxOn is false, and the
    // block further down that writes the node mask and type is skipped.
    s.muxOn = v.mux && !v.hartServer;
    s.hartServerMode = v.hartServer;
    s.primaryMaster = v.primaryMaster;
    s.muxBaud = kMuxBauds[v.baudIndex >= 0 && v.baudIndex < 3 ? v.baudIndex : 0];
    // Depends on muxOn and muxBaud, so it has to stay below both.
    s.modemBaud = s.muxOn ? s.muxBaud : kModemBaud;
    s.comPort = ChosenPort(v);
    s.udpAddress = v.ipAddress;
    s.udpPort = v.udpPort;

    // The dialog's multiplexer box decides here, even when the HART server box cleared muxOn.
    if (v.mux) {
        s.muxType = static_cast<std::uint8_t>(MuxTypeFromName(v.muxTypeName));
        KvThrowIfFailed(
            server.SetDeviceType(kv::devframework::MuxManufacturerId(s.muxType), 0, 0, 0),
            "SetDeviceType");
        // The gateway's type reaches the server here even with muxOn false; other types are sent
        // only in the muxOn block below.
        if (s.muxType == kGatewayMuxType) {
            s.lineMode = LineMode::Multiplexer;
            KvThrowIfFailed(server.Mux(s.muxOn ? 1 : 0), "Mux");
            KvThrowIfFailed(server.SetMuxType(kGatewayMuxType), "SetMuxType");
            KvThrowIfFailed(
                server.SetDeviceType(kv::devframework::MuxManufacturerId(kGatewayMuxType), 0, 0, 0),
                "SetDeviceType");
            KvThrowIfFailed(server.SetOfflineMode(0), "SetOfflineMode");
        }
    } else {
        KvThrowIfFailed(server.CloseIPConnection(), "CloseIPConnection");
    }
    KvThrowIfFailed(server.Mux(s.muxOn ? 1 : 0), "Mux");

    int e = 0;
    WriteSettings(v, s, e);
    if (s.muxOn) {
        const std::filesystem::path& f = s.settingsPath;
        Write(key::kMuxSection, key::kNodesSelection, std::to_string(NodesMask(v)), f, e);
        Write(key::kMuxSection, key::kMuxType, v.muxTypeName, f, e);
        s.muxType = static_cast<std::uint8_t>(MuxTypeFromName(v.muxTypeName));
        KvThrowIfFailed(server.SetMuxType(s.muxType), "SetMuxType");
        if (s.muxType == kGatewayMuxType) {
            Write(key::kUdp, key::kIp, s.udpAddress, f, e);
            Write(key::kUdp, key::kUdpPort, std::to_string(static_cast<std::uint32_t>(s.udpPort)),
                  f, e);
            // Replaces the mask written under the same key a few lines up, so for the gateway this
            // value is the one that stays.
            Write(key::kMuxSection, key::kNodesSelection, kGatewayNodesSelection, f, e);
        }
    }
    KvThrowIfFailed(server.SetMaster(s.primaryMaster ? 1 : 0), "SetMaster");
    return e;
}

// Without a separator the result is empty although count is 1, and the caller has to use the text
// itself. Otherwise empty pieces are kept: "1,,3" gives "1", "" and "3" with count 3, and a
// trailing separator adds an empty last piece.
std::vector<std::string> SplitAddressList(std::string_view text, char separator, int& count) {
    std::vector<std::string> pieces;
    count = 1;
    if (text.find(separator) == std::string_view::npos) {
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        pieces.emplace_back(
            text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    count = static_cast<int>(pieces.size());
    return pieces;
}

}  // namespace kv::launcher
