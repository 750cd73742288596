/*
 * Drives the HART-IP session rules directly through OnDatagram, without sockets, and compares
 * whole answers as hex text. A client first opens a session with an initiate (message id 0); PDUs
 * (3) and keep-alives (2) are then answered and restart its inactivity time until a close (1) or
 * idleness ends it. Sessions belong to a client's address and port, and a limited number exist at
 * once. PDUs are passed on to a simulated line with one device, and a fake clock decides when a
 * session is idle.
 */
#include "kv/hartsim/HartIpResponder.h"

#include <gtest/gtest.h>

#include "TestHartIp.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::HartIp;
using test::Hex;
using test::InitiateBody;
using test::LongRequest;
using test::ToHex;
using test::WithChecksum;

constexpr HartIpClient kClient{0x7F000001, 40000};
// Differs from kClient in the port alone, which is enough to make it another client.
constexpr HartIpClient kOtherClient{0x7F000001, 40001};
using test::kCommand0;
using test::kInactivityMs;

// Device 0's answer to it (cold start already reported), checksum last.
const Bytes kCommand0Reply = WithChecksum(
    Hex("06 80 00 18 00 00 FE 60 11 05 07 01 01 08 00 00 00 01 00 04 00 00 00 00 60 00 60 01"));

// One device on the line and a responder in front of it. The responder uses the line and the line
// runs on the fake clock, so the members are declared in the order clock, line, responder and
// destroyed in reverse.
class ResponderTest : public ::testing::Test {
protected:
    ResponderTest() {
        DeviceState device = DefaultDevice(0);
        // With a cold start still to report, the first reply would differ from kCommand0Reply in
        // its status byte.
        device.coldStart = false;
        m_line.AddDevice(device);
    }

    std::string Send(const Bytes& datagram, HartIpClient from = kClient) {
        const auto reply = m_responder.OnDatagram(from, datagram);
        return reply ? ToHex(*reply) : "(none)";
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    LineSimulator m_line{LineOptions{0, 1}};
    // Two sessions at most, with inactivity times held between 1 s and 1 h; the expected answers
    // in StatusCases rest on these three values.
    HartIpResponder m_responder{m_line, {2, 1000ms, std::chrono::hours{1}}};
};

TEST_F(ResponderTest, ServesASessionFromInitiateThroughPdusAndKeepAlivesToClose) {
    // The answer repeats the master type and the granted time: 0x0001D4C0 is 120000 ms. Its count
    // is 0D, 8 header bytes and 5 of body.
    EXPECT_EQ(Send(HartIp(0, 1, InitiateBody(kInactivityMs, 0))),
              "01 01 00 00 00 01 00 0D 00 00 01 D4 C0");
    EXPECT_TRUE(m_responder.HasSession(kClient));
    EXPECT_EQ(Send(HartIp(3, 2, kCommand0)), ToHex(HartIp(3, 2, kCommand0Reply, 1)));
    EXPECT_EQ(Send(HartIp(2, 3)), "01 01 02 00 00 03 00 08");
    const Bytes command1 = LongRequest(Hex("A0 11 00 00 01"), 1, {}, 0);
    const auto reply = m_responder.OnDatagram(kClient, HartIp(3, 4, command1));
    ASSERT_TRUE(reply.has_value());
    // The HART frame starts after the 8-byte HART-IP header and has no preambles.
    const auto frame = test::ParseReply(Bytes(reply->begin() + 8, reply->end()));
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->command, 1);
    EXPECT_TRUE(frame->checksumOk);
    EXPECT_EQ(frame->preambles, 0u);
    EXPECT_EQ(Send(HartIp(1, 5)), "01 01 01 00 00 05 00 08");
    EXPECT_FALSE(m_responder.HasSession(kClient));
    EXPECT_EQ(Send(HartIp(3, 6, kCommand0)), "(none)");
}

TEST_F(ResponderTest, ClosesASessionLeftIdlePastItsInactivityTimeAndIgnoresLaterPdus) {
    Send(HartIp(0, 1, InitiateBody(kInactivityMs)));
    m_clock.Advance(119999ms);
    EXPECT_EQ(Send(HartIp(2, 2)), "01 01 02 00 00 02 00 08") << "a keep-alive just in time";
    // This makes 239998 ms since the initiate, almost twice the allowed time. The PDU is answered
    // because the keep-alive has restarted the count.
    m_clock.Advance(119999ms);
    EXPECT_NE(Send(HartIp(3, 3, kCommand0)), "(none)") << "a PDU keeps the session too";
    // Exactly the inactivity time already counts as idle, where one millisecond less did not. The
    // session is gone from the count before another datagram arrives.
    m_clock.Advance(120000ms);
    EXPECT_EQ(m_responder.SessionCount(), 0u);
    EXPECT_EQ(Send(HartIp(3, 4, kCommand0)), "(none)");
    EXPECT_EQ(Send(HartIp(2, 5)), "(none)");
    EXPECT_EQ(Send(HartIp(1, 6)), "(none)");
    // The client notices and starts over.
    EXPECT_EQ(Send(HartIp(0, 7, InitiateBody(kInactivityMs))),
              "01 01 00 00 00 07 00 0D 01 00 01 D4 C0");
}

