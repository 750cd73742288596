#include "hart/HartLock.h"

#include <gtest/gtest.h>

#include <thread>

#include "kv/platform/Notifier.h"

namespace kv::appkit::hart_lock_test {
namespace {

// Whether another thread could take the lock right now (it gives it back at once).
bool OtherThreadTakes(HartMutex& lock) {
    bool taken = false;
    std::jthread([&] {
        taken = lock.try_lock();
        if (taken) {
            lock.unlock();
        }
    }).join();
    return taken;
}

TEST(HartLockTest, InstallingTwiceGivesTheOneProcessWideLock) {
    HartMutex* first = InstallHartLock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InstallHartLock(), first);
    EXPECT_EQ(g_hartLock, first);
}

TEST(HartLockTest, GuardHoldsUntilUnlockedAndTakesTheLockAgain) {
    HartMutex lock;
    {
        HartLockGuard guard(&lock);
        EXPECT_TRUE(guard.Holds());
        EXPECT_FALSE(OtherThreadTakes(lock));

        // Released before a message box of the caller's own...
        guard.Unlock();
        EXPECT_FALSE(guard.Holds());
        EXPECT_TRUE(OtherThreadTakes(lock));
        guard.Unlock();  // a second release must not unlock what it does not hold
        EXPECT_TRUE(OtherThreadTakes(lock));

        // ...and taken again for the next commands.
        guard.Lock();
        EXPECT_TRUE(guard.Holds());
        EXPECT_FALSE(OtherThreadTakes(lock));
    }
    EXPECT_TRUE(OtherThreadTakes(lock));
}

TEST(HartLockTest, ASequenceCalledUnderTheLockTakesItAgainAndLeavesItHeld) {
    HartMutex lock;
    HartLockGuard outer(&lock);
    {
        HartLockGuard inner(&lock);  // would deadlock with a plain mutex
        EXPECT_TRUE(inner.Holds());
    }
    EXPECT_FALSE(OtherThreadTakes(lock)) << "the inner guard released the outer one's hold";
    outer.Unlock();
    EXPECT_TRUE(OtherThreadTakes(lock));
}

TEST(HartLockTest, WithoutALockTheGuardHoldsNothing) {
    HartLockGuard guard(nullptr);
    EXPECT_FALSE(guard.Holds());
    guard.Lock();
    EXPECT_FALSE(guard.Holds());
    guard.Unlock();
    EXPECT_FALSE(guard.Holds());
}

TEST(HartLockTest, PumpMessagesRunsTheNotifiersPumpOnceAndReturnsZero) {
    kv::platform::ScriptedNotifier notifier;
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(notifier.Pumps(), 1);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(notifier.Pumps(), 2);
}

}  // namespace
}  // namespace kv::appkit::hart_lock_test
