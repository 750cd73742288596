/*
 * Drives CHartMasterTimer, the state machine that decides when a master may use the line, with
 * numbered events under a fake clock. In state 0 the master waits, in 1 the line is free for it,
 * and in 2 its request is out; event 1 is the expiry of the armed wait, 11 asks to transmit, 12
 * reports the request written and 2 brings the reply. TransitionTest checks single events from a
 * table, while the timing tests let the clock run. A timer normally has its own thread, so those
 * tests wait until it sleeps on the clock before moving it; with Drive::Caller, expiries are
 * applied inside the calls.
 */
#include "line/CHartMasterTimer.h"

#include <gtest/gtest.h>

#include "CaseNames.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "ClockHelpers.h"
#include "kv/platform/Event.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartio::test {
namespace hart_master_timer_test {

using kv::hartio::test::PrintTo;

using Units = CHartMasterTimer::Units;
using Variant = CHartMasterTimer::Variant;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Names for the two bool columns of the transition table, where bare true and false would be easy
// to swap.
constexpr bool kPrimary = true;
constexpr bool kSecondary = false;
constexpr bool kBurst = true;
constexpr bool kNoBurst = false;

// What must hold after the event under test. State, arming, busy and wake are compared in every
// row; the optional fields below them only where a row gives a value. Rows fill the fields by
// position, so a new field belongs at the end.
struct Expect {
    int state;
    std::optional<int> arm;  // the wait armed by the event, units of 100 µs; none: no arming
    bool busy = false;
    bool wake = false;
    std::optional<bool> pending{};  // the timer still (or no longer) runs
    // Whether the wait now running is the one for a reply. Writing the request sets it, and an own
    // reply that extends the wait clears it.
    std::optional<bool> responseTimer{};
    // The burst flag after the event. An expiry in state 0 clears it, although the row sets it
    // beforehand.
    std::optional<bool> burst{};
    // The armed flag. A row that expects an arming has it checked as true even without a value
    // here.
    std::optional<bool> armed{};
};

// The waits in the rows are mostly built from RT1, which is 3135 for a primary and 3895 for a
// secondary master. Giving the line up arms twice RT1, 6270 or 7790, and seeing the other master's
// request three times RT1, 9405 or 11685.
struct TransitionCase {
    const char* name;
    Variant variant;
    bool primary;
    bool burst;  // set after the prefix, before the event under test
    // Events played first to bring the timer into its starting state. Their results are not
    // checked.
    std::vector<int> prefix;
    int event;
    Expect expect;
};

constexpr auto D = Variant::Direct;
constexpr auto M = Variant::Multiplexer;
// Starting points named for the state they lead to. A new timer is in state 0, event 7 makes the
// direct variant busy there, event 1 leads to state 1 and event 11 from there to state 2.
const std::vector<int> kWaiting{};
const std::vector<int> kBusyWaiting{7};
const std::vector<int> kLineFree{1};
const std::vector<int> kGranted{1, 11};
// Differs from kGranted by the running reply wait. An expiry in state 2 has an effect only with
// it, as D2_ExpiredArmed and D2_ExpiredNotArmed show.
const std::vector<int> kAwaiting{1, 11, 12};

// One row per line of the transition tables, plus rows for events a state ignores.
const std::vector<TransitionCase> kTransitions = {
    {"D0_Expired_OffersLine",
     D,
     kPrimary,
     kBurst,
     kWaiting,
     1,
     {1, 285, false, true, true, {}, false}},
    {"D0_OwnBurst", D, kPrimary, kNoBurst, kBusyWaiting, 3, {0, 6270, false}},
    {"D0_ReadFailed", D, kPrimary, kNoBurst, kBusyWaiting, 5, {0, {}, false}},
    {"D0_ChecksumError", D, kPrimary, kNoBurst, kBusyWaiting, 6, {0, {}, false}},
    {"D0_RequestSeenNotBusy", D, kPrimary, kNoBurst, kWaiting, 7, {0, 6270, true}},
    {"D0_RequestSeenBusy", D, kPrimary, kNoBurst, kBusyWaiting, 7, {0, {}, true}},
    {"D0_OtherMasterNoBurst", D, kPrimary, kNoBurst, kBusyWaiting, 8, {1, 285, false, true}},
    {"D0_OtherMasterBurst", D, kPrimary, kBurst, kBusyWaiting, 8, {0, 3135, false, false}},
    {"D0_OtherBurstFrame", D, kPrimary, kNoBurst, kBusyWaiting, 9, {1, 285, false, true}},
    {"D0_OtherMasterRequest", D, kPrimary, kNoBurst, kWaiting, 13, {0, 9405, false}},
    {"D0_OtherMasterRequestSecondary", D, kSecondary, kNoBurst, kWaiting, 13, {0, 11685, false}},
    {"D0_OwnReplyBurstNotBusy", D, kPrimary, kBurst, kWaiting, 14, {0, 6270, true}},
    {"D0_OtherReplyBurstNotBusy", D, kPrimary, kBurst, kWaiting, 15, {0, 6270, true}},
    {"D0_OwnReplyNoBurst", D, kPrimary, kNoBurst, kWaiting, 14, {0, {}, false}},
    {"D0_OwnReplyBurstBusy", D, kPrimary, kBurst, kBusyWaiting, 14, {0, {}, true}},
    {"D0_TransmitRefused", D, kPrimary, kNoBurst, kWaiting, 11, {0, {}, false}},
    {"D0_ReplyIgnored", D, kPrimary, kNoBurst, kWaiting, 2, {0, {}, false}},
    {"D1_Expired_GivesLineUp", D, kPrimary, kNoBurst, kLineFree, 1, {0, 6270, false}},
    {"D1_Expired_GivesLineUpSecondary", D, kSecondary, kNoBurst, kLineFree, 1, {0, 7790, false}},
    {"D1_RequestSeen", D, kPrimary, kNoBurst, kLineFree, 7, {0, 9405, true}},
    {"D1_OtherMasterNoBurst", D, kPrimary, kNoBurst, kLineFree, 8, {1, 285, false, false}},
    {"D1_OtherMasterBurst", D, kPrimary, kBurst, kLineFree, 8, {0, 3135, false, false}},
    {"D1_TransmitGranted",
     D,
     kPrimary,
     kNoBurst,
     kLineFree,
     11,
     {2, {}, false, false, false, {}, {}, false}},
    {"D1_OtherRequestIgnored", D, kPrimary, kNoBurst, kLineFree, 13, {1, {}, false}},
    {"D2_ExpiredArmed", D, kPrimary, kNoBurst, kAwaiting, 1, {0, 100, false}},
    {"D2_ExpiredArmedSecondary", D, kSecondary, kNoBurst, kAwaiting, 1, {0, 860, false}},
    {"D2_ExpiredArmedBurst", D, kPrimary, kBurst, kAwaiting, 1, {0, 3135, false}},
    {"D2_ExpiredNotArmed", D, kPrimary, kNoBurst, kGranted, 1, {2, {}, false}},
    {"D2_Reply", D, kPrimary, kNoBurst, kAwaiting, 2, {0, 950, false}},
    {"D2_ReplyBurst", D, kPrimary, kBurst, kAwaiting, 2, {0, 6270, false}},
    {"D2_ReadFailed", D, kPrimary, kNoBurst, kAwaiting, 5, {0, 3135, false}},
    {"D2_ChecksumError", D, kPrimary, kNoBurst, kAwaiting, 6, {0, 3135, false}},
    {"D2_RequestSeen", D, kPrimary, kNoBurst, kAwaiting, 7, {0, 3135, false}},
    {"D2_OtherMaster", D, kPrimary, kNoBurst, kAwaiting, 8, {0, 3135, false}},
    {"D2_WriteFailed", D, kPrimary, kNoBurst, kGranted, 16, {0, 3135, false}},
    {"D2_WrittenArmsSlaveTimeOut",
     D,
     kPrimary,
     kNoBurst,
     kGranted,
     12,
     {2, 9975, false, false, true, true, {}, true}},
    {"D2_OwnReplyExtendsWait",
     D,
     kPrimary,
     kNoBurst,
     kAwaiting,
     14,
     {2, 9405, true, false, {}, false}},
    {"D2_OwnReplyWithoutResponseTimer",
     D,
     kPrimary,
     kNoBurst,
     kGranted,
     14,
     {2, {}, true, false, {}, false}},
    {"D2_TransmitAgainIgnored", D, kPrimary, kNoBurst, kGranted, 11, {2, {}, false}},
    {"M0_Expired_FreesLine",
     M,
     kPrimary,
     kBurst,
     kWaiting,
     1,
     {1, {}, false, true, false, {}, false, false}},
    {"M0_TransmitRefused", M, kPrimary, kNoBurst, kWaiting, 11, {0, {}, false}},
    {"M0_RequestSeenIgnored", M, kPrimary, kNoBurst, kWaiting, 7, {0, {}, false}},
    {"M0_ReadFailed", M, kPrimary, kNoBurst, kWaiting, 5, {0, {}, false}},
    {"M1_ExpiredClearsArmed",
     M,
     kPrimary,
     kNoBurst,
     kLineFree,
     1,
     {1, {}, false, false, {}, {}, {}, false}},
    {"M1_TransmitGranted",
     M,
     kPrimary,
     kNoBurst,
     kLineFree,
     11,
     {2, {}, false, false, false, {}, {}, false}},
    {"M2_ExpiredArmed",
     M,
     kPrimary,
     kNoBurst,
     kAwaiting,
     1,
     {1, {}, false, false, {}, {}, {}, false}},
    {"M2_ExpiredNotArmed", M, kPrimary, kNoBurst, kGranted, 1, {2, {}, false}},
    {"M2_Reply", M, kPrimary, kNoBurst, kAwaiting, 2, {1, {}, false, false, false}},
    {"M2_ReadFailed", M, kPrimary, kNoBurst, kAwaiting, 5, {1, {}, false}},
    {"M2_ChecksumError", M, kPrimary, kNoBurst, kAwaiting, 6, {1, {}, false}},
    {"M2_WriteFailed", M, kPrimary, kNoBurst, kGranted, 16, {1, {}, false}},
    {"M2_WrittenArmsFixedWait",
     M,
     kSecondary,
     kNoBurst,
     kGranted,
     12,
     {2, 3135, false, false, true, true}},
    {"M2_OwnReplyExtendsWait",
     M,
     kPrimary,
     kNoBurst,
     kAwaiting,
     14,
     {2, 9405, true, false, true, false}},
    {"M2_DelayedResponseInitiated", M, kPrimary, kNoBurst, kAwaiting, 18, {0, 4000, false}},
    {"M2_DelayedResponseInitiatedType5", M, kPrimary, kNoBurst, kAwaiting, 20, {0, 4000, false}},
    {"M2_DelayedResponseRunning", M, kPrimary, kNoBurst, kAwaiting, 19, {0, 1000, false}},
    {"M2_RequestSeenIgnored", M, kPrimary, kNoBurst, kAwaiting, 7, {2, {}, false}},
};

// Puts a fake clock in force for one test. Timers are locals of the test bodies and are therefore
// destroyed before these members.
class MasterTimerFixture {
protected:
    kv::platform::FakeTimeSource m_clock;
    // Declared after the clock it refers to, so that it is undone before the clock is gone.
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    // Resets itself when a wait succeeds, so one signal satisfies one wait.
    kv::platform::Event m_wake{kv::platform::Event::Kind::AutoReset};
};

class TransitionTest : public ::testing::TestWithParam<TransitionCase>,
                       protected MasterTimerFixture {};

// Plays the prefix, applies one event and compares the snapshots taken before and after it. The
// clock stands still throughout, so the timer's own thread cannot add an expiry, and event 1 is
// handed in by the test.
TEST_P(TransitionTest, FollowsTheTable) {
    const TransitionCase& c = GetParam();
    // The second constructor argument means something else in each variant. For the direct one it
    // is the reply wait after writing, 9975 in the table; for the multiplexer it is the wait after
    // a delayed response was initiated, 4000.
    const Units delay = c.variant == D ? CHartMasterTimer::kDefaultSlaveTimeOut
                                       : CHartMasterTimer::kDefaultFdmRsp21Delay;
    CHartMasterTimer timer(c.variant, delay);
    timer.SetWakeEvent(&m_wake);
    // Must come before the prefix, as the length of a wait depends on the master's role at the
    // moment it is armed.
    timer.SetPrimary(c.primary);
    for (int event : c.prefix) {
        timer.OnEvent(event);
    }
    // Set only after the prefix, because the expiry that leads out of state 0 clears the flag.
    timer.SetBurst(c.burst);
    // Drops the signal that the prefix may have left when its expiry offered the line, so that
    // only the event under test can set it.
    m_wake.Reset();
    const auto before = timer.Inspect();

    // The return value and the snapshot have to agree on the new state.
    EXPECT_EQ(timer.OnEvent(c.event), c.expect.state);

    const auto after = timer.Inspect();
    EXPECT_EQ(after.state, c.expect.state);
    if (c.expect.arm) {
        // The count reveals an arming of the same length as the one before, which lastArm alone
        // would not.
        EXPECT_EQ(after.armCount, before.armCount + 1);
        EXPECT_EQ(after.lastArm.count(), *c.expect.arm);
        EXPECT_TRUE(after.armed);
    } else {
        // An event that arms nothing must leave the running wait as it was, not start it anew.
        EXPECT_EQ(after.armCount, before.armCount) << "armed " << after.lastArm.count();
    }
    EXPECT_EQ(after.busy, c.expect.busy);
    EXPECT_EQ(m_wake.IsSet(), c.expect.wake);
    if (c.expect.pending) {
        EXPECT_EQ(after.timerPending, *c.expect.pending);
    }
    if (c.expect.responseTimer) {
        EXPECT_EQ(after.responseTimer, *c.expect.responseTimer);
    }
    if (c.expect.burst) {
        EXPECT_EQ(after.burst, *c.expect.burst);
    }
    if (c.expect.armed) {
        EXPECT_EQ(after.armed, *c.expect.armed);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, TransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

class MasterTimerTiming : public ::testing::Test, protected MasterTimerFixture {
protected:
    // Moves the clock to `at` after creation.
    void AdvanceTo(kv::platform::Duration at) { m_clock.AdvanceTo(m_start + at); }

    // The fake clock need not start at zero, so the tests give their times as offsets from here.
    // The clock belongs to a base class and exists before this member is set.
    kv::platform::TimePoint m_start = m_clock.Now();
};

// A change of role takes effect on RT1 at once and in both directions. A new timer starts as
// primary.
TEST_F(MasterTimerTiming, Rt1DependsOnTheMaster) {
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut);
    EXPECT_EQ(timer.Inspect().rt1.count(), 3135);
    timer.SetPrimary(false);
    EXPECT_EQ(timer.Inspect().rt1.count(), 3895);
    timer.SetPrimary(true);
    EXPECT_EQ(timer.Inspect().rt1.count(), 3135);
}

// A new timer first listens for RT1, 313.5 ms, and then offers the line for 28.5 ms, that is until
// 342 ms. The looks at 313.4 and 341.9 ms are one unit of 100 µs before each limit.
TEST_F(MasterTimerTiming, FreshDirectLinkRefusesBeforeRt1AndGrantsInTheWindowAfter) {
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut);
    timer.SetWakeEvent(&m_wake);
    // The timer's thread must already be sleeping on the clock. Moved earlier, the clock could
    // pass the due time before the thread waits for it.
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313400});
    // A refused request changes nothing: the first wait still ends at 313.5 ms.
    EXPECT_EQ(timer.OnEvent(11), 0);
    AdvanceTo(microseconds{313500});
    EXPECT_TRUE(m_wake.IsSet());
    AdvanceTo(microseconds{341900});
    EXPECT_EQ(timer.OnEvent(11), 2);
}

