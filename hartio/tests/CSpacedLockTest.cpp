/*
 * Checks that a CSpacedLock holds the process mutex while it lives and that its spacing keeps the
 * next guard waiting after it is gone. The spacing sits in one timer shared by the process, so it
 * carries over from guard to guard and from test to test. Guards expected to wait run on another
 * thread, which leaves the test thread free to advance the fake clock.
 */
#include "server/CSpacedLock.h"

#include <gtest/gtest.h>

#include <future>

#include "ClockHelpers.h"
#include "ServerFixture.h"
#include "kv/platform/Locks.h"
#include "kv/platform/TestClocks.h"
#include "kv/platform/Timers.h"

namespace kv::hartio::test {
namespace {

using kv::platform::Units100us;
using std::chrono::microseconds;
using std::chrono::milliseconds;

class SpacedLockTest : public ::testing::Test {
protected:
    // Clears any spacing left by an earlier test, which would otherwise hold up the first guard of
    // this one.
    void SetUp() override { CSpacedLock::ProcessTimer().Set(Units100us{0}); }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
};

TEST_F(SpacedLockTest, KeepsConsecutiveGuardsTheSpacingApart) {
    { CSpacedLock first(Units100us{9000}); }
    // The first guard is already destroyed here; only its spacing of 9000 units, 900 ms, holds the
    // second one back.
    const auto start = m_clock.Now();
    auto second = std::async(std::launch::async, [&] {
        CSpacedLock guard(Units100us{0});
        return m_clock.Now() - start;
    });
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(microseconds{899900});
    // The clock stands 100 us short of 900 ms. The 20 ms of real time give a thread let in too
    // early the chance to finish and be noticed.
    EXPECT_EQ(second.wait_for(milliseconds{20}), std::future_status::timeout);
    ASSERT_TRUE(AdvanceUntilReady(m_clock, second, microseconds{100}, milliseconds{1}));
    EXPECT_EQ(second.get(), milliseconds{900});
}

TEST_F(SpacedLockTest, ImmediateSpacingLetsTheNextGuardInAtOnce) {
    { CSpacedLock first(Units100us{0}); }
    auto second = std::async(std::launch::async, [] { CSpacedLock guard(Units100us{0}); });
    EXPECT_EQ(second.wait_for(std::chrono::seconds{5}), std::future_status::ready);
}

TEST_F(SpacedLockTest, HoldsTheProcessLogMutex) {
    auto& mutex = kv::platform::NamedMutex(kv::platform::ProcessMutexName());
    // Tried from another thread, because try_lock by the owner proves nothing: it would succeed on
    // a recursive mutex and is undefined on a plain one.
    const auto tryFromOtherThread = [&mutex] {
        return std::async(std::launch::async,
                          [&mutex] {
                              const bool got = mutex.try_lock();
                              if (got) {
                                  mutex.unlock();
                              }
                              return got;
                          })
            .get();
    };
    {
        CSpacedLock guard(Units100us{0});
        EXPECT_FALSE(tryFromOtherThread());
    }
    EXPECT_TRUE(tryFromOtherThread());
}

TEST_F(SpacedLockTest, NewServerKeepsTheFirstSpacedOperation70msOff) {
    auto server = MakeServer();
    EXPECT_FALSE(CSpacedLock::ProcessTimer().IsSignaled());
    // Creating the server already starts the spacing: still closed at 69.9 ms, open at 70 ms.
    m_clock.Advance(microseconds{69900});
    EXPECT_FALSE(CSpacedLock::ProcessTimer().IsSignaled());
    m_clock.Advance(microseconds{100});
    EXPECT_TRUE(CSpacedLock::ProcessTimer().IsSignaled());
}

TEST_F(SpacedLockTest, InitializeSetsTheTwoSpacings) {
    auto server = MakeServer();
    EXPECT_EQ(server->SpacingLong().count(), 0);
    server->Initialize();
    EXPECT_EQ(server->SpacingImmediate().count(), 0);
    EXPECT_EQ(server->SpacingLong(), milliseconds{900});
}

}  // namespace
}  // namespace kv::hartio::test
