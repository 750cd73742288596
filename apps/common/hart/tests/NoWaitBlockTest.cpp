#include "hart/NoWaitBlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <vector>

#include "kv/platform/TestClocks.h"

namespace kv::appkit {
namespace {

struct LimitCase {
    const char* name;
    int connectionState;
    int limit;
};

TEST(PollTimeoutsTest, TheLimitFollowsTheConnection) {
    const LimitCase cases[] = {
        {"Modem", 0, 3}, {"Opc", 1, 7}, {"Multiplexer", 2, 5}, {"HartIp", 5, 3}, {"None", -1, 3}};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        PollTimeouts timeouts;
        timeouts.SetLimitFor(c.connectionState);
        EXPECT_EQ(timeouts.Limit(), c.limit);
        // Time-outs with busy refusals and pending requests between: the limit + 1st count is
        // the first past it, every further one too.
        std::vector<bool> past;
        for (int i = 0; i < c.limit + 2; ++i) {
            EXPECT_FALSE(timeouts.Count(kBlockServerBusy));
            EXPECT_FALSE(timeouts.Count(kBlockPending));
            past.push_back(timeouts.Count(kBlockNoReply));
        }
        std::vector<bool> want(static_cast<std::size_t>(c.limit), false);
        want.push_back(true);
        want.push_back(true);
        EXPECT_EQ(past, want);
        EXPECT_EQ(timeouts.Timeouts(), c.limit + 2);
    }
}

TEST(PollTimeoutsTest, AnyOtherOutcomeClearsTheCount) {
    for (const std::int32_t status : {kBlockAnswered, -1, -4, -13}) {
        SCOPED_TRACE(status);
        PollTimeouts timeouts;
        (void)timeouts.Count(kBlockNoReply);
        (void)timeouts.Count(kBlockNoReply);
        EXPECT_FALSE(timeouts.Count(status));
        EXPECT_EQ(timeouts.Timeouts(), 0);
    }
}

TEST(PollBlockTest, ANewBackgroundBlockHasNothingAsked) {
    const std::unique_ptr<CmdCtrlBlock> block = NewBackgroundBlock();
    EXPECT_EQ(StatusOf(*block), kBlockServerBusy);
    EXPECT_EQ(block->m_Wait, 0);
    EXPECT_EQ(block->m_ShowErrors, 0);
    block->m_RspWord = -32768;
    EXPECT_TRUE(NoReplyYet(*block));
    block->m_RspWord = 0x2000;
    EXPECT_FALSE(NoReplyYet(*block));
}

// The server leaves 0 in a block while the request is under way and after a busy answer: a block
// still at 0 a whole period after its request went out is over, as a time-out while no reply came
// at all, else as an answer without outcome; before that, and for any outcome, the status holds.
TEST(NoWaitBlockTest, ARequestWithoutOutcomeEndsAfterThePeriod) {
    struct Case {
        const char* name;
        std::int32_t status;
        std::int32_t rspWord;
        std::int32_t after;
    };
    const Case cases[] = {
        {"NoReplyYet", kBlockPending, -32768, kBlockNoReply},
        {"BusyAnswer", kBlockPending, 0x2000, kBlockNoOutcome},
        {"Answered", kBlockAnswered, 0, kBlockAnswered},
        {"TimedOut", kBlockNoReply, -32768, kBlockNoReply},
        {"Refused", kBlockServerBusy, -32768, kBlockServerBusy},
    };
    constexpr std::chrono::milliseconds kPeriod{1500};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::FakeTimeSource clock;
        const kv::platform::ScopedTimeSource inForce(clock);
        NoWaitBlock block(0, 0);
        CmdCtrlBlock& request = block.ForRequest();
        request.m_Status = c.status;
        request.m_RspWord = c.rspWord;
        clock.Advance(kPeriod - std::chrono::milliseconds{1});
        EXPECT_EQ(block.StatusAfter(kPeriod), c.status);
        clock.Advance(std::chrono::milliseconds{1});
        EXPECT_EQ(block.StatusAfter(kPeriod), c.after);
        // The next request starts its own period.
        CmdCtrlBlock& next = block.ForRequest();
        next.m_Status = kBlockPending;
        next.m_RspWord = -32768;
        EXPECT_EQ(block.StatusAfter(kPeriod), kBlockPending);
    }
}

// The response word the server leaves while a request has no reply yet, and a busy answer's.
constexpr std::int32_t kNoReplyMark = -32768;
constexpr std::int32_t kBusyWord = 0x2000;

