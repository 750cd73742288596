#pragma once
// The PRM plug-in transport of one server object: the plug-in's entry points and identity
// texts, the server and HART interface handles, the device list, the mode start on the IO thread
// and each request's synchronous send-and-receive through the plug-in.
//
// Threads: the interface methods run on the callers' threads and change the mode while the IO
// thread is parked; every plug-in call except the library loading runs on the IO thread
// (OnIoThreadStart, PreparePass, Exchange, Close). The identity texts name their guard; the
// handles are the IO thread's own.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "kv/platform/HResult.h"
#include "prm/PrmDeviceList.h"
#include "prm/PrmZApi.h"

class CKVHartIO;

namespace kv::hartio {

struct DeviceRecord;
struct PrmEntryPoints;

class PrmTransport {
public:
    // Time limits of one exchange by the device's offline state (seconds).
    static constexpr std::int32_t kAnsweringLimitS = 20;
    static constexpr std::int32_t kFailingLimitS = 14;
    static constexpr std::int32_t kLongFailingLimitS = 10;
    // SetPlugInMode waits this long for the IO thread to open the server interface.
    static constexpr std::uint32_t kServerInitWaitMs = 10000;

    struct Identity {
        std::string userId, application, vendor, server, path, key, deviceTag, deviceId;
    };

    explicit PrmTransport(CKVHartIO& server);

    HRESULT InitPlugInPIA(Identity identity);
    HRESULT SetPlugInMode();
    HRESULT PRMSetDevice(const DeviceRecord* record);
    HRESULT SetRSCommMode();
    // Records a device of an outside caller or of PRMSetDevice (once per device id).
    void SetHartInterfacesInfo(const DeviceRecord& record);

    // IO thread.
    void OnIoThreadStart();
    void PreparePass();
    void Exchange();
    void Close();

    bool IsInitialised() const { return m_initialised != 0; }
    std::size_t DeviceCount() const { return m_devices.Count(); }
    // For tests: the library InitPlugInPIA loads (default kPrmLibraryName).
    void SetLibraryName(std::string nameOrPath);

private:
    struct Request {
        std::span<const std::uint8_t> address;
        std::uint8_t command = 0;
        std::span<const std::uint8_t> data;
    };

    void ThreadSetPlugInMode(const PrmEntryPoints& e);
    PrmZHandle OpenHartInterface(const PrmEntryPoints& e, const std::string& path);
    PrmZHandle HartInterfaceFor(const PrmEntryPoints& e, std::uint32_t deviceId);
    void RunExchange(std::span<const std::uint8_t> frame, bool secret);
    void SendAndReceive(const PrmEntryPoints& e, PrmZHandle hart, const Request& request,
                        bool secret);
    void TakeResponse(std::uint32_t deviceId, std::uint8_t command,
                      std::span<const std::uint8_t> response, bool secret);
    std::int32_t TimeLimitSeconds(std::uint32_t deviceId) const;
    void LogPrmError(std::int32_t code);
    // Ends the exchange with a host-side failure status and wakes the caller.
    void Fail(std::int32_t status);
    Identity IdentityNow() const;

    CKVHartIO& m_server;
    std::atomic<const PrmEntryPoints*> m_entryPoints{nullptr};
    std::atomic<std::int32_t> m_startRequest{0};
    std::atomic<std::int32_t> m_initialised{0};
    PrmDeviceList m_devices;

    mutable std::mutex m_identityMutex;  // guards m_identity, m_libraryName
    Identity m_identity;
    std::string m_libraryName;

    // The IO thread's own.
    PrmZHandle m_serverHandle = 0;
    PrmZHandle m_hartHandle = 0;
};

}  // namespace kv::hartio
