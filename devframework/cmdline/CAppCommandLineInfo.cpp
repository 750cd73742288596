/*
 * Turns command line switches into fields of a shared LaunchParameters. The constructor sets the
 * offline state, then ParseParam handles one token per call and passes the packed -p and -m values
 * to their own parsers. Several switches write the same connection state, so the order of the
 * calls decides the result. Addresses and -m values are read through HexToInt.
 */
#include "cmdline/CAppCommandLineInfo.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cmdline/LaunchParameters.h"
#include "cmdline/LeadingInteger.h"

using kv::devframework::LaunchParameters;
using kv::devframework::UniqueAddress;

namespace {

constexpr std::string_view kSnapOnPathSuffix = "/Param/HART_Frame";
constexpr std::int16_t kSnapOnUserLevel = 9;
constexpr char kPrimaryMasterLetter = 'P';
constexpr std::uint32_t kDigitRadix = 16;

// The four hex pairs of -m: node, sub-node, loop, multiplexer type.
constexpr int kMuxPairs = 4;

// Accepts both letter cases. Any other character yields its code, converted through unsigned char
// so that it can't turn negative: "1G" gives 1 * 16 + 71 = 87.
std::uint32_t HexCharValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return static_cast<unsigned char>(c);
}

// Five pairs into a unique address; a value too short for all of them changes nothing.
void ReadUniqueAddress(std::string_view value, UniqueAddress& address) {
    constexpr std::size_t kPairChars = 2;
    // Checked before the loop, so an address is replaced whole or not at all, and each HexToInt
    // call below has its two characters. Surplus characters are ignored.
    if (value.size() < address.size() * kPairChars) {
        return;
    }
    for (std::size_t i = 0; i < address.size(); ++i) {
        const auto pair = CAppCommandLineInfo::HexToInt(value.substr(i * kPairChars), 1);
        address[i] = static_cast<std::uint8_t>(*pair);
    }
}

}  // namespace

CAppCommandLineInfo::CAppCommandLineInfo(LaunchParameters& parameters, bool offlineSwitchSetsState,
                                         bool lastSwitchWins)
    : m_parameters(parameters),
      m_offlineSwitchSetsState(offlineSwitchSetsState),
      m_lastSwitchWins(lastSwitchWins) {
    // This overwrites whatever state the caller had set before constructing the parser.
    m_parameters.connectionState = kv::devframework::ConnOffline;
}

std::optional<std::uint32_t> CAppCommandLineInfo::HexToInt(std::string_view text, int n) {
    // A negative n must be refused before the cast, which would make it a huge size. Four pairs
    // just fill the 32-bit result; with more, the leading digits are lost.
    if (n < 0 || text.size() < static_cast<std::size_t>(n) * 2) {
        return std::nullopt;
    }
    std::uint32_t result = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) * 2; ++i) {
        result = result * kDigitRadix + HexCharValue(text[i]);
    }
    return result;
}

void CAppCommandLineInfo::ParseParam(std::string_view param, bool flag, bool /*last*/) {
    // Tokens that aren't switches, such as a bare file name, are ignored here.
    if (!flag || param.empty()) {
        return;
    }
    const std::string_view value = param.substr(1);
    LaunchParameters& p = m_parameters;
    switch (param.front()) {
    case 'a':
        ReadUniqueAddress(value, p.deviceAddress);
        break;
    case 'd':
        p.devicePath = std::string(value) + std::string(kSnapOnPathSuffix);
        p.userLevel = kSnapOnUserLevel;
        p.connectionState = kv::devframework::ConnAmsSnapOn;
        break;
    case 'g':
        ReadUniqueAddress(value, p.gatewayAddress);
        break;
    case 'h':
        p.devicePath = std::string(value);
        p.connectionState = kv::devframework::ConnHartServer;
        break;
    case 'l':
        p.userLevel = static_cast<std::int16_t>(kv::devframework::LeadingInteger(value));
        break;
    case 'm':
        ParseMuxSwitch(value);
        break;
    case 'o':
        p.offlineFileRequested = 1;
        p.offlineFileName = std::string(value);
        if (m_offlineSwitchSetsState) {
            p.connectionState = kv::devframework::ConnOffline;
        }
        break;
    case 'p':
        // Passes the whole token, because the scan format expects the leading 'p'.
        ParsePollingSwitch(param);
        break;
    case 's':
        p.opcServerName = std::string(value);
        break;
    case 'u':
        p.hartIpPort = kv::devframework::LeadingInteger(value);
        break;
    case 'w':
        p.hartIpAddress = std::string(value);
        break;
    default:
        break;
    }
}

void CAppCommandLineInfo::ParsePollingSwitch(std::string_view token) {
    // The token is a std::string copy, so the scan stops at its end.
    const std::string text(token);
    int polling = 0;
    int port = 0;
    int baud = 0;
    char master = 0;
    // The widths split the run of digits: "p05030 9600P" isn't needed, as "p05039600P" gives
    // address 5, port 3, baud 9600 and master 'P'. The scan stops at the first field that doesn't
    // match, and a bare "p" gives a negative count, so fields not read keep their earlier values.
    const int read = std::sscanf(text.c_str(), "p%2d%2d%5d%c", &polling, &port, &baud, &master);
    LaunchParameters& p = m_parameters;
    if (read >= 1) {
        p.pollingAddress = static_cast<std::uint8_t>(polling);
    }
    if (read >= 2) {
        p.comPort = static_cast<std::int16_t>(port);
    }
    if (read >= 3) {
        p.baudRate = static_cast<std::uint32_t>(baud);
    }
    if (read >= 4) {
        p.primaryMaster = master == kPrimaryMasterLetter ? 1 : 0;
    }
    // Tests the stored port, not the local one, so a -p without a port follows the value already
    // in the parameters.
    p.connectionState = p.comPort > 0 ? kv::devframework::ConnModem : kv::devframework::ConnOffline;
}

void CAppCommandLineInfo::ParseMuxSwitch(std::string_view value) {
    // The combined value is dropped; the call serves as the length check that lets the loop
    // dereference each pair.
    if (!HexToInt(value, kMuxPairs)) {
        return;  // too short for its four pairs
    }
    LaunchParameters& p = m_parameters;
    // The order of the pointers is the order of the pairs: "01020304" sets node 1, sub-node 2,
    // loop 3 and type 4.
    std::uint8_t* const fields[kMuxPairs] = {&p.muxNode, &p.muxSubNode, &p.muxLoop, &p.muxType};
    for (int i = 0; i < kMuxPairs; ++i) {
        *fields[i] = static_cast<std::uint8_t>(*HexToInt(value.substr(static_cast<std::size_t>(i) * 2), 1));
    }
    if (m_lastSwitchWins || p.connectionState != kv::devframework::ConnOffline) {
        p.connectionState = kv::devframework::ConnMux;
    }
    // Stands outside the test above, so the gateway type replaces even an offline state that -m
    // would otherwise keep.
    if (p.muxType == kv::devframework::kGatewayMuxType) {
        p.connectionState = kv::devframework::ConnWirelessGateway;
    }
}