// Parked blocks whose exchange has ended go at the next park; those still under way or holding a
// checksum error the exchange may still replace stay. A busy answer ends the exchange with the
// status left at 0 and the no-reply mark replaced.
TEST(ParkBlockTest, EachParkFreesTheFinishedBlocks) {
    // Blocks of earlier tests still under way stay; this finished one goes at the next park.
    ParkBlock(NewBackgroundBlock());
    const std::size_t kept = ParkedBlockCount() - 1;
    struct Case {
        std::int32_t status;
        std::int32_t rspWord;
        bool kept;
    };
    const Case cases[] = {{kBlockPending, kNoReplyMark, true},     {-1, kNoReplyMark, true},
                          {kBlockPending, kBusyWord, false},       {kBlockAnswered, 0, false},
                          {kBlockNoReply, kNoReplyMark, false},    {-4, kNoReplyMark, false},
                          {kBlockServerBusy, kNoReplyMark, false}, {kBlockNoOutcome, 0, false}};
    std::vector<CmdCtrlBlock*> blocks;
    std::size_t stay = 0;
    for (const Case& c : cases) {
        stay += c.kept ? 1 : 0;
        // As the server leaves a request it has taken.
        auto block = std::make_unique<CmdCtrlBlock>(0, 0);
        block->m_Status = kBlockPending;
        block->m_RspWord = kNoReplyMark;
        blocks.push_back(block.get());
        ParkBlock(std::move(block));
    }
    EXPECT_EQ(ParkedBlockCount(), kept + std::size(cases));
    // The IO thread ends the exchanges.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        blocks[i]->m_RspWord = cases[i].rspWord;
        blocks[i]->m_Status = cases[i].status;
    }
    ParkBlock(NewBackgroundBlock());
    EXPECT_EQ(ParkedBlockCount(), kept + stay + 1);
}

// The next request takes the block of an exchange that has ended, also one a busy answer left at
// 0; only a block the IO thread may still write is parked for a fresh one.
TEST(NoWaitBlockTest, TheNextRequestReusesTheBlockOfAnEndedExchange) {
    struct Case {
        const char* name;
        std::int32_t status;
        std::int32_t rspWord;
        bool parked;
    };
    const Case cases[] = {
        {"UnderWay", kBlockPending, kNoReplyMark, true},
        {"ChecksumErrorWhileRead", -1, kNoReplyMark, true},
        {"BusyAnswer", kBlockPending, kBusyWord, false},
        {"Answered", kBlockAnswered, 0, false},
        {"TimedOut", kBlockNoReply, kNoReplyMark, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The finished blocks parked so far go with this park.
        ParkBlock(NewBackgroundBlock());
        const std::size_t before = ParkedBlockCount();
        NoWaitBlock block(0, 0);
        CmdCtrlBlock* first = &block.ForRequest();
        first->m_Status = c.status;
        first->m_RspWord = c.rspWord;
        CmdCtrlBlock* next = &block.ForRequest();
        EXPECT_EQ(next != first, c.parked);
        EXPECT_EQ(next->m_Status, kBlockPending);
        EXPECT_EQ(next->m_RspWord, 0);
        // A park frees the finished background block and keeps the one under way.
        EXPECT_EQ(ParkedBlockCount(), before);
        if (c.parked) {
            // The IO thread ends the parked exchange: it goes at the next park.
            first->m_Status = kBlockNoReply;
        }
        // SetStatus takes the same way.
        next->m_Status = c.status;
        next->m_RspWord = c.rspWord;
        block.SetStatus(kBlockServerBusy);
        EXPECT_EQ(block.Status(), kBlockServerBusy);
        ParkBlock(NewBackgroundBlock());
        EXPECT_EQ(ParkedBlockCount(), c.parked ? before + 1 : before);
        if (c.parked) {
            // The IO thread ends that one too.
            next->m_Status = kBlockNoReply;
        }
    }
}

TEST(NoWaitBlockTest, ABlockNeverSentIsNotGivenUp) {
    kv::platform::FakeTimeSource clock;
    const kv::platform::ScopedTimeSource inForce(clock);
    NoWaitBlock block(0, 0);
    block.SetStatus(kBlockPending);
    clock.Advance(std::chrono::seconds{10});
    EXPECT_EQ(block.StatusAfter(std::chrono::milliseconds{750}), kBlockPending);
}

}  // namespace
}  // namespace kv::appkit
