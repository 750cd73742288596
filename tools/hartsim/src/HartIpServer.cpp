/*
 * Serves HART-IP over a UDP socket on the loopback address, with one thread that polls, sweeps
 * idle sessions and answers one datagram at a time through the responder. Start binds the socket
 * and launches the thread; Stop ends the thread but leaves the socket open until Restart, the next
 * Start or the destructor closes it. An error in polling or receiving ends the service and is
 * reported through the failure callback, while trouble with a single datagram is just logged.
 */
#include "kv/hartsim/HartIpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "kv/platform/DebugOutput.h"

namespace kv::hartsim {

namespace {

// How often the server thread looks for idle sessions while no datagram comes. The clock may be
// a fake one, so the thread cannot sleep until the next session's due time.
constexpr int kSweepSliceMs = 20;
// One more than the largest message taken, so that a longer datagram shows as cut.
constexpr std::size_t kReceiveBuffer = kMaxHartIpMessage + 1;

// Must directly follow the failing call, before anything else can change errno.
[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

// The limits come from m_options because the parameter is already moved from, so m_options has to
// be initialised before m_responder.
HartIpServer::HartIpServer(LineSimulator& line, HartIpServerOptions options)
    : m_options(std::move(options)), m_responder(line, m_options.limits) {}

HartIpServer::~HartIpServer() {
    // The thread has to end first, or it would poll a closed descriptor.
    Stop();
    CloseSocket();
}

void HartIpServer::CloseSocket() {
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

void HartIpServer::Start() {
    if (m_thread.Running()) {
        return;
    }
    CloseSocket();
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0) {
        ThrowErrno("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_options.port);
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ThrowErrno("bind to the HART-IP port");
    }
    // With port 0 the kernel picks a free port, which is known only by asking the socket.
    socklen_t length = sizeof address;
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ThrowErrno("getsockname");
    }
    m_port = ntohs(address.sin_port);
    m_thread.Start([this](std::stop_token stop) { Run(stop); });
}

void HartIpServer::Stop() {
    m_thread.Stop();
}

void HartIpServer::Restart() {
    Stop();
    CloseSocket();
    m_responder.DropSessions();
    // Clients can go on using the same port: if port 0 led to 40001, the restart binds 40001
    // again.
    if (m_port != 0) {
        m_options.port = m_port;
    }
    Start();
}

void HartIpServer::Run(std::stop_token stop) {
    try {
        Serve(stop);
    } catch (const std::exception& e) {
        Fail(std::string("HART-IP server thread failed: ") + e.what());
    }
}

void HartIpServer::Serve(std::stop_token stop) {
    std::array<std::uint8_t, kReceiveBuffer> buffer{};
    while (!stop.stop_requested()) {
        std::array<pollfd, 2> fds{{{m_socket, POLLIN, 0}, {m_thread.WakeFd(), POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), kSweepSliceMs) < 0 && errno != EINTR) {
            Fail(std::string("poll: ") + std::strerror(errno));
            return;
        }
        m_responder.CloseIdleSessions();
        // After an interrupted poll revents is still zero, so this covers EINTR as well as a
        // timeout.
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        // Set before the datagram leaves the socket's queue, while Answering looks at the queue
        // first: in this order a datagram moving from one to the other is not missed.
        m_inHand = true;
        const bool served = AnswerOne(buffer);
        m_inHand = false;
        if (!served) {
            return;
        }
    }
}

bool HartIpServer::Answering() const {
    int queued = 0;
    if (m_socket >= 0 && ioctl(m_socket, FIONREAD, &queued) == 0 && queued > 0) {
        return true;
    }
    return m_inHand;
}

bool HartIpServer::AnswerOne(std::span<std::uint8_t> buffer) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) {
        // The socket does not block, so a datagram that is gone by now, though poll announced it,
        // gives EAGAIN and is no failure.
        if (errno != EAGAIN && errno != EINTR) {
            Fail(std::string("recvfrom: ") + std::strerror(errno));
            return false;
        }
        return true;
    }
    const HartIpClient client{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
    std::optional<std::vector<std::uint8_t>> reply;
    try {
        reply = m_responder.OnDatagram(client, buffer.first(static_cast<std::size_t>(got)));
    } catch (const std::exception& e) {
        // One datagram the simulator cannot handle must not end the service of the others.
        kv::platform::DebugOutput(std::string("hartsim: HART-IP datagram dropped: ") + e.what());
    }
    if (reply && sendto(m_socket, reply->data(), reply->size(), 0,
                        reinterpret_cast<sockaddr*>(&from), fromLength) < 0) {
        // A lost answer is what the client's retry is for; the server goes on.
        kv::platform::DebugOutput(std::string("hartsim: HART-IP sendto: ") + std::strerror(errno));
    }
    return true;
}

// Runs the callback on the server thread, so a callback that waits for this thread to end would
// wait forever.
void HartIpServer::Fail(const std::string& what) {
    kv::platform::DebugOutput("hartsim: " + what);
    if (m_options.onFailure) {
        m_options.onFailure(what);
    }
}

}  // namespace kv::hartsim
