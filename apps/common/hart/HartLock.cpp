/*
 * Keeps one recursive mutex for the program and a guard whose held flag pairs each unlock with its
 * own lock, however often either is called.
 */
#include "hart/HartLock.h"

#include "kv/platform/Notifier.h"

namespace kv::appkit {

HartMutex* g_hartLock = nullptr;

HartMutex* InstallHartLock() {
    // Built on the first call; later calls return the same mutex.
    static HartMutex lock;
    g_hartLock = &lock;
    return g_hartLock;
}

HartLockGuard::HartLockGuard(HartMutex* lock) : m_lock(lock) { Lock(); }

HartLockGuard::~HartLockGuard() { Unlock(); }

void HartLockGuard::Unlock() {
    if (m_held) {
        m_lock->unlock();
        m_held = false;
    }
}

void HartLockGuard::Lock() {
    if (m_lock != nullptr && !m_held) {
        m_lock->lock();
        m_held = true;
    }
}

int PumpMessages() {
    kv::platform::GetNotifier().PumpEvents();
    return 0;
}

}  // namespace kv::appkit
