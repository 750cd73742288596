/*
 * Routes the program's clock reads, sleeps and timed waits through one replaceable time source.
 * Clock() picks the installed source, or the system one when none is installed, and the free
 * functions ask it on each call, so replacing the source changes them all at once. A deadline of
 * TimePoint::max() stands for waiting without a limit, and both DeadlineAfter forms produce it.
 */
#include "kv/platform/Clock.h"

#include <atomic>
#include <ctime>

namespace kv::platform {

namespace {

class SystemTimeSource final : public TimeSource {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point WallNow() const override {
        return std::chrono::system_clock::now();
    }
    WaitEnd WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      TimePoint deadline, const std::function<bool()>& pred, bool) override {
        if (deadline == TimePoint::max()) {
            cv.wait(lock, pred);
            return WaitEnd::Signaled;
        }
        return cv.wait_until(lock, deadline, pred) ? WaitEnd::Signaled : WaitEnd::TimedOut;
    }
};

SystemTimeSource& SystemClock() {
    static SystemTimeSource clock;
    return clock;
}

// Null means the system clock. The pointer does not own its source, which must outlive the
// ScopedTimeSource that installed it.
std::atomic<TimeSource*> g_current{nullptr};

}  // namespace

void TimeSource::SleepUntil(TimePoint deadline) {
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock lock(mutex);
    // The predicate is never true, so a spurious wake-up goes back to waiting and only the
    // deadline ends the sleep.
    WaitUntil(lock, cv, deadline, [] { return false; });
}

TimeSource& Clock() {
    TimeSource* current = g_current.load(std::memory_order_acquire);
    return current ? *current : SystemClock();
}

// Remembers the source it replaces, so nested scopes must end in reverse order for each to put
// back the right one.
ScopedTimeSource::ScopedTimeSource(TimeSource& source)
    : m_previous(g_current.exchange(&source, std::memory_order_acq_rel)) {}

ScopedTimeSource::~ScopedTimeSource() { g_current.store(m_previous, std::memory_order_release); }

TimePoint DeadlineAfter(std::uint32_t timeoutMs) {
    if (timeoutMs == kInfinite) {
        return TimePoint::max();
    }
    return Clock().Now() + std::chrono::milliseconds{timeoutMs};
}

TimePoint DeadlineAfter(Duration timeout) {
    const TimePoint now = Clock().Now();
    // Compares with the room left instead of adding first: now + timeout could overflow for a huge
    // timeout.
    if (timeout >= TimePoint::max() - now) {
        return TimePoint::max();
    }
    return now + timeout;
}

std::uint32_t GetTickCount() {
    const auto since = Clock().Now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps to 0 after 4294967295 ms, about 49.7
    // days.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void Sleep(std::uint32_t ms) {
    if (ms == kInfinite) {
        Clock().SleepUntil(TimePoint::max());
        return;
    }
    Clock().SleepFor(std::chrono::milliseconds{ms});
}

void Sleep(Duration d) { Clock().SleepFor(d); }

LocalTime GetLocalTime() {
    const auto now = Clock().WallNow();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        now - std::chrono::system_clock::from_time_t(seconds))
                        .count();
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.dayOfWeek = parts.tm_wday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.milliseconds = static_cast<int>(ms);
    return t;
}

}  // namespace kv::platform