// Without a request the line is given up at 313.5 + 28.5 = 342 ms and offered again twice RT1, 627
// ms, later, which is at 969 ms.
TEST_F(MasterTimerTiming, UnaskedLineIsGivenUpAndOfferedAgain) {
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500});
    EXPECT_EQ(timer.Inspect().state, 1);
    AdvanceTo(microseconds{341900});
    EXPECT_EQ(timer.Inspect().state, 1);
    AdvanceTo(microseconds{342000});
    EXPECT_EQ(timer.Inspect().state, 0);
    AdvanceTo(microseconds{342000 + 626900});
    EXPECT_EQ(timer.Inspect().state, 0);
    AdvanceTo(microseconds{342000 + 627000});
    EXPECT_EQ(timer.Inspect().state, 1);
}

TEST_F(MasterTimerTiming, MissingReplyEndsTheWait997_5msAfterTheWrite) {
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500});
    ASSERT_EQ(timer.OnEvent(11), 2);
    // The grant cancels the running wait. Once the count is down to 0, the 1 awaited below can
    // only stem from the reply wait that event 12 arms.
    ASSERT_TRUE(WaitForPending(m_clock, 0));
    ASSERT_EQ(timer.OnEvent(12), 2);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500 + 997400});
    EXPECT_EQ(timer.Inspect().state, 2);
    // 9975 units counted from event 12. The direct variant then goes to state 0 and not straight
    // to a free line.
    AdvanceTo(microseconds{313500 + 997500});
    EXPECT_EQ(timer.Inspect().state, 0);
}

