#pragma once
// The outside-HART-server transport of one server object: selecting the mode, connecting by
// tag, the IO loop's creation of the outside objects and each request's send and check through
// them (opc/HartServerSession.h does the provider calls). Every failure of the outside server
// ends the request with status -13 after one try.
//
// Threads: the interface methods run on the callers' threads and change the mode while the IO
// thread is parked; ConnectHARTServer and Exchange run on the IO thread, CleanUpHARTServer on
// the IO thread or with it parked.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kv/platform/HResult.h"
#include "opc/HartServerSession.h"

class CKVHartIO;

namespace kv::hartio {

class HartServerTransport {
public:
    // A refused creation is tried again after this pause (the guard's long spacing).
    static constexpr std::uint32_t kRetryPauseMs = 900;

    explicit HartServerTransport(CKVHartIO& server);

    HRESULT SetHARTServerMode(std::int32_t bUsingHARTServer);
    HRESULT ConnectByTag(std::int16_t* nError, std::int16_t* nStatus, const std::string& tag);

    // IO thread: creates the outside objects while they are missing; one exchange.
    void ConnectHARTServer();
    void Exchange();
    void CleanUpHARTServer();

    bool IsCreated() const { return m_session.IsCreated(); }
    // For tests: the provider library (default kHartServerDefaultProvider), set before the mode.
    void SetProviderName(std::string nameOrPath);

private:
    // One exchange of the queued request: 0 answered, else the failure's result.
    int WriteHARTServer();
    void LogFrame(std::string_view head, std::span<const std::uint8_t> bytes, bool secret);

    CKVHartIO& m_server;
    HartServerSession m_session;
    // The IO thread's own, reset by a mode switch with the thread parked.
    bool m_refused = false;
    std::uint32_t m_refusedTick = 0;
};

}  // namespace kv::hartio
