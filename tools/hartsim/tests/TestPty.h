#pragma once
// The master's side of a simulator's pseudo-terminal, as a test client.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "TestBytes.h"

namespace kv::hartsim::test {

// Real time a client waits for bytes that are already on their way; only a failing test waits
// this long.
constexpr int kIoLimitMs = 5000;

class Client {
public:
    explicit Client(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~Client() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    bool IsOpen() const { return m_fd >= 0; }

    void Write(const Bytes& bytes) const {
        ASSERT_EQ(write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads until `count` bytes have come (or the limit passes).
    Bytes Read(std::size_t count, int limitMs = kIoLimitMs) const {
        Bytes got;
        while (got.size() < count) {
            pollfd in{m_fd, POLLIN, 0};
            if (poll(&in, 1, limitMs) <= 0) {
                break;
            }
            std::uint8_t buffer[256];
            const ssize_t n = read(m_fd, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    std::size_t Available() const {
        pollfd in{m_fd, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0) {
            return 0;
        }
        std::uint8_t buffer[256];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }

    // Sets the terminal's minimum count as a reader that sleeps until a frame's rest has come
    // does (0: a poll reports the first byte); the terminal stays raw, with no inter-character time.
    void SetReadMinimum(unsigned bytes) const {
        termios tio{};
        ASSERT_EQ(tcgetattr(m_fd, &tio), 0);
        tio.c_cc[VMIN] = static_cast<cc_t>(bytes);
        tio.c_cc[VTIME] = 0;
        ASSERT_EQ(tcsetattr(m_fd, TCSANOW, &tio), 0);
    }

    // The bytes that have come and are not read yet.
    std::size_t Unread() const {
        int queued = 0;
        return ioctl(m_fd, FIONREAD, &queued) == 0 && queued > 0 ? static_cast<std::size_t>(queued)
                                                                   : 0;
    }

    // Waits, without reading, until `count` bytes lie unread (false once the limit has passed).
    bool WaitUnread(std::size_t count, int limitMs = kIoLimitMs) const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds{limitMs};
        while (Unread() < count) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

private:
    int m_fd;
};

}  // namespace kv::hartsim::test
