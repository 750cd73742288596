#include "hart/NoWaitBlock.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace kv::appkit
