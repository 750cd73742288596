#include "console/HartConsole.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {
namespace hart_console_test {

struct LineCase {
    const char* name;
    const char* line;
    std::optional<ConsoleLine> want;
};

class ConsoleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLineTest, GivesTheCommandAndSubCommand) {
    const LineCase& c = GetParam();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseConsoleLine(c.line), c.want);
}

const LineCase kLineCases[] = {
    {"ReadIdentifier", "000 Read Identifier", ConsoleLine{0, -1}},
    {"TagDescriptor", "013 Read Tag & Descriptor", ConsoleLine{13, -1}},
    {"NetworkId", "031, 774 Read Network ID ", ConsoleLine{31, 774}},
    {"JoinStatus", "031, 769 Read Join Status ", ConsoleLine{31, 769}},
    {"NoBlank", "031,798 Read Radio Output Power1 ", ConsoleLine{31, 798}},
    {"Battery", "165 Read Battery Status", ConsoleLine{165, -1}},
    {"Separator", "--------", std::nullopt},
    {"Empty", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Lines, ConsoleLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HartConsoleTest : public ::testing::Test {
protected:
    HartConsoleTest() {
        m_options.lock = &m_lock;
        m_options.caption = "Orlent PALLAS";
        m_options.send = [this](const ConsoleLine& line, CmdCtrlBlock& block) {
            m_sent.push_back(line);
            block.m_Status = m_status;
            if (m_throw) {
                CKvDbException error(10009, "%s", "No response from the device");
                error.SetReported(m_reported);
                throw error;
            }
        };
        m_options.afterAnswer = [this](const ConsoleLine& line) {
            m_after.push_back(line.command);
        };
        m_options.formatResponse = [](const ConsoleLine& line, const CmdCtrlBlock&) {
            return "answer " + std::to_string(line.command);
        };
    }

    kv::platform::ScriptedNotifier m_notifier;
    HartMutex m_lock;
    HartConsoleOptions m_options;
    std::vector<ConsoleLine> m_sent;
    std::vector<int> m_after;
    int m_status = 1;
    bool m_throw = false;
    bool m_reported = false;
};

TEST_F(HartConsoleTest, AnAnsweredRequestIsFormattedAfterTheCommandRules) {
    EXPECT_EQ(RunConsoleLine("031, 774 Read Network ID ", m_options), "answer 31");
    EXPECT_EQ(m_sent, (std::vector<ConsoleLine>{{31, 774}}));
    EXPECT_EQ(m_after, std::vector<int>{31});
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(HartConsoleTest, ASeparatorSendsNothing) {
    EXPECT_EQ(RunConsoleLine("--------", m_options), std::nullopt);
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(HartConsoleTest, TheRequestHookRefusesOrStops) {
    m_options.requestValues = [](const ConsoleLine& line, CmdCtrlBlock&) {
        return line.command == 38 ? kConsoleRefused : 2;
    };
    EXPECT_EQ(RunConsoleLine("038 Reset Configuration Changed Flag", m_options), "Not Supported");
    EXPECT_EQ(RunConsoleLine("017 Write Message", m_options), std::nullopt);
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(HartConsoleTest, AHostSideFailureIsShownOnceThenFailed) {
    m_status = -3;
    m_throw = true;
    EXPECT_EQ(RunConsoleLine("000 Read Identifier", m_options), "Failed");
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Failure during Connect:\nNo response from the device");
    EXPECT_TRUE(m_after.empty());

    m_reported = true;  // the device object already showed it
    EXPECT_EQ(RunConsoleLine("000 Read Identifier", m_options), "Failed");
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

TEST_F(HartConsoleTest, TheSendHoldsTheLockWithEveryFlagSet) {
    CmdCtrlBlock seen;
    m_options.requestValues = [&seen](const ConsoleLine&, CmdCtrlBlock& block) {
        seen = block;
        return kConsoleSend;
    };
    bool heldDuringSend = false;
    auto send = m_options.send;
    m_options.send = [&](const ConsoleLine& line, CmdCtrlBlock& block) {
        // Another thread cannot take a lock this thread holds.
        std::thread probe([&] {
            heldDuringSend = !m_lock.try_lock();
            if (!heldDuringSend) {
                m_lock.unlock();
            }
        });
        probe.join();
        send(line, block);
    };
    EXPECT_EQ(RunConsoleLine("012 Read Message", m_options), "answer 12");
    EXPECT_TRUE(heldDuringSend);
    EXPECT_TRUE(seen.m_Throw);
    EXPECT_EQ(seen.m_Wait, 1);
    EXPECT_EQ(seen.m_ShowErrors, 1);
}

}  // namespace hart_console_test
}  // namespace kv::appkit
