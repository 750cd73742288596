#include "monitor/Jvp2xrMonitorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "RecordingHartServer.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"

namespace kv::jvp2xr::monitor_busy_test {
namespace {

// The Monitor over a server that leaves the mode request's block as it was: status -2, the
// server's lock not had.
class Jvp2xrMonitorBusyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetJvp2xr();
        ResetMonitorState();
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp2xr().frameworkGlobals.Offline = 1;
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 202);
    }
    void TearDown() override { kv::devframework::SetProcessHartIO(nullptr); }

    int ModeRequests() const {
        const std::vector<std::string> calls = m_server->CallTexts();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "HartCmd(249)"));
    }

    // The start's pauses and the poll's 1500 ms pass at once.
    kv::platform::FastTimeSource m_clock{1000.0};
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    test::RecordingMonitorView m_view;
};

TEST_F(Jvp2xrMonitorBusyTest, ABusyServerKeepsTheModeCheckDue) {
    Jvp2xrMonitorModel model(m_view);
    ASSERT_TRUE(model.OnInitDialog());
    // The first due tick sends the first poll; from then on the ticks count towards the check.
    kv::platform::Sleep(std::chrono::seconds{2});
    model.OnTimer(kMonitorPollTimer);
    const std::vector<std::string> calls = m_server->CallTexts();
    ASSERT_NE(std::find(calls.begin(), calls.end(), "HartCmd(3)"), calls.end());
    const int atStart = ModeRequests();
    Monitor().modeCheckTicks = 4;
    model.OnTimer(kMonitorPollTimer);
    EXPECT_EQ(ModeRequests(), atStart + 1);
    EXPECT_GT(Monitor().modeCheckTicks, 4);
    // The next tick checks again; an answered check starts the count over.
    m_server->AnswerCommands(true);
    model.OnTimer(kMonitorPollTimer);
    EXPECT_EQ(ModeRequests(), atStart + 2);
    EXPECT_EQ(Monitor().modeCheckTicks, 0);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::jvp2xr::monitor_busy_test
