#pragma once
// The HART-IP server's protocol side, without sockets: one datagram from a client in, the
// datagram to send back (if any) out. It keeps one session per client address, opened by a
// session initiate and ended by a session close or, silently, when the client stays quiet for
// the inactivity time it asked for (platform clock). Messages from a client without a session
// get no answer; HART PDUs of a session go to a LineSimulator whole, and the frame it answers
// with is the response's body.
//
// Thread-safe. The line must outlive the responder.

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "kv/hartsim/HartIpMessage.h"

namespace kv::hartsim {

class LineSimulator;

// A client's UDP source address (IPv4, host byte order).
struct HartIpClient {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    auto operator<=>(const HartIpClient&) const = default;
};

struct HartIpSessionLimits {
    std::size_t maxSessions = 4;
    // Inactivity times outside this range are set to the nearest end (status 8, a warning).
    std::chrono::milliseconds minInactivity{1000};
    std::chrono::milliseconds maxInactivity{std::chrono::hours{1}};
    // Like some HART-IP devices: a session initiate of a secondary master gets no answer at all.
    bool primaryOnly = false;
};

class HartIpResponder {
public:
    explicit HartIpResponder(LineSimulator& line, HartIpSessionLimits limits = {});

    std::optional<std::vector<std::uint8_t>> OnDatagram(const HartIpClient& from,
                                                        std::span<const std::uint8_t> datagram);
    // Ends every session whose client has been quiet for its inactivity time, without telling
    // the client (it finds out when its next request goes unanswered).
    void CloseIdleSessions();
    // Sessions that are open and not yet idle.
    std::size_t SessionCount() const;
    bool HasSession(const HartIpClient& client) const;
    // The next n datagrams, of any client, go unanswered and change nothing, as if the server
    // had stopped for a while.
    void IgnoreDatagrams(std::size_t n);
    // Forgets every session without telling the clients, as a device that restarted does.
    void DropSessions();

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Session {
        std::uint8_t masterType = 0;
        std::chrono::milliseconds inactivity{0};
        TimePoint lastActivity{};
    };
    using Reply = std::optional<std::vector<std::uint8_t>>;

    Reply Initiate(const HartIpClient& from, const HartIpMessage& request, TimePoint now);
    Reply Pdu(const HartIpMessage& request);
    // The session of a client that has one and is not yet idle, refreshed; null otherwise.
    Session* Active(const HartIpClient& from, TimePoint now);
    bool Idle(const Session& session, TimePoint now) const;

    LineSimulator& m_line;
    const HartIpSessionLimits m_limits;
    mutable std::mutex m_mutex;  // guards m_sessions, m_ignore
    std::map<HartIpClient, Session> m_sessions;
    std::size_t m_ignore = 0;
};

}  // namespace kv::hartsim
