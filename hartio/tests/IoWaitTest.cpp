#include "server/IoWait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "kv/platform/GatedTimeSource.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartio::io_wait_test {

using kv::platform::TimePoint;
using std::chrono::milliseconds;

// A pipe whose read end the wait watches; closing the write end hangs it up.
class TestPipe {
public:
    TestPipe() {
        if (::pipe2(m_fds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
        }
    }
    ~TestPipe() {
        for (int fd : m_fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    TestPipe(const TestPipe&) = delete;
    TestPipe& operator=(const TestPipe&) = delete;

    int ReadEnd() const { return m_fds[0]; }
    void Put() const {
        const char byte = 'x';
        ASSERT_EQ(::write(m_fds[1], &byte, 1), 1);
    }
    void HangUp() {
        ::close(m_fds[1]);
        m_fds[1] = -1;
    }

private:
    std::array<int, 2> m_fds{-1, -1};
};

TEST(IoWaitTest, AWakeBeforeTheWaitEndsItAtOnceAndIsUsedUp) {
    IoWait wait;
    wait.Wake();
    wait.Wake();
    const IoWait::Result first = wait.Wait({}, TimePoint::max());
    EXPECT_TRUE(first.woken);
    EXPECT_FALSE(first.timedOut);
    // Both wake-ups were one: the next wait finds none.
    const IoWait::Result second = wait.Wait({}, kv::platform::Clock().Now());
    EXPECT_FALSE(second.woken);
    EXPECT_TRUE(second.timedOut);
}

TEST(IoWaitTest, AWakeFromAnotherThreadEndsAWaitWithoutDeadline) {
    IoWait wait;
    auto waiter = std::async(std::launch::async, [&] { return wait.Wait({}, TimePoint::max()); });
    wait.Wake();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds{10}), std::future_status::ready);
    EXPECT_TRUE(waiter.get().woken);
}

TEST(IoWaitTest, DescriptorsReportTheirOwnBitsAndNegativeOnesAreSkipped) {
    IoWait wait;
    TestPipe quiet;
    TestPipe ready;
    TestPipe gone;
    ready.Put();
    gone.HangUp();
    const std::array<int, 3> fds{quiet.ReadEnd(), -1, ready.ReadEnd()};
    const IoWait::Result result = wait.Wait(fds, TimePoint::max());
    EXPECT_EQ(result.readable, 0b100u);
    EXPECT_EQ(result.failed, 0u);
    EXPECT_FALSE(result.woken);
    const std::array<int, 2> hungUp{quiet.ReadEnd(), gone.ReadEnd()};
    EXPECT_EQ(wait.Wait(hungUp, TimePoint::max()).failed, 0b10u);
}

TEST(IoWaitTest, ThePlatformDeadlineEndsAQuietWait) {
    IoWait wait;
    TestPipe quiet;
    const std::array<int, 1> fds{quiet.ReadEnd()};
    const TimePoint deadline = kv::platform::DeadlineAfter(milliseconds{2});
    const IoWait::Result result = wait.Wait(fds, deadline);
    EXPECT_TRUE(result.timedOut);
    EXPECT_GE(kv::platform::Clock().Now(), deadline);
}

// The quiet stretch of a frame whose rest cannot have come yet: on the real clock the
// descriptors are not looked at before its end, a wake-up still ends it, and a deadline before
// its end still reports what is ready then.
TEST(IoWaitTest, AQuietStretchLeavesTheDescriptorsAloneUntilItsEnd) {
    IoWait wait;
    TestPipe ready;
    ready.Put();
    const std::array<int, 1> fds{ready.ReadEnd()};
    const TimePoint longAfter = kv::platform::DeadlineAfter(std::chrono::hours{1});
    wait.Wake();
    const IoWait::Result woken = wait.Wait(fds, TimePoint::max(), longAfter);
    EXPECT_TRUE(woken.woken);
    EXPECT_EQ(woken.readable, 0u);
    // A deadline already passed ends the stretch with a look at the descriptors.
    const IoWait::Result passed = wait.Wait(fds, kv::platform::Clock().Now(), longAfter);
    EXPECT_EQ(passed.readable, 1u);
    // A stretch that ends soon: the bytes are reported once it is over.
    const TimePoint soon = kv::platform::DeadlineAfter(milliseconds{2});
    const IoWait::Result after = wait.Wait(fds, TimePoint::max(), soon);
    EXPECT_EQ(after.readable, 1u);
    EXPECT_GE(kv::platform::Clock().Now(), soon);
}

// On the simulated line's gated clock the line holds the clock while bytes it sent lie unread: a
// quiet stretch that waited for the clock to reach its end would wait until the stop is given up
// (here never). The stretch ends once the clock stands still, and the bytes are reported.
TEST(IoWaitTest, AQuietStretchEndsWhileTheGatedClockStandsStillForItsBytes) {
    TestPipe bytes;
    bytes.Put();
    kv::platform::GatedTimeSource clock(10.0, std::chrono::hours{1});
    kv::platform::ScopedTimeSource scoped(clock);
    const int fd = bytes.ReadEnd();
    clock.SetGate([fd] {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0 ? kv::platform::TimePoint::min() : TimePoint::max();
    });
    IoWait wait;
    const std::array<int, 1> fds{fd};
    const TimePoint quietEnd = kv::platform::DeadlineAfter(std::chrono::minutes{10});
    auto waited = std::async(std::launch::async, [&] {
        return wait.Wait(fds, TimePoint::max(), quietEnd);
    });
    // A hang ends with a wake-up, so that the test fails instead of hanging.
    const bool ended = waited.wait_for(std::chrono::seconds{60}) == std::future_status::ready;
    if (!ended) {
        wait.Wake();
    }
    const IoWait::Result result = waited.get();
    ASSERT_TRUE(ended);
    EXPECT_EQ(result.readable, 1u);
    EXPECT_FALSE(result.timedOut);
    EXPECT_LT(clock.Now(), quietEnd);
    clock.SetGate({});
}

// A test clock driver moves time only while the IO thread sleeps: a wake-up must end that state
// at once, not only once the thread has looked (which can take long on a loaded machine).
TEST(IoWaitTest, WaitingHoldsWhileAWaitSleepsAndAWakeEndsItAtOnce) {
    for (const bool fake : {false, true}) {
        SCOPED_TRACE(fake ? "fake clock" : "system clock");
        kv::platform::FakeTimeSource clock;
        std::optional<kv::platform::ScopedTimeSource> scoped;
        if (fake) {
            scoped.emplace(clock);
        }
        IoWait wait;
        EXPECT_FALSE(wait.Waiting());
        auto waiter =
            std::async(std::launch::async, [&] { return wait.Wait({}, TimePoint::max()); });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds{10};
        while (!wait.Waiting() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(wait.Waiting());
        wait.Wake();
        EXPECT_FALSE(wait.Waiting());
        ASSERT_EQ(waiter.wait_for(std::chrono::seconds{10}), std::future_status::ready);
        EXPECT_TRUE(waiter.get().woken);
        EXPECT_FALSE(wait.Waiting());
        // A wait that finds work ready does not sleep at all.
        TestPipe ready;
        ready.Put();
        const std::array<int, 1> fds{ready.ReadEnd()};
        EXPECT_EQ(wait.Wait(fds, TimePoint::max()).readable, 1u);
        EXPECT_FALSE(wait.Waiting());
    }
}

// A wake-up set for later ends a wait at its due time, never before, and only once.
TEST(IoWaitTest, AWakeAtADueTimeEndsTheWaitThenAndIsUsedUp) {
    IoWait wait;
    const TimePoint due = kv::platform::Clock().Now() + milliseconds{60};
    wait.WakeAt(due);
    // Only a hang reaches this deadline.
    const TimePoint limit = kv::platform::Clock().Now() + std::chrono::seconds{30};
    const IoWait::Result first = wait.Wait({}, limit);
    EXPECT_TRUE(first.woken);
    EXPECT_FALSE(first.timedOut);
    EXPECT_GE(kv::platform::Clock().Now(), due);
    EXPECT_TRUE(wait.Wait({}, kv::platform::Clock().Now()).timedOut);
}

// Due times that leave nothing to wait for wake now, as Wake does.
TEST(IoWaitTest, AWakeAtAPassedOrEndlessDueTimeEndsTheWaitAtOnce) {
    const TimePoint now = kv::platform::Clock().Now();
    for (const TimePoint due : {TimePoint::min(), now - milliseconds{5}, now, TimePoint::max()}) {
        SCOPED_TRACE(due == TimePoint::max() ? "endless" : "passed");
        IoWait wait;
        wait.WakeAt(due);
        const IoWait::Result result = wait.Wait({}, TimePoint::max());
        EXPECT_TRUE(result.woken);
    }
}

// A wait that ends sooner (bytes, a plain wake-up) drops the wake-up set for later: its owner
// looks at all its work then, and a second look at the old due time would find nothing new.
TEST(IoWaitTest, AWaitThatEndsSoonerDropsTheWakeSetForLater) {
    IoWait wait;
    TestPipe pipe;
    const std::array<int, 1> fds{pipe.ReadEnd()};
    for (const bool bytes : {true, false}) {
        SCOPED_TRACE(bytes ? "bytes" : "a plain wake-up");
        const TimePoint due = kv::platform::Clock().Now() + milliseconds{20};
        wait.WakeAt(due);
        if (bytes) {
            pipe.Put();
        } else {
            wait.Wake();
        }
        const IoWait::Result sooner = wait.Wait(fds, TimePoint::max());
        EXPECT_EQ(sooner.readable != 0, bytes);
        EXPECT_EQ(sooner.woken, !bytes);
        char byte = 0;
        while (::read(pipe.ReadEnd(), &byte, 1) == 1) {
        }
        // Well past the dropped due time, nothing ends the wait before its deadline.
        const TimePoint after = due + milliseconds{80};
        const IoWait::Result later = wait.Wait(fds, after);
        EXPECT_TRUE(later.timedOut);
        EXPECT_FALSE(later.woken);
        EXPECT_GE(kv::platform::Clock().Now(), after);
    }
}

class IoWaitFakeClockTest : public ::testing::Test {
protected:
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    IoWait m_wait;
    TestPipe m_pipe;
};

TEST_F(IoWaitFakeClockTest, TheDeadlineComesWhenTheFakeClockReachesIt) {
    const TimePoint deadline = m_clock.Now() + milliseconds{20};
    const std::array<int, 1> fds{m_pipe.ReadEnd()};
    auto waiter = std::async(std::launch::async, [&] { return m_wait.Wait(fds, deadline); });
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(milliseconds{19});
    EXPECT_EQ(waiter.wait_for(milliseconds{0}), std::future_status::timeout);
    m_clock.Advance(milliseconds{1});
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds{10}), std::future_status::ready);
    EXPECT_TRUE(waiter.get().timedOut);
}

