/*
 * Checks a thread object that runs a callback in a loop: when passes happen, what ends the loop
 * and how stopping behaves. The period and the stop limit are measured on a fake clock, while the
 * effects of the real thread are awaited with Eventually. A callback result of 0 keeps the loop
 * going.
 */
#include "server/CKvThread.h"

#include <gtest/gtest.h>

#include "CaseNames.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "ClockHelpers.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartio::test {
namespace kv_thread_test {

using kv::hartio::test::PrintTo;

using std::chrono::milliseconds;

// The counter is atomic because the callback raises it on the worker thread while the test reads
// it.
class KvThreadTest : public ::testing::Test {
protected:
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    std::atomic<int> m_passes{0};
};

TEST_F(KvThreadTest, FirstPassRunsAtOnceThenOnePassPerPeriod) {
    CKvThread thread([this](CKvThread&) { return ++m_passes, 0; }, 100);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(Eventually([&] { return m_passes == 1; }));
    // The loop must be waiting before time moves, or the 99 ms would pass before the period began.
    // After that, 99 + 1 completes the 100 ms.
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(milliseconds{99});
    EXPECT_EQ(m_passes, 1);
    m_clock.Advance(milliseconds{1});
    EXPECT_TRUE(Eventually([&] { return m_passes == 2; }));
    EXPECT_FALSE(thread.HasEnded());
}

// The period is infinite and the clock is not moved, so the second and third passes can come only
// from Wake and from the repeated Start.
TEST_F(KvThreadTest, WakeRunsThePassWithoutWaitingForThePeriod) {
    CKvThread thread([this](CKvThread&) { return ++m_passes, 0; }, kv::platform::kInfinite);
    thread.Start();
    ASSERT_TRUE(Eventually([&] { return m_passes == 1; }));
    thread.Wake();
    EXPECT_TRUE(Eventually([&] { return m_passes == 2; }));
    thread.Start();  // a running thread is woken
    EXPECT_TRUE(Eventually([&] { return m_passes == 3; }));
}

struct EndCase {
    const char* name;
    std::function<int(int pass)> callback;
    int passes;
    int result;
};

// Passes count from 1. In the first case passes 1 and 2 return 0 and pass 3 returns 7, so the loop
// ends with three passes and result 7.
const std::vector<EndCase> kEnds = {
    {"NonzeroResultEndsTheLoop", [](int pass) { return pass == 3 ? 7 : 0; }, 3, 7},
    {"ExceptionCountsAsMinusOne",
     [](int pass) -> int {
         if (pass == 2) {
             throw std::runtime_error("job failed");
         }
         return 0;
     },
     2, -1},
    {"FirstPassAlwaysRuns", [](int) { return 1; }, 1, 1},
};

class KvThreadEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(KvThreadEndTest, StoresTheResultAndEnds) {
    const EndCase& c = GetParam();
    std::atomic<int> passes{0};
    // Period 0: the passes follow each other without a wait.
    CKvThread thread([&](CKvThread&) { return c.callback(++passes); }, 0);
    // The result is already 1 before the start, so for the case that returns 1 it is the pass
    // count that proves the callback ran.
    EXPECT_EQ(thread.Result(), 1);
    thread.Start();
    ASSERT_TRUE(Eventually([&] { return thread.HasEnded(); }));
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(thread.Result(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Loop, KvThreadEndTest, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KvThreadTest, StopEndsTheThreadAndStartRunsItAgain) {
    CKvThread thread(
        [this](CKvThread& self) {
            ++m_passes;
            return self.IsStopRequested() ? 1 : 0;
        },
        kv::platform::kInfinite);
    thread.Start();
    ASSERT_TRUE(Eventually([&] { return m_passes == 1; }));
    EXPECT_TRUE(thread.Stop(kv::platform::kInfinite, true));
    EXPECT_TRUE(thread.HasEnded());
    // A successful stop clears the request; were it still set, the callback would return 1 in the
    // next run.
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Start();
    EXPECT_TRUE(Eventually([&] { return m_passes == 2; }));
}

// The callback hangs, so Stop returns false at 1000 ms and the request stays set. The promise and
// future are declared before the thread, so they outlive the callback that uses them.
TEST_F(KvThreadTest, StopGivesUpOnAThreadThatDoesNotEndInTime) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    CKvThread thread(
        [&](CKvThread&) {
            ++m_passes;
            released.wait();
            return 0;
        },
        kv::platform::kInfinite);
    thread.Start();
    ASSERT_TRUE(Eventually([&] { return m_passes == 1; }));
    auto stop = std::async(std::launch::async, [&] { return thread.Stop(1000, true); });
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(milliseconds{999});
    EXPECT_EQ(stop.wait_for(milliseconds{20}), std::future_status::timeout);
    ASSERT_TRUE(AdvanceUntilReady(m_clock, stop, milliseconds{1}, milliseconds{10}));
    EXPECT_FALSE(stop.get());
    EXPECT_TRUE(thread.IsStopRequested());
    release.set_value();  // the destructor then waits for the thread
}

// The null callback is never run, as the thread is not started. SetPriority returns the previous
// priority.
TEST_F(KvThreadTest, KeepsJobDataAndPriority) {
    CKvThread thread(nullptr, kv::platform::kInfinite);
    auto data = std::make_shared<int>(42);
    thread.SetJobData(data);
    EXPECT_EQ(thread.JobData(), data);
    EXPECT_EQ(thread.SetPriority(CKvThread::kPriorityHighest), CKvThread::kPriorityNormal);
    EXPECT_EQ(thread.SetPriority(CKvThread::kPriorityNormal), CKvThread::kPriorityHighest);
    EXPECT_EQ(thread.GetPeriod(), kv::platform::kInfinite);
    EXPECT_TRUE(thread.Stop(0, true));  // never started: nothing to stop
}

}  // namespace kv_thread_test
}  // namespace kv::hartio::test
