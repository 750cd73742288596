#pragma once
// The server object's connection to an OPC server (kv/hartio/OpcProvider.h): starting the
// server with its one group, selecting the device item, one write/read exchange, the browser
// requests and the release of everything.
//
// Threads: the IO thread makes the provider calls (RunDueSteps, Exchange, ServeBrowse, and
// Release when it ends); a program thread calls Release only while the IO thread is parked.
// Program threads set the requests, read the flags and post browse requests; RemoveDevice may
// come from a program thread and only drops references. Each member names its guard below.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kv/hartio/OpcProvider.h"
#include "opc/ProviderLibrary.h"

namespace kv::hartio {

class OpcSession {
public:
    // Browse request codes; kBrowseDone marks the end of every request.
    enum BrowseCode : std::int32_t {
        kBrowseNone = 0,
        kBrowseOpen = 1,
        kBrowseDone = 2,
        kBrowseOrganization = 3,
        kBrowseEnumerate = 4,
        kBrowseNext = 5,
        kBrowseChangePosition = 6,
        kBrowseItemId = 7,
    };

    // What the browser requests hand back.
    struct BrowseResults {
        std::int32_t organization = 0;
        std::string name;
        std::int32_t fetched = 0;
        std::string itemId;
    };

    // How one exchange ended, for the server's block status.
    enum class Outcome {
        Reply,          // the reply is in `reply`
        WriteFailed,    // the write call failed
        WriteRejected,  // the item refused the write: the device counts as failed
        ReadFailed,     // the read or its result failed: the device counts as failed
        BadValue,       // the value read is no byte array
        Oversize,       // the reply does not fit the reply buffer
    };

    // Where the session's event-log lines and its "Error" boxes go.
    struct Reporter {
        std::function<void(std::string_view)> log;
        std::function<void(const char*)> box;
    };

    OpcSession();
    ~OpcSession();
    OpcSession(const OpcSession&) = delete;
    OpcSession& operator=(const OpcSession&) = delete;

    void SetReporter(Reporter reporter);
    void SetProvider(std::string nameOrPath);

    // Program side, with the IO thread parked.
    void RequestStart(std::string computerName);
    // Another transport takes over: a start not yet made is not made.
    void CancelStart() { m_startRequest = 0; }
    void RequestDevice(std::string itemName);
    // Program side, at any time: drops the item's synchronous I/O and the group's item
    // management.
    void RemoveDevice();

    // IO thread: the due start and device steps (false when one ran and failed), one exchange
    // of the request bytes, the pending browse request, and the release of everything.
    [[nodiscard]] bool RunDueSteps();
    Outcome Exchange(std::span<const std::uint8_t> request, std::vector<std::uint8_t>& reply);
    void ServeBrowse();
    void Release();

    // Program side: posts a browse request (replacing one not yet served) with its arguments.
    void PostBrowse(BrowseCode code, std::int32_t direction = 0, std::string name = {});
    BrowseResults Results() const;

    const std::atomic<std::int32_t>& ServerInitialized() const { return m_serverInitialized; }
    const std::atomic<std::int32_t>& DeviceInitialized() const { return m_deviceInitialized; }
    const std::atomic<std::int32_t>& BrowserInitialized() const { return m_browserInitialized; }
    const std::atomic<std::int32_t>& BrowsePending() const { return m_browsePending; }
    // The OPC server's handle of the device item (0 before the first selection).
    std::uint32_t ItemHandle() const { return m_itemHandle; }

private:
    bool StartServer();
    bool SelectDevice();
    bool AddDeviceItem(OpcGroup& itemMgt);
    void RunBrowse(BrowseCode code, std::int32_t direction, const std::string& name);
    void ReleaseDeviceInterfaces();
    void Log(const char* format, HRESULT hr, const char* text = nullptr);
    void Box(const char* text);

    Reporter m_reporter;         // set before the IO thread uses the session
    ProviderLibrary m_provider;  // IO thread (set with the thread parked)
    std::string m_computerName;  // written with the IO thread parked
    std::string m_itemName;      // written with the IO thread parked

    std::atomic<std::int32_t> m_startRequest{0};
    std::atomic<std::int32_t> m_serverInitialized{0};
    std::atomic<std::int32_t> m_deviceRequest{0};
    std::atomic<std::int32_t> m_deviceInitialized{0};
    std::atomic<std::int32_t> m_browserInitialized{0};
    std::atomic<std::uint32_t> m_itemHandle{0};

    // The IO thread takes references under the lock and calls without it, so a RemoveDevice
    // from a program thread never pulls an interface from under a running call.
    mutable std::mutex m_interfaceMutex;  // guards the five pointers and m_groupHandle
    KvComPtr<OpcServer> m_server;
    KvComPtr<OpcGroup> m_itemMgt;
    KvComPtr<OpcSyncIO> m_syncIO;
    KvComPtr<OpcBrowser> m_browser;
    KvComPtr<OpcEnumString> m_names;  // the IO thread's only
    std::uint32_t m_groupHandle = 0;
    bool m_hasItem = false;  // the IO thread's only

    std::atomic<std::int32_t> m_browsePending{0};
    mutable std::mutex m_browseMutex;  // guards m_browseCode, m_browseDirection, m_browseName,
                                       // m_results
    BrowseCode m_browseCode = kBrowseNone;
    std::int32_t m_browseDirection = 0;
    std::string m_browseName;
    BrowseResults m_results;
};

}  // namespace kv::hartio