TEST_F(MasterTimerTiming, GoodReplyFreesTheLine95msLater) {
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500});
    ASSERT_EQ(timer.OnEvent(11), 2);
    ASSERT_TRUE(WaitForPending(m_clock, 0));
    // The reply is reported without event 12 before it. The 95 ms, 950 units, count from the reply
    // itself.
    ASSERT_EQ(timer.OnEvent(2), 0);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500 + 94900});
    EXPECT_EQ(timer.Inspect().state, 0);
    AdvanceTo(microseconds{313500 + 95000});
    EXPECT_EQ(timer.Inspect().state, 1);
}

TEST_F(MasterTimerTiming, SecondaryMasterWaitsItsOwnRt1) {
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut);
    timer.SetPrimary(false);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    // The wait armed at creation keeps its primary length; the following ones use 389.5 ms.
    AdvanceTo(microseconds{313500});
    // The window after the offer is 28.5 ms for a secondary master as well. The wait armed at its
    // end is the first to use the new role: 2 x 389.5 = 779 ms.
    AdvanceTo(microseconds{342000});
    ASSERT_EQ(timer.Inspect().state, 0);
    AdvanceTo(microseconds{342000 + 778900});
    EXPECT_EQ(timer.Inspect().state, 0);
    AdvanceTo(microseconds{342000 + 779000});
    EXPECT_EQ(timer.Inspect().state, 1);
}

