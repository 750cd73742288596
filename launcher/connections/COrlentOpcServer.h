#pragma once
// The client of another server's OPC address space, used to find the devices of a HART-server
// line: it creates the OPC server by its ProgID through the OPC provider (design: outside
// servers are reached through our provider interfaces) and walks the address space, reporting
// every branch without sub-branches as a device. Branches named "Device" are neither reported
// nor descended.
//
// Threading: created, started, browsed and stopped on one thread (the scan thread);
// SetStopRequest may come from any thread and is seen between children.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "kv/platform/HResult.h"
#include "kv/platform/KvComPtr.h"

class CKvDelegateStringBase;

namespace kv::hartio {
class OpcBrowser;
class OpcServer;
}  // namespace kv::hartio

// Shown when the OPC server does not shut down (its final release reports a negative count).
inline constexpr const char* kStopServerFailedText = "Stop Server Failed";

class COrlentOpcServer {
public:
    // Creates the OPC server of a ProgID into *server (one reference for the caller); a failure
    // HRESULT when it cannot be made.
    using ServerFactory =
        std::function<HRESULT(const std::string& progId, kv::hartio::OpcServer** server)>;

    // No server is made until Start. Without a factory the OPC provider library is used.
    explicit COrlentOpcServer(std::string progId, ServerFactory factory = {});
    virtual ~COrlentOpcServer();
    COrlentOpcServer(const COrlentOpcServer&) = delete;
    COrlentOpcServer& operator=(const COrlentOpcServer&) = delete;

    // Creates the server; throws KvComError with the creation's HRESULT when it fails.
    virtual HRESULT Start();
    void Stop();
    bool IsStarted() const { return m_started; }
    // The address-space browser of the started server; throws KvComError (OLE_E_NOCONNECTION)
    // when none is started.
    HRESULT GetBrowseInterface();
    // Walks the address space from itemId (empty: the root). positionFlag: move to itemId
    // first (the recursion passes false, having moved there already).
    void BrowseDevices(const std::string& itemId, bool positionFlag);

    // Owned from here on: called with the item id of each device found.
    void SetBrowseCallback(std::unique_ptr<CKvDelegateStringBase> callback);
    void SetStopRequest(int value) { m_stopRequest = value; }
    const std::string& ProgId() const { return m_progId; }

    // What creating a server without an OPC provider gives: the class is not registered.
    static constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154u);
    static constexpr HRESULT kNoConnection = static_cast<HRESULT>(0x80040112u);

private:
    static HRESULT CreateFromProvider(const std::string& progId, kv::hartio::OpcServer** server);

    std::string m_progId;
    ServerFactory m_factory;
    bool m_started = false;
    KvComPtr<kv::hartio::OpcServer> m_server;
    KvComPtr<kv::hartio::OpcBrowser> m_browser;
    std::unique_ptr<CKvDelegateStringBase> m_browseCallback;
    std::atomic<int> m_stopRequest{0};
};
