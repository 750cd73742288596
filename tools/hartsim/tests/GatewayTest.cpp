/*
 * Tests a gateway that is itself a device on a simulated line and passes commands on to
 * sub-devices behind its cards and channels. A pass-through request carries card, channel,
 * preamble count and an inner request; the reply brings back card and channel followed by the
 * inner reply, in command 77 without and in command 134 with its own checksum. Expected inner
 * replies come from asking an equal device directly. With a response delay the gateway first
 * answers that the request is under way, and the master repeats it until the answer is ready; a
 * fake clock drives that wait.
 */
#include "kv/hartsim/Gateway.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TestBytes.h"
#include "TestPty.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Concat;
using test::Hex;
using test::LongRequest;
using test::ParsedReply;
using test::ParseReply;
using test::ToHex;
using test::WithChecksum;

// Matches GatewayState(): device type 7F, device id F0 00 01. The adapter address likewise fits
// SubState(5) with its type set to 55.
const Bytes kGatewayAddress = Hex("A0 7F F0 00 01");
const Bytes kAdapterAddress = Hex("A0 55 00 00 06");
constexpr std::uint8_t kPreamblesToSend = 5;
// With no delay the answer comes in the same exchange, so tests of content need no clock steps.
constexpr GatewayOptions kAtOnce{.responseDelay = std::chrono::milliseconds{0}};

DeviceState GatewayState() {
    DeviceState s = DefaultDevice(0);
    s.deviceType = 0x7F;
    s.deviceId = 0xF00001;
    s.tag = "GW1";
    s.coldStart = false;
    return s;
}

// Sub-device n (0-based) on a channel of its own: address A0 11 00 00 n+1.
DeviceState SubState(std::size_t n) {
    DeviceState s = DefaultDevice(n);
    // Sharing address 0 is no clash, as each sub-device has its channel to itself; the short frame
    // 02 80 in the serial test reaches the device by this address.
    s.pollingAddress = 0;
    s.loopCurrentEnabled = true;
    s.coldStart = false;
    return s;
}

// n counts from 0 and the address from 1: SubAddress(1) is A0 11 00 00 02, the device made by
// SubState(1).
Bytes SubAddress(std::uint8_t n) {
    return {0xA0, 0x11, 0x00, 0x00, static_cast<std::uint8_t>(n + 1)};
}

// A request frame from the delimiter on, without checksum, as command 77 embeds it.
Bytes Embedded(const Bytes& address, std::uint8_t command, const Bytes& data = {}) {
    Bytes f{0x82};
    f = Concat(f, address);
    f.push_back(command);
    // The count is a single byte, so data must stay within 255 bytes; a longer payload would have
    // its size cut to the low eight bits and no longer match.
    f.push_back(static_cast<std::uint8_t>(data.size()));
    return Concat(f, data);
}

// Wraps a frame as the data of a pass-through command: Pass(0, 2, f) gives 00 02 05 and then f.
Bytes Pass(std::uint8_t card, std::uint8_t channel, const Bytes& frame) {
    return Concat({card, channel, kPreamblesToSend}, frame);
}

// What the device answers when asked directly on a packet line: the reply frame from its
// delimiter to its checksum.
Bytes DirectReply(const DeviceState& state, const Bytes& address, std::uint8_t command) {
    // A fresh line without reply preambles, so the answer starts at the delimiter and can be
    // compared byte for byte with an embedded reply.
    LineSimulator line(LineOptions{0, 1});
    line.AddDevice(state);
    const auto answers = line.FeedPacket(LongRequest(address, command, {}, 0));
    return answers.empty() ? Bytes{} : answers.front();
}

// The reply frame embedded in a pass-through reply after card and channel; a command 77 reply
// carries no checksum of its own, so one is added to take it apart the same way.
std::optional<ParsedReply> Inner(const ParsedReply& outer, bool withChecksum) {
    // Guards the iterator arithmetic below: a refusal has no data, not even card and channel.
    if (outer.data.size() < 2) {
        return std::nullopt;
    }
    const Bytes frame(outer.data.begin() + 2, outer.data.end());
    // withChecksum says that the frame brings its own checksum. When it is false the added one
    // matches by construction, so checksumOk on the result then proves nothing about the gateway.
    return ParseReply(withChecksum ? frame : WithChecksum(frame));
}

