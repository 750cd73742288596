#include "kv/platform/GatedTimeSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "kv/platform/RealTime.h"

namespace kv::platform::gated_clock_test {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A gate the test sets, which counts the driver's looks so that a test can wait for real time to
// pass by waiting for looks (the driver looks about once a millisecond while the gate holds the
// clock, every few milliseconds while it is open).
class TestGate {
public:
    void Set(TimePoint limit) {
        std::lock_guard guard(m_mutex);
        m_limit = limit;
    }
    TimePoint Look() {
        std::lock_guard guard(m_mutex);
        ++m_looks;
        m_changed.notify_all();
        return m_limit;
    }
    // Waits until the driver has looked `more` times from now; false only when it stopped looking.
    bool WaitForLooks(int more) {
        std::unique_lock guard(m_mutex);
        const long until = m_looks + more;
        return m_changed.wait_for(guard, seconds{30}, [&] { return m_looks >= until; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    TimePoint m_limit = TimePoint::max();
    long m_looks = 0;
};

class GatedClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock.SetGate([this] { return m_gate.Look(); });
    }
    void TearDown() override { m_clock.SetGate({}); }

    static constexpr double kFactor = 10.0;
    TestGate m_gate;
    // A stop is given up only after a minute here, far beyond what a loaded machine takes for
    // the looks these cases wait for.
    GatedTimeSource m_clock{kFactor, std::chrono::minutes{1}};
};

TEST_F(GatedClockTest, AnOpenGateLetsTheClockRunFasterThanRealTime) {
    const TimePoint fakeStart = m_clock.Now();
    const auto realStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_gate.WaitForLooks(20));
    const auto real = std::chrono::steady_clock::now() - realStart;
    const auto fake = m_clock.Now() - fakeStart;
    // Never faster than its factor, and (the driver looking meanwhile) running.
    EXPECT_LE(fake, real * kFactor + milliseconds{1});
    EXPECT_GT(fake, Duration::zero());
}

TEST_F(GatedClockTest, AClosedGateStopsTheClockAndAWaitUntilItOpens) {
    m_gate.Set(TimePoint::min());
    ASSERT_TRUE(m_gate.WaitForLooks(2));  // the stop is in force from here
    const TimePoint stopped = m_clock.Now();
    auto sleeper = std::async(std::launch::async, [this] { m_clock.SleepFor(milliseconds{20}); });
    // 50 looks are some 50 ms of real time: 500 ms of this clock's, were it running.
    ASSERT_TRUE(m_gate.WaitForLooks(50));
    EXPECT_EQ(m_clock.Now(), stopped);
    EXPECT_EQ(sleeper.wait_for(Duration::zero()), std::future_status::timeout);
    m_gate.Set(TimePoint::max());
    EXPECT_EQ(sleeper.wait_for(seconds{30}), std::future_status::ready);
    EXPECT_GE(m_clock.Now(), stopped + milliseconds{20});
}

// A closed gate holds the clock until it opens: a thread that sleeps on its own until a time of
// this clock asks whether it stands still. The real clock never does.
TEST_F(GatedClockTest, ItStandsStillAtAStopUntilTheGateOpens) {
    EXPECT_FALSE(ClockStandsStill());
    ScopedTimeSource scoped(m_clock);
    m_gate.Set(TimePoint::min());
    ASSERT_TRUE(m_gate.WaitForLooks(2));
    EXPECT_TRUE(m_clock.Stopped());
    EXPECT_TRUE(ClockStandsStill());
    m_gate.Set(TimePoint::max());
    // Running again from the next look on (a driver that gets no turn may still hold it at its
    // lead for a moment, so the question is asked again after each look).
    bool running = false;
    for (int look = 0; look < 1000 && !running; ++look) {
        ASSERT_TRUE(m_gate.WaitForLooks(1));
        running = !ClockStandsStill();
    }
    EXPECT_TRUE(running);
}

TEST_F(GatedClockTest, ALimitAheadLetsTheClockRunThereAndNoFurther) {
    // From a stop, so that no look from before the limit lets the clock run past it.
    m_gate.Set(TimePoint::min());
    ASSERT_TRUE(m_gate.WaitForLooks(2));
    const TimePoint limit = m_clock.Now() + milliseconds{30};
    m_gate.Set(limit);
    // 30 ms of this clock are 3 ms of real time; 100 looks take far longer.
    ASSERT_TRUE(m_gate.WaitForLooks(100));
    EXPECT_EQ(m_clock.Now(), limit);
    // A wait for a time behind the limit ends; one past it goes on.
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock lock(mutex);
    EXPECT_EQ(m_clock.WaitUntil(lock, cv, limit, [] { return false; }), WaitEnd::TimedOut);
    EXPECT_GT(m_clock.RealTimeUntil(limit + milliseconds{1}), Duration::zero());
}

// The driver wakes once a millisecond only while the gate holds the clock back; while the gate is
// open it looks less often, but never lets more than 20 ms of the clock's time (nor 4 ms of real
// time, well within the lead) pass unwatched, so a request that comes just after a look stops
// the clock soon enough at any rate.
TEST(GatedClockLookTest, TheDriverLooksLessOftenOnlyWhileTheGateIsOpen) {
    using std::chrono::microseconds;
    struct Case {
        bool gateOpen;
        double factor;
        std::chrono::steady_clock::duration interval;
    };
    const Case cases[] = {
        {false, 5.0, milliseconds{1}},    {false, 1.0, milliseconds{1}},
        {true, 5.0, milliseconds{4}},     {true, 2.0, milliseconds{4}},
        {true, 10.0, milliseconds{2}},    {true, 8.0, microseconds{2500}},
        {true, 20.0, milliseconds{1}},    {true, 200.0, milliseconds{1}},
        {true, 0.0, milliseconds{1}},     {true, -1.0, milliseconds{1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.gateOpen << ", factor " << c.factor);
        EXPECT_EQ(GatedTimeSource::LookInterval(c.gateOpen, c.factor), c.interval);
        EXPECT_LT(GatedTimeSource::LookInterval(c.gateOpen, c.factor), GatedTimeSource::kLead);
    }
}

TEST(GatedClockStopLimitTest, AStopThatLastsIsGivenUpSoNothingHangs) {
    TestGate gate;
    gate.Set(TimePoint::min());
    GatedTimeSource clock(10.0, milliseconds{100});
    clock.SetGate([&gate] { return gate.Look(); });
    const TimePoint stopped = clock.Now();
    auto sleeper = std::async(std::launch::async, [&clock] { clock.SleepFor(milliseconds{20}); });
    // Given up after 100 ms of real time: well within this bound.
    EXPECT_EQ(sleeper.wait_for(seconds{30}), std::future_status::ready);
    EXPECT_GE(clock.Now(), stopped + milliseconds{20});
    clock.SetGate({});
}

TEST(GatedClockRealTimeTest, WaitsTheKernelTimesAreShortenedByTheFactor) {
    GatedTimeSource clock(100.0);
    ScopedTimeSource scoped(clock);
    const auto left = RealTimeUntil(clock.Now() + seconds{100});
    ASSERT_TRUE(left.has_value());
    EXPECT_GT(*left, milliseconds{900});
    EXPECT_LE(*left, seconds{1});
    EXPECT_EQ(RealTimeUntil(TimePoint::max()), Duration::max());
}

}  // namespace kv::platform::gated_clock_test
