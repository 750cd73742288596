/*
 * Runs a CKvWaitableTimer against a fake clock and checks when, how often and on which thread its
 * routine runs. Recorder makes routines that append to m_runs, and Runs() hands back a copy under
 * the same mutex. A test arms the timer, uses WaitForPending to see the timer's thread waiting on
 * the clock, and then advances the clock; an advance made too early could pass before that thread
 * has begun to wait.
 */
#include "server/CKvWaitableTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ClockHelpers.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartio::test {
namespace {

using kv::platform::Units100us;
using std::chrono::microseconds;
using std::chrono::milliseconds;

class WaitableTimerTest : public ::testing::Test {
protected:
    // Records each run of a routine: which one, when and on which thread.
    struct Run {
        char routine;
        kv::platform::Duration at;
        std::thread::id thread;
    };
    std::function<void()> Recorder(char routine) {
        return [this, routine] {
            std::lock_guard guard(m_mutex);
            m_runs.push_back({routine, m_clock.Now() - m_start, std::this_thread::get_id()});
        };
    }
    std::vector<Run> Runs() {
        std::lock_guard guard(m_mutex);
        return m_runs;
    }
    // The time counts from m_start, not from the last advance, so successive calls name fixed
    // points of the test.
    void AdvanceTo(kv::platform::Duration at) { m_clock.AdvanceTo(m_start + at); }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    kv::platform::TimePoint m_start = m_clock.Now();
    std::mutex m_mutex;  // guards m_runs
    std::vector<Run> m_runs;
    CKvWaitableTimer m_timer;  // after the clock: gone before it
};

TEST_F(WaitableTimerTest, RunsTheRoutineOnItsOwnThreadAtTheDueTime) {
    m_timer.Arm(Units100us{1000}, Recorder('a'));
    EXPECT_TRUE(m_timer.IsArmed());
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    // The arming of 1000 units of 100 us is due at 100 ms; this stops one unit short of it.
    AdvanceTo(microseconds{99900});
    EXPECT_TRUE(Runs().empty());
    AdvanceTo(milliseconds{100});
    // Read without polling, so the test relies on the advance returning only after the timer's
    // thread has run the routine.
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at, milliseconds{100});
    EXPECT_NE(runs[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(m_timer.IsArmed());
}

TEST_F(WaitableTimerTest, ArmingAgainReplacesThePendingArming) {
    m_timer.Arm(Units100us{1000}, Recorder('a'));
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    m_timer.Arm(Units100us{2000}, Recorder('b'));
    // 150 ms lies between the replaced due time of 100 ms and the new one of 200 ms, so a
    // surviving first arming would show here.
    AdvanceTo(milliseconds{150});
    EXPECT_TRUE(Runs().empty());
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(milliseconds{200});
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].routine, 'b');
    EXPECT_EQ(runs[0].at, milliseconds{200});
}

TEST_F(WaitableTimerTest, CancelledArmingNeverRuns) {
    m_timer.Arm(Units100us{1000}, Recorder('a'));
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    m_timer.Cancel();
    EXPECT_FALSE(m_timer.IsArmed());
    // Cancelling does not wait for the timer's thread, so the test waits until its pending wait is
    // gone before moving time.
    ASSERT_TRUE(WaitForPending(m_clock, 0));
    AdvanceTo(milliseconds{500});
    EXPECT_TRUE(Runs().empty());
}

TEST_F(WaitableTimerTest, RepeatPeriodRunsAgainUntilCancelled) {
    // Due first after 10 ms and then every 5 ms. The single advance to 20 ms must still give three
    // runs, each stamped with its own due time: 10, 15 and 20 ms.
    m_timer.Arm(Units100us{100}, Recorder('r'), Units100us{50});
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(milliseconds{20});
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].at, milliseconds{10});
    EXPECT_EQ(runs[1].at, milliseconds{15});
    EXPECT_EQ(runs[2].at, milliseconds{20});
    EXPECT_TRUE(m_timer.IsArmed());
    m_timer.Cancel();
    ASSERT_TRUE(WaitForPending(m_clock, 0));
    AdvanceTo(milliseconds{100});
    EXPECT_EQ(Runs().size(), 3u);
}

TEST_F(WaitableTimerTest, ZeroPeriodRunsAtOnce) {
    m_timer.Arm(Units100us{0}, Recorder('z'));
    // The timer's thread runs it without the clock moving, whenever the machine gives it a turn.
    ASSERT_TRUE(Eventually([this] { return !Runs().empty(); }));
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].at, milliseconds{0});
}

}  // namespace
}  // namespace kv::hartio::test
