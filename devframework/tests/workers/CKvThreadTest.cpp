/*
 * Exercises the worker thread class on its own: starting, waking, stopping, its result and its
 * job. The loop calls a callback, keeps its return value, and goes on while that value is 0 and no
 * stop is requested, waiting for the period or a wake between passes. The end of the loop alone
 * does not make the object give up its thread; a waiting Stop from outside does that and clears
 * the flags. Target counts the passes, and a fake clock makes the periods exact.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/TestClocks.h"
#include "workers/CKvThread.h"
#include "workers/ThreadJob.h"

namespace {

using kv::platform::kInfinite;
constexpr auto kRealLimit = std::chrono::seconds{10};

// The callback target: counts passes, and runs the test's body for each pass when one is set.
class Target {
public:
    // Read by the worker without the lock, so it has to be set before Start. Left empty, a pass
    // returns 0 and the loop goes on.
    std::function<int(int pass, CKvThread<Target>* thread)> body;

    int Pass() { return Count(nullptr); }
    int PassWithThread(CKvThread<Target>* thread) { return Count(thread); }

    int Passes() const {
        std::lock_guard guard(m_mutex);
        return m_passes;
    }
    bool WaitForPasses(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kRealLimit, [&] { return m_passes >= n; });
    }

private:
    int Count(CKvThread<Target>* thread) {
        int pass = 0;
        {
            std::lock_guard guard(m_mutex);
            pass = ++m_passes;
        }
        // Waiters are told before the body runs: WaitForPasses(n) means that pass n has begun, not
        // that it is over. The body runs outside the lock, so it may block while a test still
        // reads the count.
        m_changed.notify_all();
        return body ? body(pass, thread) : 0;
    }

    mutable std::mutex m_mutex;  // guards m_passes
    std::condition_variable m_changed;
    int m_passes = 0;
};

// Sets a future when the thread's loop ends.
std::future<void> EndOf(CKvThread<Target>& thread) {
    // Shared with the hook, which sets it after this function has returned. A promise can be set
    // once, so each run of the loop needs a new call.
    auto ended = std::make_shared<std::promise<void>>();
    thread.SetEndHook([ended] { ended->set_value(); });
    return ended->get_future();
}

bool Ready(std::future<void>& f) {
    return f.wait_for(kRealLimit) == std::future_status::ready;
}

class CKvThreadTest : public ::testing::Test {
protected:
    void StartWith(std::uint32_t periodMs) {
        m_thread.SetCallback(&m_target, &Target::PassWithThread);
        m_thread.SetPeriod(periodMs);
        m_thread.Start(false);
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_useClock{m_clock};
    Target m_target;
    // Declared last and so destroyed first, while the target and the clock it uses still exist.
    CKvThread<Target> m_thread;
};

TEST_F(CKvThreadTest, ConstructedObjectHasNoThreadAndResultOne) {
    EXPECT_FALSE(m_thread.HasThread());
    EXPECT_EQ(m_thread.GetResult(), 1);
    EXPECT_EQ(m_thread.GetFlags(), 0u);
    // A stop without a thread must not leave a request behind, or a later Start would run a single
    // pass only.
    m_thread.Stop(kInfinite, true);  // nothing to stop
    EXPECT_EQ(m_thread.GetFlags(), 0u);
}

TEST_F(CKvThreadTest, InfinitePeriodRunsOnePassPerWake) {
    StartWith(kInfinite);
    ASSERT_TRUE(m_target.WaitForPasses(1));
    // Each wake is followed by a wait for its pass, so a pass can be traced to one wake. The clock
    // never moves here.
    m_thread.Wake();
    ASSERT_TRUE(m_target.WaitForPasses(2));
    m_thread.Wake();
    ASSERT_TRUE(m_target.WaitForPasses(3));
    m_thread.Stop(kInfinite, true);
    EXPECT_EQ(m_target.Passes(), 3);
}

TEST_F(CKvThreadTest, PeriodZeroRunsPassesBackToBackWithoutTheClockMoving) {
    StartWith(0);
    // The clock stands still, so a wait for time between passes would hold the count at 1.
    EXPECT_TRUE(m_target.WaitForPasses(50));
    m_thread.Stop(kInfinite, true);
}

TEST_F(CKvThreadTest, PeriodicPassFollowsThePeriodOnTheClock) {
    StartWith(3000);
    ASSERT_TRUE(m_target.WaitForPasses(1));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(std::chrono::milliseconds{2999});
    EXPECT_EQ(m_target.Passes(), 1);
    m_clock.Advance(std::chrono::milliseconds{1});
    EXPECT_TRUE(m_target.WaitForPasses(2));
    m_thread.Stop(kInfinite, true);
    EXPECT_EQ(m_target.Passes(), 2);
}

TEST_F(CKvThreadTest, StartFalseOnAWaitingThreadRunsAPassAtOnce) {
    StartWith(3000);
    ASSERT_TRUE(m_target.WaitForPasses(1));
    const std::thread::id running = m_thread.GetThreadId();
    // The same id shows that no second thread was made; since the clock has not moved, the second
    // pass comes from this call.
    EXPECT_EQ(m_thread.Start(false), running);
    EXPECT_TRUE(m_target.WaitForPasses(2));
    m_thread.Stop(kInfinite, true);
}

TEST_F(CKvThreadTest, StartTrueOnAWaitingThreadChangesNothing) {
    StartWith(3000);
    ASSERT_TRUE(m_target.WaitForPasses(1));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    const std::thread::id running = m_thread.GetThreadId();
    EXPECT_EQ(m_thread.Start(true), running);
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    // Had the start woken the loop, the pass at the period would be the third.
    m_clock.Advance(std::chrono::milliseconds{3000});
    ASSERT_TRUE(m_target.WaitForPasses(2));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_thread.Stop(kInfinite, true);
    EXPECT_EQ(m_target.Passes(), 2);
}

TEST_F(CKvThreadTest, StopRequestSetBeforeTheStartRunsExactlyOnePass) {
    StartWith(kInfinite);
    ASSERT_TRUE(m_target.WaitForPasses(1));
    auto firstEnd = EndOf(m_thread);
    // The loop ends but the thread is not collected, so HasThread stays true and the request stays
    // set for the next start.
    m_thread.Stop(kInfinite, false);  // only requests
    ASSERT_TRUE(Ready(firstEnd));
    EXPECT_TRUE(m_thread.IsStopRequested());
    EXPECT_TRUE(m_thread.HasThread());

    auto secondEnd = EndOf(m_thread);
    // A new thread replaces the ended one. The old request does not prevent pass 2, but it ends
    // the loop right after it.
    EXPECT_NE(m_thread.Start(false), std::thread::id{});
    ASSERT_TRUE(Ready(secondEnd));
    EXPECT_EQ(m_target.Passes(), 2);
    EXPECT_EQ(m_thread.GetResult(), 0);
}

TEST_F(CKvThreadTest, StopFromInsideTheCallbackOnlyRequests) {
    m_target.body = [](int pass, CKvThread<Target>* thread) {
        if (pass == 1) {
            // Asks for an unlimited wait on the very thread it runs on, which would deadlock if
            // carried out, so only the request is set. Without it, period 0 would bring pass 2 at
            // once.
            thread->Stop(kInfinite, true);  // must not wait for itself
        }
        return 0;
    };
    auto ended = EndOf(m_thread);
    StartWith(0);
    ASSERT_TRUE(Ready(ended));
    EXPECT_EQ(m_target.Passes(), 1);
    EXPECT_TRUE(m_thread.IsStopRequested());
    EXPECT_TRUE(m_thread.HasThread());
    m_thread.Stop(kInfinite, true);
    EXPECT_FALSE(m_thread.HasThread());
    EXPECT_EQ(m_thread.GetFlags(), 0u);
}

TEST_F(CKvThreadTest, TimedOutStopKeepsTheThreadAndTheRequest) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    m_target.body = [released](int, CKvThread<Target>*) {
        released.wait();
        return 0;
    };
    StartWith(kInfinite);
    ASSERT_TRUE(m_target.WaitForPasses(1));
    // Stop(500) counts on the fake clock and blocks this thread, so another one has to advance it.
    // The callback is held by released, which leaves the stop as the only waiter on the clock.
    std::thread advancer([this] {
        if (m_clock.WaitForWaiters(1)) {
            m_clock.Advance(std::chrono::milliseconds{500});
        }
    });
    m_thread.Stop(500, true);
    advancer.join();
    EXPECT_TRUE(m_thread.HasThread());
    EXPECT_TRUE(m_thread.IsStopRequested());

    release.set_value();
    m_thread.Stop(kInfinite, true);
    EXPECT_FALSE(m_thread.HasThread());
    EXPECT_EQ(m_thread.GetFlags(), 0u);
    EXPECT_EQ(m_target.Passes(), 1);
}

TEST_F(CKvThreadTest, ExceptionsFromTheCallbackAreDroppedAndTheLoopGoesOn) {
    // Passes 1 and 2 throw, which does not end the loop; pass 3 returns 7, which ends it and
    // becomes the result.
    m_target.body = [](int pass, CKvThread<Target>*) -> int {
        if (pass == 1) {
            throw std::runtime_error("first");
        }
        if (pass == 2) {
            throw CKvHartException(10009);
        }
        return pass == 3 ? 7 : 0;
    };
    auto ended = EndOf(m_thread);
    StartWith(kInfinite);
    ASSERT_TRUE(m_target.WaitForPasses(1));
    m_thread.Wake();
    ASSERT_TRUE(m_target.WaitForPasses(2));
    m_thread.Wake();
    ASSERT_TRUE(Ready(ended));
    EXPECT_EQ(m_target.Passes(), 3);
    EXPECT_EQ(m_thread.GetResult(), 7);
}

struct CountedJob final : kv::devframework::ThreadJob {
    explicit CountedJob(int& deletions) : m_deletions(deletions) {}
    ~CountedJob() override { ++m_deletions; }
    int value = 0;
    int& m_deletions;
};

TEST_F(CKvThreadTest, StartOnAnEndedThreadRunsANewThreadOnTheSameJob) {
    int deletions = 0;
    auto job = std::make_unique<CountedJob>(deletions);
    job->value = 42;
    m_thread.SetJobData(std::move(job));
    std::vector<int> seen;
    m_target.body = [&seen](int, CKvThread<Target>* thread) {
        seen.push_back(static_cast<CountedJob*>(thread->GetJobData())->value);
        return 5;  // ends the loop
    };
    auto first = EndOf(m_thread);
    StartWith(kInfinite);
    ASSERT_TRUE(Ready(first));
    EXPECT_EQ(m_thread.GetResult(), 5);

    auto second = EndOf(m_thread);
    EXPECT_NE(m_thread.Start(false), std::thread::id{});
    ASSERT_TRUE(Ready(second));
    // Joins the second thread, so seen can be read below without a lock.
    m_thread.Stop(kInfinite, true);
    EXPECT_EQ(seen, (std::vector<int>{42, 42}));
    EXPECT_EQ(deletions, 0);
}

TEST(CKvThreadJobData, OwnedJobIsFreedWhenReplacedAndWithTheObject) {
    int deletions = 0;
    {
        CKvThread<Target> thread;
        thread.SetJobData(std::make_unique<CountedJob>(deletions));
        EXPECT_TRUE(thread.OwnsJobData());
        // Storing a second job frees the first, giving 1; the end of the scope frees the second,
        // giving 2.
        thread.SetJobData(std::make_unique<CountedJob>(deletions));
        EXPECT_EQ(deletions, 1);
    }
    EXPECT_EQ(deletions, 2);
}

TEST(CKvThreadJobData, BorrowedJobIsNeverFreed) {
    int deletions = 0;
    CountedJob kept(deletions);
    CountedJob other(deletions);
    {
        CKvThread<Target> thread;
        // A raw pointer lends the job, while a unique_ptr gives it away. Lent ones stay with the
        // test and are still alive when the count is checked.
        thread.SetJobData(&kept);
        EXPECT_FALSE(thread.OwnsJobData());
        thread.SetJobData(&other);
        EXPECT_EQ(thread.GetJobData(), &other);
        thread.SetJobData(&kept);
    }
    EXPECT_EQ(deletions, 0);
}

TEST_F(CKvThreadTest, ThreadRunsAtTheStoredPriority) {
    errno = 0;
    const int ownNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    // Starts at the test's own value, so the final check fails if the callback did not run.
    int threadNice = ownNice;
    m_target.body = [&threadNice](int, CKvThread<Target>*) {
        threadNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        return 1;
    };
    m_thread.SetPriority(kv::devframework::WorkerThreadCore::kPriorityBelowNormal);
    auto ended = EndOf(m_thread);
    StartWith(kInfinite);
    ASSERT_TRUE(Ready(ended));
    // Joined before threadNice is read, as the callback writes it on the other thread.
    m_thread.Stop(kInfinite, true);
    // Lowering a thread's priority needs no privilege, so this holds on every machine.
    EXPECT_GT(threadNice, ownNice);
}

TEST(CKvThreadCallback, FormWithoutArgumentIsCalledOnTheTarget) {
    Target target;
    // Pass hands the body a null thread, so 3 proves that the form without argument was called.
    target.body = [](int, CKvThread<Target>* thread) { return thread == nullptr ? 3 : 4; };
    CKvThread<Target> thread;
    thread.SetCallback(&target, &Target::Pass);
    auto ended = EndOf(thread);
    thread.Start(false);
    ASSERT_TRUE(Ready(ended));
    EXPECT_EQ(thread.GetResult(), 3);
}

}  // namespace