// Event 1 stands in for the first expiry, so the clock need not move. The new value counts from
// the next written request on: 5000 units, or 500 ms, in place of 9975.
TEST_F(MasterTimerTiming, ChangedSlaveTimeOutIsTheNextReplyDeadline) {
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut);
    timer.SetSlaveTimeOut(Units{5000});
    timer.OnEvent(1);
    timer.OnEvent(11);
    timer.OnEvent(12);
    EXPECT_EQ(timer.Inspect().lastArm.count(), 5000);
}

TEST_F(MasterTimerTiming, MultiplexerDelayedResponseReopensTheLineAfterTheFdmDelay) {
    // 2500 units are 250 ms, chosen unlike the default so that the constructor argument is seen to
    // be used.
    CHartMasterTimer timer(M, Units{2500});
    timer.SetWakeEvent(&m_wake);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500});
    ASSERT_EQ(timer.Inspect().state, 1);
    // Takes the signal of the first offer, so that the check at the end sees a new one. The
    // multiplexer variant arms no wait while the line is free, which is why the count then falls
    // to 0.
    ASSERT_TRUE(m_wake.Wait(0));
    ASSERT_TRUE(WaitForPending(m_clock, 0));
    ASSERT_EQ(timer.OnEvent(11), 2);
    // One arming at a time from this thread, so that the pending count tells when the timer
    // thread has taken up the new due time.
    ASSERT_EQ(timer.OnEvent(18), 0);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500 + 249900});
    EXPECT_EQ(timer.Inspect().state, 0);
    AdvanceTo(microseconds{313500 + 250000});
    EXPECT_EQ(timer.Inspect().state, 1);
    EXPECT_TRUE(m_wake.IsSet());
}

