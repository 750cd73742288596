#include "transports/HartIpSession.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "HartIpPeer.h"
#include "HexBytes.h"
#include "kv/hartsim/HartIpServer.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartio::test {
namespace hart_ip_session_test {

using namespace std::chrono_literals;
using Outcome = HartIpSession::Outcome;

// Command 13 to a long address no device on the line has.
const Datagram kToNobody = Hex("82 20 11 00 00 63 0D 00 FF");

class HartIpSessionTest : public ::testing::Test {
protected:
    HartIpSessionTest() {
        auto device = kv::hartsim::DefaultDevice(0);
        device.coldStart = false;
        m_line.AddDevice(device);
    }

    void Serve(std::uint16_t port = 0) {
        m_server = std::make_unique<kv::hartsim::HartIpServer>(
            m_line, kv::hartsim::HartIpServerOptions{port, {}, {}});
        m_server->Start();
        m_session.SetServer(kLoopback, m_server->Port());
    }

    Outcome Exchange(const Datagram& frame) {
        std::vector<std::uint8_t> reply;
        return m_session.Exchange(frame, reply, false);
    }

    // An exchange that waits for replies that never come: the clock is moved until it ends.
    Outcome ExchangeOnTheClock(const Datagram& frame) {
        auto result = std::async(std::launch::async, [this, &frame] { return Exchange(frame); });
        EXPECT_TRUE(AdvanceWhileWaiting(m_clock, result, 500ms));
        return result.get();
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    kv::hartsim::LineSimulator m_line{kv::hartsim::LineOptions{0, 1}};
    std::unique_ptr<kv::hartsim::HartIpServer> m_server;
    HartIpSession m_session;
};

TEST_F(HartIpSessionTest, KeepAlivesHoldTheSessionPastTheServersInactivityTime) {
    Serve();
    ASSERT_TRUE(m_session.Connect(false));
    for (int i = 0; i < 10; ++i) {
        m_clock.Advance(HartIpSession::kKeepAlivePeriod);
        m_session.KeepAliveIfDue();
        ASSERT_TRUE(m_session.IsConnected());
    }
    EXPECT_EQ(m_server->SessionCount(), 1u);
    EXPECT_EQ(Exchange(kCommand0), Outcome::Reply);
}

// The session lost without a word (the server dropped it, or restarted): the unanswered PDU's
// initiate finds it gone and opens a new one at once, marked for the device to be identified
// again; the next exchange is answered.
TEST_F(HartIpSessionTest, WithoutKeepAlivesTheDroppedSessionIsOpenedAgainAtOnce) {
    Serve();
    ASSERT_TRUE(m_session.Connect(false));
    EXPECT_FALSE(m_session.TakeRenewed());
    m_clock.Advance(121s);
    EXPECT_EQ(ExchangeOnTheClock(kCommand0), Outcome::Failed);
    EXPECT_TRUE(m_session.IsConnected());
    EXPECT_TRUE(m_session.TakeRenewed());
    EXPECT_FALSE(m_session.TakeRenewed());
    EXPECT_EQ(Exchange(kCommand0), Outcome::Reply);
    EXPECT_EQ(m_server->SessionCount(), 1u);
}

TEST_F(HartIpSessionTest, AKeepAliveGoesOutOnlyOnceTheSessionWasQuietForItsPeriod) {
    HartIpPeer peer([](const Datagram& request) -> std::vector<Datagram> {
        return {HartIpAnswer(request, 0, request[2] == 0 ? Hex("00 00 01 D4 C0") : Datagram{})};
    });
    m_session.SetServer(kLoopback, peer.Port());
    ASSERT_TRUE(m_session.Connect(false));
    ASSERT_EQ(peer.Received().size(), 2u);  // initiate and the first keep alive
    m_clock.Advance(HartIpSession::kKeepAlivePeriod - 1ms);
    m_session.KeepAliveIfDue();
    EXPECT_EQ(peer.Received().size(), 2u);
    m_clock.Advance(1ms);
    m_session.KeepAliveIfDue();
    ASSERT_EQ(peer.Received().size(), 3u);
    EXPECT_EQ(ToHex(peer.Received()[2]), "01 00 02 00 00 03 00 08");
}

TEST_F(HartIpSessionTest, AnUnansweredPduWithTheSessionAliveKeepsTheSession) {
    Serve();
    ASSERT_TRUE(m_session.Connect(false));
    LogCapture log;
    auto result = std::async(std::launch::async, [this] { return Exchange(kToNobody); });
    // The PDU's wait ends by the clock; from the probe (a session initiate) on the clock stands,
    // so only the server's real answer to it ("session already established") can end the
    // exchange.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!log.HasStart("Connect -- Sent:") && std::chrono::steady_clock::now() < limit) {
        m_clock.Advance(500ms);
        std::this_thread::sleep_for(1ms);
    }
    const bool answered = result.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(answered);
    if (!answered) {
        (void)AdvanceWhileWaiting(m_clock, result, 500ms);
    }
    EXPECT_EQ(result.get(), Outcome::Failed);
    EXPECT_TRUE(m_session.IsConnected());
    EXPECT_FALSE(m_session.TakeRenewed());
    EXPECT_EQ(Exchange(kCommand0), Outcome::Reply);
    EXPECT_EQ(m_server->SessionCount(), 1u);
}

TEST_F(HartIpSessionTest, ARestartedServerGetsANewSessionAtTheFirstFailedExchange) {
    Serve();
    const std::uint16_t port = m_server->Port();
    ASSERT_TRUE(m_session.Connect(false));
    m_server.reset();
    Serve(port);
    EXPECT_EQ(ExchangeOnTheClock(kCommand0), Outcome::Failed);
    EXPECT_TRUE(m_session.IsConnected());
    EXPECT_TRUE(m_session.TakeRenewed());
    EXPECT_EQ(Exchange(kCommand0), Outcome::Reply);
    EXPECT_EQ(m_server->SessionCount(), 1u);
}

// A server that answers neither the PDU nor the initiate nor the keep alives is given up; the
// session the next pass opens replaces it and is marked for the device to be identified again.
TEST_F(HartIpSessionTest, ASilentServerIsGivenUpAndItsNextSessionMarkedRenewed) {
    Serve();
    ASSERT_TRUE(m_session.Connect(false));
    m_server->IgnoreDatagrams(4);  // the PDU, the initiate and the keep alive with its repeat
    EXPECT_EQ(ExchangeOnTheClock(kCommand0), Outcome::Failed);
    EXPECT_FALSE(m_session.IsConnected());
    EXPECT_FALSE(m_session.TakeRenewed());
    ASSERT_TRUE(m_session.Connect(true));
    EXPECT_TRUE(m_session.TakeRenewed());
    EXPECT_EQ(Exchange(kCommand0), Outcome::Reply);
}

// A reply whose header does not fit is its own outcome, apart from silence.
TEST_F(HartIpSessionTest, AMalformedReplyIsToldApartAndKeepsTheSession) {
    HartIpPeer peer([](const Datagram& request) -> std::vector<Datagram> {
        Datagram answer =
            HartIpAnswer(request, 0, request[2] == 0 ? Hex("00 00 01 D4 C0") : Datagram{});
        if (request[2] == 3) {
            answer[0] = 7;
        }
        return {answer};
    });
    m_session.SetServer(kLoopback, peer.Port());
    ASSERT_TRUE(m_session.Connect(false));
    EXPECT_EQ(Exchange(kCommand0), Outcome::Malformed);
    EXPECT_TRUE(m_session.IsConnected());
}

TEST_F(HartIpSessionTest, ASessionRefusalToAPduEndsTheSession) {
    HartIpPeer peer([](const Datagram& request) -> std::vector<Datagram> {
        return {HartIpAnswer(request, request[2] == 3 ? 16 : 0,
                             request[2] == 0 ? Hex("00 00 01 D4 C0") : Datagram{})};
    });
    m_session.SetServer(kLoopback, peer.Port());
    ASSERT_TRUE(m_session.Connect(false));
    EXPECT_EQ(Exchange(kCommand0), Outcome::Failed);
    EXPECT_FALSE(m_session.IsConnected());
    EXPECT_EQ(Exchange(kCommand0), Outcome::NoSession);
}

TEST_F(HartIpSessionTest, AnUnreachableServerIsTriedAgainAfterThePeriodOrForARequest) {
    HartIpPeer peer([](const Datagram& request) -> std::vector<Datagram> {
        return {HartIpAnswer(request, 15)};
    });
    m_session.SetServer(kLoopback, peer.Port());
    EXPECT_FALSE(m_session.Connect(false));
    EXPECT_FALSE(m_session.Connect(false));
    EXPECT_EQ(peer.Received().size(), 1u);
    EXPECT_FALSE(m_session.Connect(true));
    EXPECT_EQ(peer.Received().size(), 2u);
    m_clock.Advance(HartIpSession::kRetryPeriod);
    EXPECT_FALSE(m_session.Connect(false));
    EXPECT_EQ(peer.Received().size(), 3u);
}

TEST_F(HartIpSessionTest, ReopenNeedsAClientAndLeavesAnOpenOneAlone) {
    Serve();
    EXPECT_EQ(m_session.Reopen(), 1);
    ASSERT_TRUE(m_session.Connect(false));
    EXPECT_EQ(m_session.Reopen(), 0);
    m_session.Close();
    EXPECT_FALSE(m_session.IsConnected());
    EXPECT_FALSE(m_session.HasClient());
    EXPECT_EQ(m_server->SessionCount(), 0u);
    EXPECT_EQ(m_session.Reopen(), 1);
}

}  // namespace hart_ip_session_test
}  // namespace kv::hartio::test