// A gateway at polling address 0 of its line, declared first so that it outlives the line.
struct Rig {
    explicit Rig(GatewayOptions options = kAtOnce, std::size_t replyPreambles = 0)
        : gateway(options), line(LineOptions{replyPreambles, 1}) {
        gateway.Install(line, line.AddDevice(GatewayState()));
    }

    std::optional<ParsedReply> Ask(std::uint8_t command, const Bytes& data = {}) {
        return ParseReply(line.Feed(LongRequest(kGatewayAddress, command, data)));
    }

    Gateway gateway;
    LineSimulator line;
};

class GatewayTest : public ::testing::Test {
protected:
    // Tests create their Rig in the test body, after this clock is installed, and it is gone
    // before the clock is removed, so gateway delays run on fake time.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
};

TEST_F(GatewayTest, ReportsItsCapabilitiesWithItselfCounted) {
    Rig rig;
    rig.gateway.AddSubDevice({0, 1}, SubState(0));
    rig.gateway.AddSubDevice({0, 2}, SubState(1));
    const auto reply = rig.Ask(kCmdReadIoSystemCapabilities);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, kRcSuccess);
    // The pair 00 03 is the count: two sub-devices and the gateway itself.
    EXPECT_EQ(ToHex(reply->data), "01 FA 10 00 03 08 01 03");
}

struct IdentityCase {
    const char* name;
    Bytes request;
    std::uint8_t responseCode;
    const char* data;
};

void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kLongTag1 =
    "48 41 52 54 53 49 4D 20 4C 4F 4E 47 20 54 41 47 20 31 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second Test base class.
