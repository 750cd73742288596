/*
 * Answers HART-IP requests for the simulated line, keeping a table of client sessions. A datagram
 * is decoded, then either opens a session or must belong to a live one; a HART frame inside it
 * goes on to the line simulator, and the first answer comes back in the response. Sessions expire
 * by the clock, so each lookup checks for idleness itself and does not depend on the sweep. One
 * mutex guards the session table and the ignore counter, and it is released before the line is
 * called.
 */
#include "kv/hartsim/HartIpResponder.h"

#include <algorithm>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/Clock.h"

namespace kv::hartsim {

namespace {

std::vector<std::uint8_t> Respond(const HartIpHeader& request, std::uint8_t status,
                                  std::span<const std::uint8_t> body = {},
                                  HartIpMessageType type = HartIpMessageType::Response) {
    // A warning about the version rides only on an answer that is otherwise good news.
    if (request.version != kHartIpVersion && status == kHipSuccess) {
        status = kHipVersionNotSupported;
    }
    // Starting from the request's header keeps its id and sequence number, by which a client pairs
    // the answer with its request.
    HartIpHeader header = request;
    header.version = kHartIpVersion;
    header.type = type;
    header.status = status;
    return EncodeHartIp(header, body);
}

bool KnownMasterType(std::uint8_t type) {
    return type == kHartIpSecondaryMaster || type == kHartIpPrimaryMaster;
}

}  // namespace

HartIpResponder::HartIpResponder(LineSimulator& line, HartIpSessionLimits limits)
    : m_line(line), m_limits(limits) {}

std::optional<std::vector<std::uint8_t>> HartIpResponder::OnDatagram(
    const HartIpClient& from, std::span<const std::uint8_t> datagram) {
    const auto request = DecodeHartIp(datagram);
    // Anything but a well-formed request (a stray response, a cut datagram) is not ours to
    // answer: a reply to it could only confuse its sender.
    if (!request || request->header.type != HartIpMessageType::Request) {
        return std::nullopt;
    }
    const TimePoint now = kv::platform::Clock().Now();
    std::unique_lock lock(m_mutex);
    // Counted after the check above, so stray or malformed datagrams do not use up the number to
    // be ignored.
    if (m_ignore > 0) {
        --m_ignore;
        return std::nullopt;
    }
    if (request->header.id == HartIpMessageId::SessionInitiate) {
        return Initiate(from, *request, now);
    }
    // This lookup also renews the session's idle time, so a request answered below with a Nak
    // keeps the session alive too.
    if (Active(from, now) == nullptr) {
        return std::nullopt;
    }
    switch (request->header.id) {
        case HartIpMessageId::SessionClose:
            m_sessions.erase(from);
            return Respond(request->header, kHipSuccess);
        case HartIpMessageId::KeepAlive:
            return Respond(request->header, kHipSuccess);
        case HartIpMessageId::HartPdu:
            lock.unlock();  // the line takes its own lock and calls its log sink
            return Pdu(*request);
        default:
            return Respond(request->header, kHipInvalidSelection, {}, HartIpMessageType::Nak);
    }
}

HartIpResponder::Reply HartIpResponder::Initiate(const HartIpClient& from,
                                                 const HartIpMessage& request, TimePoint now) {
    // A repeated initiate while the session lives changes neither its master type nor its
    // inactivity time, but it counts as activity.
    if (Active(from, now) != nullptr) {
        return Respond(request.header, kHipSessionAlreadyEstablished);
    }
    // Idle sessions, not yet swept, give their places up first.
    std::erase_if(m_sessions, [&](const auto& entry) { return Idle(entry.second, now); });
    if (request.body.size() < kSessionInitiateBodySize) {
        return Respond(request.header, kHipTooFewDataBytes);
    }
    ByteReader in(request.body);
    const std::uint8_t masterType = in.U8();
    const std::chrono::milliseconds asked{in.U32()};
    if (!KnownMasterType(masterType)) {
        return Respond(request.header, kHipInvalidSelection);
    }
    if (m_limits.primaryOnly && masterType != kHartIpPrimaryMaster) {
        return std::nullopt;
    }
    // The client's own expired session went in the sweep above, so it does not count against the
    // client here.
    if (m_sessions.size() >= m_limits.maxSessions) {
        return Respond(request.header, kHipAllSessionsInUse);
    }
    // The client is told the time granted, not the one it asked for: with a minimum of 10000 ms, a
    // request for 5000 is answered with 10000 and kHipSetToNearest.
    const auto inactivity = std::clamp(asked, m_limits.minInactivity, m_limits.maxInactivity);
    m_sessions[from] = Session{masterType, inactivity, now};
    ByteWriter body;
    body.U8(masterType).U32(static_cast<std::uint32_t>(inactivity.count()));
    return Respond(request.header, inactivity == asked ? kHipSuccess : kHipSetToNearest,
                   body.Take());
}

HartIpResponder::Reply HartIpResponder::Pdu(const HartIpMessage& request) {
    if (request.body.empty()) {
        return Respond(request.header, kHipTooFewDataBytes);
    }
    const auto answers = m_line.FeedPacket(request.body);
    // No device took the frame as its own: like the device itself, the server stays silent.
    if (answers.empty()) {
        return std::nullopt;
    }
    return Respond(request.header, kHipSuccess, answers.front());
}

// Called with m_mutex held; the pointer is good only until its session is erased.
HartIpResponder::Session* HartIpResponder::Active(const HartIpClient& from, TimePoint now) {
    const auto it = m_sessions.find(from);
    if (it == m_sessions.end() || Idle(it->second, now)) {
        return nullptr;
    }
    it->second.lastActivity = now;
    return &it->second;
}

bool HartIpResponder::Idle(const Session& session, TimePoint now) const {
    // The limit itself counts as idle: with 10000 ms allowed, a session is live at 9999 and gone
    // at 10000.
    return now - session.lastActivity >= session.inactivity;
}

void HartIpResponder::IgnoreDatagrams(std::size_t n) {
    std::lock_guard lock(m_mutex);
    // Replaces whatever is left of an earlier number; zero ends the ignoring.
    m_ignore = n;
}

void HartIpResponder::DropSessions() {
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

void HartIpResponder::CloseIdleSessions() {
    const TimePoint now = kv::platform::Clock().Now();
    std::lock_guard lock(m_mutex);
    std::erase_if(m_sessions, [&](const auto& entry) { return Idle(entry.second, now); });
}

std::size_t HartIpResponder::SessionCount() const {
    const TimePoint now = kv::platform::Clock().Now();
    std::lock_guard lock(m_mutex);
    // Expired sessions can still be in the table between sweeps, so its plain size could be too
    // high.
    return static_cast<std::size_t>(std::ranges::count_if(
        m_sessions, [&](const auto& entry) { return !Idle(entry.second, now); }));
}

bool HartIpResponder::HasSession(const HartIpClient& client) const {
    const TimePoint now = kv::platform::Clock().Now();
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(client);
    return it != m_sessions.end() && !Idle(it->second, now);
}

}  // namespace kv::hartsim
