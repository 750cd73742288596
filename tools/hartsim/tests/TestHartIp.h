#pragma once
// Helpers for HART-IP simulator tests: messages built and taken apart by hand, apart from the
// library's codec, and a UDP client on loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "TestBytes.h"

namespace kv::hartsim::test {

constexpr std::uint8_t kIdInitiate = 0;
constexpr std::uint8_t kIdClose = 1;
constexpr std::uint8_t kIdKeepAlive = 2;
constexpr std::uint8_t kIdPdu = 3;

// The session inactivity time the tests open sessions with.
constexpr std::uint32_t kInactivityMs = 120000;
// Command 0 at polling address 0, as a PDU carries it: no preambles.
inline const Bytes kCommand0{0x02, 0x80, 0x00, 0x00, 0x82};

inline Bytes HartIp(std::uint8_t id, std::uint16_t sequence, const Bytes& body = {},
                    std::uint8_t type = 0, std::uint8_t version = 1) {
    const std::size_t count = 8 + body.size();
    Bytes m{version,
            type,
            id,
            0,
            static_cast<std::uint8_t>(sequence >> 8),
            static_cast<std::uint8_t>(sequence),
            static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(count)};
    return Concat(m, body);
}

// Master type, then the inactivity time in milliseconds, big-endian.
inline Bytes InitiateBody(std::uint32_t inactivityMs, std::uint8_t masterType = 1) {
    return {masterType, static_cast<std::uint8_t>(inactivityMs >> 24),
            static_cast<std::uint8_t>(inactivityMs >> 16),
            static_cast<std::uint8_t>(inactivityMs >> 8), static_cast<std::uint8_t>(inactivityMs)};
}

struct HartIpReply {
    std::uint8_t version = 0;
    std::uint8_t type = 0;
    std::uint8_t id = 0;
    std::uint8_t status = 0;
    std::uint16_t sequence = 0;
    std::uint16_t count = 0;
    Bytes body;
};

inline std::optional<HartIpReply> ParseHartIp(const Bytes& m) {
    if (m.size() < 8) {
        return std::nullopt;
    }
    HartIpReply r{m[0],
                  m[1],
                  m[2],
                  m[3],
                  static_cast<std::uint16_t>(m[4] << 8 | m[5]),
                  static_cast<std::uint16_t>(m[6] << 8 | m[7]),
                  {}};
    r.body.assign(m.begin() + 8, m.end());
    return r;
}

// A HART-IP client socket on loopback.
class UdpClient {
public:
    explicit UdpClient(std::uint16_t serverPort) : m_fd(socket(AF_INET, SOCK_DGRAM, 0)) {
        m_server.sin_family = AF_INET;
        m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_server.sin_port = htons(serverPort);
    }
    ~UdpClient() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    bool Send(const Bytes& m) const {
        return sendto(m_fd, m.data(), m.size(), 0, reinterpret_cast<const sockaddr*>(&m_server),
                      sizeof m_server) == static_cast<ssize_t>(m.size());
    }

    // The next datagram, or nothing when none comes within limitMs of real time.
    std::optional<Bytes> Receive(int limitMs = 5000) const {
        pollfd in{m_fd, POLLIN, 0};
        if (poll(&in, 1, limitMs) <= 0) {
            return std::nullopt;
        }
        Bytes buffer(2048);
        const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n < 0) {
            return std::nullopt;
        }
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }

    std::optional<Bytes> Exchange(const Bytes& m) const {
        return Send(m) ? Receive() : std::nullopt;
    }

private:
    int m_fd;
    sockaddr_in m_server{};
};

}  // namespace kv::hartsim::test
