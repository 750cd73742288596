/*
 * Provides two timers that run on the process's Clock(). WaitableTimer has no thread: it is an
 * armed flag and a due time, which callers compare with the clock. OneShotTimer owns a thread that
 * sleeps until the due time and runs the stored routine there. Both guard their state with a mutex
 * and wait through Clock().WaitUntil, so a test clock can drive them.
 */
#include "kv/platform/Timers.h"

#include <exception>
#include <string>

#include "kv/platform/DebugOutput.h"

namespace kv::platform {

namespace {

TimePoint DueFromNow(Units100us due) {
    // Zero or a negative time means due at once.
    if (due.count() <= 0) {
        return Clock().Now();
    }
    return DeadlineAfter(std::chrono::duration_cast<Duration>(due));
}

// A routine's exception must not end the timer thread (and with it the process).
void RunRoutine(const std::function<void()>& routine) {
    if (!routine) {
        return;
    }
    try {
        routine();
    } catch (const std::exception& e) {
        DebugOutput(std::string("OneShotTimer: routine failed: ") + e.what());
    } catch (...) {
        DebugOutput("OneShotTimer: routine failed");
    }
}

}  // namespace

void WaitableTimer::Set(Units100us due) {
    {
        std::lock_guard guard(m_mutex);
        m_armed = true;
        m_due = DueFromNow(due);
    }
    m_cv.notify_all();
}

void WaitableTimer::Cancel() {
    std::lock_guard guard(m_mutex);
    m_armed = false;
}

bool WaitableTimer::IsSignaled() const {
    std::lock_guard guard(m_mutex);
    return m_armed && Clock().Now() >= m_due;
}

// A timer found due stays armed, so later waits succeed too until Cancel or a new Set.
bool WaitableTimer::Wait(std::uint32_t timeoutMs) {
    const TimePoint limit = DeadlineAfter(timeoutMs);
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Re-read the due time after every wake: Set may have moved it.
        if (m_armed && Clock().Now() >= m_due) {
            return true;
        }
        const TimePoint deadline = m_armed ? std::min(m_due, limit) : limit;
        const TimePoint due = m_due;
        const bool armed = m_armed;
        const WaitEnd end = Clock().WaitUntil(lock, m_cv, deadline, [&] {
            return m_armed != armed || m_due != due;
        });
        if (end == WaitEnd::TimedOut && Clock().Now() >= limit) {
            return m_armed && Clock().Now() >= m_due;
        }
    }
}

OneShotTimer::OneShotTimer() : m_thread([this](std::stop_token stop) { Run(stop); }) {}

OneShotTimer::~OneShotTimer() {
    m_thread.request_stop();
    {
        std::lock_guard guard(m_mutex);
        // Taking the mutex ensures that the thread either sees the stop request in its test or is
        // already waiting when notify_all comes.
        m_armed = false;
    }
    m_cv.notify_all();
    m_thread.join();
}

void OneShotTimer::Arm(Units100us due, std::function<void()> routine) {
    {
        std::lock_guard guard(m_mutex);
        m_armed = true;
        m_due = DueFromNow(due);
        m_routine = std::move(routine);
        ++m_generation;
    }
    m_cv.notify_all();
}

// Does not wait for a routine that has already started.
void OneShotTimer::Cancel() {
    {
        std::lock_guard guard(m_mutex);
        m_armed = false;
        ++m_generation;
    }
    m_cv.notify_all();
}

bool OneShotTimer::IsArmed() const {
    std::lock_guard guard(m_mutex);
    return m_armed;
}

void OneShotTimer::Run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        // The generation reveals a new Arm even when the due time is the same.
        const std::uint64_t generation = m_generation;
        const TimePoint deadline = m_armed ? m_due : TimePoint::max();
        const WaitEnd end = Clock().WaitUntil(
            lock, m_cv, deadline,
            [&] { return stop.stop_requested() || m_generation != generation; },
            /*hold=*/true);
        if (end == WaitEnd::Signaled || !m_armed) {
            continue;
        }
        // Cleared before the routine runs, so that an Arm from inside it is kept. The mutex is
        // released for the call because Arm and Cancel take it.
        m_armed = false;
        std::function<void()> routine = std::move(m_routine);
        lock.unlock();
        RunRoutine(routine);
        lock.lock();
        // The clock stays held until this thread waits again, so a routine that re-arms is
        // served at its own due time.
    }
    // With a FakeTimeSource, a hold left behind would make AdvanceTo wait out its settle limit.
    Clock().ReleaseHold();
}

}  // namespace kv::platform
