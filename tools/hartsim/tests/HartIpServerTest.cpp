/*
 * Runs the HART-IP server on a real UDP port and talks to it with a small client, while session
 * times still follow the fake clock. Requests travel from the client's socket through the server
 * to the simulated line and back, in one case on to a device behind a gateway. Where a datagram
 * must go unanswered, the test sends another one after it and checks whose answer comes first,
 * which avoids waiting for a timeout.
 */
#include "kv/hartsim/HartIpServer.h"

#include <gtest/gtest.h>

#include <system_error>

#include "TestHartIp.h"
#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Concat;
using test::HartIp;
using test::Hex;
using test::InitiateBody;
using test::LongRequest;
using test::ParseHartIp;
using test::ParseReply;
using test::ToHex;
using test::UdpClient;
using test::WithChecksum;

using test::kCommand0;
using test::kInactivityMs;

// Works on its own copy and takes away the pending cold start, so that replies do not report it in
// their status.
DeviceState Quiet(DeviceState s) {
    s.coldStart = false;
    return s;
}

class HartIpServerTest : public ::testing::Test {
protected:
    // Call it after the devices are on the line. Port 0 lets the system pick a free port, so the
    // number is known only after Start and the client is created last.
    void Serve() {
        m_server = std::make_unique<HartIpServer>(m_line, HartIpServerOptions{0, {}, {}});
        m_server->Start();
        ASSERT_NE(m_server->Port(), 0);
        m_client = std::make_unique<UdpClient>(m_server->Port());
    }

    // The reply's status and body, "(none)" when nothing came.
    std::string Exchange(const Bytes& m) {
        const auto reply = m_client->Exchange(m);
        return reply ? ToHex(*reply) : "(none)";
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    Gateway m_gateway;  // outlives the line
    LineSimulator m_line{LineOptions{0, 1}};
    // Declared after the line it serves, so the server is destroyed before the line.
    std::unique_ptr<HartIpServer> m_server;
    std::unique_ptr<UdpClient> m_client;
};

TEST_F(HartIpServerTest, ServesASessionOverUdpFromInitiateToClose) {
    m_line.AddDevice(Quiet(DefaultDevice(0)));
    Serve();
    EXPECT_EQ(Exchange(HartIp(0, 1, InitiateBody(kInactivityMs, 0))),
              "01 01 00 00 00 01 00 0D 00 00 01 D4 C0");
    EXPECT_EQ(m_server->SessionCount(), 1u);
    EXPECT_EQ(Exchange(HartIp(2, 2)), "01 01 02 00 00 02 00 08");
    const auto pdu = m_client->Exchange(HartIp(3, 3, kCommand0));
    ASSERT_TRUE(pdu.has_value());
    const auto header = ParseHartIp(*pdu);
    EXPECT_EQ(header->type, 1);
    EXPECT_EQ(header->id, 3);
    EXPECT_EQ(header->sequence, 3);
    // The count in the header must equal the size of the datagram received, and further down the
    // frame must fill the body, so no stray bytes are sent.
    EXPECT_EQ(header->count, pdu->size());
    const auto frame = ParseReply(header->body);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->delimiter, 0x06);
    EXPECT_EQ(frame->preambles, 0u);
    EXPECT_TRUE(frame->checksumOk);
    EXPECT_EQ(frame->size, header->body.size());
    EXPECT_EQ(Exchange(HartIp(1, 4)), "01 01 01 00 00 04 00 08");
    EXPECT_EQ(m_server->SessionCount(), 0u);
}

TEST_F(HartIpServerTest, IgnoresPdusOnceTheSessionWasLeftIdle) {
    m_line.AddDevice(Quiet(DefaultDevice(0)));
    Serve();
    ASSERT_NE(Exchange(HartIp(0, 1, InitiateBody(kInactivityMs))), "(none)");
    // Exactly the granted time, which already makes the session idle.
    m_clock.Advance(std::chrono::milliseconds{kInactivityMs});
    ASSERT_TRUE(m_client->Send(HartIp(3, 2, kCommand0)));
    // The server takes datagrams in order: the answer to this initiate coming first shows that
    // the PDU before it got none.
    EXPECT_EQ(Exchange(HartIp(0, 3, InitiateBody(kInactivityMs))),
              "01 01 00 00 00 03 00 0D 01 00 01 D4 C0");
}