// The IO loop sleeps until the timer has something for it: the line offered to a queued request,
// and the end of a reply wait (which frees no line in the multiplexer variant's state table).
TEST_F(MasterTimerTiming, TheIoLoopIsWokenWhenTheLineIsOfferedAndWhenAReplyWaitRunsOut) {
    struct Case {
        const char* name;
        Variant variant;
        microseconds replyWait;
    };
    for (const Case& c : {Case{"direct", D, microseconds{997500}},
                          Case{"multiplexer", M, microseconds{313500}}}) {
        SCOPED_TRACE(c.name);
        // The clock runs on from one case to the next, so each case takes its own starting time.
        const auto start = m_clock.Now();
        CHartMasterTimer timer(c.variant, c.variant == D ? CHartMasterTimer::kDefaultSlaveTimeOut
                                                         : CHartMasterTimer::kDefaultFdmRsp21Delay);
        // Atomic because the callback runs on the timer's thread while this one reads the count.
        std::atomic<int> wakes{0};
        timer.SetIoWake([&wakes] { ++wakes; });
        ASSERT_TRUE(WaitForPending(m_clock, 1));
        m_clock.AdvanceTo(start + microseconds{313500});
        EXPECT_EQ(wakes.load(), 1);
        ASSERT_EQ(timer.OnEvent(11), 2);
        ASSERT_TRUE(WaitForPending(m_clock, 0));
        ASSERT_EQ(timer.OnEvent(12), 2);
        ASSERT_TRUE(WaitForPending(m_clock, 1));
        m_clock.AdvanceTo(start + microseconds{313500} + c.replyWait - microseconds{100});
        // Granting and writing wake nobody: the count is still that of the first offer 0.1 ms
        // before the reply wait ends.
        EXPECT_EQ(wakes.load(), 1);
        m_clock.AdvanceTo(start + microseconds{313500} + c.replyWait);
        // The direct variant is in state 0 now and the multiplexer in 1; common to both is that
        // the reply is no longer awaited.
        EXPECT_NE(timer.Inspect().state, 2);
        EXPECT_EQ(wakes.load(), 2);
    }
}

