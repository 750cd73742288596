/*
 * Checks how a bare command becomes the frame sent over HART-IP for the route set in a
 * LineAddressing. Level 0 addresses the gateway directly, level 1 wraps the command's frame in
 * command 77 (4D), and level 2 wraps it twice, or once without adapter pass-through. Each row
 * starts from default addressing, changes it through its function and compares the composed frame
 * with the expected bytes, or expects a refusal.
 */
#include "transports/HartIpRequestFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HexBytes.h"
#include "line/LineAddressing.h"

namespace kv::hartio {
namespace {

using test::Hex;
using test::ToHex;

struct ComposeCase {
    const char* name;
    std::function<void(LineAddressing&)> set;
    // Command number, byte count and data. The count must equal the data that follows: 0D 02 01
    // promises two bytes, has one and is refused.
    const char* bare;
    const char* frame;  // without the checksum; nullptr: refused
};

// Gives the fields distinct values, so a mix-up shows in the frame: 00 01 are muxSubNode and
// muxLoop, 02 03 adapterCard and adapterChannel, and 04 is muxNode in the short frame. The level
// and master flags keep their defaults, on which the rows rely.
void Route(LineAddressing& a) {
    a.muxAddress = {0x20, 0x7F, 0x00, 0x00, 0x01};
    a.muxSubNode = 0;
    a.muxLoop = 1;
    a.adapterAddress = {0x21, 0x22, 0x00, 0x00, 0x05};
    a.adapterCard = 2;
    a.adapterChannel = 3;
    a.deviceAddress = {0x26, 0x11, 0x00, 0x00, 0x42};
    a.muxNode = 4;
}

const std::vector<ComposeCase> kComposeCases{
    {"Level0Command0IsAShortFrameToTheNode", [](LineAddressing& a) { Route(a); }, "00 00",
     "02 04 00 00"},
    {"Level0Command0AsPrimary",
     [](LineAddressing& a) {
         Route(a);
         a.primaryMaster = true;
     },
     "00 00", "02 84 00 00"},
    {"Level0LongFrameToTheGateway",
     [](LineAddressing& a) {
         Route(a);
         a.primaryMaster = true;
     },
     "0D 00", "82 A0 7F 00 00 01 0D 00"},
    {"Level0Broadcast",
     [](LineAddressing& a) {
         Route(a);
         a.broadcastSwitch = 1;
     },
     "0B 02 AA BB", "82 00 00 00 00 00 0B 02 AA BB"},
    {"Level1WrapsForTheAdapter",
     [](LineAddressing& a) {
         Route(a);
         a.deviceLevel = 1;
         // Sets the high bit of the outer address, 20 to A0. The inner A1 comes from adapterMaster
         // instead. The wrapper's count is 3 + 8 = 11, or 0B.
         a.primaryMaster = true;
     },
     "0D 00", "82 A0 7F 00 00 01 4D 0B 00 01 06 82 A1 22 00 00 05 0D 00"},
    {"Level1SecondaryAdapterMaster",
     [](LineAddressing& a) {
         Route(a);
         a.deviceLevel = 1;
         a.adapterMaster = false;
     },
     "00 01 7E", "82 20 7F 00 00 01 4D 0C 00 01 06 82 21 22 00 00 05 00 01 7E"},
    {"Level1BroadcastInner",
     [](LineAddressing& a) {
         Route(a);
         a.deviceLevel = 1;
         // Clears the inner address to 80 00 00 00 00, keeping the master bit; the gateway's
         // address stays, as the wrapper must still reach it.
         a.broadcastSwitch = 1;
     },
     "15 00", "82 20 7F 00 00 01 4D 0B 00 01 06 82 80 00 00 00 00 15 00"},
    {"Level2ThroughAdapterPassThrough",
     [](LineAddressing& a) {
         Route(a);
         // Counts grow from the inside out: 3 + 8 = 11 (0B) for the adapter, then 3 + 8 + 11 = 22
         // (16) for the gateway.
         a.deviceLevel = 2;
     },
     "0D 00",
     "82 20 7F 00 00 01 4D 16 00 01 06 82 A1 22 00 00 05 4D 0B 02 03 06 82 A6 11 00 00 42 0D 00"},
    {"Level2WithoutPassThrough",
     [](LineAddressing& a) {
         Route(a);
         a.deviceLevel = 2;
         a.adapterPassThrough = false;
     },
     "0D 00", "82 20 7F 00 00 01 4D 0B 00 01 06 82 A6 11 00 00 42 0D 00"},
    {"Level3IsRefused",
     [](LineAddressing& a) {
         Route(a);
         a.deviceLevel = 3;
     },
     "0D 00", nullptr},
    {"ACountThatDisagreesWithTheDataIsRefused", [](LineAddressing& a) { Route(a); }, "0D 02 01",
     nullptr},
};

class ComposeHartIpTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeHartIpTest, BuildsTheFrameOfTheRoute) {
    const ComposeCase& c = GetParam();
    LineAddressing a;
    c.set(a);
    const auto frame = ComposeHartIpRequest(a, Hex(c.bare));
    if (c.frame == nullptr) {
        EXPECT_FALSE(frame.has_value());
        return;
    }
    ASSERT_TRUE(frame.has_value());
    auto expected = Hex(c.frame);
    // The rows leave the checksum out, so it is worked out here: 02 04 00 00 gives 06.
    std::uint8_t sum = 0;
    for (std::uint8_t b : expected) {
        sum ^= b;
    }
    expected.push_back(sum);
    EXPECT_EQ(ToHex(*frame), ToHex(expected));
}

INSTANTIATE_TEST_SUITE_P(Routes, ComposeHartIpTest, ::testing::ValuesIn(kComposeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The device's frame takes 6 + 242 = 248 bytes, so the adapter's count is 251 and still fits. The
// gateway's would be 3 + 8 + 251 = 262, over 255. At level 0 nothing is wrapped and the command's
// own count, F0, fits.
TEST(ComposeHartIpTest, AWrapperWhoseCountWouldPassOneByteIsRefused) {
    LineAddressing a;
    a.deviceLevel = 2;
    std::vector<std::uint8_t> bare{0x80, 0xF0};
    bare.resize(2 + 0xF0, 0x55);
    EXPECT_FALSE(ComposeHartIpRequest(a, bare).has_value());
    a.deviceLevel = 0;
    EXPECT_TRUE(ComposeHartIpRequest(a, bare).has_value());
}

}  // namespace
}  // namespace kv::hartio
