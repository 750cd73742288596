/*
 * Runs a routine once or repeatedly after a delay, using a generation number to tell the current
 * arming from earlier ones.
 */
#include "server/CKvWaitableTimer.h"

#include <utility>

void CKvWaitableTimer::Arm(kv::platform::Units100us period, Routine routine,
                           kv::platform::Units100us repeat) {
    std::lock_guard guard(m_mutex);
    m_routine = std::move(routine);
    m_repeat = repeat;
    m_cancelled = false;
    // Each arming carries its own number. If arming 1 is cancelled, the counter moves to 2, and a
    // Fire(1) already under way finds the mismatch and returns.
    const std::uint64_t generation = ++m_generation;
    m_timer.Arm(period, [this, generation] { Fire(generation); });
}

void CKvWaitableTimer::Cancel() {
    std::lock_guard guard(m_mutex);
    m_cancelled = true;
    ++m_generation;
    m_timer.Cancel();
}

bool CKvWaitableTimer::IsArmed() const {
    std::lock_guard guard(m_mutex);
    return !m_cancelled;
}

void CKvWaitableTimer::Fire(std::uint64_t generation) {
    Routine routine;
    {
        std::lock_guard guard(m_mutex);
        if (m_cancelled || generation != m_generation) {
            return;
        }
        // Copied so that it runs outside the lock; the routine can then call Arm or Cancel, which
        // take m_mutex themselves.
        routine = m_routine;
        if (m_repeat.count() > 0) {
            // Re-armed before the routine runs, so the period counts from this due time.
            m_timer.Arm(m_repeat, [this, generation] { Fire(generation); });
        } else {
            m_cancelled = true;
        }
    }
    if (routine) {
        routine();
    }
}
