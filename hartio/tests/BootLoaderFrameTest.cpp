#include "line/BootLoaderFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "HexBytes.h"
#include "line/RequestFrame.h"

namespace kv::hartio::test {
namespace boot_loader_frame_test {

using kv::hartio::test::PrintTo;

struct FrameCase {
    const char* name;
    BootLoaderLetter letter;
    std::optional<std::uint16_t> address;
    std::vector<std::uint8_t> data;
    const char* wire;
};

const std::vector<FrameCase> kFrames = {
    {"Device", BootLoaderLetter::Device, std::nullopt, {}, "FF FF FF 0F 44 00 44 F0 F0"},
    {"Identify", BootLoaderLetter::Identify, std::nullopt, {}, "FF FF FF 0F 49 00 49 F0 F0"},
    {"Mode", BootLoaderLetter::Mode, std::nullopt, {}, "FF FF FF 0F 4D 00 4D F0 F0"},
    {"Out", BootLoaderLetter::Out, std::nullopt, {}, "FF FF FF 0F 4F 00 4F F0 F0"},
    // 0x52 + 0x12 + 0x34 = 0x98
    {"ReadAt1234", BootLoaderLetter::Read, 0x1234, {}, "FF FF FF 0F 52 12 34 00 98 F0 F0"},
    // An arithmetic sum that carries into its high byte, not an XOR.
    {"ProgramCarries",
     BootLoaderLetter::Program,
     0xFF80,
     {0xF0, 0x81},
     "FF FF FF 0F 50 FF 80 F0 81 03 40 F0 F0"},
};

class BootLoaderFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(BootLoaderFrameTest, WireBytes) {
    const FrameCase& c = GetParam();
    BootLoaderFrame frame(c.letter);
    if (c.address) {
        frame.AddAddress(*c.address);
    }
    frame.AddBytes(c.data);
    frame.Finish();
    EXPECT_EQ(ToHex(frame.Bytes()), ToHex(Hex(c.wire)));
    EXPECT_FALSE(frame.IsOverflowed());
}

INSTANTIATE_TEST_SUITE_P(Letters, BootLoaderFrameTest, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BootLoaderFrameSumTest, TheSumKeepsItsLow16Bits) {
    // 0x50 + 260 x 0xFF = 0x1034C
    BootLoaderFrame frame(BootLoaderLetter::Program);
    frame.AddAddress(0);
    frame.AddBytes(std::vector<std::uint8_t>(260, 0xFF));
    frame.Finish();
    const auto bytes = frame.Bytes();
    ASSERT_GE(bytes.size(), 4U);
    EXPECT_EQ(ToHex(bytes.last(4)), ToHex(Hex("03 4C F0 F0")));
}

TEST(BootLoaderFrameSumTest, FinishingTwiceChangesNothing) {
    BootLoaderFrame frame(BootLoaderLetter::Device);
    frame.Finish();
    frame.Finish();
    frame.AddBytes(Hex("01"));
    EXPECT_EQ(ToHex(frame.Bytes()), ToHex(Hex("FF FF FF 0F 44 00 44 F0 F0")));
}

TEST(BootLoaderFrameSumTest, DataThatDoesNotFitIsDroppedWholeAndMarked) {
    BootLoaderFrame frame(BootLoaderLetter::Program);
    frame.AddAddress(0x0100);
    const std::size_t room = BootLoaderFrame::kCapacity - frame.Bytes().size() - 4;
    frame.AddBytes(std::vector<std::uint8_t>(room + 1, 0x11));
    EXPECT_TRUE(frame.IsOverflowed());
    frame.Finish();
    // The trailer still fits: the frame is closed, but never sent (marked).
    EXPECT_EQ(frame.Bytes().size(), 5U + 2U + 4U);

    BootLoaderFrame full(BootLoaderLetter::Program);
    full.AddAddress(0x0100);
    full.AddBytes(std::vector<std::uint8_t>(room, 0x11));
    full.Finish();
    EXPECT_FALSE(full.IsOverflowed());
    EXPECT_EQ(full.Bytes().size(), BootLoaderFrame::kCapacity);
}

TEST(BootLoaderFrameSumTest, TheRequestFrameSendsItAsItIs) {
    BootLoaderFrame frame(BootLoaderLetter::Mode);
    frame.Finish();
    RequestFrame request;
    request.AssignFinished(frame.Bytes(), frame.IsOverflowed());
    EXPECT_EQ(ToHex(request.Bytes()), ToHex(frame.Bytes()));
    EXPECT_TRUE(request.IsFinalized());
    EXPECT_FALSE(request.IsOverflowed());
    request.Finalize();  // a finished frame gets no HART counts or checksum
    EXPECT_EQ(ToHex(request.Bytes()), ToHex(frame.Bytes()));
    request.AssignFinished(frame.Bytes(), true);
    EXPECT_TRUE(request.IsOverflowed());
}

}  // namespace boot_loader_frame_test
}  // namespace kv::hartio::test
