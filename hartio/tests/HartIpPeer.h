#pragma once
// A HART-IP server played by the test on UDP loopback: every datagram that arrives is recorded
// and handed to the test's script, which returns the datagrams to send back (none: stay silent).
// A ready port once constructed; the destructor stops and joins its thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartio::test {

using Datagram = std::vector<std::uint8_t>;

inline constexpr char kLoopback[] = "127.0.0.1";
// Command 0 to polling address 0 as a HART-IP body: delimiter, address, command, byte count
// and check byte.
inline const Datagram kCommand0{0x02, 0x00, 0x00, 0x00, 0x02};

// The answer a HART-IP server gives to a request: the request's header as a response with the
// given status, then the body (byte count written for header and body).
inline Datagram HartIpAnswer(const Datagram& request, std::uint8_t status,
                             const Datagram& body = {}) {
    Datagram answer(request.begin(), request.begin() + 8);
    answer[1] = 1;
    answer[3] = status;
    const std::size_t count = 8 + body.size();
    answer[6] = static_cast<std::uint8_t>(count >> 8);
    answer[7] = static_cast<std::uint8_t>(count);
    answer.insert(answer.end(), body.begin(), body.end());
    return answer;
}

class HartIpPeer {
public:
    using Script = std::function<std::vector<Datagram>(const Datagram& request)>;

    explicit HartIpPeer(Script script) : m_script(std::move(script)) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            ADD_FAILURE() << "no UDP socket for the peer";
            return;
        }
        m_port = ntohs(local.sin_port);
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    ~HartIpPeer() {
        m_thread.request_stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    HartIpPeer(const HartIpPeer&) = delete;
    HartIpPeer& operator=(const HartIpPeer&) = delete;

    std::uint16_t Port() const { return m_port; }
    std::vector<Datagram> Received() const {
        std::lock_guard guard(m_mutex);
        return m_received;
    }
    // Waits until the script's answers to count requests have all been sent (so they wait in
    // the client's socket); false if that takes more than a generous real-time bound.
    bool AwaitAnswered(std::size_t count) const {
        std::unique_lock lock(m_mutex);
        return m_answeredCv.wait_for(lock, std::chrono::seconds{60},
                                     [&] { return m_answered >= count; });
    }
    // Sends a datagram to the last client that wrote (a stray one, for the client to skip).
    void SendToClient(const Datagram& datagram) {
        std::lock_guard guard(m_mutex);
        (void)::sendto(m_fd, datagram.data(), datagram.size(), 0,
                       reinterpret_cast<const sockaddr*>(&m_client), sizeof m_client);
    }

private:
    void Run(const std::stop_token& stop) {
        std::vector<std::uint8_t> buffer(4096);
        while (!stop.stop_requested()) {
            pollfd in{m_fd, POLLIN, 0};
            if (::poll(&in, 1, 10) <= 0) {
                continue;
            }
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) {
                continue;
            }
            const Datagram request(buffer.begin(), buffer.begin() + n);
            {
                std::lock_guard guard(m_mutex);
                m_received.push_back(request);
                m_client = from;
            }
            for (const Datagram& answer : m_script(request)) {
                (void)::sendto(m_fd, answer.data(), answer.size(), 0,
                               reinterpret_cast<const sockaddr*>(&from), sizeof from);
            }
            {
                std::lock_guard guard(m_mutex);
                ++m_answered;
            }
            m_answeredCv.notify_all();
        }
    }

    Script m_script;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;  // guards m_received, m_client, m_answered
    mutable std::condition_variable m_answeredCv;
    std::vector<Datagram> m_received;
    std::size_t m_answered = 0;  // requests whose answers have all been sent
    sockaddr_in m_client{};
    std::jthread m_thread;  // last: stopped before the socket closes
};


// Moves the clock on in steps for as long as the future's thread waits for a reply that never
// comes (a socket wait ends by the clock, but starts in real time): bounded by real time, and
// never stops before the future is ready unless that bound passes.
template <class T>
bool AdvanceWhileWaiting(kv::platform::FakeTimeSource& clock, std::future<T>& future,
                         kv::platform::Duration step,
                         std::chrono::milliseconds realLimit = std::chrono::seconds{30}) {
    const auto end = std::chrono::steady_clock::now() + realLimit;
    while (future.wait_for(std::chrono::milliseconds{1}) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        clock.Advance(step);
    }
    return true;
}

// A port on loopback that nobody serves (bound once, then given up).
inline std::uint16_t ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(fd);
    return ntohs(local.sin_port);
}

}  // namespace kv::hartio::test