// A fake clock moves only when a test moves it: a wake-up set for a later time of it would
// hold its owner until then, so it wakes now.
TEST_F(IoWaitFakeClockTest, AWakeAtALaterTimeWakesNow) {
    const TimePoint start = m_clock.Now();
    m_wait.WakeAt(start + std::chrono::hours{1});
    const IoWait::Result result = m_wait.Wait({}, TimePoint::max());
    EXPECT_TRUE(result.woken);
    EXPECT_EQ(m_clock.Now(), start);
}

TEST_F(IoWaitFakeClockTest, APassedDeadlineDoesNotBlockAndStillReportsWhatIsReady) {
    m_pipe.Put();
    const std::array<int, 1> fds{m_pipe.ReadEnd()};
    const IoWait::Result ready = m_wait.Wait(fds, m_clock.Now() - milliseconds{1});
    EXPECT_EQ(ready.readable, 1u);
    EXPECT_FALSE(ready.timedOut);
    EXPECT_TRUE(m_wait.Wait({}, m_clock.Now()).timedOut);
}

TEST_F(IoWaitFakeClockTest, BytesAndWakesEndTheWaitWithoutTheClockMoving) {
    const std::array<int, 1> fds{m_pipe.ReadEnd()};
    for (const TimePoint deadline : {TimePoint::max(), m_clock.Now() + std::chrono::hours{1}}) {
        SCOPED_TRACE(deadline == TimePoint::max() ? "no deadline" : "a deadline");
        auto bytes = std::async(std::launch::async, [&] { return m_wait.Wait(fds, deadline); });
        m_pipe.Put();
        ASSERT_EQ(bytes.wait_for(std::chrono::seconds{10}), std::future_status::ready);
        EXPECT_EQ(bytes.get().readable, 1u);
        char byte = 0;
        ASSERT_EQ(::read(m_pipe.ReadEnd(), &byte, 1), 1);

        auto woken = std::async(std::launch::async, [&] { return m_wait.Wait(fds, deadline); });
        m_wait.Wake();
        ASSERT_EQ(woken.wait_for(std::chrono::seconds{10}), std::future_status::ready);
        EXPECT_TRUE(woken.get().woken);
    }
}

}  // namespace kv::hartio::io_wait_test