// The reply wait of this variant is a fixed 313.5 ms and does not follow the constructor's delay.
// When it ends, the line is free at once, in state 1 and not 0.
TEST_F(MasterTimerTiming, MultiplexerReplyWaitEndsAfter313_5ms) {
    CHartMasterTimer timer(M, CHartMasterTimer::kDefaultFdmRsp21Delay);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500});
    ASSERT_TRUE(WaitForPending(m_clock, 0));
    ASSERT_EQ(timer.OnEvent(11), 2);
    ASSERT_EQ(timer.OnEvent(12), 2);
    ASSERT_TRUE(WaitForPending(m_clock, 1));
    AdvanceTo(microseconds{313500 + 313400});
    EXPECT_EQ(timer.Inspect().state, 2);
    AdvanceTo(microseconds{313500 + 313500});
    EXPECT_EQ(timer.Inspect().state, 1);
}

// Driven by its caller, the timer has no thread: nothing waits on the clock, and each call
// applies the expiries that fell due before it, every one as of its own due time, so a caller
// that sleeps through the line's idle pacing finds the same state, waits and wake-ups as a
// punctual thread would have left.
TEST_F(MasterTimerTiming, DrivenByItsCallerItCatchesUpAsOfEachDueTime) {
    // One visit to the timer and what it must show then. Both times count from m_start, and
    // armCount includes the wait armed at creation.
    struct Look {
        microseconds at;
        int state;
        microseconds nextDue;
        std::uint64_t armCount;
        int wakes;
    };
    // Offered at 313.5 ms, given up at 342 ms, offered again at 969 ms, given up at 997.5 ms.
    const std::vector<Look> looks = {
        {microseconds{313400}, 0, microseconds{313500}, 1, 0},
        {microseconds{313500}, 1, microseconds{342000}, 2, 1},
        {microseconds{980000}, 1, microseconds{997500}, 4, 2},
        {microseconds{997400}, 1, microseconds{997500}, 4, 2},
        {microseconds{997500}, 0, microseconds{1624500}, 5, 2},
    };
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut,
                           CHartMasterTimer::Drive::Caller);
    // A plain int will do, since the callback runs inside the test's own calls.
    int wakes = 0;
    timer.SetIoWake([&wakes] { ++wakes; });
    EXPECT_EQ(m_clock.PendingWaiters(), 0u);
    // The step from 313.5 to 980 ms passes two due times, 342 and 969 ms. One call applies both,
    // which takes armCount from 2 to 4 and wakes from 1 to 2. The next due time is 969 + 28.5 =
    // 997.5 ms, counted from the missed due time and not from the late call.
    for (const Look& look : looks) {
        SCOPED_TRACE(look.at.count());
        AdvanceTo(look.at);
        // Only a call applies what fell due.
        const auto snapshot = timer.Inspect();
        EXPECT_EQ(snapshot.state, look.state);
        EXPECT_EQ(timer.NextDue() - m_start, look.nextDue);
        EXPECT_EQ(snapshot.armCount, look.armCount);
        EXPECT_TRUE(snapshot.timerPending);
        EXPECT_EQ(wakes, look.wakes);
    }
    EXPECT_EQ(m_clock.PendingWaiters(), 0u);
}

