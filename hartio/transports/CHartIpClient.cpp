#include "transports/CHartIpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "line/FrameLayout.h"
#include "transports/HartIpMessage.h"

namespace {

using kv::hartio::frame::kExpansionMask;
using kv::hartio::frame::kExpansionShift;
using kv::hartio::frame::kLongAddressBit;

using kv::hartio::kHartIpHeaderSize;

constexpr CHartIpClient::Failure kNone = CHartIpClient::Failure::None;

// A wait on the socket looks at the platform clock this often, so that a test clock decides
// when the reply is overdue.
constexpr auto kPollSlice = std::chrono::milliseconds{20};

// The bytes of a HART frame before its data: delimiter, address (1 or 5 bytes), expansion
// bytes, command and byte count. A secret frame's dump hides everything after them.
constexpr std::size_t kShortAddress = 1;
constexpr std::size_t kLongAddress = 5;

std::size_t HartDataStart(std::span<const std::uint8_t> frame) {
    if (frame.empty()) {
        return 0;
    }
    const std::uint8_t d = frame[0];
    const std::size_t address = (d & kLongAddressBit) != 0 ? kLongAddress : kShortAddress;
    const std::size_t start = 1 + address + ((d & kExpansionMask) >> kExpansionShift) + 2;
    return std::min(start, frame.size());
}

constexpr std::size_t kNoMask = static_cast<std::size_t>(-1);

const CHartIpClient::Labels kConnectLabels{
    "Connect -- Sent: ", "Connect -- Received: ", "Connect -- Socket Error %d: "};
const CHartIpClient::Labels kKeepAliveLabels{
    "Keep Alive -- Sent: ", "Keep Alive -- Received: ", "Keep Alive -- Socket Error %d: "};
const CHartIpClient::Labels kCloseLabels{
    "Close -- Close: ", "Close -- Received: ", "Close -- Socket Error %d: "};
const CHartIpClient::Labels kPduLabels{
    "Send and Recv -- Sent: ", "Send and Recv -- Received: ", "Send and Recv -- Socket Error %d: "};

bool IsAnswerType(std::uint8_t type) {
    return type == kv::hartio::kHartIpTypeResponse || type == kv::hartio::kHartIpTypeError ||
           type == kv::hartio::kHartIpTypeNak;
}

// Why the datagram that carries the request's sequence number cannot be its answer; empty when
// its header fits: version 1, an answer's message type, the request's message id and a byte
// count of the header at least and the datagram at most (bytes after the counted message are
// not part of it). An error or NAK message must carry a failing status.
std::string_view HeaderMisfit(const kv::hartio::HartIpHeader& header, std::uint8_t id,
                              std::size_t length) {
    if (header.version != kv::hartio::kHartIpVersion) {
        return "version";
    }
    if (!IsAnswerType(header.type)) {
        return "message type";
    }
    if (header.id != id) {
        return "message id";
    }
    if (header.byteCount < kHartIpHeaderSize || header.byteCount > length) {
        return "byte count";
    }
    if (header.type != kv::hartio::kHartIpTypeResponse &&
        kv::hartio::CheckHartIpStatus(header.id, header.status).result == 0) {
        return "status";
    }
    return {};
}

}  // namespace

CHartIpClient::~CHartIpClient() {
    CloseSocket();
}

int CHartIpClient::Open(const std::string& address, std::uint16_t port) {
    CloseSocket();
    m_sequence = 1;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &server.sin_addr) != 1) {
        m_log.Write("Open -- Invalid address " + address.substr(0, 64) + "\r\n");
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    // Connected: the kernel passes on datagrams from the server's address only.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_socket = fd;
    return 0;
}

