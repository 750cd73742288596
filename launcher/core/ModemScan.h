#pragma once
// The scan of a HART modem line: the polling addresses the settings name, and the walk that
// polls them one by one and reports each device that answers. The walk runs on the scan
// dialog's worker thread and reports through ScanReport, so it never touches a window.

#include <cstdint>
#include <filesystem>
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
};

// Polls `addresses` through `server`, whose parameters are bound to `bound`. An address that
// does not answer, or answers with a nonzero response code, is skipped. Throws KvComError when
// a server call fails (the walk ends there).
ModemScanResult PollHartAddresses(IKVHartIO& server, const std::vector<int>& addresses,
                                  kv::devframework::MuxParameters& bound, ScanReport& report);

}  // namespace kv::launcher