// A request that wants the line can have it when the waiting state's armed wait expires; while
// the line is free, a reply is awaited, or a thread of its own drives the timer, it is looked at
// now (TimePoint::min()).
TEST_F(MasterTimerTiming, TransmitDueIsTheEndOfTheWaitThatFreesTheLine) {
    // Marks rows that expect TimePoint::min(). No real due time in the table is negative, so -1
    // cannot be mistaken for one.
    constexpr microseconds kNow{-1};
    struct Look {
        microseconds at;
        int event;  // applied at `at` before the look (0: none)
        microseconds due;
    };
    // Offered at 313.5 ms, given up at 342 ms and offered again at 969 ms; written at 970 ms,
    // answered at 1000 ms, the line free again 95 ms later.
    const std::vector<Look> looks = {
        {microseconds{0}, 0, microseconds{313500}},
        {microseconds{313400}, 0, microseconds{313500}},
        {microseconds{313500}, 0, kNow},
        {microseconds{342000}, 0, microseconds{969000}},
        {microseconds{970000}, 11, kNow},
        {microseconds{970000}, 12, kNow},
        {microseconds{1000000}, 2, microseconds{1095000}},
    };
    CHartMasterTimer timer(D, CHartMasterTimer::kDefaultSlaveTimeOut,
                           CHartMasterTimer::Drive::Caller);
    // The rows build on each other, so their order matters. At 970 ms the line offered at 969 ms
    // is still free, which lets event 11 be granted; the reply at 1000 ms then leads to 1000 + 95
    // = 1095 ms.
    for (const Look& look : looks) {
        SCOPED_TRACE(look.at.count());
        AdvanceTo(look.at);
        if (look.event != 0) {
            (void)timer.OnEvent(look.event);
        }
        const kv::platform::TimePoint due = timer.TransmitDue();
        if (look.due == kNow) {
            // Compared directly, since subtracting m_start from the smallest time point could
            // overflow.
            EXPECT_EQ(due, kv::platform::TimePoint::min());
        } else {
            EXPECT_EQ(due - m_start, look.due);
        }
    }
    CHartMasterTimer multiplexer(M, CHartMasterTimer::kDefaultFdmRsp21Delay,
                                 CHartMasterTimer::Drive::Caller);
    // Made at 1000 ms: its first wait ends RT1 later.
    EXPECT_EQ(multiplexer.TransmitDue() - m_start, microseconds{1313500});
    AdvanceTo(microseconds{1313500});
    // The multiplexer keeps a free line without a time limit, so a request can go at once from
    // here on.
    EXPECT_EQ(multiplexer.TransmitDue(), kv::platform::TimePoint::min());
    // With a thread of its own, even a timer still in its first wait names no due time.
    CHartMasterTimer ownThread(D, CHartMasterTimer::kDefaultSlaveTimeOut);
    EXPECT_EQ(ownThread.TransmitDue(), kv::platform::TimePoint::min());
}

