/*
 * Turns the multidrop settings into a list of polling addresses, polls them in order through a
 * HART server and words the outcome for the user. ReadPollSettings supplies what PollAddressList
 * needs, its list is what PollHartAddresses walks, and ModemScanMessage formats the result.
 * Replies arrive in the bound parameter record that the commands share, so an identity has to be
 * copied out before the next command overwrites it. Rows go out through the report as they are
 * found, while a failed server call travels as KvComError out of Walk and becomes failure text in
 * PollHartAddresses.
 */
#include "core/ModemScan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "connections/MuxParameters.h"
#include "core/DecimalText.h"
#include "core/HartLine.h"
#include "core/LauncherDeviceNames.h"
#include "core/OptionsValues.h"
#include "core/SettingsKeys.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"

namespace kv::launcher {
namespace {

using kv::devframework::BoundText;
using kv::devframework::kDeviceIdMask;
using kv::devframework::kIdentifyCommand;
using kv::devframework::kReadTagCommand;

// The device needs a moment after command 0 before it answers command 13 reliably.
constexpr auto kPauseAfterIdentify = std::chrono::milliseconds{500};
// One below the 1024-byte buffer into which LoadOptions reads the same key.
constexpr std::size_t kSpecificChars = 1023;

// Keeps the first occurrence and its place, so "5,1,5" polls 5 and then 1.
void AppendOnce(std::vector<int>& list, int address) {
    if (std::find(list.begin(), list.end(), address) == list.end()) {
        list.push_back(address);
    }
}

// Where LeadingDecimal yields no value the result is 0, so such a piece polls address 0 rather
// than being dropped.
int AtoI(std::string_view text) {
    return LeadingDecimal(text).value_or(0);
}

}  // namespace

PollSettings ReadPollSettings(const std::filesystem::path& settingsPath) {
    using kv::platform::GetPrivateProfileInt;
    PollSettings s;
    // Each default passed is the field's own initial value, so a missing key leaves that field as
    // PollSettings constructs it.
    s.option = GetPrivateProfileInt(key::kHart, key::kMultidropOption, s.option, settingsPath);
    s.from = GetPrivateProfileInt(key::kHart, key::kMultidropFrom, s.from, settingsPath);
    s.to = GetPrivateProfileInt(key::kHart, key::kMultidropTo, s.to, settingsPath);
    s.specific = kv::platform::GetPrivateProfileString(key::kHart, key::kMultidropSpecific,
                                                       s.specific, settingsPath);
    if (s.specific.size() > kSpecificChars) {
        s.specific.resize(kSpecificChars);
    }
    return s;
}

std::vector<int> PollAddressList(bool multidrop, const PollSettings& settings) {
    std::vector<int> list;
    if (!multidrop) {
        list.push_back(0);
    } else if (settings.option == 0) {
        for (int address = settings.from; address <= settings.to; ++address) {
            list.push_back(address);
        }
    } else {
        int count = 0;
        const std::vector<std::string> pieces = SplitAddressList(settings.specific, ',', count);
        // SplitAddressList returns no pieces for a text without a comma, so a lone "7" is
        // converted whole here instead.
        if (pieces.empty()) {
            list.push_back(AtoI(settings.specific));
        }
        for (const std::string& piece : pieces) {
            AppendOnce(list, AtoI(piece));
        }
    }
    return list;
}

namespace {

// The fields that together tell one device from another; Walk compares two of these, taken before
// and after the tag read.
struct Identity {
    std::uint8_t manufacturer;
    std::uint8_t deviceType;
    std::uint32_t deviceId;
    bool operator==(const Identity&) const = default;
};

// Returns copies, because the next identify command writes over the bound record. The mask is
// applied to both readings, so bits outside kDeviceIdMask cannot make them differ.
Identity BoundIdentity(const kv::devframework::MuxParameters& bound) {
    return {bound.MfgID, bound.DeviceType, bound.DeviceID & kDeviceIdMask};
}

// "Connect failed (0x80004005)": the server call the error came from and its result.
std::string Failed(const KvComError& e) {
    // "0x", eight hex digits and the closing zero take 11 bytes, so the text fits whole.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e.Error()));
    return e.Description() + " failed (" + code + ")";
}

// Walks the addresses; fills `result` and throws KvComError (with the call that failed) when a
// server call fails. `current` follows the address being polled.
void Walk(IKVHartIO& server, const std::vector<int>& addresses,
          kv::devframework::MuxParameters& bound, ScanReport& report, const LineCheck& lineCheck,
          ModemScanResult& result, int& current) {
    CmdCtrlBlock block(1, 0);
    for (const int address : addresses) {
        // Set before any server call of this pass, so that a throw is reported with the address it
        // belongs to.
        current = address;
        char progress[64];
        std::snprintf(progress, sizeof progress, kPollingProgressFormat, address);
        report.SetStatusText(progress);
        // Asked once per address, before any call for it. A stop leaves failure empty, so the rows
        // found so far stand as a normal end.
        if (report.StopRequested()) {
            break;
        }
        bound.PollingAddress = static_cast<std::uint8_t>(address);
        KvThrowIfFailed(server.SetPollingAddress(address), "SetPollingAddress");
        std::int16_t error = 0;
        std::int16_t status = 0;
        KvThrowIfFailed(server.Connect(&error, &status), "Connect");
        // Only a nonzero error raises the question whether the line is still there; a nonzero
        // response code means that something answered. An empty lineCheck skips the question and
        // the address passes for silent.
        if (error != 0 && lineCheck) {
            if (const std::optional<std::string> gone = lineCheck()) {
                result.failure = "The scan stopped at polling address " + std::to_string(address) +
                                 ": " + *gone + ".";
                return;
            }
        }
        if (error != 0 || ConnectResponseCode(status) != 0) {
            continue;
        }
        KvThrowIfFailed(server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
        // Has to be read now, since the same block is reused for the next command.
        const bool identified = block.IsResponseOk();
        const Identity identity = BoundIdentity(bound);
        kv::platform::Sleep(kPauseAfterIdentify);
        // Set before the reads are judged, so a device that ends up in unverified still counts as
        // found.
        result.found = true;
        KvThrowIfFailed(server.HartCmd(kReadTagCommand, &block), "HartCmd(13)");
        const bool tagRead = block.IsResponseOk();
        // The identity again: the tag read between the two belongs to this device only when
        // both name the same one.
        KvThrowIfFailed(server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
        // One bad response among the three, or a changed identity, is enough to withhold the row.
        // If the first command 0 gives device id 100 and the second gives 200, the tag could
        // belong to either, so the address goes to unverified and the walk moves on.
        if (!identified || !tagRead || !block.IsResponseOk() || BoundIdentity(bound) != identity) {
            result.unverified.push_back(address);
            continue;
        }
        report.AddDevice(RowKind::Device, RowAddress{0, 0, 0, address}, BoundText(bound.Tag),
                         BoundText(bound.Descriptor), ManufacturerName(bound.MfgID),
                         DeviceTypeName(bound.MfgID, bound.DeviceType), identity.deviceId);
    }
}

}  // namespace

ModemScanResult PollHartAddresses(IKVHartIO& server, const std::vector<int>& addresses,
                                  kv::devframework::MuxParameters& bound, ScanReport& report,
                                  const LineCheck& lineCheck) {
    ModemScanResult result;
    std::int32_t burst = 0;
    try {
        KvThrowIfFailed(server.IsBurstMode(&burst), "IsBurstMode");
    } catch (const KvComError& e) {
        // No address has been polled yet, so this text names none, unlike the one for a failure
        // during the walk.
        result.failure = "The scan could not start: " + Failed(e) + ".";
        return result;
    }
    result.burstSeen = burst != 0;
    // Walk updates this by reference, so the handler below still knows the address after the
    // exception has left the loop. result is filled in place for the same reason: found and
    // unverified keep what was gathered before the failure.
    int current = -1;
    try {
        Walk(server, addresses, bound, report, lineCheck, result, current);
    } catch (const KvComError& e) {
        result.failure = "The scan stopped at polling address " + std::to_string(current) + ": " +
                         Failed(e) + ".";
    }
    return result;
}

std::string ModemScanMessage(const ModemScanResult& result) {
    std::string text = result.failure;
    if (!text.empty()) {
        text += "\nThe device list is incomplete.";
    }
    if (!result.unverified.empty()) {
        std::string addresses;
        for (const int address : result.unverified) {
            addresses += (addresses.empty() ? "" : ", ") + std::to_string(address);
        }
        // For addresses 3 and 9 this reads "2 devices answered but could not be read reliably and
        // are not listed (polling address 3, 9). Scan again to list them." After a failure text it
        // starts on a new line.
        text += (text.empty() ? "" : "\n") + std::to_string(result.unverified.size()) +
                (result.unverified.size() == 1 ? " device" : " devices") +
                " answered but could not be read reliably and " +
                (result.unverified.size() == 1 ? "is" : "are") + " not listed (polling address " +
                addresses + "). Scan again to list " +
                (result.unverified.size() == 1 ? "it." : "them.");
    }
    return text;
}

}  // namespace kv::launcher
