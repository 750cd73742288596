/*
 * Turns multiplexer command-line switches into layouts and checks the simulated line built from
 * them. Table rows go through ParseCommandLine and end in either a checked layout or a matched
 * error text. The build fixture passes parsed layouts to BuildMultiplexers, which puts devices on
 * m_line and returns the objects kept in m_muxes. Requests fed to that line then show whether
 * nodes, instruments and protocol answers came out as configured. Clashes between places are
 * caught while building, after parsing has accepted the switches.
 */
#include "kv/hartsim/MuxLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "kv/hartsim/CommandLine.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;
using test::Hex;
using test::LongRequest;
using test::ParseReply;
using test::ToHex;

// A row either expects success, with error null and check set, or a failure, with error set and
// check null. The string views in args point at literals, so they stay valid after Cases()
// returns.
struct LayoutCase {
    const char* name;
    std::vector<std::string_view> args;
    const char* error;  // a part of the expected error; nullptr: success
    // Success rows must supply this: the test calls it unconditionally once the parse succeeds,
    // and calling an empty std::function throws.
    std::function<void(const std::vector<MuxLayout>&)> check;
};

std::vector<LayoutCase> Cases() {
    return {
        {"mtl_defaults",
         {"--mux", "mtl"},
         nullptr,
         [](const std::vector<MuxLayout>& m) {
             // The assertion leaves just this lambda, which is enough to keep m[0] from being read
             // on an empty vector.
             ASSERT_EQ(m.size(), 1u);
             EXPECT_EQ(m[0].kind, MuxKind::Mtl);
             EXPECT_EQ(m[0].device.manufacturerId, kMtlManufacturerId);
             EXPECT_EQ(m[0].device.deviceType, kMtlDeviceType);
             EXPECT_EQ(m[0].device.pollingAddress, 0);
             EXPECT_EQ(m[0].mtl.protocol, kMuxProtocolCornerstone);
             // Without a subnodes key the set stays open. The build test shows what follows: an
             // instrument on sub-node 2 gives the mask 1u << 2.
             EXPECT_FALSE(m[0].mtl.subNodesInstalled.has_value());
             EXPECT_TRUE(m[0].instruments.empty());
         }},
        {"mtl_keys",
         {"--mux", "mtl,node=7,protocol=none,subnodes=0x0208,delay=250,tag=north,id=0x12"},
         nullptr,
         [](const std::vector<MuxLayout>& m) {
             ASSERT_EQ(m.size(), 1u);
             EXPECT_EQ(m[0].device.pollingAddress, 7);
             // "none" ends as an empty optional, which is different from protocol 0. Such a
             // multiplexer answers the read-protocol command with kRcNotImplemented.
             EXPECT_FALSE(m[0].mtl.protocol.has_value());
             // The mask has one bit per sub-node, counted from bit 0: 0x0208 is 0x0200 + 0x0008,
             // so sub-nodes 9 and 3.
             EXPECT_EQ(m[0].mtl.subNodesInstalled, 0x0208u);
             EXPECT_EQ(m[0].mtl.responseDelay, 250ms);
             // The tag was given as "north" and is stored in upper case.
             EXPECT_EQ(m[0].device.tag, "NORTH");
             // Numbers may be given in hex: 0x12 must not be read as decimal 12.
             EXPECT_EQ(m[0].device.deviceId, 0x12u);
         }},
        {"mtl_ams_protocol",
         {"--mux", "mtl,protocol=1"},
         nullptr,
         [](const std::vector<MuxLayout>& m) { EXPECT_EQ(m[0].mtl.protocol, kMuxProtocolAms); }},
        {"pf_keys",
         {"--mux", "pf,busy=2,list=4,instruments=3,reported=7"},
         nullptr,
         [](const std::vector<MuxLayout>& m) {
             ASSERT_EQ(m.size(), 1u);
             EXPECT_EQ(m[0].kind, MuxKind::Pf);
             EXPECT_EQ(m[0].device.manufacturerId, kPfManufacturerId);
             EXPECT_EQ(m[0].device.deviceType, kPfDeviceType);
             EXPECT_EQ(m[0].pf.busyAnswers, 2u);
             EXPECT_EQ(m[0].pf.addressesPerList, 4u);
             // The reported count is kept apart from the real one: 7 here against three
             // instruments.
             EXPECT_EQ(m[0].pf.reportedInstruments, 7);
             ASSERT_EQ(m[0].instruments.size(), 3u);
             EXPECT_EQ(m[0].instruments[2].loop, 2) << "one default instrument per channel";
             EXPECT_EQ(m[0].instruments[2].state.pollingAddress, 0);
         }},
        {"mtl_default_instruments_fill_loops_then_sub_nodes",
         {"--mux", "mtl,instruments=18"},
         nullptr,
         [](const std::vector<MuxLayout>& m) {
             ASSERT_EQ(m[0].instruments.size(), 18u);
             // Instrument n, counted from 0, lands on sub-node n / 16 and loop n % 16. Number 15
             // is the last on sub-node 0, and number 17 gives sub-node 1, loop 1.
             EXPECT_EQ(m[0].instruments[15].subNode, 0);
             EXPECT_EQ(m[0].instruments[15].loop, 15);
             EXPECT_EQ(m[0].instruments[17].subNode, 1);
             EXPECT_EQ(m[0].instruments[17].loop, 1);
         }},
        {"instruments_differ_across_multiplexers",
         {"--mux", "mtl,instruments=2", "--mux", "pf", "--instrument", "channel=9,polling=2"},
         nullptr,
         [](const std::vector<MuxLayout>& m) {
             ASSERT_EQ(m.size(), 2u);
             // No node was given for the second multiplexer, so it moves on from the first one's
             // default 0 and the two don't collide.
             EXPECT_EQ(m[1].device.pollingAddress, 1) << "the next node";
             ASSERT_EQ(m[1].instruments.size(), 1u);
             const MuxInstrument& i = m[1].instruments[0];
             // Behind a P+F multiplexer the channel key is stored in the same loop field that the
             // MTL keys fill.
             EXPECT_EQ(i.loop, 9);
             EXPECT_EQ(i.state.pollingAddress, 2);
             // Instrument numbers run on across multiplexers. The first one's two instruments took
             // 1 and 2, so this one gets device id 3 and the tag built from it.
             EXPECT_EQ(i.state.deviceId, 3u);
             EXPECT_EQ(i.state.tag, "TAG3");
         }},
        {"mtl_instrument_place",
         {"--mux", "mtl", "--instrument", "subnode=31,loop=15,polling=4,mfr=101,type=205"},
         nullptr,
         [](const std::vector<MuxLayout>& m) {
             // at() throws if no instrument was parsed, so the row fails instead of reading past
             // the end.
             const MuxInstrument& i = m[0].instruments.at(0);
             EXPECT_EQ(i.subNode, 31);
             // 15 is the highest loop accepted; the loop_16 row expects an error for the next
             // value.
             EXPECT_EQ(i.loop, 15);
             EXPECT_EQ(i.state.pollingAddress, 4);
             EXPECT_EQ(i.state.manufacturerId, 101);
             EXPECT_EQ(i.state.deviceType, 205);
         }},
        {"node_wins_over_polling",
         {"--mux", "pf,polling=9,node=4"},
         nullptr,
         [](const std::vector<MuxLayout>& m) { EXPECT_EQ(m[0].device.pollingAddress, 4); }},
        {"unknown_kind", {"--mux", "elcon"}, "--mux takes mtl or pf", nullptr},
        {"mtl_key_on_pf", {"--mux", "pf,subnodes=1"}, "subnodes is not a key of --mux pf", nullptr},
        {"pf_as_mtl_in_ams_protocol_with_cornerstone_answer",
         {"--mux", "pf,mfr=64,type=21,protocol=0"},
         nullptr,
         [](const std::vector<MuxLayout>& m) {
             // The mfr and type keys override the identity that the kind brings along: 64 and 21
             // are the MTL values, 0x40 and 0x15. The protocol key still fills the pf part of the
             // layout.
             EXPECT_EQ(m[0].device.manufacturerId, kMtlManufacturerId);
             EXPECT_EQ(m[0].device.deviceType, kMtlDeviceType);
             EXPECT_EQ(m[0].pf.protocol, kMuxProtocolCornerstone);
         }},
        {"pf_without_protocol",
         {"--mux", "pf,protocol=none"},
         nullptr,
         [](const std::vector<MuxLayout>& m) { EXPECT_FALSE(m[0].pf.protocol.has_value()); }},
        {"pf_key_on_mtl", {"--mux", "mtl,busy=1"}, "busy is not a key of --mux mtl", nullptr},
        {"node_32", {"--mux", "mtl,node=32"}, "invalid node", nullptr},
        {"protocol_2", {"--mux", "mtl,protocol=2"}, "invalid protocol", nullptr},
        {"list_0", {"--mux", "pf,list=0"}, "list size must be 1 to 50", nullptr},
        {"list_51", {"--mux", "pf,list=51"}, "invalid list size", nullptr},
        {"bad_device_key", {"--mux", "pf,colour=red"}, "unknown device setting", nullptr},
        {"instrument_first", {"--instrument", "loop=1"}, "needs a --mux", nullptr},
        {"channel_behind_mtl",
         {"--mux", "mtl", "--instrument", "channel=1"},
         "channel is not a key of an instrument behind --mux mtl",
         nullptr},
        {"loop_behind_pf",
         {"--mux", "pf", "--instrument", "loop=1"},
         "loop is not a key of an instrument behind --mux pf",
         nullptr},
        {"loop_16", {"--mux", "mtl", "--instrument", "loop=16"}, "invalid loop", nullptr},
        {"with_gateway", {"--mux", "mtl", "--gateway"}, "with --mux", nullptr},
        {"with_devices", {"--devices", "2", "--mux", "pf"}, "with --mux", nullptr},
        {"with_hartip", {"--mux", "pf", "--hartip", "0"}, "with --mux", nullptr},
    };
}

class MuxLayoutParseTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MuxLayoutParseTest, ParsesTheMultiplexerSwitches) {
    const LayoutCase& c = GetParam();
    const auto result = ParseCommandLine(c.args);
    // A substring match lets the rest of the message change freely. The early return is needed as
    // well, because check is null in these rows.
    if (c.error) {
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        return;
    }
    // Stops here on a parse error, so that check doesn't report follow-up failures on a
    // half-filled layout.
    ASSERT_EQ(result.error, "");
    EXPECT_TRUE(result.options.devices.empty()) << "the multiplexers are the line's devices";
    c.check(result.options.muxes);
}

// The row name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MuxLayoutParseTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MuxLayoutTest, TheUsageNamesBothSwitches) {
    const std::string usage = UsageText();
    EXPECT_NE(usage.find("--mux mtl|pf"), std::string::npos);
    EXPECT_NE(usage.find("--instrument"), std::string::npos);
}

// Members are built in the order declared and destroyed in reverse: the clock comes before the
// scope that uses it, and the line goes away before the multiplexers.
class MuxLayoutBuildTest : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT can't return from a function with a result. After a parse error
    // the caller therefore still gets whatever layouts there are. These tests pass switches that
    // parse without error, even when the build is meant to refuse them.
    std::vector<MuxLayout> Parse(std::vector<std::string_view> args) {
        auto result = ParseCommandLine(args);
        EXPECT_EQ(result.error, "");
        return result.options.muxes;
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    Multiplexers m_muxes;  // declared before the line, so it outlives it
    LineSimulator m_line;
};

