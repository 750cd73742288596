#pragma once
// The UDP side of HART-IP: one datagram socket connected to one HART-IP server (a gateway or a
// HART-IP device), the session messages (initiate, keep alive, close) and the exchange of one
// HART PDU. Every exchange sends one request and waits up to kReplyWaitMs (platform clock) for
// the one datagram that answers it: the one with the request's sequence number (published
// messages aside). Its header must fit the request (version 1, an answer's message type, the
// request's message id, a byte count from the header's size to the datagram's, and an error or
// NAK message with a failing status), else it is a frame error at once. Older datagrams are
// drained before each send and stray ones (other sequence numbers) are skipped; a reply longer
// than the receive buffer is a frame error, and so is a wait that ends without an answer after a
// datagram that was no message at all (the server answered, unreadably). Each message and reply
// is logged (HartIpLog).
//
// Owned by the server object and used by one thread at a time (its IO thread, or a caller while
// that thread is parked).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kv/platform/Clock.h"
#include "transports/HartIpLog.h"

class CHartIpClient {
public:
    // Each direction: a HART PDU is one frame of a few hundred bytes at most.
    static constexpr std::size_t kMessageCapacity = 1024;
    static constexpr std::uint32_t kReplyWaitMs = 5000;

    // Why the last exchange failed. FrameError: a reply came that does not fit (header, length);
    // EmptyPdu: a PDU reply of the header alone, without the HART frame.
    enum class Failure { None, NoSocket, TimedOut, SocketError, FrameError, Status, EmptyPdu };
    // The log heads of one kind of exchange.
    struct Labels {
        std::string_view sent;
        std::string_view received;
        std::string_view error;  // a format with one %d: the receive's result
    };

    CHartIpClient() = default;
    ~CHartIpClient();
    CHartIpClient(const CHartIpClient&) = delete;
    CHartIpClient& operator=(const CHartIpClient&) = delete;

    // Sequence number 1; a socket connected to the dotted IPv4 address and port. 0 on success,
    // -1 for an address that is not dotted IPv4 text, else the system error number.
    int Open(const std::string& address, std::uint16_t port);
    // Session initiate with the current sequence number and the master type set. 0 success (or a warning), 1 without
    // socket, -1 on time-out or socket error, else the refusing status.
    int Connect();
    // Keep alive with the next sequence number; results as Connect.
    int KeepAlive();
    // Session initiate with the next sequence number, on a socket whose session may be gone (a
    // late answer to the message before cannot pass for its answer); results as Connect.
    int InitiateAgain();
    // Session close with the next sequence number; the socket is closed whatever the answer.
    // 0 when a reply came, 1 without socket, -1 when none came.
    int Close();
    // Session close with the next sequence number, without waiting for its answer (the server
    // may have stopped answering), then the socket is closed: the server frees the session's
    // slot as soon as the message reaches it.
    void Abandon();
    // One HART PDU with the next sequence number (1 follows 0xFFFF). 0 with the reply's HART
    // frame in reply; 1 without socket; -1 on time-out, socket error, a malformed reply (one of
    // the header alone or less among them), or a failing status; LastFailure tells which.
    // secret masks the frames' data in the log.
    int SendAndReceive(std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& reply,
                       bool secret = false);

    // The sequence number of the PDU after one sent with `sent`: 0 belongs to a fresh session's
    // initiate, so 1 follows 0xFFFF.
    static std::uint16_t NextPduSequence(std::uint16_t sent) {
        return sent == 0xFFFF ? 1 : static_cast<std::uint16_t>(sent + 1);
    }

    bool IsOpen() const { return m_socket >= 0; }
    // The socket, for a wait on it (-1 when closed).
    int Descriptor() const { return m_socket; }
    // Drops every datagram that has come (stray or late answers); each send does this first.
    void Drain();
    std::uint16_t SequenceNumber() const { return m_sequence; }
    void SetLogSwitch(bool on) { m_log.SetEnabled(on); }
    // The master type the session initiate asks for (default secondary).
    void SetPrimaryMaster(bool primary) { m_primaryMaster = primary; }
    Failure LastFailure() const { return m_lastFailure; }
    // The header status of the last reply that came.
    std::uint8_t LastStatus() const { return m_lastStatus; }

private:
    enum class Readiness { Ready, TimedOut, Error };

    int Session(std::uint8_t id, std::span<const std::uint8_t> body, const Labels& labels);
    // Sends one request. 0 or -1.
    int Send(std::uint8_t id, std::span<const std::uint8_t> body, const Labels& labels,
             std::size_t maskFrom);
    // Sends one request and waits for its reply (kept in m_receive, m_receiveLength). 0 or -1.
    int Exchange(std::uint8_t id, std::span<const std::uint8_t> body, const Labels& labels,
                 std::size_t maskFrom);
    int ReceiveReply(std::uint8_t id, std::uint16_t sequence, const Labels& labels,
                     std::size_t maskFrom);
    Readiness WaitReadable(kv::platform::TimePoint deadline) const;
    void CloseSocket();
    int Fail(Failure failure);
    void LogSocketError(const Labels& labels, long result) const;

    int m_socket = -1;
    std::uint16_t m_sequence = 0;
    std::array<std::uint8_t, kMessageCapacity> m_receive{};
    std::size_t m_receiveLength = 0;
    kv::hartio::HartIpLog m_log;
    Failure m_lastFailure = Failure::None;
    std::uint8_t m_lastStatus = 0;
    bool m_primaryMaster = false;
};
