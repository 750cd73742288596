#include "line/FrameTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HexBytes.h"
#include "line/CHartMasterTimer.h"

namespace kv::hartio::test {
namespace frame_test_test {

using Verdict = FrameTestResult::Verdict;
using E = MasterTimerEvent;

struct FrameCase {
    const char* name;
    const char* bytes;
    bool primary;  // the server's master role
    Verdict verdict;
    std::vector<int> events;
};

// Command 1 of device 0, answered to the secondary master (checksum 0D) and to the primary (8D).
const std::vector<FrameCase> kFrames = {
    {"ReplyToUs",
     "FF FF FF FF FF 06 00 01 07 00 00 0C 41 40 00 00 0D",
     false,
     Verdict::Complete,
     {E::kOwnReplyStarted}},
    {"ReplyWithoutPreambles",
     "06 00 01 07 00 00 0C 41 40 00 00 0D",
     false,
     Verdict::Complete,
     {E::kOwnReplyStarted}},
    {"ReplyToTheOtherMaster",
     "FF FF 06 80 01 07 00 00 0C 41 40 00 00 8D",
     false,
     Verdict::Complete,
     {E::kOtherReplyStarted}},
    {"NotYetAtTheLastDataByte",
     "FF FF 06 00 01 07 00 00 0C 41 40 00 00",
     false,
     Verdict::NotYet,
     {E::kOwnReplyStarted}},
    {"NothingBeforeFiveBytes", "FF FF 06 00", false, Verdict::NotYet, {}},
    {"OnlyPreambles", "FF FF FF FF FF FF", false, Verdict::NotYet, {}},
    {"ChecksumMismatch",
     "FF FF 06 00 01 07 00 00 0C 41 40 00 00 0E",
     false,
     Verdict::ChecksumError,
     {E::kOwnReplyStarted, E::kChecksumError}},
    {"DelimiterAfterJunk",
     "00 13 06 00 01 07 00 00 0C 41 40 00 00 0D",
     false,
     Verdict::Discard,
     {}},
    {"DelimiterAfterOnePreamble",
     "13 FF 06 00 01 07 00 00 0C 41 40 00 00 0D",
     false,
     Verdict::Discard,
     {}},
    // A delimiter among the first two bytes needs no preambles before it.
    {"DelimiterSecondByte",
     "13 06 00 01 07 00 00 0C 41 40 00 00 0D",
     false,
     Verdict::Complete,
     {E::kOwnReplyStarted}},
    {"RequestOfTheOtherSecondaryMaster",
     "FF FF 02 00 03 00 01",
     true,
     Verdict::Complete,
     {E::kRequestSeen}},
    {"RequestOfAPrimaryMaster",
     "FF FF 02 80 03 00 81",
     false,
     Verdict::Complete,
     {E::kRequestSeen, E::kOtherReplyStarted}},
    // Expansion bits of the delimiter are ignored for its kind.
    {"ReplyWithExpansionByte",
     "FF FF 26 00 07 01 07 00 00 0C 41 40 00 00 2A",
     false,
     Verdict::Complete,
     {E::kOwnReplyStarted}},
};

class FrameTestCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTestCases, JudgesTheBytesSoFar) {
    const FrameCase& c = GetParam();
    const auto bytes = Hex(c.bytes);
    const FrameTestResult result = TestFrame(bytes, FrameTestSettings{c.primary, false, 1});
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(std::vector<int>(result.Events().begin(), result.Events().end()), c.events);
}

INSTANTIATE_TEST_SUITE_P(Line, FrameTestCases, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameTest, ACompleteReplyTellsItsFacts) {
    const auto result =
        TestFrame(Hex("FF FF 06 00 01 07 20 00 0C 41 40 00 00 2D"), FrameTestSettings{});
    ASSERT_EQ(result.verdict, Verdict::Complete);
    EXPECT_EQ(result.facts.command, 1);
    EXPECT_EQ(result.facts.byteCount, 7);
    EXPECT_EQ(result.facts.firstStatus, 0x20);
    EXPECT_TRUE(result.facts.reply);
    EXPECT_FALSE(result.facts.masterBit);
    EXPECT_FALSE(result.facts.burst);
    EXPECT_FALSE(result.facts.burstDeviceId);
}

TEST(FrameTest, ALongBurstFrameCarriesTheDeviceId) {
    // 0x81, address with the burst bit (0x40) and the primary bit, command 1.
    const auto result = TestFrame(Hex("FF FF 81 E0 11 0A 0B 0C 01 07 00 00 0C 41 40 00 00 76"),
                                  FrameTestSettings{true, false, 0});
    ASSERT_EQ(result.verdict, Verdict::Complete);
    EXPECT_TRUE(result.facts.burst);
    EXPECT_FALSE(result.facts.reply);
    EXPECT_TRUE(result.facts.masterBit);
    ASSERT_TRUE(result.facts.burstDeviceId);
    EXPECT_EQ(*result.facts.burstDeviceId, 0x0A0B0Cu);
}

TEST(FrameTest, AType5MultiplexerFrameForAnotherCommandIsRefused) {
    const auto bytes = Hex("FF FF 06 00 01 07 00 00 0C 41 40 00 00 0D");
    EXPECT_EQ(TestFrame(bytes, FrameTestSettings{false, true, 3}).verdict, Verdict::WrongCommand);
    EXPECT_EQ(TestFrame(bytes, FrameTestSettings{false, true, 1}).verdict, Verdict::Complete);
}

TEST(FrameTest, AReplyArrivingInPiecesCompletesWithItsChecksumByte) {
    const auto whole = Hex("FF FF FF FF FF 06 00 01 07 00 00 0C 41 40 00 00 0D");
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(TestFrame(std::span(whole).first(n), FrameTestSettings{}).verdict,
                  Verdict::NotYet);
    }
    EXPECT_EQ(TestFrame(whole, FrameTestSettings{}).verdict, Verdict::Complete);
}

}  // namespace frame_test_test
}  // namespace kv::hartio::test
