/*
 * Runs polls and single commands for an owner without a window, against a server that logs what is
 * sent and a clock that moves only when told. Preparing a poll marks its answers as polled and
 * sets up a thread object, which sends nothing until Start. Tests then wait for a number of sends,
 * wait until the job sleeps on the clock, and advance it by a period. Where the log must be final,
 * a waiting Stop comes first, so that no late command is missed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "WorkerTestEnvironment.h"
#include "workers/CHartCmdWorker.h"

namespace kv::devframework::test {
namespace {

using kv::platform::kInfinite;
using std::chrono::milliseconds;

// An owner that is no window, as the report generator and the device backup are.
class Backup : public CHartCmdWorker<Backup> {
public:
    // The job works on this object, so it has to end before the base part is destroyed.
    ~Backup() override { StopJob(); }
    CmdCtrlBlock& Block() { return m_CmdCtrlBlock; }
};

// Command 3 answers with PV and SV, 249 with Mode, 2 with Current and the struct Loop, whose
// members LoopA and LoopB are marked one by one.
const HartCmdPair kPollList[] = {{3, -1}, {249, -1}, {2, -1}, {0, 0}};

class CHartCmdWorkerTest : public WorkerTest {
protected:
    // The clock is installed before any worker thread starts and outlives them.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_useClock{m_clock};
};

TEST_F(CHartCmdWorkerTest, WorkerWithoutAJobCreatesNoThread) {
    {
        Backup backup;
        EXPECT_EQ(backup.GetThread(), nullptr);
    }
    EXPECT_TRUE(m_threaded->Sent().empty());
    EXPECT_EQ(m_clock.PendingWaiters(), 0u);
}

TEST_F(CHartCmdWorkerTest, PreparedListMarksItsAnswersPolledAndSendsNothingYet) {
    Backup backup;
    backup.PrepareCmdListPoll(kPollList, 3000);
    for (const char* name : {"PV", "SV", "Mode", "Current", "LoopA", "LoopB"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Var(name)->IsPolled());
    }
    EXPECT_FALSE(Var("Zero")->IsPolled());
    ASSERT_NE(backup.GetThread(), nullptr);
    EXPECT_FALSE(backup.GetThread()->HasThread());
    EXPECT_EQ(backup.GetThread()->GetPriority(), WorkerThreadCore::kPriorityBelowNormal);
    EXPECT_EQ(backup.Block().m_Wait, 0);
    EXPECT_EQ(backup.Block().m_ShowErrors, 0);
    EXPECT_TRUE(backup.Block().m_Throw);
    EXPECT_TRUE(m_threaded->Sent().empty());
}

TEST_F(CHartCmdWorkerTest, ListPollSendsTheListInOrderEveryPeriod) {
    Backup backup;
    backup.PrepareCmdListPoll(kPollList, 3000);
    backup.GetThread()->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(3));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249, 2}));
    // Nothing is sent at 2999 ms; the last millisecond completes the period and brings sends 4 to
    // 6.
    m_clock.Advance(milliseconds{2999});
    EXPECT_EQ(m_threaded->Sent().size(), 3u);
    m_clock.Advance(milliseconds{1});
    ASSERT_TRUE(m_threaded->WaitForSends(6));
    backup.GetThread()->Stop(kInfinite, true);
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249, 2, 3, 249, 2}));
    EXPECT_TRUE(Var("Mode")->IsInitialized());
}

TEST_F(CHartCmdWorkerTest, OnlyTheFinalPairEndsTheList) {
    // {0, -1} is a real command 0 and is sent; {0, 0} ends the list, so the 249 behind it does not
    // go out.
    const HartCmdPair list[] = {{0, -1}, {3, -1}, {0, 0}, {249, -1}};
    Backup backup;
    backup.PrepareCmdListPoll(list, kInfinite);
    backup.GetThread()->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(2));
    backup.GetThread()->Stop(kInfinite, true);
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{0, 3}));
}

TEST_F(CHartCmdWorkerTest, FailureEndsThePassAndTheNextPassStartsAtTheFirstCommand) {
    struct Case {
        const char* name;
        ThreadedHartIO::Reply reply;
    };
    const std::vector<Case> cases{
        {"timeout", {kStatusTimeout, 0, {}}},
        {"error response", {1, 0x4000, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_threaded->SetReply(249, c.reply);
        // The server's log runs on over both cases, so each case compares only what was added
        // after this count.
        const std::size_t before = m_threaded->Sent().size();
        Backup backup;
        backup.PrepareCmdListPoll(kPollList, 3000);
        backup.GetThread()->Start(false);
        // Two sends per pass: 3, then the failing 249. Command 2 is not reached in either pass.
        ASSERT_TRUE(m_threaded->WaitForSends(before + 2));
        ASSERT_TRUE(m_clock.WaitForWaiters(1));
        m_clock.Advance(milliseconds{3000});
        ASSERT_TRUE(m_threaded->WaitForSends(before + 4));
        // Reached only when the second pass is over, so an extra command would already be in the
        // log.
        ASSERT_TRUE(m_clock.WaitForWaiters(1));
        backup.GetThread()->Stop(kInfinite, true);
        const std::vector<int> sent = m_threaded->Sent();
        EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<long>(before), sent.end()),
                  (std::vector<int>{3, 249, 3, 249}));
    }
}

TEST_F(CHartCmdWorkerTest, NoCommandIsSentAfterAStopWasRequested) {
    Backup backup;
    backup.PrepareCmdListPoll(kPollList, 3000);
    // Requests without waiting, in the middle of the second send. Command 2 is still due then and
    // must be dropped.
    m_threaded->SetHook(249, [&backup] { backup.GetThread()->Stop(kInfinite, false); });
    backup.GetThread()->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(2));
    backup.GetThread()->Stop(kInfinite, true);
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249}));
}

TEST_F(CHartCmdWorkerTest, SecondJobReplacesTheFirstThreadAndKeepsTheFirstMarks) {
    Backup backup;
    const HartCmdPair first[] = {{3, -1}, {0, 0}};
    const HartCmdPair second[] = {{249, -1}, {0, 0}};
    backup.PrepareCmdListPoll(first, 3000);
    backup.GetThread()->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(1));
    // Replaces a job that is still active: its thread is gone by the time this returns, but PV
    // keeps the mark the first list gave it.
    backup.PrepareCmdListPoll(second, 3000);
    EXPECT_EQ(m_clock.PendingWaiters(), 0u);  // the first thread is gone
    backup.GetThread()->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(2));
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    // A first thread still alive would send 3 again in this period.
    m_clock.Advance(milliseconds{3000});
    ASSERT_TRUE(m_threaded->WaitForSends(3));
    backup.StopJob();
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249, 249}));
    EXPECT_TRUE(Var("PV")->IsPolled());
    EXPECT_TRUE(Var("Mode")->IsPolled());
}

TEST_F(CHartCmdWorkerTest, DestructorStopsAndDeletesTheThread) {
    {
        Backup backup;
        backup.PrepareCmdListPoll(kPollList, 3000);
        backup.GetThread()->Start(false);
        ASSERT_TRUE(m_threaded->WaitForSends(3));
        ASSERT_TRUE(m_clock.WaitForWaiters(1));
    }
    EXPECT_EQ(m_clock.PendingWaiters(), 0u);
    // Two periods pass with nobody left to send.
    m_clock.Advance(milliseconds{6000});
    EXPECT_EQ(m_threaded->Sent().size(), 3u);
}

TEST_F(CHartCmdWorkerTest, RunCmdAsyncGivesOneForSuccessAndTheCodeForAFailure) {
    struct Case {
        const char* name;
        ThreadedHartIO::Reply reply;
        int result;
        bool kept;
    };
    const std::vector<Case> cases{
        {"answered", {1, 0, {0x21}}, 1, false},
        {"timeout", {kStatusTimeout, 0, {}}, kFailedReplyCode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_threaded->SetReply(249, c.reply);
        Backup backup;
        CmdCtrlBlock block(1, 1);  // does not throw: the worker makes it
        // Unlike a prepared poll, this thread is started at once and handed to the caller. It
        // works with the block by address, so the block is declared first and outlives it.
        auto thread = backup.RunCmdAsync(249, &block);
        // Waits for the end. Even if the request arrives before the pass has begun, one pass still
        // runs, so the result is that of the command.
        thread->Stop(kInfinite, true);
        EXPECT_EQ(thread->GetResult(), c.result);
        // The caller's own block is changed, not a copy.
        EXPECT_TRUE(block.m_Throw);
        EXPECT_EQ(block.m_ShowErrors, 0);
        EXPECT_EQ(thread->GetException().has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(thread->GetException()->GetStatus(), kStatusTimeout);
        }
        EXPECT_EQ(backup.GetThread(), nullptr);  // not the worker's job
    }
}

TEST_F(CHartCmdWorkerTest, CannedPollMarksAndSendsEveryStep) {
    Backup backup;
    // "Read Two" consists of command 3, then 249; preparing it marks the answers of both.
    backup.PrepareCannedCmdPoll("Read Two", kInfinite);
    for (const char* name : {"PV", "SV", "Mode"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Var(name)->IsPolled());
    }
    backup.GetThread()->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(2));
    backup.GetThread()->Stop(kInfinite, true);
    EXPECT_EQ(m_threaded->Sent(), (std::vector<int>{3, 249}));
    EXPECT_TRUE(Var("PV")->IsInitialized());
}

TEST_F(CHartCmdWorkerTest, CannedTimeoutMarksTheAnswersNotInitialized) {
    m_threaded->SetReply(249, {kStatusTimeout, 0, {}});
    Backup backup;
    backup.PrepareCannedCmdPoll("Read Two", kInfinite);
    backup.GetThread()->Start(false);
    ASSERT_TRUE(m_threaded->WaitForSends(2));
    backup.GetThread()->Stop(kInfinite, true);
    // PV and SV belong to command 3, which was answered; the timeout of 249 still leaves the
    // answers of the whole canned command not initialized.
    for (const char* name : {"PV", "SV", "Mode"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Var(name)->IsInitialized());
    }
}

TEST_F(CHartCmdWorkerTest, UnknownCannedNameIsRaisedWithContextAndNoJobIsSet) {
    Backup backup;
    try {
        backup.PrepareCannedCmdPoll("No Such Command", 3000);
        FAIL() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10010);
        // rfind with position 0 can match only at the start, so this checks a prefix.
        EXPECT_EQ(error.GetErrorMessage().rfind("Exception occurred in SetRspVarIsPollFor:\n", 0),
                  0u)
            << error.GetErrorMessage();
        EXPECT_NE(error.GetErrorMessage().find("No Such Command"), std::string::npos);
    }
    ASSERT_NE(backup.GetThread(), nullptr);
    // The name fails before a job is stored: the thread object is there, but its job pointer is
    // null.
    EXPECT_EQ(backup.GetThread()->GetJobData(), nullptr);
}

// Marks can be set without a prepared poll, and they reach the members of the struct Loop. Unlike
// the iterator's Load, an unknown command raises nothing here.
TEST_F(CHartCmdWorkerTest, PolledMarksOfOneCommandAreSetAndCleared) {
    Backup backup;
    backup.SetRspVarIsPollFor(2, -1, true);
    EXPECT_TRUE(Var("Current")->IsPolled());
    EXPECT_TRUE(Var("LoopB")->IsPolled());
    backup.SetRspVarIsPollFor(2, -1, false);
    EXPECT_FALSE(Var("Current")->IsPolled());
    EXPECT_FALSE(Var("LoopB")->IsPolled());
    backup.SetRspVarIsPollFor(77, -1, true);  // unknown: nothing to mark, nothing raised
}

TEST_F(CHartCmdWorkerTest, FindDeviceVariableLooksInTheCurrentMap) {
    Backup backup;
    EXPECT_EQ(backup.FindDeviceVariable("Mode", false), Var("Mode"));
    EXPECT_EQ(backup.FindDeviceVariable("Nowhere", false), nullptr);
    try {
        // The flag chooses between null and an exception for a missing name.
        backup.FindDeviceVariable("Nowhere", true);
        FAIL() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10003);
    }
}

TEST_F(CHartCmdWorkerTest, MarksAreReadWhileTheJobWritesThem) {
    Backup backup;
    // Period 0 runs passes back to back, so the marks are being written while the loop below reads
    // them; 30 sends are ten passes.
    backup.PrepareCmdListPoll(kPollList, 0);
    backup.GetThread()->Start(false);
    // The job's thread sets the marks while this thread reads them; the thread-checking build
    // reports a race here if the marks were plain fields.
    CKvHartVariable* mode = Var("Mode");
    // The polled mark has to hold during and between passes too, not just at the end.
    bool polledThroughout = true;
    while (m_threaded->Sent().size() < 30) {
        (void)mode->IsInitialized();
        polledThroughout = polledThroughout && mode->IsPolled();
    }
    backup.StopJob();
    EXPECT_TRUE(polledThroughout);
    EXPECT_TRUE(mode->IsInitialized());
}

}  // namespace
}  // namespace kv::devframework::test
