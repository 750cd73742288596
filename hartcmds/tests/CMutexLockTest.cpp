/*
 * Checks how a scoped lock takes, waits for and gives back a recursive mutex. Because the owning
 * thread can always re-enter, contention is produced from a second thread, and FreeForOthers
 * probes from one as well. The timing tests install a fake clock, wait until the other thread is
 * blocked on it, and only then advance the time or release the holder.
 */
#include "kv/hartcmds/support/CMutexLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "kv/hartcmds/support/CKvMutex.h"
#include "kv/platform/Locks.h"
#include "kv/platform/TestClocks.h"

namespace {

// Whether another thread could take the mutex right now.
bool FreeForOthers(kv::platform::RecursiveMutex& mutex) {
    // A new thread is needed: on a thread that already owns the recursive mutex, try_lock would
    // succeed and hide the hold. The same thread must also unlock, and get() waits for the answer
    // before the captured reference can go away.
    return std::async(std::launch::async,
                      [&mutex] {
                          if (!mutex.try_lock()) {
                              return false;
                          }
                          mutex.unlock();
                          return true;
                      })
        .get();
}

TEST(CMutexLockTest, HeldForItsScopeAndReenterable) {
    CKvMutex mutex;
    {
        CMutexLock outer(mutex, true);
        EXPECT_EQ(outer.GetLastResult(), CMutexLock::kWaitObject0);
        {
            CMutexLock inner(mutex, true);
            EXPECT_EQ(inner.GetLastResult(), CMutexLock::kWaitObject0);
        }
        // The inner lock has given back its own level only, so the outer hold still keeps other
        // threads out.
        EXPECT_FALSE(FreeForOthers(mutex));
    }
    EXPECT_TRUE(FreeForOthers(mutex));
}

TEST(CMutexLockTest, TimedWaitEndsAfterItsTimeOnTheClock) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource useClock(clock);
    CKvMutex mutex;
    CMutexLock holder(mutex, true);

    auto waiter = std::async(std::launch::async, [&mutex] {
        CMutexLock lock(mutex, false);
        return lock.Wait(250);
    });
    // The waiter must be blocked before time moves; an earlier advance would not count towards its
    // 250 ms, and get() below could hang.
    ASSERT_TRUE(clock.WaitForWaiters(1));
    clock.Advance(std::chrono::milliseconds(249));
    // After 249 ms the wait is still open; the next millisecond completes the 250. The zero wait
    // only polls the future.
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    clock.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(waiter.get(), CMutexLock::kWaitTimeout);
}

TEST(CMutexLockTest, WaitSucceedsOnceTheHolderReleases) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource useClock(clock);
    CKvMutex mutex;
    auto holder = std::make_unique<CMutexLock>(mutex, true);

    auto waiter = std::async(std::launch::async, [&mutex] {
        CMutexLock lock(mutex, false);
        lock.SetTimeout(1000);
        return lock.Lock();
    });
    ASSERT_TRUE(clock.WaitForWaiters(1));
    // The fake clock is never advanced, so the 1000 ms timeout cannot end the wait and only this
    // release can.
    holder->Unlock();
    EXPECT_EQ(waiter.get(), CMutexLock::kWaitObject0);
}

// A lock whose wait failed holds nothing, so it must not release the owner's hold.
TEST(CMutexLockTest, FailedWaitReleasesNothing) {
    CKvMutex mutex;
    CMutexLock owner(mutex, true);
    std::async(std::launch::async, [&mutex] {
        CMutexLock failed(mutex, false);
        EXPECT_EQ(failed.Wait(0), CMutexLock::kWaitTimeout);
        failed.Unlock();
    }).get();
    EXPECT_FALSE(FreeForOthers(mutex));
}

TEST(CMutexLockTest, EveryAcquisitionIsGivenBackAtTheEnd) {
    CKvMutex mutex;
    {
        CMutexLock lock(mutex, true);
        EXPECT_EQ(lock.Wait(0), CMutexLock::kWaitObject0);
        // The constructor and Wait(0) made two acquisitions, and this gives back one. Lock()
        // raises the number to two again, and leaving the scope must return both.
        lock.Unlock();
        EXPECT_FALSE(FreeForOthers(mutex));
        EXPECT_EQ(lock.Lock(), CMutexLock::kWaitObject0);
    }
    EXPECT_TRUE(FreeForOthers(mutex));
}

TEST(CMutexLockTest, NamedProcessMutexWorksToo) {
    auto& named = kv::platform::NamedMutex(kv::platform::ProcessMutexName());
    {
        CMutexLock lock(named, true);
        EXPECT_FALSE(FreeForOthers(named));
    }
    EXPECT_TRUE(FreeForOthers(named));
}

}  // namespace
