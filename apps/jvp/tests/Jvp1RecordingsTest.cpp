// Orlent JVP's readers of the device's data buffer over a buffer the test fills: a step recording
// by its block count, scale, time axis, flat runs and set-point corners; a signature recording by
// its header, its count (odd, none, negative, above the simulated run's, up to and past what the
// buffer holds) and its pair, whole or part by part; a block not read or a count past the buffer,
// which leaves every held curve empty.

#include "setup/Jvp1Recordings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace kv::jvp::recordings_test {
namespace {

using kv::appkit::DiagCurveSet;
using kv::appkit::ResponseFrame;

// The device memory as the test fills it, served block by block from 0x400 on; a block listed
// in `missing` is not answered. The blocks asked for are kept in order.
class FakeBuffer {
public:
    void PutWord(std::size_t byte, int value) {
        memory.at(kDataBufferAddress + byte) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        memory.at(kDataBufferAddress + byte + 1) = static_cast<std::uint8_t>(value & 0xFF);
    }
    void PutWords(std::size_t byte, const std::vector<int>& words) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            PutWord(byte + 2 * i, words[i]);
        }
    }
    void PutFloat(std::size_t byte, float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        PutWord(byte, static_cast<int>(bits >> 16));
        PutWord(byte + 2, static_cast<int>(bits & 0xFFFF));
    }
    void PutSignatureHeader(float slope, float offset, int count) {
        PutFloat(0, slope);
        PutFloat(4, offset);
        PutWord(8, count);
    }
    DataBlockRead Reader() {
        return [this](int block) -> std::optional<DataBlock> {
            asked.push_back(block);
            const std::size_t at = DataBlockAddress(block);
            if (missing.count(block) != 0 || at + kDataBlockBytes > memory.size()) {
                return std::nullopt;
            }
            DataBlock data{};
            std::memcpy(data.data(), memory.data() + at, data.size());
            return data;
        };
    }

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x10000);
    std::set<int> missing;
    std::vector<int> asked;
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-4) << i;
    }
}

std::vector<int> Count(int n) {
    std::vector<int> blocks;
    for (int i = 0; i < n; ++i) {
        blocks.push_back(i);
    }
    return blocks;
}

// ---- step recordings ---------------------------------------------------------------------------

struct StepCase {
    const char* name;
    int seconds;
    int blocks;   // (10 T - 1) div 12 + 1
    int samples;  // 10 T, at most 12 x blocks - 2
};

class StepDataTest : public ::testing::TestWithParam<StepCase> {};

// Raw positions 1000 at 40 % and 2000 at 60 %; sample k is 1000 + 10 k (40 % + 0.2 % per sample),
// so no run is flat.
TEST_P(StepDataTest, ReadsEveryBlockOfTheStepAndScalesItsSamples) {
    const StepCase& c = GetParam();
    FakeBuffer buffer;
    std::vector<int> words{1000, 2000};
    for (int k = 0; k < 12 * c.blocks; ++k) {
        words.push_back(1000 + 10 * k);
    }
    buffer.PutWords(0, words);
    DiagCurveSet curves;
    ASSERT_TRUE(ReadStepData(buffer.Reader(),
                             ResponseFrame{40.0, 60.0, static_cast<double>(c.seconds)}, curves));
    EXPECT_EQ(StepDataBlocks(c.seconds), c.blocks);
    EXPECT_EQ(buffer.asked, Count(c.blocks));
    ASSERT_EQ(curves.A1.size(), static_cast<std::size_t>(c.samples));
    ASSERT_EQ(curves.A2.size(), static_cast<std::size_t>(c.samples));
    for (int k = 0; k < c.samples; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(curves.A1[static_cast<std::size_t>(k)], -0.9 + 0.1 * k, 1e-4);
        EXPECT_NEAR(curves.A2[static_cast<std::size_t>(k)], 40.0 + 0.2 * k, 1e-4);
    }
    // The set-point line: its start, the step 0.9 s in, and its end 0.1 s before the step's.
    ExpectNear(curves.A3, {-0.9F, 0.0F, 0.0F, static_cast<float>(c.seconds) - 1.0F});
    EXPECT_EQ(curves.A4, (std::vector<float>{40.0F, 40.0F, 60.0F, 60.0F}));
}

