// The simulated JVP II XR's behaviour as the program meets it: through the real server over a
// pseudo-terminal, on the fake clock, with values bound under the program's names; bursts on the
// line, the characterized position, the recordings of each test read through 193 and 176, the
// standard signature through 192, and a pressure zero with air on, with replies lost on the way
// where a lost reply matters.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Jvp2XrRecordings.h"
#include "Jvp2XrServerFixture.h"

namespace kv::hartio::test {
namespace jvp2xr_scenario {

using jvp2xr_server::Jvp2XrServerFixture;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

class Jvp2XrScenarioTest : public Jvp2XrServerFixture {
protected:
    template <typename T>
    void Bind(const char* name, T& variable) {
        ASSERT_EQ(m_server->SetParamAddress(name, &variable, sizeof variable), S_OK) << name;
    }
    // One table command; the response code, or -1 when the device did not answer (a refusal
    // leaves the server's error status in the block, with the device's code in its word).
    int Send(int command) {
        CmdCtrlBlock block(1, 0);
        EXPECT_EQ(m_server->HartCmd(command, &block), S_OK) << command;
        const int code = (block.m_RspWord >> 8) & 0xFF;
        return block.m_Status == 1 || code != 0 ? code : -1;
    }
    // Runs 190 with the bound test values and waits (fake time) until 251 reports it done.
    void RunTest(std::uint8_t test, std::uint8_t speed, float start, float end, std::uint16_t param,
                 std::uint8_t segment = 0) {
        m_diag = {test, speed, start, end, param, segment};
        ASSERT_EQ(Send(190), 0);
        for (int poll = 0; poll < 60; ++poll) {
            m_clock.Advance(std::chrono::seconds{1});
            ASSERT_EQ(Send(251), 0);
            if (m_busy == 0) {
                return;
            }
        }
        FAIL() << "the test never ended";
    }
    // A device in manual mode with the test and recording values bound.
    void StartForTests() {
        kv::hartsim::Jvp2XrOptions options;
        options.mode = 1;
        StartWith(options);
        BindDiag();
    }
    void BindDiag() {
        Bind("DiagTest", m_diag.test);
        Bind("Speed", m_diag.speed);
        Bind("StartPos", m_diag.start);
        Bind("EndPos", m_diag.end);
        Bind("Param", m_diag.param);
        Bind("Param2", m_diag.segment);
        Bind("Param3", m_diag.fine);
        Bind("BusyFlag", m_busy);
        Bind("PercentComplete", m_percent);
        Bind("Samples", m_samples);
        Bind("Data11", m_block);
        Bind("BufferID", m_bufferId);
        Bind("BuffReadTag", m_readTag);
        Bind("BuffReadLength", m_readLength);
        Bind("BuffData", m_buffer);
    }
    // The recording through 193 blocks, as the program's older firmware reads it.
    std::vector<std::int16_t> ReadBlocks() {
        std::vector<std::int16_t> words;
        for (int read = 0; read < 400; ++read) {
            EXPECT_EQ(Send(193), 0);
            if (m_samples == 0) {
                break;
            }
            words.insert(words.end(), m_block.begin(), m_block.begin() + m_samples);
        }
        return words;
    }
    // The recording through the diagnostic buffer (176), 16 words a read by tag.
    std::vector<std::int16_t> ReadBuffer() {
        std::vector<std::int16_t> words;
        m_bufferId = 0;
        for (m_readTag = 1; m_readTag < 200; ++m_readTag) {
            const std::uint8_t tag = m_readTag;
            EXPECT_EQ(Send(176), 0);
            EXPECT_EQ(m_readTag, tag);
            words.insert(words.end(), m_buffer.begin(), m_buffer.begin() + m_readLength);
            if (m_readLength < m_buffer.size()) {
                break;
            }
        }
        return words;
    }