TEST_F(ResponderTest, SweepsIdleSessionsWithoutAnsweringAnyone) {
    Send(HartIp(0, 1, InitiateBody(5000)));
    Send(HartIp(0, 1, InitiateBody(kInactivityMs)), kOtherClient);
    // Reaches the 5000 ms of the first session exactly, while the second still has 115 s left.
    m_clock.Advance(5s);
    m_responder.CloseIdleSessions();
    EXPECT_FALSE(m_responder.HasSession(kClient));
    EXPECT_TRUE(m_responder.HasSession(kOtherClient));
    EXPECT_EQ(m_responder.SessionCount(), 1u);
}

TEST_F(ResponderTest, SessionsAreKeptPerClientAddress) {
    Send(HartIp(0, 1, InitiateBody(kInactivityMs)));
    EXPECT_EQ(Send(HartIp(3, 2, kCommand0), kOtherClient), "(none)");
    EXPECT_NE(Send(HartIp(3, 2, kCommand0), kClient), "(none)");
}

TEST_F(ResponderTest, APduNoDeviceTakesGetsNoAnswer) {
    Send(HartIp(0, 1, InitiateBody(kInactivityMs)));
    // The address ends in 09 and the device's in 01, so no device takes it. In the next request
    // the checksum should be 02 xor 80 = 82, but 83 is sent.
    EXPECT_EQ(Send(HartIp(3, 2, LongRequest(Hex("A0 11 00 00 09"), 1, {}, 0))), "(none)");
    EXPECT_EQ(Send(HartIp(3, 3, Hex("02 80 00 00 83"))), "(none)") << "bad checksum";
}

TEST_F(ResponderTest, APartialFrameDoesNotSwallowTheNextPdu) {
    Send(HartIp(0, 1, InitiateBody(kInactivityMs)));
    // The frame announces five data bytes and ends after one. If the line kept waiting for the
    // rest, the bytes of the next PDU would be taken for them and command 0 would get no answer.
    EXPECT_EQ(Send(HartIp(3, 2, Hex("82 A0 11 00 00 01 01 05 00"))), "(none)");
    EXPECT_EQ(Send(HartIp(3, 3, kCommand0)), ToHex(HartIp(3, 3, kCommand0Reply, 1)));
}

struct Step {
    HartIpClient from;
    Bytes datagram;
};