class GatewayIdentityTest : public GatewayTest,
                            public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(GatewayIdentityTest, SummarisesTheSubDeviceOfAnIndex) {
    const IdentityCase& c = GetParam();
    Rig rig;
    rig.gateway.AddSubDevice({0, 1}, SubState(0));
    DeviceState second = SubState(1);
    // Values unlike the first sub-device's, so that index 2 shows 06 and 03 where index 1 shows 07
    // and 01. Channel 7 shows that an index counts sub-devices, not channels: 00 02 is followed by
    // 00 07.
    second.universalRevision = 6;
    second.deviceRevision = 3;
    rig.gateway.AddSubDevice({0, 7}, second);
    const auto reply = rig.Ask(kCmdReadSubDeviceIdentity, c.request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, c.responseCode);
    EXPECT_EQ(ToHex(reply->data), c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayIdentityTest,
    ::testing::ValuesIn(std::vector<IdentityCase>{
        {"index0_the_gateway", Hex("00 00"), kRcSuccess,
         "00 00 00 00 00 60 60 7F F0 00 01 07 48 41 52 54 53 49 4D 20 4C 4F 4E 47 20 54 41 47 20 "
         "31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 00 60"},
        {"index1", Hex("00 01"), kRcSuccess,
         "00 01 00 01 00 60 60 11 00 00 01 07 48 41 52 54 53 49 4D 20 4C 4F 4E 47 20 54 41 47 20 "
         "31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 00 60"},
        {"index2_revision6_on_channel7", Hex("00 02"), kRcSuccess,
         "00 02 00 07 00 60 60 11 00 00 02 06 48 41 52 54 53 49 4D 20 4C 4F 4E 47 20 54 41 47 20 "
         "32 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 01 00 60"},
        {"index_past_the_last", Hex("00 03"), kRcInvalidSelection, ""},
        {"index_far_past", Hex("FF FF"), kRcInvalidSelection, ""},
        {"index_short", Hex("01"), kRcTooFewDataBytes, ""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewayTest, PassesCommands0And13ToASubDeviceThroughCommand77) {
    Rig rig;
    rig.gateway.AddSubDevice({0, 1}, SubState(0));
    rig.gateway.AddSubDevice({0, 2}, SubState(1));
    for (const std::uint8_t command : {0, 13}) {
        SCOPED_TRACE(static_cast<int>(command));
        const auto reply =
            rig.Ask(kCmdSendToSubDevice, Pass(0, 2, Embedded(SubAddress(1), command)));
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->checksumOk);
        ASSERT_EQ(reply->responseCode, kRcSuccess);
        EXPECT_EQ(ToHex(Bytes(reply->data.begin(), reply->data.begin() + 2)), "00 02");
        Bytes want = DirectReply(SubState(1), SubAddress(1), command);
        ASSERT_FALSE(want.empty());
        want.pop_back();  // no checksum inside command 77
        EXPECT_EQ(ToHex(Bytes(reply->data.begin() + 2, reply->data.end())), ToHex(want));
        const auto inner = Inner(*reply, false);
        ASSERT_TRUE(inner.has_value());
        EXPECT_EQ(inner->command, command);
        EXPECT_EQ(ToHex(inner->address), "A0 11 00 00 02");
    }
}

TEST_F(GatewayTest, PassesThroughGatewayAndAdapterToADevice) {
    Rig rig;
    DeviceState adapterState = SubState(5);
    adapterState.deviceType = 0x55;
    Gateway& adapter = rig.gateway.AddAdapter({0, 1}, adapterState, kAtOnce);
    adapter.AddSubDevice({0, 1}, SubState(1));
    const Bytes toDevice = Pass(0, 1, Embedded(SubAddress(1), 13));
    // Two envelopes, each with its own card and channel. The device's request is 8 bytes, 11 with
    // its prefix; that becomes the data of the adapter's request, 19 bytes, and 22 with the outer
    // prefix. The gateway strips one layer and the adapter the next.
    const auto reply = rig.Ask(
        kCmdSendToSubDevice, Pass(0, 1, Embedded(kAdapterAddress, kCmdSendToSubDevice, toDevice)));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->responseCode, kRcSuccess);
    const auto atAdapter = Inner(*reply, false);
    ASSERT_TRUE(atAdapter.has_value());
    EXPECT_EQ(ToHex(atAdapter->address), "A0 55 00 00 06");
    EXPECT_EQ(atAdapter->command, kCmdSendToSubDevice);
    ASSERT_EQ(atAdapter->responseCode, kRcSuccess);
    const auto atDevice = Inner(*atAdapter, false);
    ASSERT_TRUE(atDevice.has_value());
    Bytes want = DirectReply(SubState(1), SubAddress(1), 13);
    want.pop_back();
    EXPECT_EQ(ToHex(Bytes(atAdapter->data.begin() + 2, atAdapter->data.end())), ToHex(want));
    EXPECT_EQ(atDevice->command, 13);
}

TEST_F(GatewayTest, AnswersAPassedCommandWithDelayedResponses) {
    // The default options keep a delay. With D for it, the first request starts at 0, is still
    // running at D - 1 ms and is ready at D; the other starts at D - 1 ms.
    Rig rig{GatewayOptions{}};
    rig.gateway.AddSubDevice({0, 1}, SubState(0));
    const Bytes request = Pass(0, 1, Embedded(SubAddress(0), 0));
    const auto first = rig.Ask(kCmdSendToSubDevice, request);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->responseCode, kRcDelayedInitiated);
    EXPECT_TRUE(first->data.empty());
    m_clock.Advance(kDefaultGatewayDelay - 1ms);
    EXPECT_EQ(rig.Ask(kCmdSendToSubDevice, request)->responseCode, kRcDelayedRunning);
    const Bytes other = Pass(0, 1, Embedded(SubAddress(0), 13));
    EXPECT_EQ(rig.Ask(kCmdSendToSubDevice, other)->responseCode, kRcDelayedInitiated)
        << "another request is a delayed response of its own";
    m_clock.Advance(1ms);
    const auto done = rig.Ask(kCmdSendToSubDevice, request);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->responseCode, kRcSuccess);
    ASSERT_TRUE(Inner(*done, false).has_value());
    EXPECT_EQ(Inner(*done, false)->command, 0);
    EXPECT_EQ(rig.Ask(kCmdSendToSubDevice, request)->responseCode, kRcDelayedInitiated)
        << "the answer is handed out once";
    // Two remain: the command 13 request, not collected, and the repeat of the first, which
    // started anew.
    EXPECT_EQ(rig.gateway.PendingResponses(), 2u);
}

