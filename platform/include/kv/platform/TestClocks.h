#pragma once
// Replacement time sources for tests.

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "kv/platform/Clock.h"

namespace kv::platform {

// Time stands still until Advance. Advance moves through the deadlines of the waits that are
// due on the way, one after the other, and lets each woken waiter (and a timer routine that
// holds the clock) finish before moving on, so events happen in the order of their due times.
class FakeTimeSource final : public TimeSource {
public:
    FakeTimeSource();

    TimePoint Now() const override;
    std::chrono::system_clock::time_point WallNow() const override;
    WaitEnd WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      TimePoint deadline, const std::function<bool()>& pred,
                      bool hold = false) override;
    void ReleaseHold() override;

    void Advance(Duration d);
    void AdvanceTo(TimePoint t);
    // Waits (in real time, bounded) until at least n waits with a deadline are pending; lets a
    // test start a thread and advance once that thread is waiting.
    bool WaitForWaiters(std::size_t n, std::chrono::milliseconds realLimit = std::chrono::seconds{5});
    std::size_t PendingWaiters() const;
    // The earliest deadline of the pending waits; TimePoint::max() when none waits.
    TimePoint NextDeadline() const;

private:
    struct Waiter {
        TimePoint deadline;
        std::condition_variable* cv;
        bool woken = false;
    };
    bool Settled() const;  // m_mutex held
    void NotifyDue() const;  // m_mutex held

    mutable std::mutex m_mutex;  // guards m_now, m_waiters, m_holders
    std::condition_variable m_changed;
    TimePoint m_now;
    std::chrono::system_clock::time_point m_wallStart;
    TimePoint m_start;
    std::list<Waiter> m_waiters;
    std::set<std::thread::id> m_holders;  // threads whose timed-out wait holds the clock
};

// Real time running `factor` times faster: a 20 s wait takes 20 s / factor. SetFactor changes
// the rate from now on (time never jumps); a test raises it once nothing that could answer is
// left, so the remaining time-outs pass quickly without hurrying exchanges that do get answers.
class FastTimeSource final : public TimeSource {
public:
    explicit FastTimeSource(double factor);

    TimePoint Now() const override;
    std::chrono::system_clock::time_point WallNow() const override;
    WaitEnd WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      TimePoint deadline, const std::function<bool()>& pred,
                      bool hold = false) override;
    // The real time that passes until this clock reaches `deadline` at the present rate.
    Duration RealTimeUntil(TimePoint deadline) const;
    void SetFactor(double factor);
    double Factor() const;

private:
    struct Rate {
        double factor;
        std::chrono::steady_clock::time_point realStart;  // when the rate was set
        TimePoint start;                                  // this clock's time then
    };
    Rate CurrentRate() const;
    static TimePoint At(const Rate& rate, std::chrono::steady_clock::time_point real);

    mutable std::mutex m_mutex;  // guards m_rate
    Rate m_rate;
    TimePoint m_origin;
    std::chrono::system_clock::time_point m_wallStart;
};

}  // namespace kv::platform
