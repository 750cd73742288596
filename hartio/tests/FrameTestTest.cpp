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

// How many bytes the IO thread lets the port hold back: never past the end of the frame (the
// port would keep a whole reply from the loop until the response time-out), and never past a
// byte that tells the frame test something new (an event or a verdict would come late).
const std::vector<const char*> kWholeFrames = {
    // A short reply, a long one with the burst bit, another master's request, a long burst
    // frame, a reply with an expansion byte and a reply behind noise.
    "FF FF FF FF FF 06 00 01 07 00 00 0C 41 40 00 00 0D",
    "FF FF FF FF FF 86 C0 11 0A 0B 0C 01 07 00 00 0C 41 40 00 00 51",
    "FF FF FF FF FF 02 00 03 00 01",
    "FF FF 81 E0 11 0A 0B 0C 01 07 00 00 0C 41 40 00 00 76",
    "FF FF FF 26 00 55 01 07 00 00 0C 41 40 00 00 78",
    "00 5A A5 13 FF FF FF FF FF 06 00 01 07 00 00 0C 41 40 00 00 0D",
    "FF FF 06 00 00 00 06",
};

TEST(FrameBytesMissing, AsksForNoByteBeyondTheNextNewsOrTheFramesEnd) {
    for (const char* text : kWholeFrames) {
        const auto whole = Hex(text);
        SCOPED_TRACE(text);
        const auto judge = [&](std::size_t n) {
            return TestFrame(std::span(whole).first(n), FrameTestSettings{true, false, 1});
        };
        ASSERT_NE(judge(whole.size()).verdict, Verdict::NotYet);
        for (std::size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(n);
            const FrameTestResult now = judge(n);
            if (now.verdict != Verdict::NotYet) {
                continue;
            }
            const std::size_t missing = FrameBytesMissing(std::span(whole).first(n));
            ASSERT_GE(missing, 1u);
            EXPECT_LE(n + missing, whole.size());
            for (std::size_t k = n + 1; k < n + missing; ++k) {
                const FrameTestResult between = judge(k);
                EXPECT_EQ(between.verdict, Verdict::NotYet) << k;
                EXPECT_EQ(std::vector<int>(between.Events().begin(), between.Events().end()),
                          std::vector<int>(now.Events().begin(), now.Events().end()))
                    << k;
            }
        }
    }
}

struct MissingCase {
    const char* bytes;
    std::size_t missing;
};

TEST(FrameBytesMissing, WaitsForTheHeaderThenForTheAnnouncedRest) {
    const MissingCase cases[] = {
        {"", 5},
        {"FF FF", 3},
        {"FF FF FF FF FF", 1},     // a delimiter may come next
        {"FF FF FF FF FF 86", 1},  // its address byte names whose frame it is
        // The long address and command, up to the byte count.
        {"FF FF FF FF FF 86 C0", 6},
        {"FF FF FF FF FF 06 00", 2},
        // Seven data bytes and the checksum announced.
        {"FF FF FF FF FF 06 00 01 07", 8},
        {"FF FF FF FF FF 06 00 01 07 00 00 0C", 5},
    };
    for (const MissingCase& c : cases) {
        EXPECT_EQ(FrameBytesMissing(Hex(c.bytes)), c.missing) << c.bytes;
    }
}

}  // namespace frame_test_test
}  // namespace kv::hartio::test
