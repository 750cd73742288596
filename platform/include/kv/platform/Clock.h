#pragma once
// The one time source of the suite. Every clock reading, sleep and timed wait goes through it,
// so tests can replace the system clock with a fake one (time moves only when the test advances
// it; due waits and timers fire in order) or a fast one (real time, scaled).
//
// Install a replacement before starting the threads that use it (ScopedTimeSource).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kv::platform {

using TimePoint = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;
// Bus timings and timer due times count in steps of 100 µs.
using Units100us = std::chrono::duration<std::int64_t, std::ratio<1, 10000>>;

// A timeout given as a count of milliseconds; kInfinite waits without limit.
constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

enum class WaitEnd { Signaled, TimedOut };

class TimeSource {
public:
    virtual ~TimeSource() = default;

    virtual TimePoint Now() const = 0;
    virtual std::chrono::system_clock::time_point WallNow() const = 0;

    // Waits on cv (lock held on entry and on return) until pred() holds or the deadline passes.
    // TimePoint::max() waits without limit. With hold set, a wait that times out keeps a fake
    // clock from moving on until this thread waits again or calls ReleaseHold(): a timer thread
    // uses this to run its routine, and to re-arm, at exactly its due time.
    virtual WaitEnd WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                              TimePoint deadline, const std::function<bool()>& pred,
                              bool hold = false) = 0;
    virtual void ReleaseHold() {}

    void SleepUntil(TimePoint deadline);
    void SleepFor(Duration d) { SleepUntil(Now() + d); }
};

// The time source in force (the system clock unless a test installed another).
TimeSource& Clock();

// Installs a time source for its lifetime and restores the previous one afterwards.
class ScopedTimeSource {
public:
    explicit ScopedTimeSource(TimeSource& source);
    ~ScopedTimeSource();
    ScopedTimeSource(const ScopedTimeSource&) = delete;
    ScopedTimeSource& operator=(const ScopedTimeSource&) = delete;

private:
    TimeSource* m_previous;
};

// A deadline for a timeout counted in milliseconds (kInfinite gives TimePoint::max()).
TimePoint DeadlineAfter(std::uint32_t timeoutMs);
TimePoint DeadlineAfter(Duration timeout);

// Milliseconds since an arbitrary start, wrapping like a 32-bit tick counter.
std::uint32_t GetTickCount();
void Sleep(std::uint32_t ms);
void Sleep(Duration d);

// Local calendar time with milliseconds, for log stamps and file names.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    int dayOfWeek = 0;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};
LocalTime GetLocalTime();

}  // namespace kv::platform