// One request and the exact answer expected, after the datagrams in before have set up the
// sessions. "(none)" stands for no answer, as Send writes it.
struct StatusCase {
    const char* name;
    std::vector<Step> before;  // answers not looked at
    HartIpClient from;
    Bytes request;
    const char* reply;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<StatusCase> StatusCases() {
    const Step initiate{kClient, HartIp(0, 1, InitiateBody(kInactivityMs))};
    const Step otherInitiate{kOtherClient, HartIp(0, 1, InitiateBody(kInactivityMs))};
    constexpr HartIpClient kThirdClient{0x7F000002, 40000};
    // The fourth byte of an answer is the status. A time out of range is corrected and the session
    // still opens, with status 08: 10 ms becomes 03E8 (1000 ms), and 0xC0D40100 ms becomes
    // 0036EE80 (one hour). Version 2 is likewise accepted, answered as version 1 with status 0E. A
    // refused initiate has no body, so its count is 08.
    return {
        {"initiate_secondary",
         {},
         kClient,
         HartIp(0, 9, InitiateBody(60000, 0)),
         "01 01 00 00 00 09 00 0D 00 00 00 EA 60"},
        {"inactivity_above_the_limit_set_to_nearest",
         {},
         kClient,
         HartIp(0, 1, Hex("00 C0 D4 01 00")),
         "01 01 00 08 00 01 00 0D 00 00 36 EE 80"},
        {"inactivity_below_the_limit_set_to_nearest",
         {},
         kClient,
         HartIp(0, 1, InitiateBody(10)),
         "01 01 00 08 00 01 00 0D 01 00 00 03 E8"},
        {"initiate_body_short",
         {},
         kClient,
         HartIp(0, 1, Hex("01 00 01 D4")),
         "01 01 00 05 00 01 00 08"},
        {"initiate_unknown_master_type",
         {},
         kClient,
         HartIp(0, 1, InitiateBody(60000, 2)),
         "01 01 00 02 00 01 00 08"},
        {"initiate_version_2_answered_as_1",
         {},
         kClient,
         HartIp(0, 1, InitiateBody(60000), 0, 2),
         "01 01 00 0E 00 01 00 0D 01 00 00 EA 60"},
        {"initiate_twice",
         {initiate},
         kClient,
         HartIp(0, 2, InitiateBody(60000)),
         "01 01 00 10 00 02 00 08"},
        {"all_sessions_in_use",
         {initiate, otherInitiate},
         kThirdClient,
         HartIp(0, 1, InitiateBody(1000)),
         "01 01 00 0F 00 01 00 08"},
        {"a_closed_session_frees_its_place",
         {initiate, otherInitiate, {kOtherClient, HartIp(1, 2)}},
         kThirdClient,
         HartIp(0, 1, InitiateBody(1000)),
         "01 01 00 00 00 01 00 0D 01 00 00 03 E8"},
        {"keep_alive_without_session", {}, kClient, HartIp(2, 1), "(none)"},
        {"close_without_session", {}, kClient, HartIp(1, 1), "(none)"},
        {"pdu_without_session", {}, kClient, HartIp(3, 1, kCommand0), "(none)"},
        {"pdu_of_another_client", {otherInitiate}, kClient, HartIp(3, 1, kCommand0), "(none)"},
        {"pdu_empty", {initiate}, kClient, HartIp(3, 2), "01 01 03 05 00 02 00 08"},
        {"unknown_message_id", {initiate}, kClient, HartIp(9, 2), "01 0F 09 02 00 02 00 08"},
        {"response_type_from_a_client", {initiate}, kClient, HartIp(2, 2, {}, 1), "(none)"},
        {"publish_type_from_a_client", {initiate}, kClient, HartIp(2, 2, {}, 2), "(none)"},
        {"byte_count_past_the_datagram",
         {initiate},
         kClient,
         Hex("01 00 02 00 00 02 00 09"),
         "(none)"},
        {"header_cut_short", {initiate}, kClient, Hex("01 00 02 00 00 02 00"), "(none)"},
        {"sequence_echoed", {initiate}, kClient, HartIp(2, 0xFFFF), "01 01 02 00 FF FF 00 08"},
    };
}

class ResponderStatusTest : public ResponderTest,
                            public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ResponderStatusTest, AnswersWithTheServersStatus) {
    const StatusCase& c = GetParam();
    for (const Step& step : c.before) {
        Send(step.datagram, step.from);
    }
    EXPECT_EQ(Send(c.request, c.from), c.reply);
}

TEST_F(ResponderTest, IdleSessionsGiveTheirPlacesToNewClients) {
    Send(HartIp(0, 1, InitiateBody(1000)), kClient);
    Send(HartIp(0, 1, InitiateBody(1000)), kOtherClient);
    // Both places are taken, but both sessions have now reached their 1000 ms. CloseIdleSessions
    // is not called: the new initiate itself must find the place free.
    m_clock.Advance(1s);
    EXPECT_EQ(Send(HartIp(0, 1, InitiateBody(1000)), HartIpClient{0x7F000002, 1}),
              "01 01 00 00 00 01 00 0D 01 00 00 03 E8");
}

// Has its own responder because the fixture's limits admit both kinds of host. Master type 0 is
// met with silence, not with an error status, and leaves no session; type 1 from the same client
// then opens one. The line needs no device, since no PDU is sent.
TEST(ResponderPrimaryOnlyTest, ASecondaryHostGetsNoAnswerAndAPrimaryOneItsSession) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scope{clock};
    LineSimulator line{LineOptions{0, 1}};
    HartIpSessionLimits limits;
    limits.primaryOnly = true;
    HartIpResponder responder{line, limits};
    EXPECT_FALSE(responder.OnDatagram(kClient, HartIp(0, 1, InitiateBody(kInactivityMs, 0))));
    EXPECT_FALSE(responder.HasSession(kClient));
    const auto reply = responder.OnDatagram(kClient, HartIp(0, 1, InitiateBody(kInactivityMs, 1)));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(ToHex(*reply), "01 01 00 00 00 01 00 0D 01 00 01 D4 C0");
    EXPECT_TRUE(responder.HasSession(kClient));
}

TEST_F(ResponderTest, IgnoredDatagramsGetNoAnswerAndChangeNothing) {
    Send(HartIp(0, 1, InitiateBody(kInactivityMs, 0)));
    // The two datagrams are counted off and then the responder answers again. Because the ignored
    // close did nothing, the keep-alive with sequence 4 still finds its session.
    m_responder.IgnoreDatagrams(2);
    EXPECT_EQ(Send(HartIp(2, 2)), "(none)");
    EXPECT_EQ(Send(HartIp(1, 3)), "(none)");  // not even a close
    EXPECT_TRUE(m_responder.HasSession(kClient));
    EXPECT_EQ(Send(HartIp(2, 4)), "01 01 02 00 00 04 00 08");
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponderStatusTest, ::testing::ValuesIn(StatusCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::hartsim