    struct Diag {
        std::uint8_t test = 0;
        std::uint8_t speed = 0;
        float start = 0.0F;
        float end = 0.0F;
        std::uint16_t param = 0;
        std::uint8_t segment = 0;
        float fine = 0.0F;
    };
    Diag m_diag;
    std::uint8_t m_busy = 0;
    std::uint8_t m_percent = 0;
    std::uint8_t m_samples = 0;
    std::array<std::int16_t, 11> m_block{};
    std::uint8_t m_bufferId = 0;
    std::uint8_t m_readTag = 0;
    std::uint8_t m_readLength = 0;
    std::array<std::int16_t, 16> m_buffer{};
};

// While the device bursts command 1 every half second, the program's exchanges still get their
// replies, also one whose request was lost; 109 off ends the bursts.
TEST_F(Jvp2XrScenarioTest, BurstsGoOutBetweenTheExchangesUntil109StopsThem) {
    kv::hartsim::Jvp2XrOptions options;
    options.bursting = true;
    StartWith(options);
    std::atomic<int> bursts{0};
    m_line.SetLogSink([this, &bursts](const kv::hartsim::FrameLogEntry& entry) {
        Record(entry);
        if (entry.direction == kv::hartsim::Direction::Sent &&
            entry.note.find("burst") != std::string::npos) {
            ++bursts;
        }
    });
    std::uint8_t command = 1;
    std::uint8_t mode = 1;
    float position = -1.0F;
    std::uint8_t units = 0;
    Bind("BurstCmd", command);
    Bind("BurstMode", mode);
    Bind("Pos", position);
    Bind("PosUnits", units);
    ASSERT_EQ(Send(108), 0);
    ASSERT_EQ(Send(109), 0);
    ASSERT_TRUE(Eventually([&] { return bursts.load() >= 3; }));
    m_line.ScriptFaults(0, {Fault{FaultKind::NoReply}});
    for (int read = 0; read < 5; ++read) {
        position = -1.0F;
        ASSERT_EQ(Send(1), 0) << "read " << read;
        EXPECT_NEAR(position, 50.0F, 1.0F);
        EXPECT_EQ(units, 57);
    }
    mode = 0;
    ASSERT_EQ(Send(109), 0);
    const int after = bursts.load();
    m_clock.Advance(std::chrono::seconds{3});
    ASSERT_EQ(Send(1), 0);
    EXPECT_LE(bursts.load(), after + 1);  // one may have been on its way
    m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) { Record(entry); });
}

struct CharacterizationCase {
    const char* name;
    std::uint8_t flags2;
    float position;
};

class Jvp2XrCharacterizationTest : public Jvp2XrScenarioTest,
                                   public ::testing::WithParamInterface<CharacterizationCase> {};

// 165 written in setup mode picks the curve; in normal mode at 16 mA (75 % of the signal) the
// valve settles where the curve puts it.
TEST_P(Jvp2XrCharacterizationTest, TheValveSettlesWhereTheCurvePutsTheSignal) {
    const CharacterizationCase& c = GetParam();
    kv::hartsim::Jvp2XrOptions options;
    options.mode = 0;
    options.signalMa = 16.0F;
    StartWith(options);
    std::array<std::uint8_t, 4> flags{0x02, c.flags2, 0, 0};
    float shutoff = 1.0F;
    float low = 0.0F;
    float high = 100.0F;
    std::uint8_t bumpless = 10;
    std::uint8_t stroke = 0;
    std::uint8_t units = 6;
    std::uint8_t language = 0;
    const std::array<const char*, 4> names{"ConfigFlags1", "ConfigFlags2", "ConfigFlags3",
                                           "ConfigFlags4"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        Bind(names[i], flags[i]);
    }
    Bind("TightShutoff", shutoff);
    Bind("LowPositionLimit", low);
    Bind("HighPositionLimit", high);
    Bind("BumplessSpeed", bumpless);
    Bind("StrokeSpeed", stroke);
    Bind("PresUnits", units);
    Bind("Language", language);
    ASSERT_EQ(Send(165), 0);
    std::uint8_t writeMode = 3;
    float position = -1.0F;
    Bind("WriteMode", writeMode);
    Bind("Pos", position);
    ASSERT_EQ(Send(135), 0);
    m_clock.Advance(std::chrono::seconds{8});
    ASSERT_EQ(Send(1), 0);
    EXPECT_NEAR(position, c.position, 0.2F);
}

INSTANTIATE_TEST_SUITE_P(Curves, Jvp2XrCharacterizationTest,
                         ::testing::Values(CharacterizationCase{"Linear", 0x00, 75.0F},
                                           CharacterizationCase{"EqualPercent50", 0x20, 36.33F},
                                           CharacterizationCase{"QuickOpen", 0x30, 96.61F}),
                         [](const auto& info) { return std::string(info.param.name); });

// A step test (DiagTest 3) reads back alike through 193 and through the buffer, in the step
// layout the program converts; a buffer read whose reply was lost is asked again by its tag and
// nothing is missing.
TEST_F(Jvp2XrScenarioTest, AStepTestReadsBackInTheStepLayout) {
    StartForTests();
    RunTest(3, 5, 30.0F, 60.0F, 8);
    const auto blocks = ReadBlocks();
    ASSERT_EQ(blocks.size(), 44u);
    EXPECT_NEAR(blocks[0], 30 * kv::hartsim::jvp2xr::kRawPerPercent, 1);
    EXPECT_NEAR(blocks[1], 60 * kv::hartsim::jvp2xr::kRawPerPercent, 1);
    EXPECT_EQ(blocks[2], 5);           // seconds
    EXPECT_EQ(blocks[3], 40);          // samples
    EXPECT_EQ(blocks[12], blocks[0]);  // the ninth sample is still before the step
    EXPECT_NEAR(blocks.back(), blocks[1], 20);
    m_line.ScriptFaults(0, {Fault{}, Fault{FaultKind::NoReply}, Fault{FaultKind::CutShort}});
    EXPECT_EQ(ReadBuffer(), blocks);
}

