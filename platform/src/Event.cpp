/*
 * A waitable flag in manual-reset and auto-reset forms, whose waits go through Clock() and so
 * follow the installed time source.
 */
#include "kv/platform/Event.h"

namespace kv::platform {

Event::Event(Kind kind, bool initiallySet) : m_manual(kind == Kind::ManualReset), m_set(initiallySet) {}

void Event::Set() {
    {
        std::lock_guard guard(m_mutex);
        m_set = true;
    }
    // A manual event stays set for every waiter; an automatic one releases a single waiter, so
    // waking more would be wasted.
    if (m_manual) {
        m_cv.notify_all();
    } else {
        m_cv.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard guard(m_mutex);
    m_set = false;
}

bool Event::IsSet() const {
    std::lock_guard guard(m_mutex);
    return m_set;
}

bool Event::Wait(std::uint32_t timeoutMs) { return WaitUntil(DeadlineAfter(timeoutMs)); }

bool Event::WaitUntil(TimePoint deadline) {
    std::unique_lock lock(m_mutex);
    const WaitEnd end = Clock().WaitUntil(lock, m_cv, deadline, [this] { return m_set; });
    if (end == WaitEnd::TimedOut) {
        return false;
    }
    // Still under the lock the wait returned with, so no second waiter can take the same signal.
    if (!m_manual) {
        m_set = false;
    }
    return true;
}

}  // namespace kv::platform
