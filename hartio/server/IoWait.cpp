#include "server/IoWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <system_error>

#include "kv/platform/RealTime.h"

namespace kv::hartio {

namespace {

using kv::platform::Duration;
using kv::platform::TimePoint;

// On a fake clock the wait is a waiter of the clock at least this often in fake time: the clock
// then moves on only after this thread has looked at its descriptors, so bytes that came in real
// time are seen before fake time passes them by (the clock would otherwise let a reply wait run
// out while the reply sits unread).
constexpr auto kTestClockSlice = std::chrono::milliseconds{20};

// How long a quiet stretch sleeps at a time while a gated test clock stands still.
constexpr auto kStillClockSlice = std::chrono::milliseconds{1};

// The poll set's own entries before the caller's descriptors: the wake-up and its timer.
constexpr nfds_t kOwnEntries = 2;

timespec ToTimespec(Duration d) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(d - seconds);
    return timespec{static_cast<std::time_t>(seconds.count()),
                    static_cast<long>(nanoseconds.count())};
}

}  // namespace

struct IoWait::PollSet {
    std::array<pollfd, kMaxDescriptors + kOwnEntries> entries{};
    nfds_t count = 0;
};

IoWait::IoWait()
    : m_eventFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_timerFd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (m_eventFd < 0 || m_timerFd < 0) {
        const int error = errno;
        for (int fd : {m_eventFd, m_timerFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        throw std::system_error(error, std::generic_category(),
                                m_eventFd < 0 ? "eventfd" : "timerfd");
    }
}

IoWait::~IoWait() {
    ::close(m_timerFd);
    ::close(m_eventFd);
}

void IoWait::WakeAt(TimePoint due) {
    // Compared before any difference is taken: TimePoint::min() is the usual "now".
    const bool now = due == TimePoint::max() || due <= kv::platform::Clock().Now();
    const auto left = now ? std::nullopt : kv::platform::RealTimeUntil(due);
    if (!left || *left <= Duration::zero() || kv::platform::ClockStandsStill()) {
        Wake();
        return;
    }
    // Relative to now: a clock that runs faster than real time gives its own real time left.
    itimerspec when{};
    when.it_value = ToTimespec(*left);
    if (::timerfd_settime(m_timerFd, 0, &when, nullptr) != 0) {
        Wake();
        return;
    }
    m_timerArmed = true;
}

void IoWait::Wake() {
    const std::uint64_t one = 1;
    if (::write(m_eventFd, &one, sizeof one) < 0) {
        // Only a count at its maximum refuses: the descriptor is readable already.
    }
    {
        // The waiting thread has work from now on, even before it has looked. Under the mutex:
        // a look on a test clock that found nothing just before cannot mark it waiting again.
        std::lock_guard guard(m_mutex);
        m_waiting = false;
    }
    m_cv.notify_all();
}

int IoWait::PollOnce(PollSet& set, const Duration* timeout) const {
    if (!timeout) {
        return ::ppoll(set.entries.data(), set.count, nullptr, nullptr);
    }
    const timespec ts = ToTimespec(std::max(*timeout, Duration::zero()));
    return ::ppoll(set.entries.data(), set.count, &ts, nullptr);
}

int IoWait::WaitOnTestClock(PollSet& set, TimePoint deadline) {
    // The predicate polls without blocking; the fake clock looks at it every few milliseconds of
    // real time, and at once when Wake notifies.
    // The look also says whether this thread sleeps: it runs while the thread is still a waiter
    // (or holds the clock), so Waiting() is false before the clock may move on without it.
    int ready = 0;
    const Duration now{0};
    const auto look = [&] {
        ready = PollOnce(set, &now);
        m_waiting = ready == 0;
        return ready != 0;
    };
    auto& clock = kv::platform::Clock();
    std::unique_lock lock(m_mutex);
    for (;;) {
        const TimePoint sliceStart = clock.Now();
        const bool last = deadline - sliceStart <= kTestClockSlice;
        const TimePoint end = last ? deadline : sliceStart + kTestClockSlice;
        // Holding the clock at the end of a slice, so that it does not move on before the next
        // look; the next wait lets go of it.
        const auto how = clock.WaitUntil(lock, m_cv, end, look, /*hold=*/true);
        if (how == kv::platform::WaitEnd::Signaled || last) {
            m_waiting = false;
            clock.ReleaseHold();
            return how == kv::platform::WaitEnd::Signaled ? ready : 0;
        }
    }
}

int IoWait::WaitQuietly(PollSet& set, TimePoint end) {
    PollSet wakeOnly;
    std::copy_n(set.entries.begin(), kOwnEntries, wakeOnly.entries.begin());
    wakeOnly.count = kOwnEntries;
    Duration left = kv::platform::RealTimeUntil(end).value_or(Duration::zero());
    // A test clock that stands still may stand until the bytes are taken (or only until its
    // gate looks again): the caller looks again soon.
    if (kv::platform::ClockStandsStill()) {
        left = std::min<Duration>(left, kStillClockSlice);
    }
    m_waiting = true;
    const int ready = PollOnce(wakeOnly, &left);
    m_waiting = false;
    std::copy_n(wakeOnly.entries.begin(), kOwnEntries, set.entries.begin());
    return ready;
}

IoWait::Result IoWait::Wait(std::span<const int> fds, TimePoint deadline, TimePoint quietUntil) {
    PollSet set;
    set.entries[0] = pollfd{m_eventFd, POLLIN, 0};
    set.entries[1] = pollfd{m_timerFd, POLLIN, 0};
    set.count = kOwnEntries;
    for (std::size_t i = 0; i < fds.size() && i < kMaxDescriptors; ++i) {
        // poll skips negative descriptors, so the indices stay those of `fds`.
        set.entries[set.count++] = pollfd{fds[i], POLLIN, 0};
    }
    auto& clock = kv::platform::Clock();
    for (;;) {
        int ready = 0;
        const TimePoint quietEnd = std::min(quietUntil, deadline);
        if (const auto left = kv::platform::RealTimeUntil(deadline);
            left && set.count > kOwnEntries && clock.Now() < quietEnd) {
            ready = WaitQuietly(set, quietEnd);
            // Once the quiet stretch is over (or the deadline came first) the descriptors are
            // looked at too. A test clock that stands still would never end it: the line it
            // simulates holds the clock until the bytes it sent are taken, so they are looked
            // at now (the port still wakes the wait only once all the bytes asked for are there).
            if (ready == 0) {
                if (kv::platform::ClockStandsStill()) {
                    quietUntil = TimePoint::min();
                }
                continue;
            }
        } else if (left) {
            const bool forever = *left == Duration::max();
            m_waiting = true;
            ready = PollOnce(set, forever ? nullptr : &*left);
            m_waiting = false;
            // The kernel may end its time-out a little before the time source's deadline.
            if (ready == 0 && clock.Now() < deadline) {
                continue;
            }
        } else {
            ready = WaitOnTestClock(set, deadline);
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "IO wait");
        }
        return Collect(set, ready);
    }
}

IoWait::Result IoWait::Collect(const PollSet& set, int ready) {
    Result result;
    // A wait that ends for whatever reason leaves its owner to look at all its work again: a
    // wake-up still set for later would only make it look once more. Setting the timer anew
    // also uses up an expiry it has had.
    const bool timerFired = (set.entries[1].revents & POLLIN) != 0;
    if (m_timerArmed.exchange(false) || timerFired) {
        const itimerspec off{};
        (void)::timerfd_settime(m_timerFd, 0, &off, nullptr);
    }
    if (ready == 0) {
        result.timedOut = true;
        return result;
    }
    std::uint64_t count = 0;
    if ((set.entries[0].revents & POLLIN) != 0 &&
        ::read(m_eventFd, &count, sizeof count) == sizeof count) {
        result.woken = true;
    }
    result.woken = result.woken || timerFired;
    for (nfds_t i = kOwnEntries; i < set.count; ++i) {
        const short events = set.entries[i].revents;
        const std::uint32_t bit = 1u << (i - kOwnEntries);
        if ((events & POLLIN) != 0) {
            result.readable |= bit;
        }
        if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            result.failed |= bit;
        }
    }
    return result;
}

}  // namespace kv::hartio
