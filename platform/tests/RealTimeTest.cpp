#include "kv/platform/RealTime.h"

#include <gtest/gtest.h>

#include <chrono>

#include "kv/platform/TestClocks.h"

namespace kv::platform::real_time_test {

using std::chrono::milliseconds;

TEST(RealTimeTest, TheSystemClockGivesTheTimeLeftAndANegativeOneOncePassed) {
    const auto ahead = RealTimeUntil(Clock().Now() + std::chrono::hours{1});
    ASSERT_TRUE(ahead.has_value());
    EXPECT_GT(*ahead, std::chrono::minutes{59});
    EXPECT_LE(*ahead, std::chrono::hours{1});
    const auto passed = RealTimeUntil(Clock().Now() - milliseconds{5});
    ASSERT_TRUE(passed.has_value());
    EXPECT_LT(*passed, Duration::zero());
}

TEST(RealTimeTest, NoDeadlineIsTheLongestWaitOnRealAndFastClocks) {
    EXPECT_EQ(RealTimeUntil(TimePoint::max()), Duration::max());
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
    const auto left = RealTimeUntil(fast.Now() + std::chrono::seconds{100});
    ASSERT_TRUE(left.has_value());
    // 100 s of this clock are one real second (less what passed since Now was read).
    EXPECT_GT(*left, milliseconds{900});
    EXPECT_LE(*left, std::chrono::seconds{1});
}

}  // namespace kv::platform::real_time_test
