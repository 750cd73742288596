#pragma once
// The HART-IP session of a server object: the server's address, the client and whether its
// session is up. The IO thread opens the session (initiate, then one keep alive), keeps it alive
// while it is quiet, and exchanges the PDUs. A PDU that goes unanswered makes a session initiate
// probe the session: a server that still holds it says so ("session already established"),
// and one that restarted meanwhile (and lost it without a word) opens a new one at once, so the
// restart costs one failed exchange. A server that answers neither that nor a keep alive is
// given up, and a session found lost (or refused by the server) is initiated again on the IO
// thread's next pass. A session opened again after one was lost is marked for the caller, who
// identifies the device again before it goes on.
//
// Thread-safe: the client is used under one lock; callers change the server address only while
// the IO thread is parked.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "kv/platform/Clock.h"

class CHartIpClient;

namespace kv::hartio {

class HartIpSession {
public:
    // Well inside the inactivity time that the initiate asks the server for.
    static constexpr auto kKeepAlivePeriod = std::chrono::seconds{30};
    // A server that could not be reached is tried again this often while no request waits.
    static constexpr auto kRetryPeriod = std::chrono::seconds{1};

    HartIpSession();
    ~HartIpSession();
    HartIpSession(const HartIpSession&) = delete;
    HartIpSession& operator=(const HartIpSession&) = delete;

    void SetServer(std::string address, std::uint16_t port);
    // Reaches the client before its next message, an open session's too.
    void SetLogSwitch(bool on) { m_logOn = on; }
    // The master type of the next session initiate.
    void SetPrimaryMaster(bool primary) { m_primaryMaster = primary; }
    const std::atomic<std::int32_t>& ConnectedFlag() const { return m_connected; }
    bool IsConnected() const { return m_connected != 0; }
    // True from a try to open a session that failed until one opens or the session is closed.
    bool OpenFailed() const { return m_openFailed; }
    bool HasClient() const;

    // IO thread, while not connected: a session given up is closed on the server first (a server
    // with few session slots is not filled with abandoned ones); then a new client, open,
    // initiate and one keep alive. True when the session came up. After a failure the next try
    // waits kRetryPeriod unless a request waits for the session.
    bool Connect(bool requestWaiting);
    // IO thread: a keep alive once the session has been quiet for kKeepAlivePeriod.
    void KeepAliveIfDue();

    // Failed: unanswered or refused; Malformed: a reply came whose header does not fit.
    enum class Outcome { Reply, Failed, Malformed, NoSession };
    // IO thread: one PDU; the reply's HART frame in reply.
    Outcome Exchange(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& reply,
                     bool secret);

    // Opens a closed client again with the stored address (initiate and one keep alive), leaving
    // the connected flag alone. 0 when both succeed or the socket is open; 1 otherwise.
    int Reopen();
    // Session close (when one is open) and release of the client; not connected afterwards.
    void Close();

    // IO thread, for its wait: the client's socket (-1: none), and when the session has work
    // next (the keep alive of an open session, the next try to open one).
    int Descriptor() const;
    kv::platform::TimePoint NextDue() const;
    // IO thread: drops the datagrams that came while no request was under way.
    void DropStray();
    // IO thread: true once after a session was opened again in place of one that was lost (the
    // device may have restarted): the device is to be identified again before the next request.
    bool TakeRenewed() { return m_renewed.exchange(false); }

private:
    void LoseSession();
    // A keep alive, asked once more when its answer was lost. True when the session is up.
    bool Probe();
    // After an unanswered PDU: a session initiate on the open client, then the keep alive
    // probe when that goes unanswered. True when the session is up (kept, or opened anew).
    bool Recheck();
    // A new client for the stored server, with the current switches; opened and initiated.
    bool StartClient();

    mutable std::mutex m_mutex;  // guards every member below but the atomics
    std::unique_ptr<CHartIpClient> m_client;
    std::string m_address;
    std::uint16_t m_port = 0;
    kv::platform::TimePoint m_lastTraffic{};
    kv::platform::TimePoint m_nextTry{};
    bool m_abandoned = false;  // the client's session was up and has been given up
    bool m_replacing = false;  // a session was lost and none has come up since
    std::atomic<bool> m_logOn{false};
    std::atomic<bool> m_primaryMaster{false};
    std::atomic<std::int32_t> m_connected{0};
    std::atomic<bool> m_openFailed{false};
    std::atomic<bool> m_renewed{false};
};

}  // namespace kv::hartio