TEST_F(GatewayTest, Command106FlushesDelayedResponses) {
    Rig rig{GatewayOptions{}};
    rig.gateway.AddSubDevice({0, 1}, SubState(0));
    const Bytes request = Pass(0, 1, Embedded(SubAddress(0), 0));
    rig.Ask(kCmdSendToSubDevice, request);
    const auto flushed = rig.Ask(kCmdFlushDelayedResponses);
    ASSERT_TRUE(flushed.has_value());
    EXPECT_EQ(flushed->responseCode, kRcSuccess);
    EXPECT_EQ(rig.gateway.PendingResponses(), 0u);
    // Had the entry survived the flush, it would be due now and give success; a new start shows
    // that it is gone.
    m_clock.Advance(kDefaultGatewayDelay);
    EXPECT_EQ(rig.Ask(kCmdSendToSubDevice, request)->responseCode, kRcDelayedInitiated);
}

TEST_F(GatewayTest, RefusesMoreDelayedResponsesThanItHoldsAndForgetsUncollectedOnes) {
    GatewayOptions options;
    options.maxDelayedResponses = 2;
    Rig rig{options};
    rig.gateway.AddSubDevice({0, 1}, SubState(0));
    for (const std::uint8_t command : {0, 13}) {
        EXPECT_EQ(rig.Ask(kCmdSendToSubDevice, Pass(0, 1, Embedded(SubAddress(0), command)))
                      ->responseCode,
                  kRcDelayedInitiated);
    }
    // Both places are taken, so this is turned away as busy and not queued. After the delay and
    // the lifetime the two uncollected answers are dropped, and the count of 1 below is this
    // request alone.
    const Bytes third = Pass(0, 1, Embedded(SubAddress(0), 1));
    EXPECT_EQ(rig.Ask(kCmdSendToSubDevice, third)->responseCode, kRcBusy);
    m_clock.Advance(kDefaultGatewayDelay + kDelayedResponseLifetime);
    EXPECT_EQ(rig.Ask(kCmdSendToSubDevice, third)->responseCode, kRcDelayedInitiated);
    EXPECT_EQ(rig.gateway.PendingResponses(), 1u);
}

struct RefusalCase {
    const char* name;
    Bytes data;
    std::uint8_t responseCode;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class GatewayRefusalTest : public GatewayTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GatewayRefusalTest, RefusesAPassThroughItCannotDeliver) {
    const RefusalCase& c = GetParam();
    Rig rig;
    rig.gateway.AddSubDevice({0, 1}, SubState(0));
    const auto reply = rig.Ask(kCmdSendToSubDevice, c.data);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, c.responseCode);
    EXPECT_TRUE(reply->data.empty());
}

