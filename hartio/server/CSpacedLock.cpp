/*
 * Holds the process mutex from construction to destruction, so the wait for the timer and the
 * guarded work form one turn.
 */
#include "server/CSpacedLock.h"

#include "kv/platform/Locks.h"
#include "kv/platform/Timers.h"

CSpacedLock::CSpacedLock(kv::platform::Units100us spacing)
    : m_mutex(kv::platform::NamedMutex(kv::platform::ProcessMutexName())), m_spacing(spacing) {
    m_mutex.lock();
    (void)ProcessTimer().Wait(kv::platform::kInfinite);
}

CSpacedLock::~CSpacedLock() {
    // Armed before unlocking, so the next holder already meets the new spacing.
    ProcessTimer().Set(m_spacing);
    m_mutex.unlock();
}

kv::platform::WaitableTimer& CSpacedLock::ProcessTimer() {
    static kv::platform::WaitableTimer timer;
    return timer;
}
