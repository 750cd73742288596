/*
 * Checks that HART-IP messages are written to and read from bytes exactly, by comparing hex text.
 * The byte count in the header decides everything here: encoding fills it in from the body, and
 * decoding takes as much body as it says or refuses the datagram. No socket or session is
 * involved.
 */
#include "kv/hartsim/HartIpMessage.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TestHartIp.h"

namespace kv::hartsim {
namespace {

using test::Bytes;
using test::Hex;
using test::ToHex;

TEST(HartIpMessage, EncodesHeaderBigEndianWithTheByteCountOfTheWholeMessage) {
    // The count includes the header: 8 + 3 body bytes is 11, sent as 00 0B. The sequence 0x1234
    // goes out high byte first.
    const HartIpHeader header{1, HartIpMessageType::Response, HartIpMessageId::HartPdu, 8, 0x1234};
    EXPECT_EQ(ToHex(EncodeHartIp(header, Hex("06 80 00"))), "01 01 03 08 12 34 00 0B 06 80 00");
}

TEST(HartIpMessage, RefusesToEncodeMoreThanTheLargestMessage) {
    // One byte more than fits beside the header; the body one byte shorter just below must still
    // encode.
    const Bytes body(kMaxHartIpMessage - kHartIpHeaderSize + 1, 0);
    EXPECT_THROW(EncodeHartIp({}, body), std::invalid_argument);
    EXPECT_EQ(EncodeHartIp({}, Bytes(kMaxHartIpMessage - kHartIpHeaderSize, 0)).size(),
              kMaxHartIpMessage);
}

TEST(HartIpMessage, DecodesTheSessionInitiateOfAClient) {
    const auto m = DecodeHartIp(Hex("01 00 00 00 00 01 00 0D 00 00 01 D4 C0"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->header.version, 1);
    EXPECT_EQ(m->header.type, HartIpMessageType::Request);
    EXPECT_EQ(m->header.id, HartIpMessageId::SessionInitiate);
    EXPECT_EQ(m->header.sequence, 1);
    EXPECT_EQ(ToHex(m->body), "00 00 01 D4 C0");
}

struct DecodeCase {
    const char* name;
    Bytes datagram;
    const char* body;  // nullptr: refused
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class HartIpDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HartIpDecodeTest, KeepsToTheByteCount) {
    const DecodeCase& c = GetParam();
    const auto m = DecodeHartIp(c.datagram);
    if (c.body == nullptr) {
        EXPECT_FALSE(m.has_value());
        return;
    }
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(ToHex(m->body), c.body);
}

// A count of 7 is less than the header itself, and 0A promises 10 bytes where 9 arrived, so both
// are refused. A count of 9 in an 11-byte datagram is accepted, and the two bytes after it are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, HartIpDecodeTest,
    ::testing::ValuesIn(std::vector<DecodeCase>{
        {"header_only", Hex("01 00 02 00 00 05 00 08"), ""},
        {"empty", {}, nullptr},
        {"seven_bytes", Hex("01 00 02 00 00 05 00"), nullptr},
        {"count_below_header", Hex("01 00 02 00 00 05 00 07"), nullptr},
        {"count_zero", Hex("01 00 02 00 00 05 00 00"), nullptr},
        {"count_past_the_datagram", Hex("01 00 03 00 00 05 00 0A 02"), nullptr},
        {"count_far_past_the_datagram", Hex("01 00 03 00 00 05 FF FF 02"), nullptr},
        {"trailing_bytes_not_part_of_it", Hex("01 00 03 00 00 05 00 09 02 77 77"), "02"},
        {"longer_than_the_largest_message",
         test::HartIp(3, 5, Bytes(kMaxHartIpMessage - kHartIpHeaderSize + 1, 0x11)), nullptr},
    }),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::hartsim
