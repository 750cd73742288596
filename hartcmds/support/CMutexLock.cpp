/*
 * Scoped lock that counts its successful waits in m_held, so that the destructor gives back each
 * level of the recursive mutex it still holds.
 */
#include "kv/hartcmds/support/CMutexLock.h"

#include "kv/platform/Locks.h"

CMutexLock::CMutexLock(kv::platform::RecursiveMutex& mutex, bool lockNow) : m_mutex(mutex) {
    if (lockNow) {
        Wait(kInfinite);
    }
}

CMutexLock::~CMutexLock() {
    while (m_held > 0) {
        Unlock();
    }
}

std::uint32_t CMutexLock::Lock() {
    return Wait(m_timeout);
}

std::uint32_t CMutexLock::Wait(std::uint32_t timeoutMs) {
    if (m_mutex.TryLockFor(timeoutMs)) {
        ++m_held;
        m_result = kWaitObject0;
    } else {
        m_result = kWaitTimeout;
    }
    return m_result;
}

void CMutexLock::Unlock() {
    // A surplus call must not release a level that this object never took.
    if (m_held == 0) {
        return;
    }
    --m_held;
    m_mutex.unlock();
}
