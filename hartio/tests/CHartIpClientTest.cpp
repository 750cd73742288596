/*
 * Runs CHartIpClient over loopback against HartIpPeer, whose script receives each request and
 * returns the datagrams to send back. Open prepares the socket, Connect sends the session
 * initiate, SendAndReceive carries a frame inside a message with an eight-byte header, and Close
 * ends the session. The tests then compare the bytes the peer received, the returned code and
 * LastFailure. Where a time-out matters, the client runs on a second thread under a fake clock
 * that the test thread moves.
 */
#include "transports/CHartIpClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "HartIpPeer.h"
#include "HexBytes.h"
#include "kv/hartsim/HartIpServer.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartio::test {
namespace {

using namespace std::chrono_literals;

// Command 0 to polling address 0 as a secondary master, without preambles.

// A peer that answers every request with success, echoing the initiate's body and giving PDUs
// the frame `pdu`.
HartIpPeer::Script AnswerAll(Datagram pdu) {
    // The frame is captured by value because the script lives on after this function has returned.
    return [pdu](const Datagram& request) -> std::vector<Datagram> {
        // Byte 2 of the header is the message id: 0 is the initiate and 3 a PDU. Keep-alive (2)
        // and close (1) fall to the default and are answered with a header alone.
        switch (request[2]) {
            case 0:
                // The body starts behind the eight header bytes.
                return {HartIpAnswer(request, 0, Datagram(request.begin() + 8, request.end()))};
            case 3:
                return {HartIpAnswer(request, 0, pdu)};
            default:
                return {HartIpAnswer(request, 0)};
        }
    };
}

// The answer to command 0 with two data bytes, both 00. The last byte is the XOR of those before
// it: 06 ^ 02 = 04.
const Datagram kReply0 = Hex("06 00 00 02 00 00 04");

TEST(CHartIpClientTest, AFreshClientOpensTheSessionWithTheInactivityTimeBigEndian) {
    HartIpPeer peer(AnswerAll(kReply0));
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    // Open sets the number to 1 before anything is sent, and the initiate bears that number.
    EXPECT_EQ(client.SequenceNumber(), 1);
    EXPECT_EQ(client.Connect(), 0);
    ASSERT_EQ(peer.Received().size(), 1u);
    // The count 00 0D is 13, eight header bytes and five of body. The last four bytes, 00 01 D4
    // C0, are 120000 with the high byte first.
    EXPECT_EQ(ToHex(peer.Received()[0]), "01 00 00 00 00 01 00 0D 00 00 01 D4 C0");
}

// All kinds of message share one sequence: the initiate takes 1, the keep-alive 2, the two PDUs 3
// and 4, and the close 5.
TEST(CHartIpClientTest, MessagesCarryTheirIdsAndTheSequenceNumbersInOrder) {
    HartIpPeer peer(AnswerAll(kReply0));
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    ASSERT_EQ(client.Connect(), 0);
    ASSERT_EQ(client.KeepAlive(), 0);
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(client.SendAndReceive(kCommand0, reply), 0);
    EXPECT_EQ(ToHex(reply), ToHex(kReply0));
    ASSERT_EQ(client.SendAndReceive(kCommand0, reply), 0);
    EXPECT_EQ(client.Close(), 0);
    EXPECT_FALSE(client.IsOpen());
    // Closing sets the number back to 0, while a fresh Open starts at 1.
    EXPECT_EQ(client.SequenceNumber(), 0);
    const auto sent = peer.Received();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(ToHex(sent[1]), "01 00 02 00 00 02 00 08");
    // Header byte 2 is 03 for a PDU, bytes 4 and 5 are the sequence number, and 00 0D counts the
    // header and the five-byte frame behind it.
    EXPECT_EQ(ToHex(sent[2]), "01 00 03 00 00 03 00 0D 02 00 00 00 02");
    EXPECT_EQ(ToHex(sent[3]), "01 00 03 00 00 04 00 0D 02 00 00 00 02");
    EXPECT_EQ(ToHex(sent[4]), "01 00 01 00 00 05 00 08");
}

// The number is 16 bits wide and skips 0 when it wraps, so 0xFFFF is followed by 1.
TEST(CHartIpClientTest, APduAfterSequence0xFFFFGoesOnAt1) {
    EXPECT_EQ(CHartIpClient::NextPduSequence(0xFFFF), 1);
    EXPECT_EQ(CHartIpClient::NextPduSequence(0xFFFE), 0xFFFF);
    EXPECT_EQ(CHartIpClient::NextPduSequence(1), 2);
}

// The status the server puts into its answer to the initiate, and what Connect makes of it.
struct InitiateCase {
    const char* name;
    std::uint8_t status;
    int result;
};

class InitiateStatusTest : public ::testing::TestWithParam<InitiateCase> {};

// Statuses 8 and 14 are warnings with which the session still stands, so Connect gives 0 for them
// as for 0 itself. Other statuses come back unchanged, for example 15 for 15, which keeps a
// refusal apart from the -1 of a failed exchange.
TEST_P(InitiateStatusTest, TheReplyStatusDecidesTheResult) {
    const InitiateCase& c = GetParam();
    // The case may be held by reference, since the parameter outlives the peer.
    HartIpPeer peer([&c](const Datagram& request) -> std::vector<Datagram> {
        return {HartIpAnswer(request, c.status, Hex("00 00 01 D4 C0"))};
    });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    EXPECT_EQ(client.Connect(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, InitiateStatusTest,
                         ::testing::Values(InitiateCase{"Success", 0, 0},
                                           InitiateCase{"SetToNearestIsSuccess", 8, 0},
                                           InitiateCase{"VersionWarningIsSuccess", 14, 0},
                                           InitiateCase{"InvalidMasterType", 2, 2},
                                           InitiateCase{"SessionsInUse", 15, 15},
                                           InitiateCase{"AlreadyEstablished", 16, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CHartIpClientTest, APduReplyOfTheHeaderAloneIsAFailure) {
    HartIpPeer peer([](const Datagram& request) -> std::vector<Datagram> {
        return {HartIpAnswer(request, 0)};
    });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    // Filled beforehand to show that a failed exchange empties the caller's buffer and leaves no
    // old bytes to be taken for a reply.
    std::vector<std::uint8_t> reply{1, 2};
    EXPECT_EQ(client.SendAndReceive(kCommand0, reply), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::EmptyPdu);
    EXPECT_TRUE(reply.empty());
}

TEST(CHartIpClientTest, APduReplyWithAnErrorStatusIsAFailure) {
    HartIpPeer peer([](const Datagram& request) -> std::vector<Datagram> {
        // The body is a good frame, so the header's status alone makes the call fail.
        return {HartIpAnswer(request, 15, kReply0)};
    });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    std::vector<std::uint8_t> reply;
    EXPECT_EQ(client.SendAndReceive(kCommand0, reply), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::Status);
    EXPECT_EQ(client.LastStatus(), 15);
}

// Sends four datagrams that must be passed over ahead of the real answer. Each of the complete
// ones carries a different frame, so taking the wrong one would show in the reply. No Connect
// comes first: SendAndReceive needs only an open client.
TEST(CHartIpClientTest, OnlyTheAnswerWithTheRequestsSequenceIsTaken) {
    const Datagram real = Hex("06 00 00 02 00 00 04");
    HartIpPeer peer([&real](const Datagram& request) -> std::vector<Datagram> {
        Datagram otherSequence = HartIpAnswer(request, 0, Hex("06 00 01 02 00 00 05"));
        // Flipping the lowest bit gives a number other than the request's, whatever that number
        // is.
        otherSequence[5] ^= 0x01;
        Datagram otherSequenceVersion7 = otherSequence;
        // With a foreign sequence number the wrong version is ignored, whereas the same version in
        // the request's own answer is a frame error. The sequence therefore has to be compared
        // before the rest of the header is judged.
        otherSequenceVersion7[0] = 7;
        Datagram published = HartIpAnswer(request, 0, Hex("06 00 03 02 00 00 07"));
        // Type 2 is a published message. It is skipped although it bears the request's sequence
        // number, unlike the types 0 and 5 in MalformedReplyTest.
        published[1] = 2;
        // Two bytes are too few for a header. Such a datagram does not end the wait as long as a
        // proper answer still follows.
        return {otherSequence, otherSequenceVersion7, published, Hex("01 01"),
                HartIpAnswer(request, 0, real)};
    });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(client.SendAndReceive(kCommand0, reply), 0);
    EXPECT_EQ(ToHex(reply), ToHex(real));
}

// Matching the sequence number is not enough when an old datagram happens to bear the coming
// number; what already waits in the socket has to be dropped before the request goes out. The
// planted frame has 0D as its command where the real reply has 00, so taking it would be seen.
TEST(CHartIpClientTest, ADatagramWaitingBeforeTheRequestIsNotItsAnswer) {
    HartIpPeer peer(AnswerAll(kReply0));
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(client.SendAndReceive(kCommand0, reply), 0);
    // A late duplicate that looks exactly like the answer to the next PDU (sequence 3).
    peer.SendToClient(Hex("01 01 03 00 00 03 00 0F 06 00 0D 02 00 00 09"));
    ASSERT_EQ(client.SendAndReceive(kCommand0, reply), 0);
    EXPECT_EQ(ToHex(reply), ToHex(kReply0));
}

TEST(CHartIpClientTest, AReplyLongerThanTheReceiveBufferIsAFrameError) {
    HartIpPeer peer([](const Datagram& request) -> std::vector<Datagram> {
        // The body alone is as long as the buffer, so the header takes the datagram beyond it.
        return {HartIpAnswer(request, 0, Datagram(CHartIpClient::kMessageCapacity, 0x06))};
    });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    std::vector<std::uint8_t> reply;
    EXPECT_EQ(client.SendAndReceive(kCommand0, reply), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::FrameError);
}

TEST(CHartIpClientTest, AByteCountBeyondTheDatagramIsAFrameError) {
    HartIpPeer peer([](const Datagram& request) -> std::vector<Datagram> {
        Datagram cut = HartIpAnswer(request, 0, kReply0);
        // The header still counts 15 bytes, eight and the seven of the frame, but only 14 arrive.
        cut.pop_back();
        return {cut};
    });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    std::vector<std::uint8_t> reply;
    EXPECT_EQ(client.SendAndReceive(kCommand0, reply), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::FrameError);
}

// The answer (the datagram with the request's sequence number) whose header does not fit the
// request is refused at once as a frame error: the client does not wait out the reply time for
// it, so the caller can tell it from a server that stays silent.
struct MalformedCase {
    const char* name;
    // Changes the header of a well-formed answer just before it is sent. The sequence number
    // stays, so the client must recognize the datagram as its answer and reject it.
    std::function<void(Datagram&)> spoil;
};

class MalformedReplyTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedReplyTest, IsAFrameErrorAtOnce) {
    kv::platform::FakeTimeSource clock;  // never moved: only a time-out would need it
    kv::platform::ScopedTimeSource scope(clock);
    const MalformedCase& c = GetParam();
    HartIpPeer peer([&c](const Datagram& request) -> std::vector<Datagram> {
        // Answers either kind of request properly before spoiling it, so that one case covers
        // SendAndReceive and Connect.
        Datagram answer = request[2] == 0 ? HartIpAnswer(request, 0, Hex("00 00 01 D4 C0"))
                                          : HartIpAnswer(request, 0, kReply0);
        c.spoil(answer);
        return {answer};
    });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    // Ready without the clock moving; a client that waits for a time-out instead is let go.
    const auto endsAtOnce = [&clock](std::future<int>& result) {
        // The 30 seconds are real time and are used up only by a client that waits on the fake
        // clock. Moving that clock past the reply time then releases the client's thread, as the
        // get calls below would otherwise block for good.
        const bool atOnce = result.wait_for(30s) == std::future_status::ready;
        if (!atOnce) {
            clock.Advance(std::chrono::milliseconds{CHartIpClient::kReplyWaitMs + 1000});
        }
        return atOnce;
    };
    // Runs on its own thread so that this one can watch whether the call returns while the clock
    // stands still.
    auto pdu = std::async(std::launch::async, [&client] {
        std::vector<std::uint8_t> reply;
        return client.SendAndReceive(kCommand0, reply);
    });
    EXPECT_TRUE(endsAtOnce(pdu));
    EXPECT_EQ(pdu.get(), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::FrameError);
    // The same client is used again without a new Open: a frame error leaves the socket usable.
    auto initiate = std::async(std::launch::async, [&client] { return client.Connect(); });
    EXPECT_TRUE(endsAtOnce(initiate));
    EXPECT_EQ(initiate.get(), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::FrameError);
}

// Writes the header's byte count, high byte first: 7 becomes 00 07, which is less than the eight
// bytes of the header itself.
void SetCount(Datagram& d, std::size_t count) {
    d[6] = static_cast<std::uint8_t>(count >> 8);
    d[7] = static_cast<std::uint8_t>(count);
}

// Each row breaks one header field. Types 3 and 15 are wrong here only because the status says
// success; with a failing status they are a refusal. Message id 2 belongs to neither of the two
// requests made, and a count of size + 1 promises one byte more than came.
INSTANTIATE_TEST_SUITE_P(
    Header, MalformedReplyTest,
    ::testing::Values(
        MalformedCase{"Version7", [](Datagram& d) { d[0] = 7; }},
        MalformedCase{"Version0", [](Datagram& d) { d[0] = 0; }},
        MalformedCase{"TypeRequest", [](Datagram& d) { d[1] = 0; }},
        MalformedCase{"TypeUnknown", [](Datagram& d) { d[1] = 5; }},
        MalformedCase{"ErrorTypeWithSuccessStatus", [](Datagram& d) { d[1] = 3; }},
        MalformedCase{"NakWithSuccessStatus", [](Datagram& d) { d[1] = 15; }},
        MalformedCase{"OtherMessageId", [](Datagram& d) { d[2] = 2; }},
        MalformedCase{"CountBelowTheHeader", [](Datagram& d) { SetCount(d, 7); }},
        MalformedCase{"CountBeyondTheDatagram", [](Datagram& d) { SetCount(d, d.size() + 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A datagram that is no HART-IP message at all, and then nothing: the server answered with
// something unreadable, which is not a silent server.
TEST(CHartIpClientTest, AnUnreadableDatagramAndNoAnswerIsAFrameErrorNotATimeOut) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scope(clock);
    // Three bytes end before the sequence number, so the datagram cannot be matched to the
    // request. The client goes on waiting, but has to remember it and report FrameError when the
    // time runs out.
    HartIpPeer peer([](const Datagram&) { return std::vector<Datagram>{Hex("01 01 03")}; });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    auto result = std::async(std::launch::async, [&client] {
        std::vector<std::uint8_t> reply;
        return client.SendAndReceive(kCommand0, reply);
    });
    // The clock stands until the datagram waits in the client's socket: moved on before, it
    // could end the wait before the datagram came, which is a time-out.
    ASSERT_TRUE(peer.AwaitAnswered(1));
    ASSERT_TRUE(AdvanceWhileWaiting(clock, result, 1s));
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::FrameError);
}

// An error or NAK message with a failing status is the server's refusal.
TEST(CHartIpClientTest, AnErrorMessageWithAFailingStatusIsARefusal) {
    // Both types give the same result, and the header's status, 16 here, is kept for LastStatus.
    for (const std::uint8_t type : {3, 15}) {
        SCOPED_TRACE(static_cast<int>(type));
        HartIpPeer peer([type](const Datagram& request) -> std::vector<Datagram> {
            Datagram answer = HartIpAnswer(request, 16);
            answer[1] = type;
            return {answer};
        });
        CHartIpClient client;
        ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
        std::vector<std::uint8_t> reply;
        EXPECT_EQ(client.SendAndReceive(kCommand0, reply), -1);
        EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::Status);
        EXPECT_EQ(client.LastStatus(), 16);
    }
}

TEST(CHartIpClientTest, ASilentServerTimesOutOnTheClock) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource scope(clock);
    LogCapture log;
    // The script returns no datagram, so only the moving clock can end the call.
    HartIpPeer peer([](const Datagram&) { return std::vector<Datagram>{}; });
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    auto result = std::async(std::launch::async, [&client] { return client.Connect(); });
    ASSERT_TRUE(AdvanceWhileWaiting(clock, result, 1s));
    EXPECT_EQ(result.get(), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::TimedOut);
    EXPECT_TRUE(log.Has("TimeOut \r\n"));
}

TEST(CHartIpClientTest, APortNobodyServesIsASocketError) {
    LogCapture log;
    CHartIpClient client;
    // Opening succeeds even though nobody listens, because no datagram has been sent yet. The
    // error comes to light with the first exchange, and at once rather than as a time-out.
    ASSERT_EQ(client.Open(kLoopback, ClosedPort()), 0);
    EXPECT_EQ(client.Connect(), -1);
    EXPECT_EQ(client.LastFailure(), CHartIpClient::Failure::SocketError);
    EXPECT_TRUE(log.Has("Connect -- Socket Error -1: \r\n"));
}

// Host names are not resolved. After the failed Open the other calls return 1, which marks a
// client that is not open, as distinct from the -1 of an exchange that failed.
TEST(CHartIpClientTest, AnAddressThatIsNotDottedIpv4OpensNothing) {
    CHartIpClient client;
    EXPECT_EQ(client.Open("gateway.local", 5094), -1);
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(client.Connect(), 1);
    std::vector<std::uint8_t> reply;
    EXPECT_EQ(client.SendAndReceive(kCommand0, reply), 1);
    EXPECT_EQ(client.Close(), 1);
}

// Runs the whole path with the simulator's server and a simulated device in place of a script, so
// that session handling is checked from the server's side as well.
TEST(CHartIpClientTest, ADeviceBehindTheHartsimServerAnswersCommand0) {
    kv::hartsim::LineSimulator line{kv::hartsim::LineOptions{0, 1}};
    auto device = kv::hartsim::DefaultDevice(0);
    device.coldStart = false;
    line.AddDevice(device);
    kv::hartsim::HartIpServer server(line, kv::hartsim::HartIpServerOptions{0, {}, {}});
    server.Start();
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, server.Port()), 0);
    ASSERT_EQ(client.Connect(), 0);
    EXPECT_EQ(server.SessionCount(), 1u);
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(client.SendAndReceive(kCommand0, reply), 0);
    // Guards the indexing below against a short reply.
    ASSERT_GE(reply.size(), 5u);
    EXPECT_EQ(reply[0], 0x06);
    EXPECT_EQ(reply[2], 0x00);  // command 0
    EXPECT_EQ(client.Close(), 0);
    // Read right after Close without any waiting, so the server must have dropped the session by
    // the time Close returns.
    EXPECT_EQ(server.SessionCount(), 0u);
}

TEST(CHartIpClientTest, TheLogDumpsEachMessageAndHidesTheDataOfASecretFrame) {
    LogCapture log;
    HartIpPeer peer(AnswerAll(Hex("06 00 80 04 00 00 12 34 B6")));
    CHartIpClient client;
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    ASSERT_EQ(client.Connect(), 0);
    std::vector<std::uint8_t> reply;
    // The last argument marks the frame as secret. The log then keeps the message header and the
    // frame up to its byte count and shows ** for the rest, check byte included: three bytes of
    // this request, five of the reply.
    ASSERT_EQ(client.SendAndReceive(Hex("02 00 80 02 12 34 B4"), reply, true), 0);
    EXPECT_TRUE(log.Has("Connect -- Sent:  01 00 00 00 00 01 00 0D 00 00 01 D4 C0\r\n"));
    EXPECT_TRUE(log.Has("Success\r\n"));
    EXPECT_TRUE(
        log.Has("Send and Recv -- Sent:  01 00 03 00 00 02 00 0F 02 00 80 02 ** ** **\r\n"));
    EXPECT_TRUE(log.Has(
        "Send and Recv -- Received:  01 01 03 00 00 02 00 11 06 00 80 04 ** ** ** ** **\r\n"));
}

TEST(CHartIpClientTest, WithTheLogSwitchOnLinesGoToTheIpLogFile) {
    const std::filesystem::path file{std::string(HartIpLog::kFileName)};
    // The overload with an error code does not throw when there is no file to remove. A file left
    // by an earlier run has to go, since its lines could satisfy the searches below.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    HartIpPeer peer(AnswerAll(kReply0));
    CHartIpClient client;
    client.SetLogSwitch(true);
    ASSERT_EQ(client.Open(kLoopback, peer.Port()), 0);
    ASSERT_EQ(client.Connect(), 0);
    // Read while the client is still alive, so the lines must have reached the file by the time
    // Connect returns.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(file, ignored);
    // The search starts at the colon, so whatever the log writes in front of it is not compared.
    // The line's own end is followed by one more line feed.
    EXPECT_NE(
        text.str().find(":    Connect -- Sent:  01 00 00 00 00 01 00 0D 00 00 01 D4 C0\r\n\n"),
        std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find(":    Success\r\n\n"), std::string::npos);
}

}  // namespace
}  // namespace kv::hartio::test