void CHartIpClient::CloseSocket() {
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

int CHartIpClient::Fail(Failure failure) {
    m_lastFailure = failure;
    return -1;
}

int CHartIpClient::Connect() {
    return Session(kv::hartio::kHartIpInitiate, kv::hartio::SessionInitiateBody(m_primaryMaster),
                   kConnectLabels);
}

int CHartIpClient::KeepAlive() {
    if (!IsOpen()) {
        m_lastFailure = Failure::NoSocket;
        return 1;
    }
    ++m_sequence;
    return Session(kv::hartio::kHartIpKeepAlive, {}, kKeepAliveLabels);
}

int CHartIpClient::InitiateAgain() {
    if (!IsOpen()) {
        m_lastFailure = Failure::NoSocket;
        return 1;
    }
    ++m_sequence;
    return Connect();
}

int CHartIpClient::Session(std::uint8_t id, std::span<const std::uint8_t> body,
                           const Labels& labels) {
    if (!IsOpen()) {
        m_lastFailure = Failure::NoSocket;
        return 1;
    }
    if (Exchange(id, body, labels, kNoMask) != 0) {
        return -1;
    }
    const auto header = kv::hartio::DecodeHartIpHeader({m_receive.data(), m_receiveLength});
    const auto check = kv::hartio::CheckHartIpStatus(header->id, header->status);
    if (!check.text.empty()) {
        m_log.Write(std::string(check.text) + "\r\n");
    }
    m_lastFailure = check.result == 0 ? kNone : Failure::Status;
    return check.result;
}

int CHartIpClient::Close() {
    if (!IsOpen()) {
        m_lastFailure = Failure::NoSocket;
        return 1;
    }
    ++m_sequence;
    const int result = Exchange(kv::hartio::kHartIpClose, {}, kCloseLabels, kNoMask);
    CloseSocket();
    m_sequence = 0;
    return result;
}

int CHartIpClient::SendAndReceive(std::span<const std::uint8_t> frame,
                                  std::vector<std::uint8_t>& reply, bool secret) {
    reply.clear();
    if (!IsOpen()) {
        m_lastFailure = Failure::NoSocket;
        return 1;
    }
    m_sequence = NextPduSequence(m_sequence);
    const std::size_t maskFrom = secret ? kHartIpHeaderSize + HartDataStart(frame) : kNoMask;
    if (Exchange(kv::hartio::kHartIpPdu, frame, kPduLabels, maskFrom) != 0) {
        return -1;
    }
    // A refusal often comes as the header alone: its status says more than its length.
    const auto header = kv::hartio::DecodeHartIpHeader({m_receive.data(), m_receiveLength});
    const auto check = kv::hartio::CheckHartIpStatus(header->id, header->status);
    if (!check.text.empty()) {
        m_log.Write(std::string(check.text) + "\r\n");
    }
    if (check.result != 0) {
        return Fail(Failure::Status);
    }
    if (m_receiveLength <= kHartIpHeaderSize) {
        return Fail(Failure::EmptyPdu);
    }
    reply.assign(m_receive.begin() + kHartIpHeaderSize,
                 m_receive.begin() + static_cast<std::ptrdiff_t>(m_receiveLength));
    m_lastFailure = kNone;
    return 0;
}

void CHartIpClient::Abandon() {
    if (!IsOpen()) {
        return;
    }
    ++m_sequence;
    (void)Send(kv::hartio::kHartIpClose, {}, kCloseLabels, kNoMask);
    CloseSocket();
    m_sequence = 0;
}

int CHartIpClient::Exchange(std::uint8_t id, std::span<const std::uint8_t> body,
                            const Labels& labels, std::size_t maskFrom) {
    if (const int sent = Send(id, body, labels, maskFrom); sent != 0) {
        return sent;
    }
    return ReceiveReply(id, m_sequence, labels, maskFrom);
}

int CHartIpClient::Send(std::uint8_t id, std::span<const std::uint8_t> body, const Labels& labels,
                        std::size_t maskFrom) {
    m_receiveLength = 0;
    const auto message = kv::hartio::EncodeHartIpRequest(id, m_sequence, body);
    if (!message || message->size() > kMessageCapacity) {
        m_log.Write(std::string(labels.sent) + "message too long\r\n");
        return Fail(Failure::FrameError);
    }
    Drain();
    m_log.WriteDump(labels.sent, *message, maskFrom);
    const ssize_t sent = ::send(m_socket, message->data(), message->size(), MSG_NOSIGNAL);
    if (sent != static_cast<ssize_t>(message->size())) {
        LogSocketError(labels, sent);
        return Fail(Failure::SocketError);
    }
    return 0;
}

int CHartIpClient::ReceiveReply(std::uint8_t id, std::uint16_t sequence, const Labels& labels,
                                std::size_t maskFrom) {
    const auto deadline = kv::platform::DeadlineAfter(kReplyWaitMs);
    // A datagram that could not be read as any message came meanwhile: should nothing better
    // come, the server answered with something unreadable rather than not at all.
    bool unreadable = false;
    for (;;) {
        switch (WaitReadable(deadline)) {
            case Readiness::TimedOut:
                if (unreadable) {
                    m_log.Write("Unreadable reply \r\n");
                    return Fail(Failure::FrameError);
                }
                m_log.Write("TimeOut \r\n");
                return Fail(Failure::TimedOut);
            case Readiness::Error:
                m_log.Write("Socket error \r\n");
                return Fail(Failure::SocketError);
            case Readiness::Ready:
                break;
        }
        // MSG_TRUNC reports a datagram's whole length, so an oversize one is seen as such.
        const ssize_t n =
            ::recv(m_socket, m_receive.data(), m_receive.size(), MSG_TRUNC | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        }
        if (n <= 0) {
            LogSocketError(labels, n);
            return Fail(Failure::SocketError);
        }
        const auto length = static_cast<std::size_t>(n);
        if (length > m_receive.size()) {
            char text[96];
            std::snprintf(text, sizeof text, "%.40s-- reply of %zu bytes is too long\r\n",
                          labels.received.data(), length);
            m_log.Write(text);
            return Fail(Failure::FrameError);
        }
        const auto header = kv::hartio::DecodeHartIpHeader({m_receive.data(), length});
        if (!header || header->type == kv::hartio::kHartIpTypePublish ||
            header->sequence != sequence) {
            // A late answer to an earlier request, a published (burst) message, or not a
            // message at all.
            m_log.WriteDump("Ignored: ", {m_receive.data(), length}, kHartIpHeaderSize);
            unreadable = unreadable || !header;
            continue;
        }
        m_lastStatus = header->status;
        // The answer by its sequence number: any header field that does not fit makes it a
        // malformed reply, refused at once.
        if (const std::string_view misfit = HeaderMisfit(*header, id, length); !misfit.empty()) {
            m_log.WriteDump(labels.received, {m_receive.data(), length}, maskFrom);
            m_log.Write("Malformed reply: " + std::string(misfit) + "\r\n");
            return Fail(Failure::FrameError);
        }
        m_receiveLength = header->byteCount;
        m_log.WriteDump(labels.received, {m_receive.data(), m_receiveLength}, maskFrom);
        return 0;
    }
}

CHartIpClient::Readiness CHartIpClient::WaitReadable(kv::platform::TimePoint deadline) const {
    for (;;) {
        const auto remaining = deadline - kv::platform::Clock().Now();
        // Once the time is up the socket is still looked at, without waiting: an answer that
        // came by then is taken, however late this thread got to look.
        const auto slice = std::clamp<kv::platform::Duration>(
            remaining, kv::platform::Duration::zero(), kPollSlice);
        const auto sliceMs = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
        pollfd in{m_socket, POLLIN, 0};
        const int ready = ::poll(&in, 1, static_cast<int>(sliceMs));
        if (ready > 0) {
            return Readiness::Ready;  // an error on the socket shows in the receive
        }
        if (ready < 0 && errno != EINTR) {
            return Readiness::Error;
        }
        if (ready == 0 && remaining <= kv::platform::Duration::zero()) {
            return Readiness::TimedOut;
        }
    }
}

void CHartIpClient::Drain() {
    std::array<std::uint8_t, 1> scrap{};
    while (::recv(m_socket, scrap.data(), scrap.size(), MSG_DONTWAIT | MSG_TRUNC) >= 0) {
    }
}

void CHartIpClient::LogSocketError(const Labels& labels, long result) const {
    char text[96];
    std::snprintf(text, sizeof text, labels.error.data(), static_cast<int>(result));
    m_log.Write(std::string(text) + "\r\n");
}
