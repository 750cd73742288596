/*
 * Exercises a simulated multiplexer by sending it request frames and comparing the reply bytes and
 * response codes. A test starts the multiplexer, with default or chosen options, then places
 * simulated instruments at a sub-node, loop and polling address, and only then sends requests.
 * Some requests are answered by the multiplexer itself, such as those for its identity,
 * capabilities, parameters and loop status; command 134 instead carries a complete inner frame to
 * an instrument and brings its reply back. Parameterized suites cover the bit maps, the writable
 * settings and the refusals, and most of them read the state back afterwards to show what a
 * request did or did not change.
 */
#include "kv/hartsim/MtlMultiplexer.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "TestMuxLine.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/PackedAscii.h"

namespace kv::hartsim {
namespace mtl_multiplexer_test {

using test::Bytes;
using test::Concat;
using test::Hex;
using test::LongRequest;
using test::ParsedReply;
using test::ParseReply;
using test::ShortRequest;
using test::ToHex;
using test::WithChecksum;

constexpr std::uint8_t kNode = 3;
// The multiplexer at node 3, addressed by a primary master: 64 & 0x3F, type 21, id 4D 00 03.
const Bytes kMuxAddress = Hex("80 15 4D 00 03");
// Goes into the third byte of a command 134 request, between the loop number and the inner frame.
constexpr std::uint8_t kInnerPreambles = 5;

// Ids start at 1 while the argument of DefaultDevice starts at 0, hence the subtraction; an id of
// 0 would wrap round to the largest unsigned value. The id given here comes back as the last byte
// of the instrument's identity, which is how tests tell instruments apart.
DeviceState Instrument(std::uint8_t id, std::uint8_t polling) {
    DeviceState s = DefaultDevice(id - 1u);
    s.pollingAddress = polling;
    // Only polling address 0 leaves the loop current enabled, so an instrument at address 1 to 15
    // is set up as one of several sharing a loop.
    s.loopCurrentEnabled = polling == 0;
    s.coldStart = false;
    return s;
}

// An instrument request as the host wraps it in command 134: sub-node, loop, preambles, frame.
Bytes Wrapped(std::uint8_t subNode, std::uint8_t loop, const Bytes& frame) {
    // For sub-node 4, loop 8 and a command 0 frame to polling address 0, the result is 04 08 05 02
    // 80 00 00 82.
    return Concat({subNode, loop, kInnerPreambles}, frame);
}

// Command 0 in a short frame to a polling address, from the delimiter to the checksum.
Bytes InnerShort0(std::uint8_t polling) {
    // The top bit marks the primary master and the low bits carry the polling address: address 4
    // gives 02 84 00 00, and the exclusive or of these bytes adds the checksum 86.
    return WithChecksum({0x02, static_cast<std::uint8_t>(0x80 | polling), 0x00, 0x00});
}

// Gives the shared line fixture the multiplexer's own device at node 3 and its long address. The
// multiplexer is not started here, so each test calls Start itself before it uses m_mux, which
// also lets it pass its own options.
class MtlMultiplexerTest : public test::MuxLineTest<MtlMultiplexer, MtlOptions> {
protected:
    MtlMultiplexerTest() : MuxLineTest(MtlDevice(kNode), kMuxAddress) {}
};

TEST_F(MtlMultiplexerTest, AnswersCommand0AtItsNodeWithTheMtlIdentity) {
    Start();
    // Fed to the line directly as a short frame, since command 0 to a polling address is how a
    // master learns the long address in the first place. Node 3 gives the address byte 83.
    const auto reply = ParseReply(m_line.Feed(ShortRequest(0x80 | kNode, 0)));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, kRcSuccess);
    // Bytes 9 to 11 hold the device id, so the slice below needs at least 12 bytes. The id must
    // equal the last three bytes of kMuxAddress, or the long address used by the other tests would
    // not belong to this device.
    ASSERT_GE(reply->data.size(), 12u);
    EXPECT_EQ(reply->data[1], kMtlManufacturerId);
    EXPECT_EQ(reply->data[2], kMtlDeviceType);
    EXPECT_EQ(ToHex(Bytes(reply->data.begin() + 9, reply->data.begin() + 12)), "4D 00 03");
}

TEST_F(MtlMultiplexerTest, ReportsItsCapabilitiesWithTheSubNodesThatHoldInstruments) {
    Start();
    m_mux->AddInstrument(3, 0, Instrument(1, 0));
    m_mux->AddInstrument(9, 15, Instrument(2, 0));
    // Sub-nodes 3 and 9: bit 3 of byte 0, bit 1 of byte 1.
    EXPECT_EQ(Data(kCmdMtlReadNodeCapabilities), "04 08 02 00 00 10 10 01");
}

struct SubNodeMapCase {
    const char* name;
    // Without a value the map follows from the instruments added. With one, that value is reported
    // as it stands, and 0 counts as a value: it hides an instrument that is present.
    std::optional<std::uint32_t> configured;
    std::vector<std::uint8_t> usedSubNodes;
    // Byte n covers sub-nodes 8n to 8n + 7, lowest bit first. Sub-node 31 is therefore bit 7 of
    // byte 3, giving 80 at the end, and a configured 0x80000001 goes out lowest byte first as 01
    // 00 00 80.
    const char* map;  // the four bytes of the reply
};

class MtlSubNodeMapTest : public MtlMultiplexerTest,
                          public ::testing::WithParamInterface<SubNodeMapCase> {};

TEST_P(MtlSubNodeMapTest, MapsSubNodesBitByBit) {
    const SubNodeMapCase& c = GetParam();
    MtlOptions options;
    options.subNodesInstalled = c.configured;
    Start(options);
    std::uint8_t id = 1;
    for (const std::uint8_t subNode : c.usedSubNodes) {
        m_mux->AddInstrument(subNode, 0, Instrument(id++, 0));
    }
    // In the hex text a byte takes two digits and a space, so position 3 skips the first byte and
    // 11 characters cover the four map bytes.
    EXPECT_EQ(Data(kCmdMtlReadNodeCapabilities).substr(3, 11), c.map);
}

// The last argument turns the case name into the test name, so names must be unique within the
// suite and hold only letters, digits and underscores. The same goes for the other suites here.
INSTANTIATE_TEST_SUITE_P(Cases, MtlSubNodeMapTest,
                         ::testing::ValuesIn(std::vector<SubNodeMapCase>{
                             {"no_instruments", std::nullopt, {}, "00 00 00 00"},
                             {"sub_node_0", std::nullopt, {0}, "01 00 00 00"},
                             {"sub_node_31", std::nullopt, {31}, "00 00 00 80"},
                             {"sub_nodes_8_and_16", std::nullopt, {8, 16}, "00 01 01 00"},
                             {"configured_all_zero_despite_instruments", 0u, {5}, "00 00 00 00"},
                             {"configured_map", 0x80000001u, {}, "01 00 00 80"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MtlMultiplexerTest, ReadsItsNodeParametersAsConfigured) {
    MtlOptions options;
    // Each value differs from its default, so a setting that was ignored would show in its byte of
    // the reply. The age takes the last two bytes, high byte first: 0x0102 reads back as 01 02.
    options.settings.masterMode = 0;
    options.settings.retryCount = 2;
    options.settings.preambleCount = 7;
    options.settings.scanOperation = 1;
    options.settings.scanCommand = 3;
    options.settings.searchMethod = 2;
    options.settings.scanAgeTime = 0x0102;
    Start(options);
    EXPECT_EQ(Data(kCmdMtlReadNodeParameters), "00 02 07 01 03 02 01 02");
}

struct WriteCase {
    const char* name;
    std::uint8_t command;
    Bytes value;
    std::uint8_t responseCode;
    // The whole parameter block is compared, not just the written byte, so a write that spills
    // into a neighbouring setting fails too. For a refused write this is the unchanged default
    // block, where the age of 60 appears as 00 3C.
    const char* parameters;  // command 129 afterwards
};

class MtlWriteTest : public MtlMultiplexerTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(MtlWriteTest, KeepsAWrittenSettingAndReadsItBack) {
    const WriteCase& c = GetParam();
    Start();
    const auto reply = Ask(c.command, c.value);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, c.responseCode);
    // Holds for accepted and refused writes alike: the reply does not echo the value, so only
    // command 129 shows what was kept.
    EXPECT_TRUE(reply->data.empty());
    EXPECT_EQ(Data(kCmdMtlReadNodeParameters), c.parameters);
}

// Defaults: master 1, retries 3, preambles 5, scanning off, scan command 1, search 0, age 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, MtlWriteTest,
    ::testing::ValuesIn(std::vector<WriteCase>{
        {"master_mode_131", 131, {0}, kRcSuccess, "00 03 05 00 01 00 00 3C"},
        {"retry_count_132", 132, {7}, kRcSuccess, "01 07 05 00 01 00 00 3C"},
        {"preamble_count_133", 133, {12}, kRcSuccess, "01 03 0C 00 01 00 00 3C"},
        {"scan_operation_150", 150, {1}, kRcSuccess, "01 03 05 01 01 00 00 3C"},
        {"scan_command_151", 151, {3}, kRcSuccess, "01 03 05 00 03 00 00 3C"},
        {"search_method_152", 152, {2}, kRcSuccess, "01 03 05 00 01 02 00 3C"},
        {"master_mode_2_refused", 131, {2}, kRcInvalidSelection, "01 03 05 00 01 00 00 3C"},
        {"scan_operation_2_refused", 150, {2}, kRcInvalidSelection, "01 03 05 00 01 00 00 3C"},
        {"scan_command_0_refused", 151, {0}, kRcInvalidSelection, "01 03 05 00 01 00 00 3C"},
        {"scan_command_4_refused", 151, {4}, kRcInvalidSelection, "01 03 05 00 01 00 00 3C"},
        {"search_method_3_refused", 152, {3}, kRcInvalidSelection, "01 03 05 00 01 00 00 3C"},
        {"preambles_1_too_small", 133, {1}, kRcParameterTooSmall, "01 03 05 00 01 00 00 3C"},
        {"preambles_21_too_large", 133, {21}, kRcParameterTooLarge, "01 03 05 00 01 00 00 3C"},
        {"no_value", 132, {}, kRcTooFewDataBytes, "01 03 05 00 01 00 00 3C"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MtlMultiplexerTest, KeepsTagDescriptorAndDateWrittenWithCommand18) {
    Start();
    // Packing puts four characters into three bytes, so the 8-character tag takes 6 bytes and the
    // 16-character descriptor 12; with three date bytes the block is 21 bytes long.
    const Bytes written =
        Concat(Concat(PackAscii("NODE3", 8), PackAscii("NORTH CABINET", 16)), Hex("0F 03 7C"));
    Data(18, written);
    // Command 13 must return the block byte for byte in the order command 18 took it.
    EXPECT_EQ(Data(13), ToHex(written));
}

TEST_F(MtlMultiplexerTest, ListsTheInstrumentsOfALoopByPollingAddress) {
    Start();
    m_mux->AddInstrument(2, 5, Instrument(1, 1));
    m_mux->AddInstrument(2, 5, Instrument(2, 15));
    m_mux->AddInstrument(2, 6, Instrument(3, 0));
    // The reply repeats sub-node and loop, gives the number of instruments in its fourth byte,
    // then one byte for each polling address from 0 to 15. With addresses 1 and 15 in use the
    // count is 02 and the second and last of those 16 bytes are 01.
    EXPECT_EQ(Data(kCmdMtlReadLoopStatus, {2, 5}),
              "02 05 00 02 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 01");
    EXPECT_EQ(Data(kCmdMtlReadLoopStatus, {2, 6}),
              "02 06 00 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // An empty loop is a valid question: it gets a full reply with a count of zero, not a refusal.
    EXPECT_EQ(Data(kCmdMtlReadLoopStatus, {0, 0}),
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

struct LoopStatusRefusal {
    const char* name;
    Bytes request;
    // Applies to sub-node 1, loop 1 only, where the test places its instrument.
    bool busy;
    std::uint8_t responseCode;
};

class MtlLoopStatusRefusalTest : public MtlMultiplexerTest,
                                 public ::testing::WithParamInterface<LoopStatusRefusal> {};

TEST_P(MtlLoopStatusRefusalTest, RefusesWithoutData) {
    const LoopStatusRefusal& c = GetParam();
    Start();
    m_mux->AddInstrument(1, 1, Instrument(1, 0));
    m_mux->SetLoopBusy(1, 1, c.busy);
    const auto reply = Ask(kCmdMtlReadLoopStatus, c.request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, c.responseCode);
    EXPECT_TRUE(reply->data.empty());
}

// Sub-node 32 and loop 16 are each the first number past the valid range, 0 to 31 and 0 to 15.
INSTANTIATE_TEST_SUITE_P(Cases, MtlLoopStatusRefusalTest,
                         ::testing::ValuesIn(std::vector<LoopStatusRefusal>{
                             {"busy_loop", {1, 1}, true, kRcBusy},
                             {"sub_node_32", {32, 0}, false, kRcInvalidSelection},
                             {"loop_16", {0, 16}, false, kRcInvalidSelection},
                             {"loop_missing", {1}, false, kRcTooFewDataBytes},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MtlMultiplexerTest, ABusyLoopAnswersAgainOnceNoLongerBusy) {
    Start();
    m_mux->AddInstrument(1, 1, Instrument(1, 0));
    m_mux->SetLoopBusy(1, 1, true);
    m_mux->SetLoopBusy(1, 1, false);
    // The first 11 characters are four bytes: sub-node 1, loop 1, 00 and a count of one
    // instrument, so being busy did not lose the instrument.
    EXPECT_EQ(Data(kCmdMtlReadLoopStatus, {1, 1}).substr(0, 11), "01 01 00 01");
}

TEST_F(MtlMultiplexerTest, HasNoneOfTheGatewayCommands) {
    Start();
    for (const std::uint8_t command : {74, 77, 84}) {
        // The cast makes the trace print a number; a std::uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(command));
        const auto reply = Ask(command, Hex("00 00"));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->responseCode, kRcNotImplemented);
    }
}

// The instrument's reply inside a command-134 reply, after sub-node and loop.
std::optional<ParsedReply> Inner(const ParsedReply& outer) {
    // A refused command 134 comes back without data, so the length is checked before the two
    // leading bytes are skipped.
    if (outer.data.size() < 2) {
        return std::nullopt;
    }
    return ParseReply(Bytes(outer.data.begin() + 2, outer.data.end()));
}

TEST_F(MtlMultiplexerTest, PassesAWrappedRequestToTheInstrumentOfItsLoop) {
    Start();
    // Both instruments sit at polling address 0 on neighbouring loops, so only the loop number in
    // the wrapper decides which one answers.
    m_mux->AddInstrument(4, 7, Instrument(1, 0));
    m_mux->AddInstrument(4, 8, Instrument(2, 0));
    const auto reply = Ask(134, Wrapped(4, 8, InnerShort0(0)));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->responseCode, kRcSuccess);
    EXPECT_EQ(reply->data[0], 4);
    EXPECT_EQ(reply->data[1], 8);
    const auto inner = Inner(*reply);
    ASSERT_TRUE(inner.has_value());
    EXPECT_TRUE(inner->checksumOk);
    EXPECT_EQ(inner->command, 0);
    ASSERT_GE(inner->data.size(), 12u);
    EXPECT_EQ(inner->data[11], 2) << "the instrument on loop 8 has device id 2";

    // A long frame this time: delimiter 82, five address bytes ending in the device id 00 00 02,
    // command 13 and no data. It shows that long addressing passes through the wrapper as well as
    // polling.
    const Bytes tag = WithChecksum({0x82, 0xA0, 0x11, 0x00, 0x00, 0x02, 0x0D, 0x00});
    const auto tagReply = Ask(134, Wrapped(4, 8, tag));
    ASSERT_TRUE(tagReply.has_value());
    const auto tagInner = Inner(*tagReply);
    ASSERT_TRUE(tagInner.has_value());
    EXPECT_EQ(tagInner->command, 13);
    EXPECT_EQ(tagInner->responseCode, kRcSuccess);
}

TEST_F(MtlMultiplexerTest, AnEmptyLoopOrAbsentAddressGivesNoInstrumentReply) {
    Start();
    m_mux->AddInstrument(0, 0, Instrument(1, 0));
    // The first pair polls loop 1, which holds nothing; the second polls address 4 on loop 0,
    // where the only instrument sits at address 0. The traces read 100 and 4.
    for (const auto& [loop, polling] : {std::pair{1, 0}, std::pair{0, 4}}) {
        SCOPED_TRACE(loop * 100 + polling);
        const auto reply = Ask(134, Wrapped(0, static_cast<std::uint8_t>(loop),
                                            InnerShort0(static_cast<std::uint8_t>(polling))));
        ASSERT_TRUE(reply.has_value());
        // The multiplexer must still answer for itself, but the exact code is left open here.
        EXPECT_NE(reply->responseCode, kRcSuccess);
        EXPECT_TRUE(reply->data.empty());
    }
}

TEST_F(MtlMultiplexerTest, DelaysInstrumentAnswersWhenConfigured) {
    MtlOptions options;
    options.responseDelay = std::chrono::milliseconds{300};
    Start(options);
    m_mux->AddInstrument(0, 0, Instrument(1, 0));
    // The same request is sent three times: the first starts the delayed response, the second
    // finds it running and the third, after the configured 300 ms on the test clock, collects the
    // result.
    const Bytes request = Wrapped(0, 0, InnerShort0(0));
    EXPECT_EQ(Ask(134, request)->responseCode, kRcDelayedInitiated);
    EXPECT_EQ(Ask(134, request)->responseCode, kRcDelayedRunning);
    m_clock.Advance(std::chrono::milliseconds{300});
    EXPECT_EQ(Ask(134, request)->responseCode, kRcSuccess);
}

struct BadInstrument {
    const char* name;
    std::uint8_t subNode;
    std::uint8_t loop;
    std::uint8_t polling;
};

class MtlBadInstrumentTest : public MtlMultiplexerTest,
                             public ::testing::WithParamInterface<BadInstrument> {};

TEST_P(MtlBadInstrumentTest, RefusesAPlaceTheMultiplexerLacks) {
    const BadInstrument& c = GetParam();
    Start();
    DeviceState state = Instrument(1, 0);
    // Set after Instrument has run, so that the bad polling address is the only thing that differs
    // from a valid instrument.
    state.pollingAddress = c.polling;
    EXPECT_THROW(m_mux->AddInstrument(c.subNode, c.loop, state), std::invalid_argument);
    // A refused instrument must leave no trace. In the loop 16 and polling 16 cases the sub-node
    // is a valid 0, so marking it before the check would show as 01 in the first byte.
    EXPECT_EQ(Data(kCmdMtlReadNodeCapabilities).substr(3, 11), "00 00 00 00");
}

INSTANTIATE_TEST_SUITE_P(Cases, MtlBadInstrumentTest,
                         ::testing::ValuesIn(std::vector<BadInstrument>{
                             {"sub_node_32", 32, 0, 0},
                             {"loop_16", 0, 16, 0},
                             {"polling_16", 0, 0, 16},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// While its loop is busy, a request wrapped for an instrument is refused by the multiplexer
// itself (code 32, no data: the host's server reads it as a busy multiplexer) and never reaches
// the instrument; other loops pass, and the loop passes again once no longer busy.
TEST_F(MtlMultiplexerTest, ABusyLoopRefusesTheRequestsWrappedForItsInstruments) {
    Start();
    m_mux->AddInstrument(4, 7, Instrument(1, 0));
    m_mux->AddInstrument(4, 8, Instrument(2, 0));
    std::size_t heard = 0;
    // Counts the frames that arrive at the instrument's loop, leaving out its replies. The sink
    // refers to the local counter, so nothing may be sent on this loop once the test body has
    // ended.
    m_mux->Loop(4, 7).SetLogSink([&heard](const FrameLogEntry& entry) {
        heard += entry.direction == Direction::Received ? 1 : 0;
    });
    m_mux->SetLoopBusy(4, 7, true);
    const auto refused = Ask(134, Wrapped(4, 7, InnerShort0(0)));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->responseCode, kRcBusy);
    EXPECT_TRUE(refused->data.empty());
    EXPECT_EQ(heard, 0U) << "the instrument heard nothing";
    EXPECT_EQ(m_mux->BusyPassRefusals(), 1U);

    const auto other = Ask(134, Wrapped(4, 8, InnerShort0(0)));
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->responseCode, kRcSuccess) << "another loop passes";

    m_mux->SetLoopBusy(4, 7, false);
    const auto passed = Ask(134, Wrapped(4, 7, InnerShort0(0)));
    ASSERT_TRUE(passed.has_value());
    ASSERT_EQ(passed->responseCode, kRcSuccess);
    const auto inner = Inner(*passed);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->command, 0);
    // One frame in all: the refused request was dropped, not held back and delivered when the loop
    // became free.
    EXPECT_EQ(heard, 1U);
    // Neither the request to loop 8 nor the one that got through adds to the count.
    EXPECT_EQ(m_mux->BusyPassRefusals(), 1U);
}

TEST_F(MtlMultiplexerTest, RefusesASecondInstrumentAtTheSamePollingAddressOfALoop) {
    Start();
    m_mux->AddInstrument(0, 0, Instrument(1, 2));
    // The ids differ, so the clash is over the polling address alone. The same instrument is
    // accepted on loop 1, since a polling address has to be unique only within its loop.
    EXPECT_THROW(m_mux->AddInstrument(0, 0, Instrument(2, 2)), std::invalid_argument);
    EXPECT_NO_THROW(m_mux->AddInstrument(0, 1, Instrument(2, 2)));
}

}  // namespace mtl_multiplexer_test
}  // namespace kv::hartsim
