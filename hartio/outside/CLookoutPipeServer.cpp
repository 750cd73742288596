/*
 * Answers raw request frames from local clients over a Unix-domain socket, with one request and
 * one reply per connection. A single thread polls the stop descriptor, the listening socket and
 * the accepted clients and passes a client's message to the server object's HartCmdServer, so
 * requests run one after another and a slow one holds up the rest. The process keeps at most one
 * such server behind a mutex; starting another ends the earlier one first, and ending it joins the
 * thread.
 */
#include "outside/CLookoutPipeServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/Paths.h"
#include "server/CKVHartIO.h"

namespace {

constexpr int kBacklog = static_cast<int>(CLookoutPipeServer::kMaxClients);
constexpr mode_t kSocketMode = 0600;

std::mutex g_pipeMutex;  // guards g_pipeServer
std::unique_ptr<CLookoutPipeServer> g_pipeServer;

// The format must take exactly two ints; callers with one value pass 0 for the other.
void Trace(const char* format, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    kv::platform::DebugOutput(text);
}

}  // namespace

CLookoutPipeServer::CLookoutPipeServer(CKVHartIO& server) : m_server(server) {}

CLookoutPipeServer::~CLookoutPipeServer() {
    // False when Start failed before it made the thread. The join comes before the descriptors are
    // closed, because the thread polls them.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        // The stop request alone would not end a poll that waits without limit; this write makes
        // the eventfd readable and wakes it.
        const std::uint64_t one = 1;
        (void)::write(m_stopFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_listen >= 0) {
        ::close(m_listen);
        // Only the socket this server bound goes; a later server binds its own.
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    if (m_stopFd >= 0) {
        ::close(m_stopFd);
    }
}

std::filesystem::path CLookoutPipeServer::SocketPath() {
    return kv::platform::RuntimeFolder() / kSocketName;
}

bool CLookoutPipeServer::Start() {
    // After a failure further on, the descriptors opened so far are left to the destructor.
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0 || !Bind()) {
        return false;
    }
    try {
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    } catch (const std::system_error& e) {
        kv::platform::DebugOutput(std::string("KvHartComm: pipe thread not started: ") + e.what());
        return false;
    }
    return true;
}

bool CLookoutPipeServer::Bind() {
    m_path = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = m_path.string();
    // One byte is kept for the NUL: with Linux's 108-byte sun_path, 107 characters fit and 108 are
    // refused.
    if (path.size() >= sizeof address.sun_path) {
        kv::platform::DebugOutput("KvHartComm: socket path too long: " + path);
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The probe needs the same socket type as the server, since a connect of another type fails
    // even on a live socket.
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // A socket someone still serves stays theirs; one left behind by a dead process goes.
    const bool live =
        probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) {
        ::close(probe);
    }
    if (live) {
        kv::platform::DebugOutput("KvHartComm: " + path + " is served by another process");
        return false;
    }
    ::unlink(path.c_str());
    m_listen = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // The mode is set before listen: until then connects are refused, so no client gets in under
    // the default mode.
    if (m_listen < 0 ||
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), kSocketMode) != 0 || ::listen(m_listen, kBacklog) != 0) {
        Trace("CreatePipe : %d %d\n", errno, 0);
        return false;
    }
    return true;
}

// The kernel supplies these credentials, not the client's message. A failed lookup counts as
// another user.
bool CLookoutPipeServer::SameUser(int client) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::geteuid();
}

void CLookoutPipeServer::Run(const std::stop_token& stop) {
    std::vector<int> clients;
    while (!stop.stop_requested()) {
        // Rebuilt on each round because clients come and go. Slots 0 and 1 are fixed, so the
        // clients start at index 2.
        std::vector<pollfd> fds{{m_stopFd, POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const int client : clients) {
            fds.push_back({client, POLLIN, 0});
        }
        kv::platform::DebugOutput("Waiting For Events\n");
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Looked at before the clients, so that no further request begins once the destructor has
        // asked for the end.
        if (fds[0].revents != 0) {
            break;
        }
        std::vector<int> served;
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // Hang-ups and errors count too: Serve's recv then reports them and the descriptor is
            // closed there.
            if (fds[i].revents != 0) {
                Serve(fds[i].fd);
                served.push_back(fds[i].fd);
            }
        }
        // Serve has closed these descriptors. They must leave the list before Accept runs, as the
        // kernel may give the same number to the next client, which would then be erased with
        // them.
        std::erase_if(clients, [&served](int fd) {
            return std::find(served.begin(), served.end(), fd) != served.end();
        });
        // One client is accepted per round; if more are waiting, the next poll reports the
        // listening socket again.
        if ((fds[1].revents & POLLIN) != 0) {
            Accept(clients);
        }
    }
    for (const int client : clients) {
        ::close(client);
    }
}

void CLookoutPipeServer::Accept(std::vector<int>& clients) {
    const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        Trace("ConnectToNewClient : %d %d\n", errno, 0);
        return;
    }
    if (!SameUser(client) || clients.size() >= kMaxClients) {
        // Another user's program, or one client too many: refused.
        ::close(client);
        return;
    }
    clients.push_back(client);
}

void CLookoutPipeServer::Serve(int client) {
    std::vector<std::uint8_t> request(kMessageSize);
    // MSG_TRUNC makes recv tell the whole message's length, so an oversize one is known as such.
    const ssize_t got = ::recv(client, request.data(), request.size(), MSG_TRUNC);
    // Zero means a closed peer or an empty message. A message of 1500 bytes gives got = 1500
    // although only 1024 were stored, and is refused rather than passed on cut.
    if (got <= 0 || static_cast<std::size_t>(got) > kMessageSize) {
        if (got > 0) {
            Trace("ReadFile failed : %d %d\n", static_cast<int>(got), 0);
        }
        ::close(client);
        return;
    }
    kv::platform::DebugOutput("ReadFile complete\r\n");
    request.resize(static_cast<std::size_t>(got));
    KvVariant reply;
    std::vector<std::uint8_t> bytes;
    if (m_server.HartCmdServer(KvVariant(std::move(request)), nullptr, &reply) == S_OK &&
        reply.Type() == (VT_ARRAY | VT_UI1)) {
        bytes = reply.Array<std::uint8_t>();
        bytes.resize(std::min(bytes.size(), kMessageSize));
    }
    // A failed request leaves bytes empty, and the client receives an empty message. MSG_NOSIGNAL
    // turns a vanished client into an error return instead of a SIGPIPE that could end the
    // process.
    if (::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
        Trace("Write failed : %d %d\n", errno, 0);
    } else {
        kv::platform::DebugOutput("WriteFile Complete\n");
    }
    ::close(client);
}

bool CLookoutPipeServer::StartFor(CKVHartIO& server) {
    std::lock_guard guard(g_pipeMutex);
    // The earlier server has to be gone before the new one binds, or Bind's probe would find its
    // socket live and give up.
    g_pipeServer.reset();
    auto pipe = std::make_unique<CLookoutPipeServer>(server);
    if (!pipe->Start()) {
        return false;
    }
    g_pipeServer = std::move(pipe);
    return true;
}

void CLookoutPipeServer::StopAny() {
    std::lock_guard guard(g_pipeMutex);
    // Joins the pipe thread with the mutex held, so that thread itself must never call the start
    // and stop functions.
    g_pipeServer.reset();
}

void CLookoutPipeServer::StopFor(const CKVHartIO& server) {
    std::lock_guard guard(g_pipeMutex);
    // Compared by address, so an object that goes away leaves a pipe serving another object alone.
    if (g_pipeServer && &g_pipeServer->Server() == &server) {
        g_pipeServer.reset();
    }
}