TEST_F(MuxLayoutBuildTest, PutsEachMultiplexerAtItsNodeWithItsInstruments) {
    // Assigning to the member, not to a local, keeps the multiplexers alive for the requests below
    // and until the line is gone.
    m_muxes = BuildMultiplexers(
        m_line, Parse({"--mux", "mtl,node=1", "--instrument", "subnode=2,loop=3,polling=5", "--mux",
                       "pf,node=4,instruments=2"}));
    ASSERT_EQ(m_muxes.mtl.size(), 1u);
    ASSERT_EQ(m_muxes.pf.size(), 1u);
    // The line counts the two multiplexers and not the three instruments behind them. Device
    // indexes follow the order of the --mux switches.
    EXPECT_EQ(m_line.DeviceCount(), 2u);
    EXPECT_EQ(m_line.Snapshot(0).pollingAddress, 1);
    EXPECT_EQ(m_line.Snapshot(1).pollingAddress, 4);
    // No subnodes key was given, so the mask comes from the one instrument, on sub-node 2.
    EXPECT_EQ(m_muxes.mtl[0]->SubNodesInstalled(), 1u << 2);
    EXPECT_EQ(m_muxes.mtl[0]->Loop(2, 3).Snapshot(0).pollingAddress, 5);
    EXPECT_EQ(m_muxes.pf[0]->InstrumentCount(), 2u);

    // MTL at node 1: 00 15 4D 00 01; its loop 3 of sub-node 2 lists polling address 5.
    const auto loop = ParseReply(m_line.Feed(LongRequest(Hex("80 15 4D 00 01"), 153, {2, 3})));
    ASSERT_TRUE(loop.has_value());
    // Eleven characters are four hex bytes with their three spaces. The reply starts with the
    // sub-node and loop asked for; what follows these four bytes is left unchecked.
    EXPECT_EQ(ToHex(loop->data).substr(0, 11), "02 03 00 01");
    // P+F at node 4: 1D E6 5D 00 04; instruments 2 and 3 (ids across the whole line).
    const auto list = ParseReply(m_line.Feed(LongRequest(Hex("9D E6 5D 00 04"), 130, {0, 0})));
    ASSERT_TRUE(list.has_value());
    // After two leading bytes come two entries of five bytes, each ending in the low byte of its
    // device id. The MTL instrument took id 1, so these are 2 and 3.
    EXPECT_EQ(ToHex(list->data), "00 02 60 11 00 00 02 60 11 00 00 03");
}

