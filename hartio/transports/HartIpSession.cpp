#include "transports/HartIpSession.h"

#include "transports/CHartIpClient.h"
#include "transports/HartIpMessage.h"

namespace kv::hartio {

namespace {

bool SessionUp(CHartIpClient& client) {
    return client.Connect() == 0 && client.KeepAlive() == 0;
}

// Silence (or a socket error) may be one lost datagram; a refusal is an answer.
bool Unanswered(const CHartIpClient& client) {
    using Failure = CHartIpClient::Failure;
    return client.LastFailure() == Failure::TimedOut || client.LastFailure() == Failure::SocketError;
}

}  // namespace

HartIpSession::HartIpSession() = default;
HartIpSession::~HartIpSession() = default;

void HartIpSession::SetServer(std::string address, std::uint16_t port) {
    std::lock_guard guard(m_mutex);
    m_address = std::move(address);
    m_port = port;
    m_nextTry = {};
}

bool HartIpSession::HasClient() const {
    std::lock_guard guard(m_mutex);
    return m_client != nullptr;
}

bool HartIpSession::Connect(bool requestWaiting) {
    std::lock_guard guard(m_mutex);
    const auto now = kv::platform::Clock().Now();
    if (!requestWaiting && now < m_nextTry) {
        return false;
    }
    const bool lost = m_abandoned;
    if (m_abandoned && m_client) {
        // The session this client gave up may still hold a slot on the server.
        m_client->SetLogSwitch(m_logOn);
        m_client->Abandon();
    }
    m_abandoned = false;
    if (!StartClient()) {
        m_nextTry = kv::platform::Clock().Now() + kRetryPeriod;
        m_openFailed = true;
        // The session that does come up later replaces the lost one all the same.
        m_replacing = m_replacing || lost;
        return false;
    }
    if (lost || m_replacing) {
        m_renewed = true;
        m_replacing = false;
    }
    m_lastTraffic = kv::platform::Clock().Now();
    m_openFailed = false;
    m_connected = 1;
    return true;
}

bool HartIpSession::StartClient() {
    m_client = std::make_unique<CHartIpClient>();
    m_client->SetLogSwitch(m_logOn);
    m_client->SetPrimaryMaster(m_primaryMaster);
    return m_client->Open(m_address, m_port) == 0 && SessionUp(*m_client);
}

bool HartIpSession::Probe() {
    m_client->SetLogSwitch(m_logOn);
    if (m_client->KeepAlive() == 0) {
        return true;
    }
    return Unanswered(*m_client) && m_client->KeepAlive() == 0;
}

bool HartIpSession::Recheck() {
    m_client->SetLogSwitch(m_logOn);
    if (m_client->InitiateAgain() == 0) {
        // The server had no session for us any more (it restarted): this one replaces it.
        m_renewed = true;
        return true;
    }
    if (m_client->LastFailure() == CHartIpClient::Failure::Status) {
        // "Session already established": the server holds it, the device did not answer. Any
        // other refusal leaves the session in doubt: it is opened anew.
        return IsSessionHeld(m_client->LastStatus());
    }
    return Unanswered(*m_client) && Probe();
}

void HartIpSession::KeepAliveIfDue() {
    std::lock_guard guard(m_mutex);
    if (m_connected == 0 || !m_client) {
        return;
    }
    const auto now = kv::platform::Clock().Now();
    if (now - m_lastTraffic < kKeepAlivePeriod) {
        return;
    }
    if (Probe()) {
        m_lastTraffic = now;
    } else {
        LoseSession();
    }
}

HartIpSession::Outcome HartIpSession::Exchange(std::span<const std::uint8_t> frame,
                                               std::vector<std::uint8_t>& reply, bool secret) {
    std::lock_guard guard(m_mutex);
    reply.clear();
    if (m_connected == 0 || !m_client) {
        return Outcome::NoSession;
    }
    m_client->SetLogSwitch(m_logOn);
    if (m_client->SendAndReceive(frame, reply, secret) == 0) {
        m_lastTraffic = kv::platform::Clock().Now();
        return Outcome::Reply;
    }
    using Failure = CHartIpClient::Failure;
    switch (m_client->LastFailure()) {
        case Failure::TimedOut:
        case Failure::SocketError:
            // Silence may be a lost device or a lost session: the initiate tells them apart.
            if (!Recheck()) {
                LoseSession();
            }
            break;
        case Failure::Status:
            if (IsSessionRefusal(m_client->LastStatus())) {
                LoseSession();
            }
            break;
        case Failure::FrameError:
            return Outcome::Malformed;
        default:
            break;
    }
    return Outcome::Failed;
}

int HartIpSession::Reopen() {
    std::lock_guard guard(m_mutex);
    if (!m_client) {
        return 1;
    }
    if (m_client->IsOpen()) {
        return 0;
    }
    m_client->SetLogSwitch(m_logOn);
    m_client->SetPrimaryMaster(m_primaryMaster);
    if (m_client->Open(m_address, m_port) != 0 || !SessionUp(*m_client)) {
        return 1;
    }
    m_lastTraffic = kv::platform::Clock().Now();
    return 0;
}

void HartIpSession::Close() {
    std::lock_guard guard(m_mutex);
    // Only an open session is worth its close message: without one the server stays silent and
    // the close would only wait out its time-out.
    if (m_client && m_connected != 0) {
        m_client->SetLogSwitch(m_logOn);
        (void)m_client->Close();
    }
    m_client.reset();
    m_connected = 0;
    m_openFailed = false;
    m_abandoned = false;
    m_replacing = false;
    m_renewed = false;
}

int HartIpSession::Descriptor() const {
    std::lock_guard guard(m_mutex);
    return m_client ? m_client->Descriptor() : -1;
}

kv::platform::TimePoint HartIpSession::NextDue() const {
    std::lock_guard guard(m_mutex);
    if (m_connected != 0 && m_client) {
        return m_lastTraffic + kKeepAlivePeriod;
    }
    return m_nextTry;
}

void HartIpSession::DropStray() {
    std::lock_guard guard(m_mutex);
    if (m_client) {
        m_client->Drain();
    }
}

void HartIpSession::LoseSession() {
    m_connected = 0;
    m_abandoned = true;
}

}  // namespace kv::hartio
