/*
 * Checks both kinds of event, first with polls of zero timeout on one thread, then with a second
 * thread waiting while a fake clock controls the timeout.
 */
#include <gtest/gtest.h>

#include <future>

#include "kv/platform/Event.h"
#include "kv/platform/TestClocks.h"

namespace kv::platform {
namespace {

TEST(EventTest, AutoResetReleasesOneWaitAndResets) {
    Event event(Event::Kind::AutoReset);
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, ManualResetStaysSetUntilReset) {
    // Starts out set, and two waits in a row succeed because a wait does not consume a
    // manual-reset event.
    Event event(Event::Kind::ManualReset, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, TimedWaitEndsAtItsTimeoutOnTheFakeClock) {
    FakeTimeSource clock;
    ScopedTimeSource scope(clock);
    Event event(Event::Kind::AutoReset);
    auto waited = std::async(std::launch::async, [&] { return event.Wait(20000); });
    // The wait must be registered before the clock moves, or its 20000 ms would count from a later
    // start.
    ASSERT_TRUE(clock.WaitForWaiters(1));
    clock.Advance(std::chrono::milliseconds{19999});
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds{20}), std::future_status::timeout);
    clock.Advance(std::chrono::milliseconds{1});
    EXPECT_FALSE(waited.get());
}

TEST(EventTest, SetWakesAWaiterBeforeItsTimeout) {
    FakeTimeSource clock;
    ScopedTimeSource scope(clock);
    Event event(Event::Kind::AutoReset);
    auto waited = std::async(std::launch::async, [&] { return event.Wait(kInfinite); });
    // No need to wait for the other thread: the event stays set until a wait takes it, so the
    // result is the same whichever comes first.
    event.Set();
    EXPECT_TRUE(waited.get());
    EXPECT_FALSE(event.IsSet()) << "the released wait resets an auto-reset event";
}

}  // namespace
}  // namespace kv::platform
