#pragma once
// The timed waits one thread makes on the clock in force, recorded: a test bounds the pauses a
// program waits on its clock by what it asked the clock for, instead of by the time that passed
// between two requests on the line, which a loaded machine stretches.
//
// A wait's length counts from the thread's last reading of the clock, where a sleep or a time-out
// takes its deadline from: a sleep of 500 ms records 500 ms exactly, however long a loaded machine
// keeps the thread between reading the clock and starting to wait.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "kv/platform/Clock.h"
#include "kv/platform/RealTime.h"

namespace kv::appkit::test {

// Installed over the clock in force for its lifetime; every other thread's waits go on to that
// clock unrecorded, and the real time of a wait is that clock's (kv::platform::RealTimeUntil).
// Every thread that looks at the clock reaches it: it goes only after the threads that may wait
// on the clock have ended (a fixture that keeps one stops its line first).
class RecordedClockWaits final : public kv::platform::ForwardingTimeSource {
public:
    struct Wait {
        kv::platform::Duration length;  // from the wait's start to its deadline
        bool timedOut = false;
        std::size_t mark = 0;  // what the test's mark gave at the wait's start
    };

    // Records the waits of the constructing thread, each with `mark()` at its start.
    explicit RecordedClockWaits(std::function<std::size_t()> mark)
        : m_inner(kv::platform::Clock()), m_mark(std::move(mark)) {}
    RecordedClockWaits(const RecordedClockWaits&) = delete;
    RecordedClockWaits& operator=(const RecordedClockWaits&) = delete;

    const kv::platform::TimeSource& Inner() const override { return m_inner; }
    kv::platform::TimePoint Now() const override {
        const kv::platform::TimePoint now = m_inner.Now();
        if (std::this_thread::get_id() == m_thread) {
            m_lastRead = now;
        }
        return now;
    }
    std::chrono::system_clock::time_point WallNow() const override { return m_inner.WallNow(); }
    kv::platform::WaitEnd WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                    kv::platform::TimePoint deadline,
                                    const std::function<bool()>& pred, bool hold) override {
        if (std::this_thread::get_id() != m_thread || deadline == kv::platform::TimePoint::max()) {
            return m_inner.WaitUntil(lock, cv, deadline, pred, hold);
        }
        Wait wait{deadline - m_lastRead.value_or(m_inner.Now()), false, m_mark()};
        const kv::platform::WaitEnd end = m_inner.WaitUntil(lock, cv, deadline, pred, hold);
        wait.timedOut = end == kv::platform::WaitEnd::TimedOut;
        m_waits.push_back(wait);
        return end;
    }
    void ReleaseHold() override { m_inner.ReleaseHold(); }

    // The time the recorded waits that timed out asked for, of those started at `mark`.
    kv::platform::Duration WaitedAt(std::size_t mark) const {
        kv::platform::Duration sum{};
        for (const Wait& wait : m_waits) {
            if (wait.timedOut && wait.mark == mark) {
                sum += wait.length;
            }
        }
        return sum;
    }

private:
    kv::platform::TimeSource& m_inner;
    const std::thread::id m_thread = std::this_thread::get_id();
    std::function<std::size_t()> m_mark;
    std::vector<Wait> m_waits;
    // The recorded thread's last reading of the clock (only that thread touches it).
    mutable std::optional<kv::platform::TimePoint> m_lastRead;
    kv::platform::ScopedTimeSource m_inForce{*this};  // last: installed once the rest is set
};

}  // namespace kv::appkit::test