// The JMZ test (DiagTest 5) is read twice, one segment after the other: both reads get the
// whole recording of pairs, out to the end position and back.
TEST_F(Jvp2XrScenarioTest, TheJmzRecordingReadsWholeTwice) {
    StartForTests();
    RunTest(5, 0, 20.0F, 60.0F, 10);
    const auto first = ReadBlocks();
    ASSERT_GT(first.size(), 10u);
    EXPECT_EQ(first[1], 5);
    EXPECT_EQ(static_cast<std::size_t>(first[0]), (first.size() - 2) / 2);
    const auto most = *std::max_element(first.begin() + 2, first.end());
    EXPECT_NEAR(most, 60 * kv::hartsim::jvp2xr::kRawPerPercent, 2);
    EXPECT_EQ(ReadBlocks(), first);
}

// The extended signature's segments 2 and 3 stroke between the two positions at the speed of
// Speed / 4 %/s, 10 pairs a second.
TEST_F(Jvp2XrScenarioTest, ExtendedSignatureSegmentsStrokeBetweenThePositions) {
    StartForTests();
    for (const std::uint8_t segment : {2, 3}) {
        SCOPED_TRACE(segment);
        RunTest(2, 40, 25.0F, 75.0F, 10, segment);  // 10 %/s: 5 s, 51 pairs
        const auto words = ReadBuffer();
        ASSERT_EQ(words.size(), 2u + 2 * 51);
        EXPECT_EQ(words[0], 51);
        EXPECT_EQ(words[1], 2);
        const float first = static_cast<float>(words[2] / kv::hartsim::jvp2xr::kRawPerPercent);
        const float last =
            static_cast<float>(words[words.size() - 2] / kv::hartsim::jvp2xr::kRawPerPercent);
        EXPECT_NEAR(first, segment == 2 ? 25.0F : 75.0F, 0.01F);
        EXPECT_NEAR(last, segment == 2 ? 75.0F : 25.0F, 0.01F);
    }
}

// The standard signature (DiagTest 1) becomes the current curve of 192; 184 keeps it as the
// baseline.
TEST_F(Jvp2XrScenarioTest, TheStandardSignatureReadsThrough192AndIsKeptBy184) {
    StartForTests();
    std::uint8_t curve = 0;
    std::array<std::uint8_t, 18> signature{};
    std::uint16_t lower = 0;
    std::uint16_t upper = 0;
    Bind("Curve", curve);
    Bind("SignatureIn", signature);
    Bind("LowerSpringRangeScaled", lower);
    Bind("UpperSpringRangeScaled", upper);
    RunTest(1, 40, 0.0F, 0.0F, 0);
    ASSERT_EQ(Send(192), 0);
    const auto current = signature;
    EXPECT_EQ(lower, 1500);
    EXPECT_EQ(upper, 4500);
    EXPECT_EQ(m_diag.speed, 40);
    for (std::size_t i = 1; i < 9; ++i) {
        EXPECT_GT(current[i], current[i - 1]);
        EXPECT_GT(current[i], current[9 + i]);
    }
    curve = 2;
    ASSERT_EQ(Send(192), 0);
    EXPECT_EQ(signature, (std::array<std::uint8_t, 18>{}));
    ASSERT_EQ(Send(184), 0);
    ASSERT_EQ(Send(192), 0);
    EXPECT_EQ(signature, current);
}

struct ZeroCase {
    const char* name;
    bool airOn;
    int code;
    bool runs;
};

class Jvp2XrZeroTest : public Jvp2XrScenarioTest, public ::testing::WithParamInterface<ZeroCase> {};

// A pressure zero with the air on is refused in the reply to 185 itself: no calibration starts,
// and 201 shows the pressures the program then lists as out of range.
TEST_P(Jvp2XrZeroTest, APressureZeroWithAirOnFailsAtOnce) {
    const ZeroCase& c = GetParam();
    kv::hartsim::Jvp2XrOptions options;
    options.mode = 0;
    options.zeroFailsWithAir = c.airOn;
    StartWith(options);
    std::uint8_t sensor = 1;
    std::uint8_t type = 0;
    float value = 0.0F;
    std::uint8_t busy = 0;
    std::uint8_t percent = 0;
    float supply = 0.0F;
    Bind("Sensor", sensor);
    Bind("Type", type);
    Bind("CalValue", value);
    Bind("BusyFlag", busy);
    Bind("PercentComplete", percent);
    Bind("Pres3", supply);
    EXPECT_EQ(Send(185), c.code);
    ASSERT_EQ(Send(251), 0);
    EXPECT_EQ(busy != 0, c.runs);
    if (c.airOn) {
        ASSERT_EQ(Send(201), 0);
        EXPECT_GT(supply, 3.0F);  // outside the program's tolerance of 3 psi
    }
}

INSTANTIATE_TEST_SUITE_P(Air, Jvp2XrZeroTest,
                         ::testing::Values(ZeroCase{"Off", false, 0, true},
                                           ZeroCase{"On", true, 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace jvp2xr_scenario
}  // namespace kv::hartio::test
