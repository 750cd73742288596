#pragma once
// For the tests of saves onto a full file system: while a FullDisk lives, every write that would
// make a file of this process larger than `bytes` fails (EFBIG, as ENOSPC fails it on a full
// disk) instead of raising SIGXFSZ. Keep it for the save alone: it holds for every thread.

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace kv::hartio::test {

class FullDisk {
public:
    explicit FullDisk(std::size_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit limit = m_old;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FullDisk() {
        if (m_ok) {
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        }
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False when the limit could not be set (the test cannot show anything then).
    bool Holds() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
    void (*m_signal)(int) = SIG_DFL;
};

}  // namespace kv::hartio::test
