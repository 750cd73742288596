#include "kv/platform/TestClocks.h"

#include <algorithm>

namespace kv::platform {

namespace {

// A waiter re-checks this often in real time, so a notification that arrives between its check
// and its wait (the clock cannot take the waiter's own lock) costs at most this much.
constexpr auto kFakeWaitSlice = std::chrono::milliseconds{2};
// A woken waiter that does not come back within this real time is left behind, so a test never
// hangs on a thread that stopped waiting for good.
constexpr auto kSettleLimit = std::chrono::seconds{5};

}  // namespace

FakeTimeSource::FakeTimeSource()
    : m_now(TimePoint{} + std::chrono::hours{24}),
      m_wallStart(std::chrono::system_clock::now()),
      m_start(m_now) {}

TimePoint FakeTimeSource::Now() const {
    std::lock_guard guard(m_mutex);
    return m_now;
}

std::chrono::system_clock::time_point FakeTimeSource::WallNow() const {
    std::lock_guard guard(m_mutex);
    return m_wallStart +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(m_now - m_start);
}

WaitEnd FakeTimeSource::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                  TimePoint deadline, const std::function<bool()>& pred,
                                  bool hold) {
    // pred() runs without m_mutex: it may read the clock itself.
    const auto self = std::this_thread::get_id();
    bool ready = pred();
    std::list<Waiter>::iterator me;
    {
        std::lock_guard guard(m_mutex);
        // Entering a wait ends this thread's hold; registering happens at the same moment, so
        // the clock never sees the thread as neither busy nor waiting.
        m_holders.erase(self);
        m_changed.notify_all();
        if (ready) {
            return WaitEnd::Signaled;
        }
        if (m_now >= deadline) {
            if (hold) {
                m_holders.insert(self);
            }
            return WaitEnd::TimedOut;
        }
        if (deadline != TimePoint::max()) {
            me = m_waiters.insert(m_waiters.end(), Waiter{deadline, &cv});
        }
    }
    if (deadline == TimePoint::max()) {
        cv.wait(lock, pred);  // no time event can end this wait
        return WaitEnd::Signaled;
    }
    for (;;) {
        cv.wait_for(lock, kFakeWaitSlice);
        ready = pred();
        std::lock_guard guard(m_mutex);
        if (ready || m_now >= deadline) {
            m_waiters.erase(me);
            if (!ready && hold) {
                m_holders.insert(self);
            }
            m_changed.notify_all();
            return ready ? WaitEnd::Signaled : WaitEnd::TimedOut;
        }
    }
}

void FakeTimeSource::ReleaseHold() {
    std::lock_guard guard(m_mutex);
    if (m_holders.erase(std::this_thread::get_id()) != 0) {
        m_changed.notify_all();
    }
}

void FakeTimeSource::Advance(Duration d) { AdvanceTo(Now() + d); }

bool FakeTimeSource::Settled() const {
    return m_holders.empty() && std::none_of(m_waiters.begin(), m_waiters.end(),
                                             [this](const Waiter& w) { return w.deadline <= m_now; });
}

void FakeTimeSource::NotifyDue() const {
    for (const Waiter& w : m_waiters) {
        if (w.deadline <= m_now) {
            w.cv->notify_all();
        }
    }
}

void FakeTimeSource::AdvanceTo(TimePoint target) {
    std::unique_lock guard(m_mutex);
    for (;;) {
        m_changed.wait_for(guard, kSettleLimit, [this] { return Settled(); });
        if (m_now >= target) {
            return;
        }
        TimePoint next = target;
        for (const Waiter& w : m_waiters) {
            next = std::min(next, std::max(w.deadline, m_now));
        }
        m_now = next;
        NotifyDue();
    }
}

bool FakeTimeSource::WaitForWaiters(std::size_t n, std::chrono::milliseconds realLimit) {
    std::unique_lock guard(m_mutex);
    return m_changed.wait_for(guard, realLimit, [&] {
        return static_cast<std::size_t>(std::count_if(
                   m_waiters.begin(), m_waiters.end(),
                   [](const Waiter& w) { return w.deadline != TimePoint::max(); })) >= n;
    });
}

std::size_t FakeTimeSource::PendingWaiters() const {
    std::lock_guard guard(m_mutex);
    return m_waiters.size();
}

TimePoint FakeTimeSource::NextDeadline() const {
    std::lock_guard guard(m_mutex);
    TimePoint next = TimePoint::max();
    for (const Waiter& w : m_waiters) {
        next = std::min(next, w.deadline);
    }
    return next;
}

FastTimeSource::FastTimeSource(double factor)
    : m_rate{factor, std::chrono::steady_clock::now(), {}},
      m_wallStart(std::chrono::system_clock::now()) {
    m_rate.start = m_rate.realStart;
    m_origin = m_rate.start;
}

FastTimeSource::Rate FastTimeSource::CurrentRate() const {
    const std::lock_guard lock(m_mutex);
    return m_rate;
}

TimePoint FastTimeSource::At(const Rate& rate, std::chrono::steady_clock::time_point real) {
    return rate.start + std::chrono::duration_cast<Duration>((real - rate.realStart) * rate.factor);
}

TimePoint FastTimeSource::Now() const {
    return At(CurrentRate(), std::chrono::steady_clock::now());
}

std::chrono::system_clock::time_point FastTimeSource::WallNow() const {
    return m_wallStart +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(Now() - m_origin);
}

void FastTimeSource::SetFactor(double factor) {
    const std::lock_guard lock(m_mutex);
    const auto real = std::chrono::steady_clock::now();
    m_rate = {factor, real, At(m_rate, real)};
}

double FastTimeSource::Factor() const {
    return CurrentRate().factor;
}

WaitEnd FastTimeSource::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                  TimePoint deadline, const std::function<bool()>& pred, bool) {
    if (deadline == TimePoint::max()) {
        cv.wait(lock, pred);
        return WaitEnd::Signaled;
    }
    // The wait looks at the rate again now and then, so a raised rate also shortens waits that
    // are already under way.
    constexpr auto kRateCheck = std::chrono::milliseconds{20};
    while (!pred()) {
        const auto now = std::chrono::steady_clock::now();
        const Rate rate = CurrentRate();
        if (At(rate, now) >= deadline) {
            return WaitEnd::TimedOut;
        }
        const auto realDeadline = rate.realStart + std::chrono::duration_cast<Duration>(
                                                       (deadline - rate.start) / rate.factor);
        cv.wait_until(lock, std::min(realDeadline, now + kRateCheck));
    }
    return WaitEnd::Signaled;
}

Duration FastTimeSource::RealTimeUntil(TimePoint deadline) const {
    if (deadline == TimePoint::max()) {
        return Duration::max();
    }
    return std::chrono::duration_cast<Duration>((deadline - Now()) / CurrentRate().factor);
}

}  // namespace kv::platform