// A restart keeps the port and forgets the sessions: the client's keep alive goes unanswered
// and a new initiate opens a session again.
TEST_F(HartIpServerTest, ARestartServesThePortAgainWithoutTheSessions) {
    m_line.AddDevice(Quiet(DefaultDevice(0)));
    Serve();
    ASSERT_NE(Exchange(HartIp(0, 1, InitiateBody(kInactivityMs))), "(none)");
    // The options asked for port 0, so a restart that simply asked again could get another number
    // and the client would lose the server.
    const std::uint16_t port = m_server->Port();
    m_server->Restart();
    EXPECT_EQ(m_server->Port(), port);
    EXPECT_EQ(m_server->SessionCount(), 0u);
    ASSERT_TRUE(m_client->Send(HartIp(2, 2)));
    // Answered in order: the initiate's answer coming first shows the keep alive got none.
    EXPECT_EQ(Exchange(HartIp(0, 3, InitiateBody(kInactivityMs))),
              "01 01 00 00 00 03 00 0D 01 00 01 D4 C0");
    EXPECT_EQ(m_server->SessionCount(), 1u);
}

TEST_F(HartIpServerTest, IgnoresADatagramLongerThanAnyMessage) {
    m_line.AddDevice(Quiet(DefaultDevice(0)));
    Serve();
    ASSERT_NE(Exchange(HartIp(0, 1, InitiateBody(kInactivityMs))), "(none)");
    // The body alone is as long as the largest message, so with its header the datagram is 8 bytes
    // too long. An answer to it would arrive first with sequence 2, but the one received carries
    // 3.
    ASSERT_TRUE(m_client->Send(HartIp(2, 2, Bytes(kMaxHartIpMessage, 0))));
    EXPECT_EQ(Exchange(HartIp(2, 3)), "01 01 02 00 00 03 00 08");
}

TEST_F(HartIpServerTest, ASubDeviceBehindTheGatewayAnswersCommands0And13ThroughCommand77) {
    DeviceState gateway = Quiet(DefaultDevice(0));
    // The type byte is part of the long address, which is why the gateway is reached at A0 7F 00
    // 00 01 below.
    gateway.deviceType = 0x7F;
    m_gateway.Install(m_line, m_line.AddDevice(gateway));
    DeviceState sub = Quiet(DefaultDevice(3));
    sub.pollingAddress = 0;
    // The pair is card 0 and channel 1, the same two bytes that command 77 carries in front of the
    // embedded frame.
    m_gateway.AddSubDevice({0, 1}, sub);
    Serve();
    ASSERT_NE(Exchange(HartIp(0, 1, InitiateBody(kInactivityMs))), "(none)");
    std::uint16_t sequence = 2;
    for (const std::uint8_t command : {0, 13}) {
        SCOPED_TRACE(static_cast<int>(command));
        // Gateway 20 7F 00 00 01, card 0, channel 1, 5 preambles, the device 20 11 00 00 04.
        const Bytes embedded = {0x82, 0xA0, 0x11, 0x00, 0x00, 0x04, command, 0x00};
        const Bytes pdu = LongRequest(Hex("A0 7F 00 00 01"), kCmdSendToSubDevice,
                                      Concat(Hex("00 01 05"), embedded), 0);
        auto reply = m_client->Exchange(HartIp(3, sequence++, pdu));
        ASSERT_TRUE(reply.has_value());
        auto frame = ParseReply(ParseHartIp(*reply)->body);
        ASSERT_TRUE(frame.has_value());
        // The first request only starts the transfer. The same PDU has to be sent again after the
        // gateway's delay to collect the answer; with the clock not advanced, that delay would
        // never pass.
        EXPECT_EQ(frame->responseCode, kRcDelayedInitiated);
        ASSERT_NE(Exchange(HartIp(2, sequence++)), "(none)");  // keep-alive while it waits
        m_clock.Advance(kDefaultGatewayDelay);
        reply = m_client->Exchange(HartIp(3, sequence++, pdu));
        ASSERT_TRUE(reply.has_value());
        frame = ParseReply(ParseHartIp(*reply)->body);
        ASSERT_TRUE(frame.has_value());
        EXPECT_TRUE(frame->checksumOk);
        ASSERT_EQ(frame->responseCode, kRcSuccess);
        // The reply repeats card and channel, which are cut off here. The embedded frame has no
        // checksum, so one is added before ParseReply can take it.
        const auto inner =
            ParseReply(WithChecksum(Bytes(frame->data.begin() + 2, frame->data.end())));
        ASSERT_TRUE(inner.has_value());
        EXPECT_EQ(ToHex(inner->address), "A0 11 00 00 04");
        EXPECT_EQ(inner->command, command);
        EXPECT_EQ(inner->responseCode, kRcSuccess);
        // These lengths leave out response code and status, which the parser keeps apart.
        EXPECT_EQ(inner->data.size(), command == 0 ? 22u : 21u);
    }
}

TEST_F(HartIpServerTest, RefusesAPortThatIsTaken) {
    m_line.AddDevice(Quiet(DefaultDevice(0)));
    Serve();
    // Asks for the very port the running server holds. Constructing the second server is harmless;
    // binding fails in Start, as an exception the caller can catch.
    HartIpServer second(m_line, HartIpServerOptions{m_server->Port(), {}, {}});
    EXPECT_THROW(second.Start(), std::system_error);
}

}  // namespace
}  // namespace kv::hartsim
