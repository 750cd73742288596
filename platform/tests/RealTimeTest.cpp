/*
 * Checks how a deadline on the clock in force is turned into real waiting time. Tests put a time
 * source in force with ScopedTimeSource, or use the system clock, and ask RealTimeUntil for the
 * time left. A real clock gives the plain difference, a fast one the difference divided by its
 * factor, and a fake one an empty result. A forwarding source must answer as the source behind it
 * does.
 */
#include "kv/platform/RealTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "kv/platform/TestClocks.h"

namespace kv::platform::real_time_test {

using std::chrono::milliseconds;

TEST(RealTimeTest, TheSystemClockGivesTheTimeLeftAndANegativeOneOncePassed) {
    const auto ahead = RealTimeUntil(Clock().Now() + std::chrono::hours{1});
    ASSERT_TRUE(ahead.has_value());
    EXPECT_GT(*ahead, std::chrono::minutes{59});
    EXPECT_LE(*ahead, std::chrono::hours{1});
    // A passed deadline must come out negative, not cut to zero.
    const auto passed = RealTimeUntil(Clock().Now() - milliseconds{5});
    ASSERT_TRUE(passed.has_value());
    EXPECT_LT(*passed, Duration::zero());
}

TEST(RealTimeTest, NoDeadlineIsTheLongestWaitOnRealAndFastClocks) {
    EXPECT_EQ(RealTimeUntil(TimePoint::max()), Duration::max());
    // Dividing by the factor would make this a tenth of the maximum, so a missing deadline needs a
    // case of its own.
    FastTimeSource fast(10.0);
    ScopedTimeSource scoped(fast);
    EXPECT_EQ(RealTimeUntil(TimePoint::max()), Duration::max());
}

// Even a wait without deadline must go through the fake clock, which then knows the waiter.
TEST(RealTimeTest, AFakeClockHasNoRealTimeToGiveWhateverTheDeadline) {
    FakeTimeSource fake;
    ScopedTimeSource scoped(fake);
    for (const TimePoint deadline :
         {fake.Now() + milliseconds{20}, fake.Now() - milliseconds{20}, TimePoint::max()}) {
        EXPECT_FALSE(RealTimeUntil(deadline).has_value());
    }
}

TEST(RealTimeTest, AFastClockShortensTheRealWaitByItsFactor) {
    FastTimeSource fast(100.0);
    ScopedTimeSource scoped(fast);
    // The lower bound of 900 ms lets 100 ms of real time pass before the call, which is ten
    // seconds on this clock.
    const auto left = RealTimeUntil(fast.Now() + std::chrono::seconds{100});
    ASSERT_TRUE(left.has_value());
    // 100 s of this clock are one real second (less what passed since Now was read).
    EXPECT_GT(*left, milliseconds{900});
    EXPECT_LE(*left, std::chrono::seconds{1});
}

// A source that only looks on at another one's waits.
class LookingOn final : public ForwardingTimeSource {
public:
    // Keeps a reference, so the inner source must outlive this object.
    explicit LookingOn(TimeSource& inner) : m_inner(inner) {}
    const TimeSource& Inner() const override { return m_inner; }
    TimePoint Now() const override { return m_inner.Now(); }
    std::chrono::system_clock::time_point WallNow() const override { return m_inner.WallNow(); }
    WaitEnd WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      TimePoint deadline, const std::function<bool()>& pred, bool hold) override {
        return m_inner.WaitUntil(lock, cv, deadline, pred, hold);
    }

private:
    TimeSource& m_inner;
};

TEST(RealTimeTest, AForwardingSourceGivesTheRealTimeOfTheSourceItForwardsTo) {
    FastTimeSource fast(100.0);
    LookingOn onFast(fast);
    ScopedTimeSource scoped(onFast);
    const auto left = RealTimeUntil(fast.Now() + std::chrono::seconds{100});
    ASSERT_TRUE(left.has_value());
    EXPECT_GT(*left, milliseconds{900});
    EXPECT_LE(*left, std::chrono::seconds{1});
    FakeTimeSource fake;
    LookingOn onFake(fake);
    // Takes over while `scoped` still lives; the two scopes end in reverse order.
    ScopedTimeSource fakeInForce(onFake);
    EXPECT_FALSE(RealTimeUntil(fake.Now() + milliseconds{20}).has_value());
}

}  // namespace kv::platform::real_time_test
