#include "kv/platform/GatedTimeSource.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kv::platform {

namespace {

using RealClock = std::chrono::steady_clock;

// How often the driver looks at the gate, and how often a wait looks at the clock again (a raised
// rate or a stop that ends also changes waits already under way).
constexpr auto kLookEvery = std::chrono::milliseconds{1};
// While the gate owes nothing (the line is quiet) the driver looks less often: each look is a
// wake-up of its thread, and a line test spends most of its time quiet. What the longer sleep
// risks is a request that comes in just after a look: the clock runs on unstopped until the next
// one, so the sleep is kept to this much of the clock's time (at least kLookEvery of real time)
// and well short of kLead, which bounds a late driver as before.
constexpr auto kQuietClockRun = std::chrono::milliseconds{20};
constexpr auto kQuietLookLongest = std::chrono::milliseconds{4};
static_assert(kQuietLookLongest < GatedTimeSource::kLead);
constexpr auto kWaitSlice = std::chrono::milliseconds{20};
// The shortest real wait while the clock stands short of a deadline, so that a waiter at a stop
// sleeps instead of spinning.
constexpr auto kStoppedSlice = std::chrono::milliseconds{1};

Duration Scaled(RealClock::duration real, double factor) {
    return std::chrono::duration_cast<Duration>(real * factor);
}

}  // namespace

GatedTimeSource::GatedTimeSource(double factor, std::chrono::milliseconds stopLimit)
    : m_rate{factor, RealClock::now(), {}},
      m_wallStart(std::chrono::system_clock::now()),
      m_stopLimit(stopLimit) {
    m_rate.start = m_rate.realStart;
    m_origin = m_rate.start;
}

GatedTimeSource::~GatedTimeSource() {
    m_driver.request_stop();
    if (m_driver.joinable()) {
        m_driver.join();
    }
}

TimePoint GatedTimeSource::At(RealClock::time_point real, bool* stopped) const {
    const TimePoint free = m_rate.start + Scaled(real - m_rate.realStart, m_rate.factor);
    if (stopped != nullptr) {
        *stopped = free >= m_ceiling;
    }
    return std::min(free, m_ceiling);
}

TimePoint GatedTimeSource::Anchor(RealClock::time_point real) {
    const TimePoint now = At(real);
    m_rate.realStart = real;
    m_rate.start = now;
    return now;
}

TimePoint GatedTimeSource::Now() const {
    const std::lock_guard lock(m_mutex);
    return At(RealClock::now());
}

std::chrono::system_clock::time_point GatedTimeSource::WallNow() const {
    return m_wallStart +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(Now() - m_origin);
}

void GatedTimeSource::SetFactor(double factor) {
    const std::lock_guard lock(m_mutex);
    Anchor(RealClock::now());
    m_rate.factor = factor;
}

double GatedTimeSource::Factor() const {
    const std::lock_guard lock(m_mutex);
    return m_rate.factor;
}

void GatedTimeSource::SetGate(Gate gate) {
    m_driver.request_stop();
    if (m_driver.joinable()) {
        m_driver.join();
    }
    m_driver = std::jthread();
    m_gate = std::move(gate);
    m_stopSince.reset();
    m_stopGivenUp = false;
    {
        const std::lock_guard lock(m_mutex);
        Anchor(RealClock::now());
        m_ceiling = TimePoint::max();
    }
    if (m_gate) {
        Look();  // the clock is under the gate before this returns
        m_driver = std::jthread([this](std::stop_token stop) { Drive(stop); });
    }
}

void GatedTimeSource::Drive(const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
        const auto next = Look();
        std::unique_lock lock(mutex);
        wake.wait_for(lock, stop, next, [] { return false; });
    }
}

RealClock::duration GatedTimeSource::Look() {
    // The gate runs without m_mutex: it may read the clock itself.
    const TimePoint gate = m_gate();
    const auto real = RealClock::now();
    const std::lock_guard lock(m_mutex);
    const TimePoint now = Anchor(real);
    if (gate > now) {
        m_stopSince.reset();
        m_stopGivenUp = false;
    } else if (!m_stopSince) {
        m_stopSince = real;
    } else if (!m_stopGivenUp && real - *m_stopSince >= m_stopLimit) {
        m_stopGivenUp = true;
        // A test that fails after this saw a wait run out only because the line's side did not
        // get its turn in time (or owes for good): said where the test's output shows it.
        std::fprintf(stderr, "gated clock: a stop held for %lld ms of real time was given up\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(m_stopLimit)
                             .count()));
    }
    const TimePoint lead = now + Scaled(kLead, m_rate.factor);
    m_ceiling = m_stopGivenUp ? lead : std::max(now, std::min(lead, gate));
    return LookInterval(gate == TimePoint::max(), m_rate.factor);
}

RealClock::duration GatedTimeSource::LookInterval(bool gateOpen, double factor) {
    if (!gateOpen || !(factor > 0.0)) {
        return kLookEvery;
    }
    const double quiet = std::chrono::duration<double, std::nano>(kQuietClockRun).count() / factor;
    const double longest = std::chrono::duration<double, std::nano>(kQuietLookLongest).count();
    return std::max<RealClock::duration>(
        kLookEvery, std::chrono::duration_cast<RealClock::duration>(
                        std::chrono::duration<double, std::nano>(std::min(quiet, longest))));
}

WaitEnd GatedTimeSource::WaitUntil(std::unique_lock<std::mutex>& lock,
                                   std::condition_variable& cv, TimePoint deadline,
                                   const std::function<bool()>& pred, bool) {
    if (deadline == TimePoint::max()) {
        cv.wait(lock, pred);
        return WaitEnd::Signaled;
    }
    while (!pred()) {
        const auto left = RealTimeUntil(deadline);
        if (left <= Duration::zero()) {
            return WaitEnd::TimedOut;
        }
        cv.wait_for(lock, std::min<Duration>(left, kWaitSlice));
    }
    return WaitEnd::Signaled;
}

bool GatedTimeSource::Stopped() const {
    const std::lock_guard guard(m_mutex);
    bool stopped = false;
    At(RealClock::now(), &stopped);
    return stopped;
}

Duration GatedTimeSource::RealTimeUntil(TimePoint deadline) const {
    if (deadline == TimePoint::max()) {
        return Duration::max();
    }
    const std::lock_guard guard(m_mutex);
    bool stopped = false;
    const TimePoint now = At(RealClock::now(), &stopped);
    if (now >= deadline) {
        return deadline - now;  // zero or less
    }
    const auto left = std::chrono::duration_cast<Duration>((deadline - now) / m_rate.factor);
    return stopped ? std::max<Duration>(left, kStoppedSlice) : left;
}

}  // namespace kv::platform
