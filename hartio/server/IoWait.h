#pragma once
// What the server's IO thread sleeps on: its descriptors becoming readable, a wake-up from
// another thread and a deadline on the platform time source, all in one poll. A wake-up is the
// count of an eventfd: one that comes while nobody waits is kept and ends the next wait at once,
// so a request posted between the IO thread's last look and its wait is never lost. A wake-up
// may also be set for a later time (a timer descriptor in the same poll), for work that has
// nothing to do before then: the thread then wakes once, when it is due, not at once only to
// sleep again.
//
// Wake may be called from any thread; Wait by one thread at a time (the IO thread).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

#include "kv/platform/Clock.h"

namespace kv::hartio {

class IoWait {
public:
    // At most this many descriptors besides the wake-up's own.
    static constexpr std::size_t kMaxDescriptors = 3;

    // What ended a wait; more than one may hold.
    struct Result {
        bool woken = false;          // Wake was called (and the wake-up is used up)
        bool timedOut = false;       // the deadline came first
        std::uint32_t readable = 0;  // bit i: fds[i] has data
        std::uint32_t failed = 0;    // bit i: fds[i] reported a hang-up or an error
    };

    // Throws std::system_error when the system gives no eventfd.
    IoWait();
    ~IoWait();
    IoWait(const IoWait&) = delete;
    IoWait& operator=(const IoWait&) = delete;

    void Wake();
    // A wake-up at `due` of the time source in force: on a clock that runs with real time the
    // wait sleeps on until then (a later WakeAt replaces it; a wait that ends sooner for any
    // reason drops it); a due time passed or TimePoint::max(), a fake clock or a gated one that
    // stands still wake now, as Wake does.
    void WakeAt(kv::platform::TimePoint due);
    // Waits until one of `fds` (negative entries are skipped) is readable or failed, Wake is
    // called, or `deadline` passes (TimePoint::max(): no deadline). A deadline already passed
    // still reports what is ready now, without blocking.
    // Before `quietUntil` only a wake-up ends the wait on the real clock: the descriptors are
    // looked at from then on (what they carry cannot be complete before). A fake test clock
    // looks at them all along, which costs no wake-up there; a gated one that stands still ends
    // the stretch (the line it gates is waiting for its bytes to be taken).
    Result Wait(std::span<const int> fds, kv::platform::TimePoint deadline,
                kv::platform::TimePoint quietUntil = kv::platform::TimePoint::min());
    // True while Wait sleeps with nothing ready. On a fake clock it turns false while the
    // waiting thread still keeps the clock from moving on (a waiter or a holder of it), so a
    // test that moves the clock only while this holds never moves it past work the thread has
    // been woken for but not yet taken up.
    bool Waiting() const { return m_waiting; }

private:
    struct PollSet;
    int PollOnce(PollSet& set, const kv::platform::Duration* timeout) const;
    // Sleeps on the wake-up alone until `end` (real clock); its result stands in `set`'s entry.
    int WaitQuietly(PollSet& set, kv::platform::TimePoint end);
    int WaitOnTestClock(PollSet& set, kv::platform::TimePoint deadline);
    Result Collect(const PollSet& set, int ready);

    int m_eventFd = -1;
    int m_timerFd = -1;  // WakeAt's timer
    std::atomic<bool> m_timerArmed{false};
    std::atomic<bool> m_waiting{false};
    // A clock that does not follow real time waits on this pair; Wake notifies it after the
    // eventfd's count went up, so that wait never misses the wake-up.
    std::mutex m_mutex;  // pairs that wait with Wake; guards m_waiting's changes on that path
    std::condition_variable m_cv;
};

}  // namespace kv::hartio
