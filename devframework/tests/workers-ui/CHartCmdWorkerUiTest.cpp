/*
 * Runs list, canned and single-command jobs for a window and checks when its handler is told of an
 * answer and what it can see by then. A started job sends through a scripted server that logs the
 * commands, while its notice reaches OnHartCmdDone on the test's thread, which has to run Qt's
 * event loop for that. The handler stores its view in m_seen, and tests wait for that list to
 * grow. Periods run on a fake clock, advanced once the job is waiting on it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "../workers/WorkerTestEnvironment.h"
#include "workers/HartCmdMessages.h"
#include "workers/ui/CHartCmdWorkerUi.h"

namespace kv::devframework::test {
namespace {

using kv::platform::kInfinite;
using std::chrono::milliseconds;

// Real time, not the fake clock. It bounds only a failing test, since the wait ends as soon as its
// condition holds.
constexpr int kQtWaitMs = 10000;

// What the window's handler saw of the answered variables.
struct Done {
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    // The marks are copied inside the handler because they can differ afterwards: a canned command
    // clears the polled mark once the handler has returned.
    bool modePolled = false;
    bool modeInitialized = false;
    bool pvInitialized = false;
};

class Page : public QObject, public CHartCmdWorkerUi<Page> {
public:
    explicit Page(std::vector<Done>& seen) : m_seen(seen) {}
    // Ends the job while the object is still a Page. After this body the base destructors run, and
    // a late notice could no longer reach the override below.
    ~Page() override { StopJob(); }

    void OnHartCmdDone(std::uintptr_t wParam, std::intptr_t lParam) override {
        CKvHartVariable* mode = FindDeviceVariable("Mode", true);
        m_seen.push_back({wParam, lParam, mode->IsPolled(), mode->IsInitialized(),
                          FindDeviceVariable("PV", true)->IsInitialized()});
    }
    CKvThread<Page>* Thread() const { return GetThread(); }

private:
    std::vector<Done>& m_seen;
};

// One pass sends 3, 249, 2; the pair {0, 0} ends the list and is not sent.
const HartCmdPair kPollList[] = {{3, -1}, {249, -1}, {2, -1}, {0, 0}};

class CHartCmdWorkerUiTest : public WorkerTest {
protected:
    // n counts the notices since m_seen was last empty, so the second pass is awaited with 2.
    // Spinning the event loop delivers posted notices; a blocking wait would hold them back.
    bool WaitForDone(std::size_t n) {
        return QTest::qWaitFor([&] { return m_seen.size() >= n; }, kQtWaitMs);
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_useClock{m_clock};
    std::vector<Done> m_seen;
};

TEST(HartCmdMessages, DoneMessageKeepsItsNumber) {
    EXPECT_EQ(WM_HARTCMD_DONE, 1029);
}

TEST_F(CHartCmdWorkerUiTest, ListPollPostsDoneAfterEveryPass) {
    Page page(m_seen);
    page.PrepareCmdListPoll(kPollList, 3000);
    page.Thread()->Start(false);
    ASSERT_TRUE(WaitForDone(1));
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249, 2}));
    EXPECT_EQ(m_seen[0].wParam, 0u);
    EXPECT_EQ(m_seen[0].lParam, 0);
    EXPECT_TRUE(m_seen[0].modePolled);
    EXPECT_TRUE(m_seen[0].modeInitialized);
    // The clock is moved only once the job waits on it, so the 3000 ms fall within that wait and
    // bring one more pass.
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(milliseconds{3000});
    ASSERT_TRUE(WaitForDone(2));
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249, 2, 3, 249, 2}));
}

// The timeout of 249 ends the pass, so 2 is not sent, yet its answers Current, LoopA and LoopB
// lose their mark too, as do PV and SV, whose command 3 was answered.
TEST_F(CHartCmdWorkerUiTest, TimeoutMarksEveryListedAnswerNotInitializedAndStillPosts) {
    m_threaded->SetReply(249, {kStatusTimeout, 0, {}});
    SetAllInitialized({"PV", "SV", "Mode", "Current", "LoopA", "LoopB", "Zero"});
    Page page(m_seen);
    page.PrepareCmdListPoll(kPollList, 3000);
    page.Thread()->Start(false);
    ASSERT_TRUE(WaitForDone(1));
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249}));
    EXPECT_FALSE(m_seen[0].pvInitialized);
    for (const char* name : {"PV", "SV", "Mode", "Current", "LoopA", "LoopB"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Var(name)->IsInitialized());
    }
    EXPECT_TRUE(Var("Zero")->IsInitialized());  // not listed
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(milliseconds{3000});
    ASSERT_TRUE(WaitForDone(2));
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249, 3, 249}));
}

TEST_F(CHartCmdWorkerUiTest, NoDoneIsPostedForThePassAStopInterrupted) {
    Page page(m_seen);
    page.PrepareCmdListPoll(kPollList, 3000);
    CKvThread<Page>* thread = page.Thread();
    // Command 249 is in the server until the owner has asked the job to stop.
    m_threaded->SetHook(249, [thread] {
        // Uses the steady clock, as nothing advances the fake one here. The limit turns a missing
        // stop request into a failed test instead of a hang.
        const auto limit = std::chrono::steady_clock::now() + kRealLimit;
        while (!thread->IsStopRequested() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
    });
    thread->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(2));
    thread->Stop(kInfinite, true);
    // Lets a notice that was posted after all arrive, so that it cannot sit in the queue unseen by
    // the check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_seen.empty());
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249}));
    EXPECT_FALSE(thread->HasThread());
}

TEST_F(CHartCmdWorkerUiTest, CannedPollPostsDoneAndMarksATimeout) {
    m_threaded->SetReply(249, {kStatusTimeout, 0, {}});
    SetAllInitialized({"Mode"});
    Page page(m_seen);
    page.PrepareCannedCmdPoll("Read Mode", kInfinite);
    page.Thread()->Start(false);
    ASSERT_TRUE(WaitForDone(1));
    EXPECT_FALSE(m_seen[0].modeInitialized);
    EXPECT_TRUE(m_seen[0].modePolled);
}

TEST_F(CHartCmdWorkerUiTest, RunCannedCmdNotifyGivesTheErrorCodeAsLParam) {
    struct Case {
        const char* name;
        ThreadedHartIO::Reply reply;
        int result;
        bool initialized;
    };
    const std::vector<Case> cases{
        {"answered", {1, 0, {0x21}}, 1, true},
        {"timeout", {kStatusTimeout, 0, {}}, kFailedReplyCode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen.clear();
        m_threaded->SetReply(249, c.reply);
        Page page(m_seen);
        CmdCtrlBlock block(1, 0);
        // Never started: the job runs directly on the test's thread, and this object only carries
        // it and keeps the exception of a failure.
        CKvUiThread<Page> thread;
        thread.SetJobData(std::make_unique<HartCannedCmdJob>("Read Mode", &block));
        EXPECT_EQ(page.RunCannedCmdNotify(&thread), c.result);
        ASSERT_EQ(m_seen.size(), 1u);  // delivered at once on the window's own thread
        // Success is 1 as a result but 0 as lParam; a failure has the same code in both.
        EXPECT_EQ(m_seen[0].lParam, c.result == 1 ? 0 : c.result);
        EXPECT_TRUE(m_seen[0].modePolled);
        EXPECT_EQ(m_seen[0].modeInitialized, c.initialized);
        EXPECT_FALSE(Var("Mode")->IsPolled());
        EXPECT_EQ(thread.GetException().has_value(), c.result != 1);
        EXPECT_FALSE(thread.HasThread());  // ran on the caller's thread
    }
}

TEST_F(CHartCmdWorkerUiTest, PumpingStopCompletesWhileTheWorkerWaitsForTheWindow) {
    Page page(m_seen);
    CmdCtrlBlock block(1, 0);
    CKvUiThread<Page> thread;
    thread.SetCallback(&page,
                       [&page](CKvThread<Page>* job) { return page.RunSingleCmdNotify(job); });
    thread.SetJobData(MakeSingleCmdJob(249, -1, &block));
    std::promise<void> sent;
    // A promise can be set only once. That is enough here, because the result 1 ends the loop
    // after one pass.
    m_threaded->SetHook(249, [&sent] { sent.set_value(); });
    thread.Start(false);
    ASSERT_EQ(sent.get_future().wait_for(kRealLimit), std::future_status::ready);
    // The worker now hands the window its notice and waits for the handler; a plain wait here
    // would never end.
    thread.Stop(kInfinite, true);
    EXPECT_FALSE(thread.HasThread());
    EXPECT_EQ(thread.GetResult(), 1);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].lParam, 0);
    EXPECT_TRUE(m_seen[0].modePolled);
    EXPECT_FALSE(Var("Mode")->IsPolled());
}

TEST_F(CHartCmdWorkerUiTest, RunSingleCmdNotifyMarksAFailedAnswerNotInitialized) {
    m_threaded->SetReply(249, {kStatusTimeout, 0, {}});
    SetAllInitialized({"Mode"});
    Page page(m_seen);
    CmdCtrlBlock block(1, 0);
    CKvUiThread<Page> thread;
    thread.SetJobData(MakeSingleCmdJob(249, -1, &block));
    EXPECT_EQ(page.RunSingleCmdNotify(&thread), kFailedReplyCode);
    ASSERT_EQ(m_seen.size(), 1u);
    // Unlike the canned form, lParam stays 0 on a failure: the handler sees it from the cleared
    // mark, the caller from the result.
    EXPECT_EQ(m_seen[0].lParam, 0);
    EXPECT_FALSE(m_seen[0].modeInitialized);
    EXPECT_TRUE(m_seen[0].modePolled);
}

TEST_F(CHartCmdWorkerUiTest, DestroyedWindowStopsItsJobAndGetsNothingAfterwards) {
    auto page = std::make_unique<Page>(m_seen);
    page->PrepareCmdListPoll(kPollList, 3000);
    page->Thread()->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(3));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));  // the pass has posted its notice
    page.reset();
    // The pumping stop may hand the window its notice while it still exists; nothing after.
    const std::size_t delivered = m_seen.size();
    // 0 if the stop ended without handling the posted notice, 1 if it pumped it to the handler.
    EXPECT_LE(delivered, 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_seen.size(), delivered);
    EXPECT_EQ(m_clock.PendingWaiters(), 0u);
    // Two full periods: a surviving job would send again.
    m_clock.Advance(milliseconds{6000});
    EXPECT_EQ(m_threaded->Sent().size(), 3u);
}

// An owner that adds a step to every list pass, as a page that waits before its reads does.
class CountingPage : public Page {
public:
    using Page::Page;
    int OnCmdListDone(CKvThread<Page>* thread) override {
        ++m_passes;
        return Page::OnCmdListDone(thread);
    }
    std::atomic<int> m_passes{0};
};

TEST_F(CHartCmdWorkerUiTest, OwnerOverrideRunsAroundEveryPass) {
    CountingPage page(m_seen);
    page.PrepareCmdListPoll(kPollList, 3000);
    page.Thread()->Start(false);
    ASSERT_TRUE(WaitForDone(1));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(milliseconds{3000});
    ASSERT_TRUE(WaitForDone(2));
    // Stopped here and not left to ~Page, which runs only after CountingPage's own members are
    // gone. It also makes the count final.
    page.StopJob();
    EXPECT_EQ(page.m_passes, 2);
}

// A target for the pumping stop alone.
class Waiter : public QObject {
public:
    int Pass(CKvThread<Waiter>* /*thread*/) {
        m_released.wait();
        return 0;
    }
    std::promise<void> release;
    // Taken from release, which must therefore be declared first.
    std::shared_future<void> m_released = release.get_future().share();
};

TEST(CKvUiThreadTest, TimedOutPumpingStopKeepsTheThreadAndTheRequest) {
    Waiter waiter;
    CKvUiThread<Waiter> thread;
    thread.SetCallback(&waiter, &Waiter::Pass);
    thread.Start(false);
    // No fake clock is installed here, so the 5 ms pass by themselves while Pass is blocked. The
    // stop gives up but leaves thread and request in place, and the later unlimited stop finishes
    // and clears both.
    thread.Stop(5, true);
    EXPECT_TRUE(thread.HasThread());
    EXPECT_TRUE(thread.IsStopRequested());
    waiter.release.set_value();
    thread.Stop(kInfinite, true);
    EXPECT_FALSE(thread.HasThread());
    EXPECT_EQ(thread.GetFlags(), 0u);
}

}  // namespace
}  // namespace kv::devframework::test
