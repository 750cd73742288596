#pragma once
// Holds the server's port mutex for a scope, waiting for it at most a given time. Whoever does
// not get it in time decides what to do without it (Held() says).

#include <cstdint>

#include "kv/platform/Locks.h"

namespace kv::hartio {

class PortLock {
public:
    PortLock(kv::platform::RecursiveMutex& mutex, std::uint32_t waitMs)
        : m_mutex(mutex), m_held(mutex.TryLockFor(waitMs)) {}
    ~PortLock() {
        if (m_held) {
            m_mutex.unlock();
        }
    }
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    bool Held() const { return m_held; }

private:
    kv::platform::RecursiveMutex& m_mutex;
    bool m_held;
};

}  // namespace kv::hartio