// Three kinds of refusal: a card or channel outside the gateway's range, reported as such; a
// well-formed request that nobody answers, reported as dead; and data too short to hold the frame.
// In the final row the count 04 promises four data bytes but only 01 02 follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayRefusalTest,
    ::testing::ValuesIn(std::vector<RefusalCase>{
        {"no_card_1", Pass(1, 1, Embedded(SubAddress(0), 0)), kRcInvalidIoCard},
        {"no_channel_250", Pass(0, 250, Embedded(SubAddress(0), 0)), kRcInvalidChannel},
        {"empty_channel", Pass(0, 2, Embedded(SubAddress(0), 0)), kRcDelayedDead},
        {"nobody_at_that_address", Pass(0, 1, Embedded(SubAddress(7), 0)), kRcDelayedDead},
        {"only_card_and_channel", Hex("00 01"), kRcTooFewDataBytes},
        {"no_frame", Hex("00 01 05"), kRcTooFewDataBytes},
        {"frame_cut_in_its_address", Hex("00 01 05 82 A0 11"), kRcTooFewDataBytes},
        {"frame_shorter_than_its_count", Hex("00 01 05 82 A0 11 00 00 01 11 04 01 02"),
         kRcTooFewDataBytes},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewayTest, KeepsTheSubDevicesPlacesWithinItsCardsAndChannels) {
    GatewayOptions options = kAtOnce;
    // A limit of one makes the second device on channel 1 fail. Refused additions throw
    // invalid_argument, lookups of a channel or device that is not there throw out_of_range, and
    // the final count of 1 shows that failed additions leave nothing behind. That count leaves out
    // the gateway itself.
    options.subDevicesPerChannel = 1;
    Gateway gateway(options);
    EXPECT_THROW(gateway.AddSubDevice({1, 1}, SubState(0)), std::invalid_argument);
    EXPECT_THROW(gateway.AddSubDevice({0, 250}, SubState(0)), std::invalid_argument);
    gateway.AddSubDevice({0, 1}, SubState(0));
    EXPECT_THROW(gateway.AddSubDevice({0, 1}, SubState(1)), std::invalid_argument);
    EXPECT_THROW(gateway.Channel({0, 2}), std::out_of_range);
    EXPECT_THROW(gateway.MakeAdapter({0, 1}, 1), std::out_of_range);
    EXPECT_EQ(gateway.SubDeviceCount(), 1u);
}

// The serial form: command 134 with the embedded frame's own checksum, on a line with preambles.
TEST_F(GatewayTest, PassesCommand134WithTheEmbeddedChecksums) {
    Rig rig{kAtOnce, 5};
    rig.gateway.AddSubDevice({0, 1}, SubState(0));
    const Bytes inner = WithChecksum(Embedded(SubAddress(0), 13));
    const auto reply = rig.Ask(kCmdWrappedPassThrough, Pass(0, 1, inner));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->preambles, 5u);
    ASSERT_EQ(reply->responseCode, kRcSuccess);
    EXPECT_EQ(ToHex(Bytes(reply->data.begin() + 2, reply->data.end())),
              ToHex(DirectReply(SubState(0), SubAddress(0), 13)));
    // Flips one bit of the inner checksum. The outer frame is intact, so the gateway accepts it,
    // but the sub-device does not answer and the request ends as dead.
    const Bytes badSum =
        Concat(Embedded(SubAddress(0), 13), {static_cast<std::uint8_t>(inner.back() ^ 1)});
    EXPECT_EQ(rig.Ask(kCmdWrappedPassThrough, Pass(0, 1, badSum))->responseCode, kRcDelayedDead);
}

TEST_F(GatewayTest, ASubDeviceBehindASerialGatewayAnswersCommands0And13ThroughCommand134) {
    Rig rig{GatewayOptions{}, 5};
    rig.gateway.AddSubDevice({0, 3}, SubState(2));
    SerialSimulator serial(rig.line, {});
    serial.Start();
    test::Client client(serial.Path());
    ASSERT_TRUE(client.IsOpen());
    auto exchange = [&](const Bytes& data) -> std::optional<ParsedReply> {
        client.Write(LongRequest(kGatewayAddress, kCmdWrappedPassThrough, data));
        Bytes got = client.Read(5 + 1 + 5 + 2);  // up to the byte count
        if (got.size() < 13) {
            return std::nullopt;
        }
        // The last of the 13 header bytes is the byte count; one more is read for the checksum.
        got = Concat(got, client.Read(got.back() + 1u));
        return ParseReply(got);
    };
    for (const std::uint8_t command : {0, 13}) {
        SCOPED_TRACE(static_cast<int>(command));
        // Short frame for command 0, by polling address, as a master finds a device.
        const Bytes inner = command == 0 ? WithChecksum(Hex("02 80 00 00"))
                                         : WithChecksum(Embedded(SubAddress(2), command));
        const auto first = exchange(Pass(0, 3, inner));
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->responseCode, kRcDelayedInitiated);
        // The repeat must carry the same data as the first request, as that is how the gateway
        // recognises the pending answer.
        m_clock.Advance(kDefaultGatewayDelay);
        const auto done = exchange(Pass(0, 3, inner));
        ASSERT_TRUE(done.has_value());
        ASSERT_EQ(done->responseCode, kRcSuccess);
        EXPECT_TRUE(done->checksumOk);
        const auto device = Inner(*done, true);
        ASSERT_TRUE(device.has_value());
        EXPECT_TRUE(device->checksumOk);
        EXPECT_EQ(device->command, command);
        EXPECT_EQ(device->responseCode, kRcSuccess);
        // Only the data are compared: command 0 was asked with a short frame, so its reply has a
        // different header from this long-frame one.
        const auto direct = ParseReply(DirectReply(SubState(2), SubAddress(2), command));
        ASSERT_TRUE(direct.has_value());
        EXPECT_EQ(ToHex(device->data), ToHex(direct->data));
    }
}

}  // namespace
}  // namespace kv::hartsim
