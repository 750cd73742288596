/*
 * Feeds wire bytes one at a time to a FrameReceiver and checks which frames it hands back, with
 * their preamble count and checksum verdict. Push yields a frame on the byte that completes it and
 * nothing otherwise, so a case gathers the results and compares them in order. The cases cover
 * frame layouts, bad checksums and noise that looks like the start of a frame; single tests cover
 * the raw bytes kept for logging and Reset.
 */
#include "kv/hartsim/FrameReceiver.h"

#include <gtest/gtest.h>

#include "TestBytes.h"

namespace kv::hartsim {
namespace {

using test::Bytes;
using test::Concat;
using test::Hex;
using test::ToHex;
using test::WithChecksum;

// One frame that a case should yield. address and data are hex text; a null data stands for the
// longest payload, where only the length of 255 is compared.
struct Expected {
    FrameType type;
    bool longAddress;
    const char* address;
    std::uint8_t command;
    const char* data;
    std::size_t preambles;
    bool checksumOk;
};

struct ReceiveCase {
    const char* name;
    Bytes wire;
    std::vector<Expected> frames;
};

void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReceiveCase> ReceiveCases() {
    // The checksum is the XOR from the delimiter on: 02 80 00 00 gives 82. Delimiter 22 announces
    // one expansion byte, so 07 is skipped. In the noise cases a false start can consume bytes of
    // the real request: with count 03, FF FF FF become its data and the request's delimiter 02 its
    // checksum. The XOR there is 7E, so a bad frame is reported, and the request must still be
    // found with its 3 preambles by looking again at bytes already taken.
    return {
        {"short_request_five_preambles", Hex("FF FF FF FF FF 02 80 00 00 82"),
         {{FrameType::Request, false, "80", 0, "", 5, true}}},
        {"two_preambles_are_enough", Hex("FF FF 02 80 00 00 82"),
         {{FrameType::Request, false, "80", 0, "", 2, true}}},
        {"one_preamble_is_not", Hex("FF 02 80 00 00 82"), {}},
        {"preamble_count_stops_at_255", WithChecksum(Concat(Bytes(1000, 0xFF), Hex("02 01 00 00"))),
         {{FrameType::Request, false, "01", 0, "", 255, true}}},
        {"twenty_preambles", WithChecksum(Concat(Bytes(20, 0xFF), Hex("02 01 00 00"))),
         {{FrameType::Request, false, "01", 0, "", 20, true}}},
        {"long_request_with_data",
         WithChecksum(Hex("FF FF FF 82 A0 11 00 00 01 12 03 0A 0B 0C")),
         {{FrameType::Request, true, "A0 11 00 00 01", 0x12, "0A 0B 0C", 3, true}}},
        {"reply_frame", WithChecksum(Hex("FF FF 06 80 00 02 00 00")),
         {{FrameType::Reply, false, "80", 0, "00 00", 2, true}}},
        {"long_burst_frame", WithChecksum(Hex("FF FF 81 E0 11 00 00 01 01 02 00 00")),
         {{FrameType::Burst, true, "E0 11 00 00 01", 1, "00 00", 2, true}}},
        {"expansion_bytes_are_skipped", WithChecksum(Hex("FF FF 22 80 07 00 00")),
         {{FrameType::Request, false, "80", 0, "", 2, true}}},
        {"bad_checksum_is_reported", Hex("FF FF FF 02 80 00 00 83"),
         {{FrameType::Request, false, "80", 0, "", 3, false}}},
        {"garbage_before_preambles", Concat(Hex("00 13 02 80 5A"), Hex("FF FF 02 80 00 00 82")),
         {{FrameType::Request, false, "80", 0, "", 2, true}}},
        {"invalid_delimiter_restarts_hunt", Hex("FF FF 03 FF FF 02 80 00 00 82"),
         {{FrameType::Request, false, "80", 0, "", 2, true}}},
        {"physical_layer_bits_are_not_ours", Hex("FF FF 0A 80 00 00 8A"), {}},
        {"preambles_inside_data_are_data",
         WithChecksum(Hex("FF FF 82 80 00 00 00 01 11 02 FF FF")),
         {{FrameType::Request, true, "80 00 00 00 01", 0x11, "FF FF", 2, true}}},
        {"two_frames_back_to_back",
         Concat(Hex("FF FF 02 80 00 00 82"), Hex("FF FF FF 02 01 00 00 03")),
         {{FrameType::Request, false, "80", 0, "", 2, true},
          {FrameType::Request, false, "01", 0, "", 3, true}}},
        {"maximum_data", WithChecksum(Concat(Hex("FF FF 02 80 7F FF"), Bytes(255, 0x55))),
         {{FrameType::Request, false, "80", 0x7F, nullptr, 2, true}}},
        // Line noise that looks like the start of a frame must not swallow the request after
        // it, whether the noise's byte count ends after the request, inside it or in its
        // preambles.
        {"noise_counting_past_the_request",
         Concat(Hex("FF FF 02 80 00 40"), Hex("FF FF FF FF FF 02 80 00 00 82")),
         {{FrameType::Request, false, "80", 0, "", 5, true}}},
        {"noise_cut_off_in_its_address",
         Concat(Hex("FF FF 82 80 00"), Hex("FF FF FF FF FF 02 80 00 00 82")),
         {{FrameType::Request, false, "80", 0, "", 5, true}}},
        {"noise_ending_on_the_requests_delimiter",
         Concat(Hex("FF FF 02 80 00 03"), Hex("FF FF FF 02 80 00 00 82")),
         {{FrameType::Request, false, "80", 0, "FF FF FF", 2, false},
          {FrameType::Request, false, "80", 0, "", 3, true}}},
        {"noise_ending_inside_the_request",
         Concat(Hex("FF FF 06 80 00 08"), WithChecksum(Hex("FF FF FF FF 82 A6 4E 00 00 01 03 00"))),
         {{FrameType::Reply, false, "80", 0, "FF FF FF FF 82 A6 4E 00", 2, false},
          {FrameType::Request, true, "A6 4E 00 00 01", 3, "", 4, true}}},
    };
}

class ReceiveTest : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(ReceiveTest, FindsTheFrames) {
    const ReceiveCase& c = GetParam();
    FrameReceiver receiver;
    std::vector<ReceivedFrame> got;
    for (const std::uint8_t b : c.wire) {
        if (auto frame = receiver.Push(b)) {
            got.push_back(*frame);
        }
    }
    // Stops here on a count mismatch, because the loop below indexes the expected frames by the
    // same i.
    ASSERT_EQ(got.size(), c.frames.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Expected& want = c.frames[i];
        const Frame& f = got[i].frame;
        SCOPED_TRACE(i);
        EXPECT_EQ(f.type, want.type);
        EXPECT_EQ(f.longAddress, want.longAddress);
        EXPECT_EQ(ToHex({f.AddressBytes().begin(), f.AddressBytes().end()}), want.address);
        EXPECT_EQ(f.command, want.command);
        if (want.data != nullptr) {
            EXPECT_EQ(ToHex(f.data), want.data);
        } else {
            EXPECT_EQ(f.data.size(), 255u);
        }
        EXPECT_EQ(got[i].preambles, want.preambles);
        EXPECT_EQ(got[i].checksumOk, want.checksumOk);
    }
    // Holds even after noise that announced 64 data bytes (count 40): once the real request is
    // found, the false start is no longer waited for.
    EXPECT_TRUE(receiver.Idle());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiveTest, ::testing::ValuesIn(ReceiveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameReceiver, KeepsTheRawFrameForTheLog) {
    FrameReceiver receiver;
    std::optional<ReceivedFrame> got;
    for (const std::uint8_t b : Hex("FF FF FF 02 80 00 00 82")) {
        // Overwritten on each byte, so got holds a frame at the end only if the final byte, the
        // checksum, completed it.
        got = receiver.Push(b);
    }
    ASSERT_TRUE(got);
    // Raw starts at the delimiter; the three preambles are left out.
    EXPECT_EQ(ToHex(got->raw), "02 80 00 00 82");
}

TEST(FrameReceiver, IsBusyInsideAFrameAndIdleAfterReset) {
    FrameReceiver receiver;
    for (const std::uint8_t b : Hex("FF FF 02 80")) {
        EXPECT_FALSE(receiver.Push(b));
    }
    EXPECT_FALSE(receiver.Idle());
    receiver.Reset();
    EXPECT_TRUE(receiver.Idle());
    // What follows the reset is a fresh hunt: the rest of the old frame is dropped.
    std::optional<ReceivedFrame> got;
    // Without the reset, 00 00 82 would complete 02 80 into a valid frame. The new frame uses
    // address 81 so that the two can be told apart.
    for (const std::uint8_t b : Hex("00 00 82 FF FF 02 81 00 00 83")) {
        if (auto f = receiver.Push(b)) {
            got = f;
        }
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->frame.address[0], 0x81);
}

}  // namespace
}  // namespace kv::hartsim