TEST_F(MuxLayoutBuildTest, RefusesTwoMultiplexersAtOneNode) {
    // The kinds differ and just the node is shared, so the clash is about the polling address.
    // Parse accepts the switches; the exception comes from BuildMultiplexers.
    EXPECT_THROW(
        m_muxes = BuildMultiplexers(m_line, Parse({"--mux", "mtl,node=2", "--mux", "pf,node=2"})),
        std::invalid_argument);
}

TEST_F(MuxLayoutBuildTest, RefusesTwoInstrumentsAtOnePlace) {
    // Neither instrument names a sub-node, so both fall on the same default one and on loop 2.
    EXPECT_THROW(m_muxes = BuildMultiplexers(m_line, Parse({"--mux", "mtl", "--instrument",
                                                            "loop=2", "--instrument", "loop=2"})),
                 std::invalid_argument);
}

struct ProtocolCase {
    const char* name;
    std::string_view mux;
    // Five bytes of long address: 0x80 with the low six bits of the manufacturer, the device type,
    // then the three-byte device id. The id's last byte is the node, as the build test's addresses
    // show.
    const char* address;  // the multiplexer at node 0
    std::uint8_t responseCode;
    // Reply data as hex text; an empty string means that the reply carries no data bytes.
    const char* data;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class MuxProtocolTest : public MuxLayoutBuildTest,
                        public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(MuxProtocolTest, AnswersReadProtocolAsConfigured) {
    const ProtocolCase& c = GetParam();
    m_muxes = BuildMultiplexers(m_line, Parse({"--mux", c.mux}));
    const auto reply = ParseReply(m_line.Feed(LongRequest(Hex(c.address), kCmdReadMuxProtocol)));
    // An older unit still has to reply: it refuses with kRcNotImplemented instead of staying
    // silent.
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, c.responseCode);
    EXPECT_EQ(ToHex(reply->data), c.data);
}

// Another answer than its own stands for a multiplexer left in the other protocol.
INSTANTIATE_TEST_SUITE_P(
    Cases, MuxProtocolTest,
    ::testing::ValuesIn(std::vector<ProtocolCase>{
        {"mtl_cornerstone", "mtl", "80 15 4D 00 00", kRcSuccess, "00"},
        {"mtl_ams", "mtl,protocol=1", "80 15 4D 00 00", kRcSuccess, "01"},
        {"mtl_older_unit", "mtl,protocol=none", "80 15 4D 00 00", kRcNotImplemented, ""},
        {"pf_ams", "pf", "9D E6 5D 00 00", kRcSuccess, "01"},
        {"pf_cornerstone", "pf,protocol=0", "9D E6 5D 00 00", kRcSuccess, "00"},
        {"pf_older_unit", "pf,protocol=none", "9D E6 5D 00 00", kRcNotImplemented, ""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::hartsim
