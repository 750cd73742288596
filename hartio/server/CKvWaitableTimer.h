#pragma once
// A waitable timer whose completion routine always runs on the timer's own thread, at its due
// time on the platform time source. Arming replaces a pending arming; a routine of a replaced or
// cancelled arming never runs. With a repeat period the routine runs again every period until
// the timer is cancelled or armed anew. The destructor cancels and waits for a running routine.

#include <cstdint>
#include <functional>
#include <mutex>

#include "kv/platform/Clock.h"
#include "kv/platform/Timers.h"

class CKvWaitableTimer {
public:
    using Routine = std::function<void()>;

    CKvWaitableTimer() = default;
    CKvWaitableTimer(const CKvWaitableTimer&) = delete;
    CKvWaitableTimer& operator=(const CKvWaitableTimer&) = delete;

    // Due `period` ahead (units of 100 µs); a repeat period of zero runs the routine once.
    void Arm(kv::platform::Units100us period, Routine routine,
             kv::platform::Units100us repeat = kv::platform::Units100us{0});
    void Cancel();
    // True while an arming has not yet run (or, repeating, until it is cancelled).
    bool IsArmed() const;

private:
    void Fire(std::uint64_t generation);

    mutable std::mutex m_mutex;  // guards m_routine, m_repeat, m_cancelled, m_generation
    Routine m_routine;
    kv::platform::Units100us m_repeat{0};
    bool m_cancelled = true;
    std::uint64_t m_generation = 0;
    kv::platform::OneShotTimer m_timer;  // last member: its thread calls Fire until it is gone
};