// The caller's own events count from the time of the call; the reply wait they arm ends at
// Serve once due, waking the IO loop as the timer thread's expiry does.
TEST_F(MasterTimerTiming, DrivenByItsCallerTheReplyWaitEndsWhenServedAtItsDueTime) {
    struct Case {
        const char* name;
        Variant variant;
        microseconds replyWait;
        // The variants part here: the direct one goes back to waiting, while the multiplexer has
        // the line free.
        int stateAfter;
    };
    for (const Case& c : {Case{"direct", D, microseconds{997500}, 0},
                          Case{"multiplexer", M, microseconds{313500}, 1}}) {
        SCOPED_TRACE(c.name);
        const auto start = m_clock.Now();
        CHartMasterTimer timer(c.variant,
                               c.variant == D ? CHartMasterTimer::kDefaultSlaveTimeOut
                                              : CHartMasterTimer::kDefaultFdmRsp21Delay,
                               CHartMasterTimer::Drive::Caller);
        int wakes = 0;
        timer.SetIoWake([&wakes] { ++wakes; });
        // Past the first due time, 313.5 ms, but within the offer that ends at 342 ms. The call
        // with event 11 must first apply the overdue expiry and only then judge the request, or it
        // would be refused in state 0.
        m_clock.AdvanceTo(start + microseconds{320000});
        ASSERT_EQ(timer.OnEvent(11), 2);
        ASSERT_EQ(timer.OnEvent(12), 2);
        const auto written = m_clock.Now();
        // Counts from the call with event 12 at 320 ms, not from the expiry that was applied late.
        EXPECT_EQ(timer.NextDue(), written + c.replyWait);
        // The offer has already woken the loop once, so the checks below look at the difference.
        const int wakesBefore = wakes;
        m_clock.AdvanceTo(written + c.replyWait - microseconds{100});
        // One unit too early, Serve finds nothing due and must neither end the wait nor wake the
        // loop.
        timer.Serve();
        EXPECT_EQ(timer.Inspect().state, 2);
        EXPECT_EQ(wakes, wakesBefore);
        m_clock.AdvanceTo(written + c.replyWait);
        timer.Serve();
        EXPECT_EQ(wakes, wakesBefore + 1);
        EXPECT_EQ(timer.Inspect().state, c.stateAfter);
    }
}

}  // namespace hart_master_timer_test
}  // namespace kv::hartio::test
