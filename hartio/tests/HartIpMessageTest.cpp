/*
 * Pins the bytes of HART-IP messages and the meaning of the status a server returns. The encoder
 * tests compare whole messages as hex text, so a change in field order, width or byte order shows
 * at once. The decoder is fed hand-written headers, and a table drives the status check by message
 * id and status together.
 */
#include "transports/HartIpMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "HexBytes.h"

namespace kv::hartio {
namespace {

using test::Hex;
using test::ToHex;

// The body is one byte for the master type, 01 for primary, and four for the time: 00 01 D4 C0 is
// 120000 milliseconds, two minutes. With the 8 header bytes that makes the count 00 0D, 13.
TEST(HartIpMessageTest, TheInitiateCarriesTheMasterTypeAndTheInactivityTimeBigEndian) {
    const auto secondary = EncodeHartIpRequest(kHartIpInitiate, 1, SessionInitiateBody(false));
    ASSERT_TRUE(secondary.has_value());
    EXPECT_EQ(ToHex(*secondary), "01 00 00 00 00 01 00 0D 00 00 01 D4 C0");
    const auto primary = EncodeHartIpRequest(kHartIpInitiate, 1, SessionInitiateBody(true));
    ASSERT_TRUE(primary.has_value());
    EXPECT_EQ(ToHex(*primary), "01 00 00 00 00 01 00 0D 01 00 01 D4 C0");
}

TEST(HartIpMessageTest, CloseAndKeepAliveAreEightBytesWithTheirIdAndSequence) {
    EXPECT_EQ(ToHex(*EncodeHartIpRequest(kHartIpClose, 0x1234, {})), "01 00 01 00 12 34 00 08");
    EXPECT_EQ(ToHex(*EncodeHartIpRequest(kHartIpKeepAlive, 2, {})), "01 00 02 00 00 02 00 08");
}

// The count covers 8 header bytes and 5 frame bytes, 13 or 0D; the frame goes in unchanged, its
// check byte 82 included.
TEST(HartIpMessageTest, APduCountsHeaderAndFrame) {
    const auto frame = Hex("02 80 00 00 82");
    EXPECT_EQ(ToHex(*EncodeHartIpRequest(kHartIpPdu, 3, frame)),
              "01 00 03 00 00 03 00 0D 02 80 00 00 82");
}

// 0xFFF8 bytes and the 8 of the header make 0x10000, one more than the count field can hold, so
// this is the shortest body that must be refused.
TEST(HartIpMessageTest, AMessageBeyondA16BitCountIsNotMade) {
    const std::vector<std::uint8_t> body(0xFFF8, 0);
    EXPECT_FALSE(EncodeHartIpRequest(kHartIpPdu, 1, body).has_value());
}

// Seven bytes give no header. The second input announces 16 bytes but holds 8 and still decodes,
// so comparing byteCount with the data received is left to the caller. A status other than zero
// does not stop decoding either.
TEST(HartIpMessageTest, AHeaderNeedsEightBytes) {
    EXPECT_FALSE(DecodeHartIpHeader(Hex("01 01 00 00 00 01 00")).has_value());
    const auto header = DecodeHartIpHeader(Hex("01 01 03 08 AB CD 00 10"));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->type, kHartIpTypeResponse);
    EXPECT_EQ(header->id, kHartIpPdu);
    EXPECT_EQ(header->status, 8);
    EXPECT_EQ(header->sequence, 0xABCD);
    EXPECT_EQ(header->byteCount, 16);
}

// In the table an error's result is its status number, while warnings and undefined statuses give
// 0. A result of 0 therefore does not mean success; the text tells them apart.
struct StatusCase {
    const char* name;
    std::uint8_t id;
    std::uint8_t status;
    std::string text;
    int result;
};

// The same status can mean different things by id: 8 is a warning for an initiate (0) but
// undefined for a PDU (3), and 15 is an error for both yet undefined for a close (1).
const std::vector<StatusCase> kStatusCases{
    {"InitiateSuccess", 0, 0, "Success", 0},
    {"InitiateInvalidMasterType", 0, 2, "Error: Invalid Selection (Invalid Master Type)", 2},
    {"InitiateTooFewBytes", 0, 5, "Error: Too Few Data Bytes Received", 5},
    {"InitiateDeviceSpecific", 0, 6, "Error: Device Specific Command Error", 6},
    {"InitiateSetToNearestIsAWarning", 0, 8,
     "Warning: Set to Nearest Possible Value (Inactivity timer value)", 0},
    {"InitiateVersionIsAWarning", 0, 14, "Warning: Version not supported", 0},
    {"InitiateSessionsInUse", 0, 15, "Error: All available sessions in use", 15},
    {"InitiateAlreadyEstablished", 0, 16, "Error: Access Restricted, Session already established",
     16},
    {"InitiateOther", 0, 99, "Undefined", 0},
    {"PduSuccess", 3, 0, "Success", 0},
    {"PduTooFewBytes", 3, 5, "Error: Too Few Data Bytes Received", 5},
    {"PduSessionsInUse", 3, 15, "Error: All available sessions in use", 15},
    {"PduInvalidSelectionIsUndefined", 3, 2, "Undefined", 0},
    {"PduSetToNearestIsUndefined", 3, 8, "Undefined", 0},
    {"CloseDeviceSpecific", 1, 6, "Error: Device Specific Command Error", 6},
    {"CloseSuccess", 1, 0, "Success", 0},
    {"CloseOther", 1, 15, "Undefined", 0},
    {"KeepAliveDeviceSpecific", 2, 6, "Error: Device Specific Command Error", 6},
    {"KeepAliveOther", 2, 16, "Undefined", 0},
    {"LaterIdsAreNotLookedAt", 4, 15, "", 0},
};

class HartIpStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HartIpStatusTest, GivesTheTextAndResultOfTheTable) {
    const StatusCase& c = GetParam();
    const HartIpStatusCheck check = CheckHartIpStatus(c.id, c.status);
    EXPECT_EQ(check.text, c.text);
    EXPECT_EQ(check.result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, HartIpStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::hartio
