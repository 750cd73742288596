#pragma once
// A way of reaching field devices that needs more than the plain HART line: above all a HART
// multiplexer. A connection connects through the multiplexer to one device and scans it for the
// devices behind it, reporting progress texts and finds through two callback objects it owns.
//
// Threading: one thread uses a connection at a time (a scan runs on the owner's worker thread
// and calls both callbacks there), except SetStopRequest, which any thread may call while a
// scan runs; the scan sees it at its next check.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "connections/CKvDelegateDeviceUpdate.h"
#include "connections/CKvDelegateString.h"

// The tables a connection names its finds with. The host program chooses them: the launcher
// shows its own device-list names, the device applications the framework's.
struct HartNameFunctions {
    std::string (*manufacturer)(std::uint16_t manufacturerId) = nullptr;
    std::string (*deviceType)(std::uint16_t manufacturerId, std::uint16_t deviceType) = nullptr;
};

class CHartConnection {
public:
    static constexpr std::uint32_t kAllNodes = 0xFFFFFFFFu;

    CHartConnection();
    virtual ~CHartConnection();
    CHartConnection(const CHartConnection&) = delete;
    CHartConnection& operator=(const CHartConnection&) = delete;

    // Nonzero: a running scan ends at its next check.
    virtual void SetStopRequest(int value);
    // Connects to one device behind the multiplexer; error 0 on success. The base leaves both
    // outputs untouched.
    virtual void ConnectDevice(int node, int subNode, int loop, int pollingAddress,
                               std::int16_t* error, std::int16_t* status);
    // True when a multiplexer with this identity belongs to the connection's family.
    virtual bool IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType);
    // Scans the multiplexer; throws CKvHartDeviceException for a wrong or failing multiplexer
    // and KvComError for a failed server call.
    virtual void DiscoverDevices();

    // The connection owns the callbacks from here on; a new one replaces (and frees) the old.
    void SetProgressCallback(std::unique_ptr<CKvDelegateStringBase> progress);
    void SetDeviceFoundCallback(std::unique_ptr<CKvDelegateDeviceUpdateBase> deviceFound);
    template <class Owner>
    void SetStringCallback(Owner* owner, void (Owner::*member)(const char*)) {
        SetProgressCallback(std::make_unique<CKvDelegateString<Owner>>(owner, member));
    }

    // A function left null keeps the one in use (the framework's until replaced).
    void SetNameFunctions(const HartNameFunctions& names);
    const HartNameFunctions& NameFunctions() const { return m_Names; }

    int GetStopRequest() const { return m_StopRequest.load(); }
    // 1 once a scan found a device behind the multiplexer; read when the scan has ended.
    int GetDeviceFound() const { return m_DeviceFound.load(); }
    // Bit n set: node n (0 to 31) is scanned.
    std::uint32_t GetNodeMask() const { return m_NodeMask; }
    void SetNodeMask(std::uint32_t mask) { m_NodeMask = mask; }

protected:
    bool IsStopRequested() const { return m_StopRequest.load() != 0; }
    void MarkDeviceFound() { m_DeviceFound = 1; }
    // The progress callback, or null.
    CKvDelegateStringBase* Progress() const { return m_pProgress.get(); }
    // Hands a find to the device-found callback when one is installed.
    void ReportFound(int kind, int node, int subNode, int loop, int pollingAddress, const char* tag,
                     const char* descriptor, const char* manufacturerName,
                     const char* deviceTypeName, std::uint32_t deviceId);

private:
    // Written by SetStopRequest from any thread, read by the scan between its steps.
    std::atomic<int> m_StopRequest{0};
    std::atomic<int> m_DeviceFound{0};
    std::uint32_t m_NodeMask = kAllNodes;
    std::unique_ptr<CKvDelegateStringBase> m_pProgress;
    std::unique_ptr<CKvDelegateDeviceUpdateBase> m_pDeviceFound;
    HartNameFunctions m_Names;
};
