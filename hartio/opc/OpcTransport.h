#pragma once
// The OPC transport of one server object: the interface methods of OPC mode, the IO loop's
// connection steps and browse requests, and each request's write/read exchange through the OPC
// server's device item (opc/OpcSession.h does the provider calls).
//
// Threads: the interface methods run on the callers' threads; they set requests, park the IO
// thread for the mode changes and wait for the IO thread by polling its flags. PreparePass,
// Exchange and Close run on the IO thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kv/platform/HResult.h"
#include "opc/OpcSession.h"

class CKVHartIO;

namespace kv::hartio {

class OpcTransport {
public:
    // SetOPCMode and OPCSetDevice wait this long for the IO thread's start and selection.
    static constexpr std::uint32_t kServerInitWaitMs = 10000;
    static constexpr std::uint32_t kDeviceInitWaitMs = 10000;

    explicit OpcTransport(CKVHartIO& server);

    HRESULT SetOPCMode(const std::string& computerName);
    HRESULT OPCSetDevice(const std::string& itemName);
    HRESULT OPCRemoveDevice();
    HRESULT CloseOPCMode();
    // Posts a browse request and waits kOpcBrowseWaitMs for it: S_OK done, S_FALSE not done.
    HRESULT Browse(OpcSession::BrowseCode code, std::int32_t direction = 0, std::string name = {});
    // Posts the request that opens the browser, without waiting.
    void OpenBrowser();
    // HART-IP mode takes over the IO thread: an OPC start not yet made is dropped.
    void CancelStart() { m_session.CancelStart(); }
    const OpcSession& Session() const { return m_session; }

    // IO thread: false when a due connection step failed (the loop starts its next pass).
    [[nodiscard]] bool PreparePass();
    void Exchange();
    void Close();

    // The offline manager's key of the selected device.
    std::uint32_t DeviceKey() const { return m_session.ItemHandle(); }
    // For tests: the provider library (default kOpcDefaultProvider), set before SetOPCMode.
    void SetProviderName(std::string nameOrPath);

private:
    // One exchange of the queued request: 0 answered, else the failure's result.
    int WriteHartOPC();
    void ShowError(const char* text);
    void LogFrame(std::string_view head, std::span<const std::uint8_t> bytes, bool secret);

    CKVHartIO& m_server;
    OpcSession m_session;
};

}  // namespace kv::hartio