INSTANTIATE_TEST_SUITE_P(StepTimes, StepDataTest,
                         ::testing::Values(StepCase{"one_second", 1, 1, 10},
                                           StepCase{"two_seconds", 2, 2, 20},
                                           StepCase{"six_seconds_two_short", 6, 5, 58},
                                           StepCase{"twelve_seconds_two_short", 12, 10, 118},
                                           StepCase{"twenty_seconds", 20, 17, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepData, EqualRawPositionsScaleByOneCount) {
    FakeBuffer buffer;
    buffer.PutWords(0, {500, 500, 500, 501, 499, 502, 503, 504, 505, 506, 507, 508, 509, 510});
    DiagCurveSet curves;
    ASSERT_TRUE(ReadStepData(buffer.Reader(), ResponseFrame{40.0, 50.0, 1.0}, curves));
    ASSERT_EQ(curves.A2.size(), 10U);
    EXPECT_FLOAT_EQ(curves.A2[1], 50.0F) << "one count is the whole step";
    EXPECT_FLOAT_EQ(curves.A2[2], 30.0F) << "one count below the start";
    EXPECT_FLOAT_EQ(curves.A2[9], 120.0F);
}

// Runs of a value equal to the one before them move towards the next different value, each
// from the one before it; a run that reaches the end stays.
TEST(StepData, FlatRunsAreBridgedStepwiseAndARunAtTheEndStays) {
    FakeBuffer buffer;
    // 40 % + 0.1 % per count from 0; samples 0 0 0 0 50 50 60 60 60 60
    buffer.PutWords(0, {0, 100, 0, 0, 0, 0, 50, 50, 60, 60, 60, 60});
    DiagCurveSet curves;
    ASSERT_TRUE(ReadStepData(buffer.Reader(), ResponseFrame{40.0, 50.0, 1.0}, curves));
    const std::vector<float> want{40.0F, 41.25F, 43.125F, 44.53125F, 45.0F,
                                  45.5F, 46.0F,  46.0F,   46.0F,     46.0F};
    ASSERT_EQ(curves.A2.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(curves.A2[i], want[i], 1e-4) << i;
    }
}

// A second step goes on 0.1 s after the last time; its flat run is bridged from the last point
// before it, and the earlier points stay.
TEST(StepData, AStepAfterHeldSamplesGoesOnFromTheirLastTime) {
    FakeBuffer buffer;
    buffer.PutWords(0, {0, 100, 0, 0, 0, 100, 100, 100, 100, 100, 100, 100});
    DiagCurveSet curves;
    curves.A1 = {4.9F, 5.0F};
    curves.A2 = {40.0F, 40.0F};
    ASSERT_TRUE(ReadStepData(buffer.Reader(), ResponseFrame{40.0, 50.0, 1.0}, curves));
    ASSERT_EQ(curves.A1.size(), 12U);
    EXPECT_NEAR(curves.A1[2], 5.1, 1e-4);
    EXPECT_NEAR(curves.A1[11], 6.0, 1e-4);
    EXPECT_FLOAT_EQ(curves.A2[1], 40.0F) << "held points stay";
    EXPECT_NEAR(curves.A2[2], 42.5, 1e-4) << "the run from the held point on is bridged";
    EXPECT_NEAR(curves.A2[3], 46.25, 1e-4);
    EXPECT_NEAR(curves.A2[4], 49.0625, 1e-4);
    EXPECT_FLOAT_EQ(curves.A2[5], 50.0F);
    ExpectNear(curves.A3, {5.1F, 6.0F, 6.0F, 6.0F});
}

TEST(StepData, ABlockNotReadEmptiesEveryHeldCurve) {
    FakeBuffer buffer;
    buffer.PutWords(0, {0, 100});
    for (int lost : {0, 1, 4}) {
        SCOPED_TRACE(lost);
        buffer.missing = {lost};
        buffer.asked.clear();
        DiagCurveSet curves{{1.0F}, {2.0F}, {3.0F}, {4.0F}};
        EXPECT_FALSE(ReadStepData(buffer.Reader(), ResponseFrame{40.0, 50.0, 6.0}, curves));
        EXPECT_EQ(curves, DiagCurveSet{});
        EXPECT_EQ(buffer.asked.back(), lost) << "no block after the one not read";
    }
}

TEST(StepData, AStepWithoutSamplesReadsNothing) {
    FakeBuffer buffer;
    DiagCurveSet curves{{1.0F}, {2.0F}, {}, {}};
    EXPECT_FALSE(ReadStepData(buffer.Reader(), ResponseFrame{40.0, 50.0, 0.0}, curves));
    EXPECT_TRUE(buffer.asked.empty());
    EXPECT_EQ(curves, DiagCurveSet{});
}

// ---- signature recordings ----------------------------------------------------------------------

TEST(SignatureData, ReadsPairsAcrossBlocksIntoTheChosenPair) {
    FakeBuffer buffer;
    buffer.PutSignatureHeader(0.01F, 1.0F, 12);
    // Six (position, pressure) pairs from byte 10: the fourth's pressure starts block 1.
    buffer.PutWords(10, {0, 100, 4096, 600, 8192, 1200, 12288, 1800, 16384, 2400, -1638, -100});
    for (int pair : {1, 2}) {
        SCOPED_TRACE(pair);
        buffer.asked.clear();
        DiagCurveSet curves{{9.0F}, {9.0F}, {8.0F}, {8.0F}};
        ASSERT_EQ(ReadSignatureData(buffer.Reader(), pair, curves), 12);
        EXPECT_EQ(buffer.asked, (std::vector<int>{0, 1}));
        const std::vector<float>& x = pair == 1 ? curves.A1 : curves.A3;
        const std::vector<float>& y = pair == 1 ? curves.A2 : curves.A4;
        const std::vector<float> wantX{2.0F, 7.0F, 13.0F, 19.0F, 25.0F, 0.0F};
        const std::vector<float> wantY{0.0F, 25.0F, 50.0F, 75.0F, 100.0F, -9.997559F};
        ASSERT_EQ(x.size(), wantX.size());
        for (std::size_t i = 0; i < wantX.size(); ++i) {
            EXPECT_NEAR(x[i], wantX[i], 1e-4) << i;
            EXPECT_NEAR(y[i], wantY[i], 1e-4) << i;
        }
        const std::vector<float>& other = pair == 1 ? curves.A3 : curves.A1;
        EXPECT_EQ(other, std::vector<float>{pair == 1 ? 8.0F : 9.0F}) << "the other pair stays";
    }
}

struct CountCase {
    const char* name;
    int count;                  // in the header
    std::optional<int> values;  // read; none: refused
};

class SignatureCountTest : public ::testing::TestWithParam<CountCase> {};

// The count is of 16-bit values: an odd count reads its last pair whole and none reads nothing.
// Any count the buffer can hold after the header is read whole, however long the run was; a
// larger one is refused after the header's block, with every held curve emptied, instead of
// asking for the blocks it names.
TEST_P(SignatureCountTest, ReadsTheValuesTheCountGivesUpToWhatTheBufferHolds) {
    const CountCase& c = GetParam();
    FakeBuffer buffer;
    buffer.PutSignatureHeader(0.01F, 0.0F, c.count);
    DiagCurveSet curves{{9.0F}, {9.0F}, {7.0F}, {7.0F}};
    ASSERT_EQ(ReadSignatureData(buffer.Reader(), 1, curves), c.values);
    if (!c.values) {
        EXPECT_EQ(buffer.asked, Count(1));
        EXPECT_EQ(curves, DiagCurveSet{});
        return;
    }
    EXPECT_EQ(curves.A1.size(), static_cast<std::size_t>(*c.values / 2));
    EXPECT_EQ(curves.A2.size(), static_cast<std::size_t>(*c.values / 2));
    EXPECT_EQ(curves.A3, std::vector<float>{7.0F}) << "the other pair stays";
    EXPECT_EQ(buffer.asked, Count(SignatureBlocks(*c.values / 2)));
}

INSTANTIATE_TEST_SUITE_P(Counts, SignatureCountTest,
                         ::testing::Values(CountCase{"none", 0, 0}, CountCase{"negative", -4, 0},
                                           CountCase{"most_negative", -32768, 0},
                                           CountCase{"odd", 5, 6},
                                           CountCase{"simulated_run", 200, 200},
                                           CountCase{"above_the_simulated_run", 201, 202},
                                           CountCase{"long_run", 4000, 4000},
                                           CountCase{"odd_filling_the_buffer", 32249, 32250},
                                           CountCase{"filling_the_buffer", 32250, 32250},
                                           CountCase{"one_past_the_buffer", 32251, std::nullopt},
                                           CountCase{"largest_count", 32767, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SignatureData, TheBoundIsWhatTheBufferHoldsAfterTheHeader) {
    EXPECT_EQ(kMaxSignatureValues, 32250);
    EXPECT_EQ(SignatureBlocks(kMaxSignatureValues / 2), kDataBufferBlocks);
    EXPECT_EQ(SignatureBlocks(0), 1);
    EXPECT_EQ(SignatureBlocks(3), 1) << "bytes 10 to 21";
    EXPECT_EQ(SignatureBlocks(4), 2) << "the fourth point ends at byte 25";
}

// A read part by part asks for at most the blocks each part may take, in order and none twice;
// the pair stays empty (the other one as held) until its last part brings every point.
TEST(SignatureData, ALongRecordingIsReadPartByPart) {
    constexpr int kPoints = 150;  // 26 blocks
    FakeBuffer buffer;
    buffer.PutSignatureHeader(0.01F, 0.0F, 2 * kPoints);
    for (int n = 0; n < kPoints; ++n) {
        buffer.PutWords(10 + 4 * static_cast<std::size_t>(n), {16 * n, 100 + n});
    }
    for (const int perPart : {1, 2, 5}) {
        SCOPED_TRACE(perPart);
        buffer.asked.clear();
        DiagCurveSet curves{{9.0F}, {9.0F}, {7.0F}, {7.0F}};
        SignatureReading reading(buffer.Reader(), 2);
        int parts = 1;
        std::size_t asked = 0;
        for (; reading.Next(perPart, curves) == kv::appkit::SegmentRead::Pending; ++parts) {
            ASSERT_LE(buffer.asked.size() - asked, static_cast<std::size_t>(perPart));
            asked = buffer.asked.size();
            EXPECT_TRUE(curves.A3.empty()) << "no part of the pair before its end";
            EXPECT_EQ(curves.A1, std::vector<float>{9.0F});
            ASSERT_LT(parts, kDataBufferBlocks);
        }
        EXPECT_LE(buffer.asked.size() - asked, static_cast<std::size_t>(perPart));
        EXPECT_EQ(buffer.asked, Count(26));
        EXPECT_EQ(parts, (26 + perPart - 1) / perPart);
        EXPECT_EQ(reading.Values(), 2 * kPoints);
        ASSERT_EQ(curves.A3.size(), static_cast<std::size_t>(kPoints));
        ASSERT_EQ(curves.A4.size(), static_cast<std::size_t>(kPoints));
        for (int n = 0; n < kPoints; ++n) {
            SCOPED_TRACE(n);
            EXPECT_NEAR(curves.A3[static_cast<std::size_t>(n)], 1.0 + 0.01 * n, 1e-4);
            EXPECT_NEAR(curves.A4[static_cast<std::size_t>(n)], 16.0 * n * 100.0 / 16384, 1e-4);
        }
        EXPECT_EQ(curves.A1, std::vector<float>{9.0F}) << "the other pair stays";
    }
}

// A block not read in a later part ends the read there, with every held curve empty.
TEST(SignatureData, ABlockNotReadInALaterPartEmptiesEveryHeldCurve) {
    FakeBuffer buffer;
    buffer.PutSignatureHeader(0.01F, 0.0F, 300);
    buffer.missing = {5};
    DiagCurveSet curves{{1.0F}, {2.0F}, {3.0F}, {4.0F}};
    SignatureReading reading(buffer.Reader(), 1);
    EXPECT_EQ(reading.Next(2, curves), kv::appkit::SegmentRead::Pending);
    EXPECT_EQ(reading.Next(2, curves), kv::appkit::SegmentRead::Pending);
    EXPECT_EQ(reading.Next(2, curves), kv::appkit::SegmentRead::Failed);
    EXPECT_EQ(buffer.asked, Count(6));
    EXPECT_EQ(curves, DiagCurveSet{});
}

TEST(SignatureData, AHeaderOrBlockNotReadEmptiesEveryHeldCurve) {
    FakeBuffer buffer;
    buffer.PutSignatureHeader(0.01F, 0.0F, 200);
    for (int lost : {0, 3}) {
        SCOPED_TRACE(lost);
        buffer.missing = {lost};
        DiagCurveSet curves{{1.0F}, {2.0F}, {3.0F}, {4.0F}};
        EXPECT_EQ(ReadSignatureData(buffer.Reader(), 2, curves), std::nullopt);
        EXPECT_EQ(curves, DiagCurveSet{});
    }
}

TEST(SignatureData, AScaleThatIsNoNumberIsNoRecording) {
    FakeBuffer buffer;
    buffer.PutSignatureHeader(std::bit_cast<float>(0x7FC00000U), 0.0F, 4);
    DiagCurveSet curves{{1.0F}, {2.0F}, {}, {}};
    EXPECT_EQ(ReadSignatureData(buffer.Reader(), 1, curves), std::nullopt);
    EXPECT_EQ(curves, DiagCurveSet{});
}

TEST(DataBuffer, BlockAddressesFollowTheBufferStart) {
    EXPECT_EQ(DataBlockAddress(0), 0x400);
    EXPECT_EQ(DataBlockAddress(1), 0x418);
    EXPECT_EQ(DataBlockAddress(kDataBufferBlocks - 1), 0xFFE8);
}

}  // namespace
}  // namespace kv::jvp::recordings_test
