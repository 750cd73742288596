#pragma once
// The scan of a HART modem line: the polling addresses the settings name, and the walk that
// polls them one by one and reports each device that answers. The walk runs on the scan
// dialog's worker thread and reports through ScanReport, so it never touches a window.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DeviceList.h"

class IKVHartIO;

namespace kv::devframework {
struct MuxParameters;
}

namespace kv::launcher {

inline constexpr const char* kPollingProgressFormat = "Now polling address [ %d ]";

// The [HART] multidrop settings the walk reads (defaults as the Options dialog writes them).
struct PollSettings {
    int option = 1;  // 0: the range From..To; otherwise the Specific list
    int from = 0;
    int to = 63;
    std::string specific = "0,1,15";
};

PollSettings ReadPollSettings(const std::filesystem::path& settingsPath);

// Addresses in polling order: only 0 without multidrop; the range ascending (empty when From is
// above To); or the Specific list with repeats dropped (first occurrence kept).
std::vector<int> PollAddressList(bool multidrop, const PollSettings& settings);

// What the walk tells its owner; called on the scan thread.
class ScanReport {
public:
    virtual ~ScanReport() = default;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void AddDevice(RowKind kind, const RowAddress& address, std::string_view tag,
                           std::string_view descriptor, std::string_view manufacturer,
                           std::string_view deviceType, std::uint32_t deviceId) = 0;
    virtual bool StopRequested() const = 0;
};

struct ModemScanResult {
    bool found = false;
    bool burstSeen = false;
    // Addresses that answered but whose reads failed or changed identity: no row for them.
    std::vector<int> unverified;
    // Why the walk ended early (which address, what failed); empty when it went through.
    std::string failure;
};

// Whether the line still exists; the reason it is gone otherwise. Asked after an address gave
// no answer, so a line that vanishes mid-scan ends the walk instead of passing for silence.
using LineCheck = std::function<std::optional<std::string>()>;

// Polls `addresses` through `server`, whose parameters are bound to `bound`. An address that
// does not answer, or answers with a nonzero response code, is skipped. A row is reported only
// for a device whose commands 0 and 13 both succeeded and whose identity read again after them
// is the one command 0 gave, so a reply that went astray on a noisy line never names one device
// at another's address. A failed server call or a lost line ends the walk with `failure` set.
ModemScanResult PollHartAddresses(IKVHartIO& server, const std::vector<int>& addresses,
                                  kv::devframework::MuxParameters& bound, ScanReport& report,
                                  const LineCheck& lineCheck = {});

// The scan's closing message, or "" when there is nothing to tell: the failure and the count of
// devices left out.
std::string ModemScanMessage(const ModemScanResult& result);

}  // namespace kv::launcher
