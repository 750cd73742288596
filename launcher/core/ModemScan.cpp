#include "core/ModemScan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "connections/MuxParameters.h"
#include "core/DecimalText.h"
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

// The device needs a moment after command 0 before it answers command 13 reliably.
constexpr auto kPauseAfterIdentify = std::chrono::milliseconds{500};
constexpr std::size_t kSpecificChars = 1023;
constexpr int kIdentifyCommand = 0;
constexpr int kReadTagCommand = 13;
constexpr unsigned kResponseCodeShift = 8;
constexpr std::uint32_t kDeviceIdMask = 0xFFFFFF;

template <std::size_t N>
std::string_view BoundText(const std::array<char, N>& text) {
    return {text.data(), strnlen(text.data(), text.size())};
}

void AppendOnce(std::vector<int>& list, int address) {
    if (std::find(list.begin(), list.end(), address) == list.end()) {
        list.push_back(address);
    }
}

int AtoI(std::string_view text) {
    return LeadingDecimal(text).value_or(0);
}

}  // namespace

PollSettings ReadPollSettings(const std::filesystem::path& settingsPath) {
    using kv::platform::GetPrivateProfileInt;
    PollSettings s;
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
        if (pieces.empty()) {
            list.push_back(AtoI(settings.specific));
        }
        for (const std::string& piece : pieces) {
            AppendOnce(list, AtoI(piece));
        }
    }
    return list;
}

ModemScanResult PollHartAddresses(IKVHartIO& server, const std::vector<int>& addresses,
                                  kv::devframework::MuxParameters& bound, ScanReport& report) {
    ModemScanResult result;
    CmdCtrlBlock block(1, 0);
    std::int32_t burst = 0;
    KvThrowIfFailed(server.IsBurstMode(&burst), "IsBurstMode");
    result.burstSeen = burst != 0;
    for (const int address : addresses) {
        char progress[64];
        std::snprintf(progress, sizeof progress, kPollingProgressFormat, address);
        report.SetStatusText(progress);
        if (report.StopRequested()) {
            break;
        }
        bound.PollingAddress = static_cast<std::uint8_t>(address);
        KvThrowIfFailed(server.SetPollingAddress(address), "SetPollingAddress");
        std::int16_t error = 0;
        std::int16_t status = 0;
        KvThrowIfFailed(server.Connect(&error, &status), "Connect");
        if (error != 0 || (static_cast<std::uint16_t>(status) >> kResponseCodeShift) != 0) {
            continue;
        }
        KvThrowIfFailed(server.HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
        kv::platform::Sleep(kPauseAfterIdentify);
        result.found = true;
        KvThrowIfFailed(server.HartCmd(kReadTagCommand, &block), "HartCmd(13)");
        report.AddDevice(RowKind::Device, RowAddress{0, 0, 0, address}, BoundText(bound.Tag),
                         BoundText(bound.Descriptor), ManufacturerName(bound.MfgID),
                         DeviceTypeName(bound.MfgID, bound.DeviceType),
                         bound.DeviceID & kDeviceIdMask);
    }
    return result;
}

}  // namespace kv::launcher
