/*
 * Checks sleeps, events, timers and scoped clocks against time that the tests control. Where a
 * fake clock is used with a wait on another thread, the case first blocks until that wait is
 * registered with the clock and only then advances it, because a wait that began after the jump
 * would count from the later time. Futures are polled in real time, which the fake clock does not
 * touch. Other cases scale real time by a factor, change that factor while a wait runs, or check
 * that scope guards put back the source or rate they found.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kv/platform/Clock.h"
#include "kv/platform/Event.h"
#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/ScopedClockRate.h"
#include "kv/platform/TestClocks.h"
#include "kv/platform/Timers.h"

namespace kv::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Collects what happened, and at which fake time, from several threads.
class Journal {
public:
    explicit Journal(const TimeSource& clock) : m_clock(clock), m_start(clock.Now()) {}
    void Note(const std::string& what) {
        // The clock is read under the same lock that appends, so the order of the entries agrees
        // with the times written in them.
        std::lock_guard guard(m_mutex);
        m_entries.push_back(what + "@" + std::to_string(Elapsed().count()) + "us");
    }
    std::vector<std::string> Entries() {
        // Returns a copy, so the caller can compare it without holding the lock.
        std::lock_guard guard(m_mutex);
        return m_entries;
    }

private:
    std::chrono::microseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(m_clock.Now() - m_start);
    }
    const TimeSource& m_clock;
    TimePoint m_start;
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class FakeClockTest : public ::testing::Test {
protected:
    // Must stay above m_scope: members are destroyed in reverse order, so the scope lets go of
    // this clock while it still exists.
    FakeTimeSource m_clock;
    ScopedTimeSource m_scope{m_clock};
};

TEST_F(FakeClockTest, LongWaitAndSubMillisecondTimerRunInOrderAtTheirDueTimes) {
    Journal journal(m_clock);
    Event never(Event::Kind::ManualReset);
    // Nothing sets the event, so this wait can end only by its timeout of 20000 ms on the fake
    // clock.
    std::thread waiter([&] {
        const bool set = never.Wait(20000);
        journal.Note(set ? "event" : "timeout");
    });
    OneShotTimer timer;
    timer.Arm(Units100us{9975}, [&] { journal.Note("timer"); });
    // Two waits must be pending, the event's and the timer's. Were the clock advanced earlier, the
    // thread could start its 20 s after the jump and never reach its end.
    ASSERT_TRUE(m_clock.WaitForWaiters(2));

    // The clock stops at 20 s, so the waiter's own reading of it is exact too.
    m_clock.Advance(seconds{20});
    waiter.join();

    // 9975 units of 100 us are 997500 us, a due time with half a millisecond in it, so rounding to
    // whole milliseconds would show here.
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::string>{"timer@997500us", "timeout@20000000us"}));
}

TEST_F(FakeClockTest, TimeStandsStillUntilAdvanced) {
    const TimePoint before = m_clock.Now();
    const std::uint32_t ticks = GetTickCount();
    m_clock.Advance(milliseconds{1500});
    EXPECT_EQ(m_clock.Now() - before, milliseconds{1500});
    // The unsigned difference stays right even if the 32-bit tick count wraps between the two
    // readings.
    EXPECT_EQ(GetTickCount() - ticks, 1500u);
}

TEST_F(FakeClockTest, SleepEndsWhenTheClockPassesItsEnd) {
    auto slept = std::async(std::launch::async, [] { Sleep(500); });
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    // One millisecond short of the 500, so the sleep must still be pending.
    m_clock.Advance(milliseconds{499});
    // These 20 ms are real time: the future waits on the system's clock, and the fake one stands
    // still meanwhile.
    EXPECT_EQ(slept.wait_for(milliseconds{20}), std::future_status::timeout);
    m_clock.Advance(milliseconds{1});
    EXPECT_EQ(slept.wait_for(seconds{5}), std::future_status::ready);
}

// What a driver of the clock may jump to: the earliest deadline of the waits still pending.
TEST_F(FakeClockTest, NextDeadlineIsTheEarliestPendingWaitsEnd) {
    EXPECT_EQ(m_clock.NextDeadline(), TimePoint::max()) << "nothing waits";
    const TimePoint start = m_clock.Now();
    auto late = std::async(std::launch::async, [] { Sleep(300); });
    auto early = std::async(std::launch::async, [] { Sleep(100); });
    ASSERT_TRUE(m_clock.WaitForWaiters(2));
    // The sleep of 100 ms was started second, so the answer depends on the deadlines and not on
    // the order of arrival.
    EXPECT_EQ(m_clock.NextDeadline(), start + milliseconds{100});
    // Advance returns once the woken sleep has ended.
    m_clock.Advance(milliseconds{150});
    EXPECT_EQ(early.wait_for(seconds{5}), std::future_status::ready);
    EXPECT_EQ(m_clock.NextDeadline(), start + milliseconds{300});
    // 150 + 150 ms lands exactly on the later deadline of 300 ms, which must count as reached.
    m_clock.Advance(milliseconds{150});
    EXPECT_EQ(late.wait_for(seconds{5}), std::future_status::ready);
    EXPECT_EQ(m_clock.NextDeadline(), TimePoint::max());
}

TEST_F(FakeClockTest, TimerRoutineThatReArmsIsServedAtEachDueTime) {
    Journal journal(m_clock);
    OneShotTimer timer;
    int left = 3;
    // A std::function and not a plain lambda, since the routine has to name itself to arm the
    // timer again.
    std::function<void()> tick = [&] {
        journal.Note("tick");
        // Counts 3, 2, 1, 0: two of the three runs arm the timer again and the last leaves it
        // idle.
        if (--left > 0) {
            timer.Arm(Units100us{100}, tick);
        }
    };
    timer.Arm(Units100us{100}, tick);
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    // A single jump covers all three due times. Each new arming must count from the time of the
    // tick that made it, 10 ms apart, and not from the end of the jump at 1 s.
    m_clock.Advance(seconds{1});
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::string>{"tick@10000us", "tick@20000us", "tick@30000us"}));
}

TEST_F(FakeClockTest, CancelledTimerNeverFires) {
    std::atomic<int> fired{0};
    OneShotTimer timer;
    timer.Arm(Units100us{10}, [&] { ++fired; });
    // Makes sure that the timer is already waiting, so Cancel has to withdraw a pending wait.
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    timer.Cancel();
    m_clock.Advance(seconds{1});
    EXPECT_EQ(fired.load(), 0);
    EXPECT_FALSE(timer.IsArmed());
}

TEST_F(FakeClockTest, WaitableTimerSignalsFromItsDueTimeUntilReset) {
    WaitableTimer timer;
    // 700 units of 100 us are 70 ms, which the advances below reach as 69 + 1.
    timer.Set(Units100us{700});
    EXPECT_FALSE(timer.IsSignaled());
    m_clock.Advance(milliseconds{69});
    EXPECT_FALSE(timer.IsSignaled());
    m_clock.Advance(milliseconds{1});
    EXPECT_TRUE(timer.IsSignaled());
    EXPECT_TRUE(timer.Wait(0));
    EXPECT_TRUE(timer.IsSignaled()) << "a manual-reset timer stays signalled";
    // Setting the timer again clears the old signal at once, before the new 1 ms has passed.
    timer.Set(Units100us{10});
    EXPECT_FALSE(timer.IsSignaled());
}

TEST_F(FakeClockTest, WaitOnWaitableTimerEndsAtItsDueTime) {
    WaitableTimer timer;
    timer.Set(Units100us{9000});
    // The wait has no limit of its own, so only the timer, due after 9000 units or 900 ms, can end
    // it.
    auto waited = std::async(std::launch::async, [&] { return timer.Wait(kInfinite); });
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(milliseconds{899});
    EXPECT_EQ(waited.wait_for(milliseconds{20}), std::future_status::timeout);
    m_clock.Advance(milliseconds{1});
    ASSERT_EQ(waited.wait_for(seconds{5}), std::future_status::ready);
    EXPECT_TRUE(waited.get());
}

TEST(FastClockTest, ScalesRealTime) {
    FastTimeSource fast(1000.0);
    ScopedTimeSource scope(fast);
    const auto realStart = std::chrono::steady_clock::now();
    const TimePoint start = Clock().Now();
    Sleep(2000);  // two fake seconds, about 2 ms of real time
    EXPECT_GE(Clock().Now() - start, milliseconds{2000});
    // An unscaled sleep would take two real seconds and miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, seconds{1});
}

// Raising the rate never moves time back and ends a long wait that is already under way soon
// after, at its own deadline.
TEST(FastClockTest, ARaisedRateKeepsTimeGoingOnAndShortensARunningWait) {
    FastTimeSource fast(1.0);
    ScopedTimeSource scope(fast);
    const TimePoint start = Clock().Now();
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<bool> waiting{false};
    bool giveUp = false;  // guarded by mutex; ends the wait should the rate not reach it
    auto waited = std::async(std::launch::async, [&] {
        std::unique_lock lock(mutex);
        // An hour at the present rate.
        return fast.WaitUntil(lock, cv, start + std::chrono::hours{1}, [&] {
            // The condition is first evaluated inside the wait, so this flag tells the test that
            // the wait has begun at the old rate.
            waiting = true;
            return giveUp;
        });
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    const TimePoint before = Clock().Now();
    // At a million times real time the hour shrinks to 3.6 ms.
    fast.SetFactor(1e6);
    EXPECT_GE(Clock().Now(), before);
    const bool ended = waited.wait_for(seconds{10}) == std::future_status::ready;
    // Must come before the assertion below: leaving the test destroys the future, which blocks
    // until its thread ends, and that could take the whole hour.
    if (!ended) {
        {
            // Set under the mutex, so the change cannot fall between the waiter's check of its
            // condition and its going to sleep, where the notification would be lost.
            const std::lock_guard lock(mutex);
            giveUp = true;
        }
        cv.notify_all();
    }
    ASSERT_TRUE(ended) << "the wait kept the rate it began with";
    EXPECT_EQ(waited.get(), WaitEnd::TimedOut);
    EXPECT_GE(Clock().Now() - start, std::chrono::hours{1});
}

// The rate guard on both test clocks whose rate a test changes.
template <class RatedClock>
class ScopedClockRateTest : public ::testing::Test {
protected:
    static constexpr double kFixtureRate = 5.0;
    RatedClock m_clock{kFixtureRate};
};
using RatedClocks = ::testing::Types<FastTimeSource, GatedTimeSource>;
TYPED_TEST_SUITE(ScopedClockRateTest, RatedClocks);

TYPED_TEST(ScopedClockRateTest, PutsBackTheRateItFoundWhateverTheScopeSet) {
    auto& clock = this->m_clock;
    {
        const ScopedClockRate goneLine{clock, 200.0};
        EXPECT_EQ(clock.Factor(), 200.0);
        {
            // Given no rate, the guard changes nothing on entry and only remembers the 200 it
            // found, so the direct SetFactor below is undone as well.
            const ScopedClockRate kept{clock};
            clock.SetFactor(1e5);
            EXPECT_EQ(clock.Factor(), 1e5);
        }
        EXPECT_EQ(clock.Factor(), 200.0) << "the inner scope's change is undone";
    }
    EXPECT_EQ(clock.Factor(), TestFixture::kFixtureRate);
}

TYPED_TEST(ScopedClockRateTest, PutsTheRateBackWhenTheScopeThrows) {
    auto& clock = this->m_clock;
    const TimePoint before = clock.Now();
    const auto lineGoes = [&clock] {
        // The guard's destructor runs while the exception unwinds the lambda, before EXPECT_THROW
        // catches it.
        const ScopedClockRate goneLine(clock, 200.0);
        throw std::runtime_error("the line went");
    };
    EXPECT_THROW(lineGoes(), std::runtime_error);
    EXPECT_EQ(clock.Factor(), TestFixture::kFixtureRate);
    EXPECT_GE(clock.Now(), before) << "time never jumps back";
}

TEST(ScopedTimeSourceTest, RestoresThePreviousSource) {
    TimeSource* before = &Clock();
    {
        FakeTimeSource fake;
        // Declared after the fake clock so that it is destroyed first and the global source never
        // points at a dead object.
        ScopedTimeSource scope(fake);
        EXPECT_EQ(&Clock(), &fake);
    }
    EXPECT_EQ(&Clock(), before);
}

TEST(LocalTimeTest, FieldsAreInRange) {
    const LocalTime t = GetLocalTime();
    EXPECT_GE(t.year, 2020);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    // 60 and not 59, since a C library may report a leap second.
    EXPECT_LE(t.second, 60);
    EXPECT_LE(t.milliseconds, 999);
}

}  // namespace
}  // namespace kv::platform
