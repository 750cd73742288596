#pragma once
// Timers on the platform time source. Due times count in steps of 100 µs.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "kv/platform/Clock.h"

namespace kv::platform {

// A manual-reset waitable timer: signalled from its due time until it is set again or cancelled.
class WaitableTimer {
public:
    WaitableTimer() = default;
    WaitableTimer(const WaitableTimer&) = delete;
    WaitableTimer& operator=(const WaitableTimer&) = delete;

    // Arms the timer `due` ahead of now; a due time of zero or less signals at once.
    void Set(Units100us due);
    void Cancel();
    bool IsSignaled() const;
    [[nodiscard]] bool Wait(std::uint32_t timeoutMs = kInfinite);

private:
    mutable std::mutex m_mutex;  // guards m_armed, m_due
    std::condition_variable m_cv;
    bool m_armed = false;
    TimePoint m_due{};
};

// A one-shot timer whose routine runs on the timer's own thread at the due time. Arming again
// replaces the pending due time and routine; Cancel drops them. The destructor cancels and
// joins the thread, so the routine never runs after it.
class OneShotTimer {
public:
    OneShotTimer();
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    void Arm(Units100us due, std::function<void()> routine);
    void Cancel();
    bool IsArmed() const;

private:
    void Run(std::stop_token stop);

    mutable std::mutex m_mutex;  // guards m_armed, m_due, m_routine, m_generation
    std::condition_variable m_cv;
    bool m_armed = false;
    TimePoint m_due{};
    std::function<void()> m_routine;
    std::uint64_t m_generation = 0;
    std::jthread m_thread;  // last member: starts after the state above exists
};

}  // namespace kv::platform
