/*
 * Checks how a HART frame from a HART-IP reply is judged: which error it gives, which status,
 * whether the answer is delayed and where its data starts. The device level says how deep to look:
 * level 0 takes the status from the outer frame, level 1 from a frame inside the gateway's command
 * 77 data, and level 2 from one frame deeper when the adapter passes requests through. Table rows
 * feed CheckHartIpReply and compare its four results, and a separate test covers the log lines.
 */
#include "transports/HartIpReplyCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HexBytes.h"

namespace kv::hartio {
namespace {

using test::Hex;

// The frame with its XOR checksum appended (as a gateway's outer frame carries it).
std::vector<std::uint8_t> Sum(const char* hex) {
    // For 06 00 0D 01 00 the appended byte is 0A. Inner frames in the table carry no checksum of
    // their own, so summing the whole outer frame once is enough.
    auto bytes = Hex(hex);
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) {
        sum ^= b;
    }
    bytes.push_back(sum);
    return bytes;
}

// One reply, the settings it is read with and the expected result. The settings not listed keep
// their defaults, which make the reader a secondary master: an address byte with its high bit set,
// as in 06 80, gives WrongMaster.
struct ReplyCase {
    const char* name;
    // Starts at the frame's delimiter, without the 8-byte HART-IP header. Rows built with Hex
    // instead of Sum have a wrong or missing checksum, or fail before it matters.
    std::vector<std::uint8_t> reply;
    std::uint8_t level;
    // Matters at level 2: when false, the device's frame lies directly in the gateway's data and
    // the check stops there.
    bool passThrough;
    // At level 1 a refusal by the gateway becomes an error of its own: 0C is MuxWrongGender, 20
    // MuxBusy, 40 MuxNotImplemented and 05 NoReply. At level 0 the same codes belong to the
    // device, so they give None and are passed on in the status.
    ReplyError error;
    // The two bytes after the byte count of the frame that decides, first byte high: 08 10 gives
    // 0x0810. It stays 0 when an error is reported.
    std::int16_t status;
    // Set for the response codes 21 and 22, whether the gateway or an inner frame sends them; they
    // are not errors.
    bool delayed;
    // Index in the whole reply of the byte after the two status bytes. In
    // DirectReplyGivesItsStatus the status is at 8 and 9, so this is 10; one inner frame moves it
    // by 12 to 22, a second to 34. Without data it points at the checksum. A gateway's refusal
    // still sets it.
    int readPosition;  // -1: none
};

// Gateway 20 7F 00 00 01 answers command 77 for card 0, channel 1 to a secondary master.
const std::vector<ReplyCase> kReplyCases{
    {"FourBytesAreNoReply", Hex("06 00 00 02"), 0, true, ReplyError::NoReply, 0, false, -1},
    {"NoDelimiterIsAFrameError", Hex("FF FF 02 00 00 00 00"), 0, true, ReplyError::Frame, 0, false,
     -1},
    {"ReplyForTheOtherMaster", Sum("06 80 00 02 00 00"), 0, true, ReplyError::WrongMaster, 0, false,
     -1},
    {"ChecksumMismatch", Hex("06 00 0D 02 00 00 FF"), 0, true, ReplyError::Checksum, 0, false, -1},
    {"CountBelowTwo", Sum("06 00 0D 01 00"), 0, true, ReplyError::Frame, 0, false, -1},
    {"CommandAndCountZero", Sum("06 00 00 00 00 00"), 0, true, ReplyError::Frame, 0, false, -1},
    {"MissingChecksum", Hex("06 00 0D 02 00 00"), 0, true, ReplyError::Frame, 0, false, -1},
    {"DirectReplyGivesItsStatus", Sum("86 20 7F 00 00 01 0D 03 00 40 07"), 0, true,
     ReplyError::None, 0x0040, false, 10},
    // The HART-IP device's own error replies: its response code and status, as on the line.
    {"DeviceBusy", Sum("86 20 7F 00 00 01 0D 02 20 10"), 0, true, ReplyError::None, 0x2010,
     false, 10},
    {"DeviceNotImplemented", Sum("86 20 7F 00 00 01 0D 02 40 00"), 0, true, ReplyError::None,
     0x4000, false, 10},
    {"DeviceCode12", Sum("86 20 7F 00 00 01 0D 02 0C 00"), 0, true, ReplyError::None, 0x0C00,
     false, 10},
    {"DeviceOtherError", Sum("86 20 7F 00 00 01 0D 02 05 00"), 0, true, ReplyError::None, 0x0500,
     false, 10},
    {"DeviceDelayed", Sum("86 20 7F 00 00 01 0D 02 21 00"), 0, true, ReplyError::None, 0x2100,
     true, 10},
    {"GatewayWrongGender", Sum("86 20 7F 00 00 01 4D 02 0C 00"), 1, true,
     ReplyError::MuxWrongGender, 0, false, 10},
    {"GatewayBusy", Sum("86 20 7F 00 00 01 4D 02 20 00"), 1, true, ReplyError::MuxBusy, 0, false,
     10},
    {"GatewayNotImplemented", Sum("86 20 7F 00 00 01 4D 02 40 00"), 1, true,
     ReplyError::MuxNotImplemented, 0, false, 10},
    {"GatewayOtherRefusal", Sum("86 20 7F 00 00 01 4D 02 05 00"), 1, true, ReplyError::NoReply, 0,
     false, 10},
    {"GatewayDelayedInitiated", Sum("86 20 7F 00 00 01 4D 02 21 00"), 1, true, ReplyError::None,
     0x2100, true, 10},
    {"GatewayDelayedRunning", Sum("86 20 7F 00 00 01 4D 02 22 00"), 1, true, ReplyError::None,
     0x2200, true, 10},
    {"Level1InnerFrameGivesTheStatus",
     Sum("86 20 7F 00 00 01 4D 0F 00 00 00 01 86 21 22 00 00 05 0D 03 08 10 AA"), 1, true,
     ReplyError::None, 0x0810, false, 22},
    {"Level1WithoutInnerFrame", Sum("86 20 7F 00 00 01 4D 04 00 00 00 01"), 1, true,
     ReplyError::Frame, 0, false, -1},
    {"Level1InnerCountBeyondTheOuterData",
     Sum("86 20 7F 00 00 01 4D 0F 00 00 00 01 86 21 22 00 00 05 0D 05 00 00 AA"), 1, true,
     ReplyError::Frame, 0, false, -1},
    {"Level1InnerDelayed", Sum("86 20 7F 00 00 01 4D 0E 00 00 00 01 86 21 22 00 00 05 0D 02 22 00"),
     1, true, ReplyError::None, 0x2200, true, 22},
    {"Level2PassThroughGivesTheDeviceStatus",
     Sum("86 20 7F 00 00 01 4D 1A 00 00 00 01 86 21 22 00 00 05 4D 0E 00 00 02 03 86 26 11 00 "
         "00 42 0D 02 00 50"),
     2, true, ReplyError::None, 0x0050, false, 34},
    {"Level2AdapterWithoutData",
     Sum("86 20 7F 00 00 01 4D 0E 00 00 00 01 86 21 22 00 00 05 4D 02 05 00"), 2, true,
     ReplyError::Frame, 0, false, -1},
    {"Level2WithoutPassThroughStopsAtTheInnerFrame",
     Sum("86 20 7F 00 00 01 4D 0E 00 00 00 01 86 26 11 00 00 42 0D 02 00 50"), 2, false,
     ReplyError::None, 0x0050, false, 22},
};

class HartIpReplyCheckTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(HartIpReplyCheckTest, ChecksTheFramesOfTheLevel) {
    const ReplyCase& c = GetParam();
    HartIpReplySettings settings;
    settings.deviceLevel = c.level;
    settings.adapterPassThrough = c.passThrough;
    const HartIpReplyCheck result = CheckHartIpReply(c.reply, settings);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.delayed, c.delayed);
    // An empty optional is mapped to -1, which no index can equal, so the table can state that
    // there is no position.
    EXPECT_EQ(result.readPosition ? static_cast<int>(*result.readPosition) : -1, c.readPosition);
}

INSTANTIATE_TEST_SUITE_P(Table, HartIpReplyCheckTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first reply has a byte count of 1, too small for the two status bytes; the second has 4 data
// bytes and no inner frame. Each must log exactly one line.
TEST(HartIpReplyCheckLogTest, ShortDataAndAMissingInnerFrameAreLogged) {
    std::vector<std::string> lines;
    HartIpReplySettings settings;
    settings.deviceLevel = 1;
    settings.log = [&lines](std::string_view text) { lines.emplace_back(text); };
    (void)CheckHartIpReply(Sum("06 00 0D 01 00"), settings);
    (void)CheckHartIpReply(Sum("86 20 7F 00 00 01 4D 04 00 00 00 01"), settings);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CheckCommand less data received.\r\n");
    EXPECT_EQ(lines[1], "CheckCommand HCM_INVALID_RESPONSE.\r\n");
}

}  // namespace
}  // namespace kv::hartio
