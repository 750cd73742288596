// The simulated JVP II XR on a line of its own, on the fake clock: modes with settling and the
// bumpless transfer, the set point and its lag, procedures and their recordings, status bytes,
// write protection, the identity switch of 223, a new polling address, the memory records, and
// the codes of short requests and commands a row set lacks.

#include "Jvp2XrModel.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>

#include "Jvp2XrRecordings.h"
#include "KvMemoryLayout.h"
#include "TestBytes.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace jvp2xr_model_test {

using namespace std::chrono_literals;
using test::Bytes;
using test::ParsedReply;
using test::ParseReply;

// The short requests in the identity and polling address tests use this address. Everything sent
// through Ask uses the long address instead, so it does not depend on this value.
constexpr std::uint8_t kPolling = 3;

// Gives the most significant byte first, whatever the byte order of the host: 1.0F has the bits
// 0x3F800000 and becomes 3F 80 00 00.
Bytes FloatBytes(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}
// Reads n bytes as a big-endian number, so AB CD gives 0xABCD. The result holds at most four
// bytes. The at() calls throw when the reply is shorter than expected, so a short reply fails the
// test instead of reading past the end.
std::uint32_t Word(const Bytes& b, std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v = v << 8 | b.at(at + i);
    }
    return v;
}
float FloatAt(const Bytes& b, std::size_t at) {
    return std::bit_cast<float>(Word(b, at, 4));
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

class Jvp2XrModelTest : public ::testing::Test {
protected:
    // Call this before any other helper: until it runs there is no device on the line and
    // m_address is empty. The same options go into the device state and the model, so both
    // describe one device. The cold start flag is cleared so that a test can tell a cold start it
    // causes itself from the first one.
    void Start(Jvp2XrOptions options = {}) {
        DeviceState state = Jvp2XrDeviceState(options, kPolling);
        state.coldStart = false;
        m_line.AddDevice(state);
        m_model = Jvp2XrModel::Install(m_line, 0, options);
        Readdress();
    }
    // The long address follows the device's identity (223 changes it).
    void Readdress() {
        // Five bytes: the low six bits of the manufacturer with the top bit set, the device type,
        // then the 24-bit device id. A change of device type from 202 to 206 changes the second
        // byte, so requests to the old address would no longer match the device.
        m_line.EditDevice(0, [this](SimDevice& d) {
            const DeviceState& s = d.State();
            m_address = {static_cast<std::uint8_t>(0x80 | (s.manufacturerId & 0x3F)), s.deviceType,
                         static_cast<std::uint8_t>(s.deviceId >> 16),
                         static_cast<std::uint8_t>(s.deviceId >> 8),
                         static_cast<std::uint8_t>(s.deviceId)};
        });
    }
    // Sends a long-address request and parses whatever the line returns. Silence is recorded as a
    // failure and an empty default reply comes back, so a test that expects no answer has to call
    // Feed itself.
    ParsedReply Ask(std::uint8_t command, const Bytes& data = {}) {
        const auto reply = ParseReply(m_line.Feed(test::LongRequest(m_address, command, data)));
        EXPECT_TRUE(reply.has_value()) << "command " << int{command};
        return reply.value_or(ParsedReply{});
    }
    std::uint8_t Mode() { return Ask(249).data.at(0); }
    float Position() { return FloatAt(Ask(1).data, 1); }
    // A mode request is accepted at once but settles later, hence the two seconds before the
    // check. This does not suit a change that runs as a bumpless transfer, which takes longer. A
    // failed ASSERT leaves this helper but not the test that called it.
    void SetMode(std::uint8_t mode) {
        ASSERT_EQ(Ask(135, {mode}).responseCode, 0);
        m_clock.Advance(2s);
        ASSERT_EQ(Mode(), mode);
    }
    // 165 with ConfigFlags1 and the rest at plain values.
    Bytes Config(std::uint8_t flags1) {
        // The second byte is ConfigFlags2, which the follow test overwrites. The three floats set
        // the tight shutoff at 1 % and plain values of 0 and 100.
        return Join(
            {{flags1, 0, 0, 0}, FloatBytes(1), FloatBytes(0), FloatBytes(100), {10, 0, 6, 0}});
    }
    bool Busy() { return Ask(251).data.at(0) != 0; }

    // The order of these members matters: the clock must exist before the scope that refers to it,
    // and the line is built after both and destroyed before them, so it lives wholly under the
    // fake clock.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    LineSimulator m_line{LineOptions{5, 1}};
    // Kept so that a test can steer the model directly, as the broken-off segment test does; the
    // other tests work through requests on the line.
    std::shared_ptr<Jvp2XrModel> m_model;
    Bytes m_address;
};

TEST_F(Jvp2XrModelTest, AModeChangeTakesEffectAfterTheSettlingTime) {
    Start();
    ASSERT_EQ(Mode(), 3);
    ASSERT_EQ(Ask(135, {1}).responseCode, 0);
    // Response code 0 means only that the request was taken; the old mode is still reported until
    // the settling time has passed.
    EXPECT_EQ(Mode(), 3);
    m_clock.Advance(2s);
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(Ask(135, {2}).responseCode, kRcInvalidSelection);
}

TEST_F(Jvp2XrModelTest, BumplessTransferHoldsUntilTheTransferTimeAnd253EndsItInManual) {
    // Mode 0 is needed because 165 is refused outside setup mode. Bit 0x40 of ConfigFlags1 turns
    // the bumpless transfer on.
    Start({.mode = 0});
    ASSERT_EQ(Ask(165, Config(0x40)).responseCode, 0);
    // The completed pass leaves the device in mode 3, so each pass first goes back to mode 1 to
    // have a transfer to make.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "completed");
        SetMode(1);
        ASSERT_EQ(Ask(135, {3}).responseCode, 0);
        EXPECT_TRUE(Busy());
        // During the transfer the device is busy and still reports manual mode; the new mode
        // appears when the transfer completes.
        EXPECT_EQ(Mode(), 1);
        if (stop) {
            ASSERT_EQ(Ask(253).responseCode, 0);
            EXPECT_FALSE(Busy());
            EXPECT_EQ(Mode(), 1);
        } else {
            m_clock.Advance(6s);
            EXPECT_FALSE(Busy());
            EXPECT_EQ(Mode(), 3);
        }
    }
}

TEST_F(Jvp2XrModelTest, ASetpointMovesThePositionWithALag) {
    // A 4 mA signal would mean 0 % in normal mode, so a start at 50 % shows that manual mode does
    // not follow the loop.
    Start({.signalMa = 4.0F, .mode = 1});
    ASSERT_NEAR(Position(), 50.0F, 0.01F);
    ASSERT_EQ(Ask(155, Join({{1}, FloatBytes(80.0F)})).responseCode, 0);
    m_clock.Advance(500ms);
    // Half a second is one time constant of the lag: 50 + 30 * (1 - 0.368) gives about 68.96 %.
    // After five more seconds the remaining distance is far below the tolerance.
    EXPECT_NEAR(Position(), 50.0F + 30.0F * (1.0F - std::exp(-1.0F)), 0.5F);
    m_clock.Advance(5s);
    EXPECT_NEAR(Position(), 80.0F, 0.1F);
    // Selector 1 takes its target from the float, while selector 2 closes the valve, here with a
    // float of zero. Selector 9 below is refused.
    ASSERT_EQ(Ask(155, {2, 0, 0, 0, 0}).responseCode, 0);  // closed
    m_clock.Advance(5s);
    EXPECT_NEAR(Position(), 0.0F, 0.1F);
    EXPECT_EQ(Ask(155, {9, 0, 0, 0, 0}).responseCode, kRcInvalidSelection);
}

// One configuration and loop signal with the position in percent it must lead to. An empty custom
// curve means that 172 is not sent at all.
struct FollowCase {
    const char* name;
    std::uint8_t flags1;
    std::uint8_t flags2;
    float signalMa;
    float position;
    Bytes custom = {};  // 172 before 165 when given
};

class Jvp2XrFollowTest : public Jvp2XrModelTest,
                         public ::testing::WithParamInterface<FollowCase> {};

// Configured in setup mode (tight shutoff at 1 %), then normal mode with the given loop signal.
TEST_P(Jvp2XrFollowTest, InNormalModeThePositionFollowsTheLoopSignal) {
    const FollowCase& c = GetParam();
    Start({.signalMa = c.signalMa, .mode = 0});
    // The curve is written while the device is still in setup mode, before 165 selects the
    // characterization that uses it.
    if (!c.custom.empty()) {
        ASSERT_EQ(Ask(172, c.custom).responseCode, 0);
    }
    Bytes config = Config(c.flags1);
    config[1] = c.flags2;
    ASSERT_EQ(Ask(165, config).responseCode, 0);
    // Leaving setup mode makes the position follow the loop; the five seconds after it let the lag
    // die out before the position is compared.
    SetMode(3);
    m_clock.Advance(5s);
    EXPECT_NEAR(Position(), c.position, 0.1F);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Jvp2XrFollowTest,
    ::testing::Values(FollowCase{"AirToOpen", 0x02, 0, 16.0F, 75.0F},
                      FollowCase{"AirToClose", 0x00, 0, 16.0F, 25.0F},
                      FollowCase{"TightShutoff", 0x02, 0x80, 4.1F, 0.0F},
                      FollowCase{"NoTightShutoff", 0x02, 0, 4.1F, 0.625F},
                      // Characterizations (ConfigFlags2 bits 4-6) at a
                      // signal of 75 %.
                      FollowCase{"EqualPercent30", 0x02, 0x10, 16.0F, 40.76F},
                      FollowCase{"QuickOpen", 0x02, 0x30, 16.0F, 96.61F},
                      FollowCase{"Parabolic", 0x02, 0x50, 16.0F, 56.25F},
                      FollowCase{"EqualPercentAirToClose", 0x00, 0x10, 8.0F, 40.76F},
                      FollowCase{"Custom", 0x02, 0x40, 16.0F, 62.40F,
                                 Join({{0, 0, 128, 64}, Bytes(16, 255)})},
                      FollowCase{"CustomWithoutEndPoint", 0x02, 0x40, 16.0F, 75.0F,
                                 Join({{0, 0, 128, 64}, Bytes(16, 0)})},
                      FollowCase{"UnknownCodeIsLinear", 0x02, 0x70, 16.0F, 75.0F}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2XrModelTest, FindStopsRunsOnTheClockAndStoresNewStops) {
    Start({.mode = 0});
    // Bytes 8 and 9 of the 141 reply are taken before the run, because the test checks that they
    // change and not which value they get.
    const std::uint32_t before = Word(Ask(141).data, 8, 2);
    ASSERT_EQ(Ask(180).responseCode, 0);
    EXPECT_TRUE(Busy());
    // The second byte of 251 must stay below 100 while the procedure is still running.
    EXPECT_LT(Ask(251).data.at(1), 100);
    m_clock.Advance(13s);
    EXPECT_FALSE(Busy());
    EXPECT_NE(Word(Ask(141).data, 8, 2), before);
}

// The outcome the model is told to produce and what must then be visible: whether the reply to 216
// changes, whether the fault bit is set, and the word expected in Beta.
struct AutoTuneCase {
    const char* name;
    Jvp2XrOptions::AutoTune outcome;
    bool pidChanges;
    bool faultBit;
    std::uint16_t beta;
};

class Jvp2XrAutoTuneTest : public Jvp2XrModelTest,
                           public ::testing::WithParamInterface<AutoTuneCase> {};

TEST_P(Jvp2XrAutoTuneTest, TheOutcomeShowsInThePidOrTheFaultBytes) {
    const AutoTuneCase& c = GetParam();
    // The code 7 is passed in every case, yet it must appear in Beta only for the ResultCode
    // outcome; the other two expect 0 there.
    Start({.autoTune = c.outcome, .autoTuneCode = 7, .mode = 0});
    const Bytes pidBefore = Ask(216).data;
    ASSERT_EQ(
        Ask(189, Join({FloatBytes(30), {2, 1, 0, 0}, FloatBytes(0), FloatBytes(0)})).responseCode,
        0);
    // The tuning takes its time from the fake clock, and 21 seconds outlast it.
    m_clock.Advance(21s);
    ASSERT_FALSE(Busy());
    const Bytes pid = Ask(216).data;
    // The whole reply is compared, Beta included, so a result code of 7 in place of 0 already
    // counts as a change.
    EXPECT_EQ(pid != pidBefore, c.pidChanges);
    EXPECT_EQ(Word(pid, 8, 2), c.beta);
    EXPECT_EQ((Ask(136).data.at(1) & 0x04) != 0, c.faultBit);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Jvp2XrAutoTuneTest,
    ::testing::Values(AutoTuneCase{"Succeeds", Jvp2XrOptions::AutoTune::Succeed, true, false, 0},
                      AutoTuneCase{"Fails", Jvp2XrOptions::AutoTune::Fail, false, true, 0},
                      AutoTuneCase{"ResultCode", Jvp2XrOptions::AutoTune::ResultCode, true, false,
                                   7}),
    [](const auto& info) { return std::string(info.param.name); });

// A tuning stopped by 253 leaves the code it holds in Beta while it runs; P keeps its value.
TEST_F(Jvp2XrModelTest, AnAutotuneStoppedBy253LeavesItsRunningCodeInBeta) {
    Start({.mode = 0});
    const Bytes before = Ask(216).data;
    ASSERT_EQ(
        Ask(189, Join({FloatBytes(30), {2, 1, 0, 0}, FloatBytes(0), FloatBytes(0)})).responseCode,
        0);
    m_clock.Advance(5s);
    // The tuning must still be running here, otherwise 253 would have nothing to stop and the test
    // would check a finished run.
    ASSERT_TRUE(Busy());
    ASSERT_EQ(Ask(253).responseCode, 0);
    EXPECT_FALSE(Busy());
    // More time than a full tuning needs passes after the stop, which shows that the stopped run
    // does not complete later and overwrite the values.
    m_clock.Advance(21s);
    const Bytes after = Ask(216).data;
    EXPECT_EQ(Word(after, 8, 2), 99U);
    EXPECT_EQ(Word(after, 0, 2), Word(before, 0, 2));
}

// 190: DiagTest, Speed, StartPos, EndPos, Param, Param2, Param3.
Bytes RunDiag(std::uint8_t test, std::uint8_t speed, float start, float end, std::uint16_t param,
              std::uint8_t param2 = 0) {
    return Join({{test, speed},
                 FloatBytes(start),
                 FloatBytes(end),
                 {static_cast<std::uint8_t>(param >> 8), static_cast<std::uint8_t>(param), param2},
                 FloatBytes(0)});
}

// The recording through 193 blocks until a block of no words.
std::vector<std::int16_t> ReadBlocks(const std::function<ParsedReply()>& ask) {
    std::vector<std::int16_t> words;
    // The limit keeps the test from looping forever if the device never sends an empty block.
    for (int read = 0; read < 200; ++read) {
        const ParsedReply r = ask();
        EXPECT_EQ(r.data.size(), 24u);
        // A reply has 24 bytes: the count, one byte not used here, and room for 11 words. Words
        // beyond the count are ignored.
        const std::size_t count = r.data.at(0);
        if (count == 0) {
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            words.push_back(static_cast<std::int16_t>(Word(r.data, 2 + 2 * i, 2)));
        }
    }
    return words;
}

TEST_F(Jvp2XrModelTest, AStepTestReadsBackAlikeThrough193AndThroughTheBuffer) {
    Start({.mode = 1});
    // 20 % to 80 % in 6 s at 10 samples a second.
    ASSERT_EQ(Ask(190, RunDiag(3, 6, 20, 80, 10)).responseCode, 0);
    EXPECT_TRUE(Busy());
    EXPECT_EQ(Ask(193).data.at(0), 0);  // nothing while it runs
    m_clock.Advance(8s);
    ASSERT_FALSE(Busy());
    const auto blocks = ReadBlocks([this] { return Ask(193); });
    // Four header words and 60 samples, from 6 s at 10 samples a second.
    ASSERT_EQ(blocks.size(), 64u);
    // A raw value of 16384 stands for 100 %, so 20 % is about 3277 and 80 % about 13107.
    EXPECT_NEAR(blocks[0], 20 * 163.84, 1);  // raw start and end
    EXPECT_NEAR(blocks[1], 80 * 163.84, 1);
    EXPECT_EQ(blocks[2], 6);   // recording time (s)
    EXPECT_EQ(blocks[3], 60);  // samples
    // Words 4 to 12 are the first nine samples, all taken before the position begins to move.
    for (std::size_t i = 4; i < 13; ++i) {
        EXPECT_EQ(blocks[i], blocks[0]) << "before the step, sample " << i - 4;
    }
    EXPECT_GT(blocks[14], blocks[13]);
    EXPECT_NEAR(blocks.back(), blocks[1], 20);  // settles at the end
    // Starts at 5 so that the first comparison is between two samples and not with the header word
    // before them.
    for (std::size_t i = 5; i < blocks.size(); ++i) {
        EXPECT_GE(blocks[i], blocks[i - 1]);
    }
    // After the block of no words the recording reads again from its start.
    EXPECT_EQ(ReadBlocks([this] { return Ask(193); }), blocks);
    std::vector<std::int16_t> buffer;
    // The tag is echoed in the reply and selects the block. 64 words fill four blocks of 16, so
    // the fifth comes back empty and ends the loop.
    for (std::uint8_t tag = 1; tag < 50; ++tag) {
        const ParsedReply r = Ask(176, {0, tag});
        // One byte of tag, one of count and 16 words make 34 bytes.
        ASSERT_EQ(r.data.size(), 34u);
        EXPECT_EQ(r.data[0], tag);
        const std::size_t count = r.data[1];
        for (std::size_t i = 0; i < count; ++i) {
            buffer.push_back(static_cast<std::int16_t>(Word(r.data, 2 + 2 * i, 2)));
        }
        if (count < 16) {
            break;
        }
    }
    EXPECT_EQ(buffer, blocks);
    ASSERT_EQ(Ask(176, {128, 0}).responseCode, 0);  // clears
    // Even the first block is empty after the clearing request, where it was full before.
    EXPECT_EQ(Ask(176, {0, 1}).data.at(1), 0);
}

// A diagnostic request with the path its recording must take: where it begins, where it ends and
// whether it reverses on the way.
struct RecordingCase {
    const char* name;
    Bytes request;               // 190
    std::int16_t firstPosition;  // % of the first pair
    std::int16_t lastPosition;   // % of the last pair
    bool outAndBack;             // the position turns round half way
};

class Jvp2XrRecordingTest : public Jvp2XrModelTest,
                            public ::testing::WithParamInterface<RecordingCase> {};

// Signatures and the JMZ test record (position, pressure) pairs after two header words: the
// pair count and the test.
TEST_P(Jvp2XrRecordingTest, PairsFollowTheTestsPath) {
    const RecordingCase& c = GetParam();
    Start({.mode = 1});
    ASSERT_EQ(Ask(190, c.request).responseCode, 0);
    // Long enough for every procedure in the list to finish, so the recording can be read.
    m_clock.Advance(16s);
    ASSERT_FALSE(Busy());
    const auto words = ReadBlocks([this] { return Ask(193); });
    ASSERT_GT(words.size(), 6u);
    EXPECT_EQ(words[1], c.request[0]);
    // The count in the first word must match what was read: the words without the two header
    // words, two to a pair.
    ASSERT_EQ(static_cast<std::size_t>(words[0]), (words.size() - 2) / 2);
    // Positions are stored raw, so they are rounded to whole percent. The position of pair k is at
    // word 2 + 2k and its pressure at 3 + 2k.
    const auto percent = [&](std::size_t pair) {
        return static_cast<int>(std::lround(words.at(2 + 2 * pair) / jvp2xr::kRawPerPercent));
    };
    const std::size_t pairs = static_cast<std::size_t>(words[0]);
    EXPECT_EQ(percent(0), c.firstPosition);
    EXPECT_EQ(percent(pairs - 1), c.lastPosition);
    int turns = 0;
    int direction = 0;
    for (std::size_t i = 1; i < pairs; ++i) {
        // The position of pair i less that of the pair before it, which lies two words earlier.
        const int step = words[2 + 2 * i] - words[2 * i];
        const int now = step > 0 ? 1 : step < 0 ? -1 : 0;
        turns += now != 0 && direction != 0 && now != direction ? 1 : 0;
        // Equal neighbouring positions leave the direction as it was, so a pause on the way, such
        // as at the turning point, does not count as a turn of its own.
        direction = now != 0 ? now : direction;
    }
    EXPECT_EQ(turns, c.outAndBack ? 1 : 0);
    for (std::size_t i = 0; i < pairs; ++i) {
        EXPECT_GT(words[3 + 2 * i], 0) << "pressure of pair " << i;
    }
}

// The standard signature covers 0 to 100 % although its request gives 0 for both ends. For the
// extended signature the last argument picks the segment: with the same 20 and 80 in the request,
// 2 runs upwards and 3 runs back down.
INSTANTIATE_TEST_SUITE_P(
    Tests, Jvp2XrRecordingTest,
    ::testing::Values(
        RecordingCase{"StandardSignature", RunDiag(1, 40, 0, 0, 0), 0, 100, false},
        RecordingCase{"ExtendedSegmentOut", RunDiag(2, 80, 20, 80, 10, 2), 20, 80, false},
        RecordingCase{"ExtendedSegmentBack", RunDiag(2, 80, 20, 80, 10, 3), 80, 20, false},
        RecordingCase{"Jmz", RunDiag(5, 0, 30, 70, 10), 30, 30, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2XrModelTest, TheExtendedSignatureOpensAboveTheClosingPressure) {
    Start({.mode = 1});
    std::array<std::vector<std::int16_t>, 2> sweeps;
    for (std::uint8_t segment = 2; segment <= 3; ++segment) {
        ASSERT_EQ(Ask(190, RunDiag(2, 80, 20, 80, 10, segment)).responseCode, 0);
        m_clock.Advance(16s);
        // Each sweep is read out before the next request starts a new recording.
        sweeps.at(segment - 2) = ReadBlocks([this] { return Ask(193); });
    }
    // The same position half way, reached opening and closing: friction between them.
    const auto& out = sweeps[0];
    const auto& back = sweeps[1];
    ASSERT_EQ(out.size(), back.size());
    ASSERT_GT(out.size(), 6u);
    const auto pairs = static_cast<std::size_t>(out[0]);
    // The sweeps run in opposite directions, so pair k going out matches pair (pairs - 1 - k)
    // coming back. With 100 pairs, pair 50 is compared with pair 49. The positions must be equal
    // first, or the pressure difference would include some travel.
    const std::size_t opening = 2 + 2 * (pairs / 2);
    const std::size_t closing = 2 + 2 * (pairs - 1 - pairs / 2);
    ASSERT_EQ(out.at(opening), back.at(closing));
    EXPECT_NEAR(out.at(opening + 1) - back.at(closing + 1), 1.5 * jvp2xr::kCountsPerPsi, 1);
}

// A segment told to break off fails at the first status read (48) the master makes while it
// runs, or at its end when none came: FaultCode2 bit 4, the device idle, nothing recorded. The
// segment before it runs as usual.
TEST_F(Jvp2XrModelTest, ABrokenOffSegmentFailsAtTheFirstStatusReadOrAtItsEnd) {
    Start({.mode = 1});
    // The argument is the segment number, the one that Param2 carries in the request. Segment 2
    // below therefore completes even though 48 is read during its run.
    m_model->BreakOffDiagnostics(3);
    const auto failed = [this] { return (Ask(136).data.at(1) & 0x10) != 0; };
    ASSERT_EQ(Ask(190, RunDiag(2, 80, 20, 80, 10, 2)).responseCode, 0);
    ASSERT_EQ(Ask(48).responseCode, 0);
    EXPECT_TRUE(Busy());
    EXPECT_FALSE(failed());
    m_clock.Advance(16s);
    EXPECT_FALSE(Busy());
    EXPECT_FALSE(ReadBlocks([this] { return Ask(193); }).empty());

    for (const bool statusRead : {true, false}) {
        SCOPED_TRACE(statusRead ? "status read while it runs" : "no status read");
        // Clears the fault left by the previous pass, so that the bit seen later comes from this
        // run.
        ASSERT_EQ(Ask(138, {1}).responseCode, 0);
        ASSERT_EQ(Ask(190, RunDiag(2, 80, 80, 20, 10, 3)).responseCode, 0);
        EXPECT_TRUE(Busy());
        if (statusRead) {
            m_clock.Advance(1s);
            ASSERT_EQ(Ask(48).responseCode, 0);
        } else {
            // This reads 136 while the segment runs, and the segment goes on: reading the fault
            // bytes does not count as the status read that breaks it off.
            EXPECT_FALSE(failed());
            m_clock.Advance(16s);
        }
        EXPECT_TRUE(failed());
        EXPECT_FALSE(Busy());
        // Nothing may come back at all, not even the recording of the segment that completed
        // earlier.
        EXPECT_TRUE(ReadBlocks([this] { return Ask(193); }).empty());
    }
}

TEST_F(Jvp2XrModelTest, TheJmzRecordingReadsTwice) {
    Start({.mode = 1});
    ASSERT_EQ(Ask(190, RunDiag(5, 0, 30, 70, 10)).responseCode, 0);
    m_clock.Advance(16s);
    const auto first = ReadBlocks([this] { return Ask(193); });
    // More than the two header words, so the second read is compared with real pairs and not with
    // an empty recording.
    ASSERT_GT(first.size(), 2u);
    EXPECT_EQ(ReadBlocks([this] { return Ask(193); }), first);
}

TEST_F(Jvp2XrModelTest, ADiagTestOtherThan1235IsRefused) {
    Start({.mode = 1});
    // The tests above start 1, 2, 3 and 5; these values lie around and between them. A refusal
    // must also leave the device idle.
    for (const std::uint8_t test : {0, 4, 6}) {
        EXPECT_EQ(Ask(190, RunDiag(test, 10, 0, 100, 10)).responseCode, kRcInvalidSelection)
            << int{test};
        EXPECT_FALSE(Busy());
    }
}

TEST_F(Jvp2XrModelTest, TheStandardSignatureIsTheCurrentCurveAnd184KeepsIt) {
    Start({.mode = 1});
    // Nothing taken yet: every curve reads zeros.
    for (std::uint8_t curve = 0; curve < 3; ++curve) {
        // Curve 0 is the current one and 1 and 2 are the stored ones.
        EXPECT_EQ(Ask(192, {curve}).data, Bytes(23, 0)) << int{curve};
    }
    ASSERT_EQ(Ask(190, RunDiag(1, 12, 0, 0, 0)).responseCode, 0);
    m_clock.Advance(16s);
    const Bytes current = Ask(192, {0}).data;
    // Nine opening points, nine closing points, two words and the speed byte make 23 bytes.
    ASSERT_EQ(current.size(), 23u);  // SignatureIn, two spring ranges, speed
    for (std::size_t i = 1; i < 9; ++i) {
        EXPECT_GT(current[i], current[i - 1]) << "opening pressure rises, point " << i;
        EXPECT_GT(current[9 + i], current[9 + i - 1]) << "closing pressure rises, point " << i;
    }
    for (std::size_t i = 0; i < 9; ++i) {
        // 1.5 psi of friction over a 12 psi spring range: 32 256ths between the directions.
        EXPECT_NEAR(current[i] - current[9 + i], 32, 1) << "point " << i;
    }
    // Friction of 1.5 psi is split evenly: 0.75 psi is added when opening, giving 1.95 / 12 * 256,
    // about 41.6. Closing subtracts it, giving about 9.6, which leaves the 32 checked above.
    EXPECT_NEAR(current[0], (1.2 + 0.75) / 12 * 256, 1);  // 10 %: 1.2 psi up the spring range
    EXPECT_EQ(Word(current, 18, 2), 1500u);               // 6 psi in counts of 0.004 psi
    // 4500 counts of 0.004 psi are 18 psi, so the range from 6 to 18 psi has the 12 psi width used
    // above.
    EXPECT_EQ(Word(current, 20, 2), 4500u);
    EXPECT_EQ(current[22], 12);  // the speed code it was taken at
    EXPECT_EQ(Ask(192, {1}).data, Bytes(23, 0));
    // Copies the current curve into slot 1 and leaves slot 2 at zeros. There is no slot 3.
    ASSERT_EQ(Ask(184, {1}).responseCode, 0);
    EXPECT_EQ(Ask(192, {1}).data, current);
    EXPECT_EQ(Ask(192, {2}).data, Bytes(23, 0));
    EXPECT_EQ(Ask(184, {3}).responseCode, kRcInvalidSelection);
}

TEST_F(Jvp2XrModelTest, ContinuousDiagnosticsCountUntil140) {
    Start({.mode = 1});
    ASSERT_EQ(Ask(155, Join({{1}, FloatBytes(100.0F)})).responseCode, 0);
    m_clock.Advance(10s);
    Ask(1);
    ASSERT_EQ(Ask(155, Join({{1}, FloatBytes(0.0F)})).responseCode, 0);
    m_clock.Advance(10s);
    const Bytes counters = Ask(139).data;
    ASSERT_EQ(counters.size(), 20u);  // Travel, TimeClosed, TimeOpen, TimeNear, Cycles
    // The position starts at 50 %, so going to 100 % and then to 0 % adds up to 50 + 100 = 150 %
    // of travel. There is one reversal on the way, hence one cycle.
    EXPECT_NEAR(Word(counters, 0, 4), 150u, 1u);
    EXPECT_GT(Word(counters, 4, 4), 5u);
    EXPECT_GT(Word(counters, 8, 4), 5u);
    EXPECT_EQ(Word(counters, 16, 4), 1u);
    ASSERT_EQ(Ask(140).responseCode, 0);
    EXPECT_EQ(Ask(139).data, Bytes(20, 0));
}

TEST_F(Jvp2XrModelTest, ClearFaultsClearsCurrentOrAllBytes) {
    Start({.faults = {0x10, 0x20, 0, 0, 0, 0x01}});
    const Bytes all = Ask(136).data;
    ASSERT_EQ(all.size(), 12u);
    // The first six bytes are the current faults and the last six a second record of them, which
    // outlives a clearing of the current ones.
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 6), (Bytes{0x10, 0x20, 0, 0, 0, 0x01}));
    // Selector 0 clears the current bytes and keeps the record; selector 1 clears both.
    ASSERT_EQ(Ask(138, {0}).responseCode, 0);
    const Bytes current = Ask(136).data;
    EXPECT_EQ(Bytes(current.begin(), current.begin() + 6), Bytes(6, 0));
    EXPECT_EQ(Bytes(current.begin() + 6, current.end()), (Bytes{0x10, 0x20, 0, 0, 0, 0x01}));
    ASSERT_EQ(Ask(138, {1}).responseCode, 0);
    EXPECT_EQ(Ask(136).data, Bytes(12, 0));
}

TEST_F(Jvp2XrModelTest, WritesNeedSetupModeAndAreRefusedUnderWriteProtection) {
    Start();
    // The device starts in mode 3, where configuration writes are refused with 16.
    EXPECT_EQ(Ask(165, Config(0)).responseCode, 16);
    SetMode(0);
    EXPECT_EQ(Ask(165, Config(0x01)).responseCode, 0);
    EXPECT_EQ(Ask(210).data.at(0), 0x01);
    // Set directly in the device state while in setup mode, so the refusal that follows comes from
    // the protection and not from the mode.
    m_line.EditDevice(0, [](SimDevice& d) { d.State().writeProtected = true; });
    EXPECT_EQ(Ask(165, Config(0x02)).responseCode, kRcWriteProtected);
    // The value written before the protection is still there, so the refused request changed
    // nothing.
    EXPECT_EQ(Ask(210).data.at(0), 0x01);
    EXPECT_EQ(Ask(15).data.at(15), 1);  // WriteProtect
}

// The device type and revision to start with, the argument of 223 (0 selects HART 6, 1 selects
// HART 5), and the identity expected afterwards.
struct IdentityCase {
    const char* name;
    std::uint8_t revision;
    std::uint8_t deviceType;
    std::uint8_t hartRevision;
    std::uint8_t wantType;
    std::uint8_t wantRevision;
};

class Jvp2XrIdentityTest : public Jvp2XrModelTest,
                           public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(Jvp2XrIdentityTest, Command223SwitchesTheIdentityAfterItsReply) {
    const IdentityCase& c = GetParam();
    Start({.deviceType = c.deviceType, .universalRevision = c.revision});
    // The reply still comes at the old long address, because the switch follows it.
    const ParsedReply reply = Ask(223, {c.hartRevision});
    ASSERT_EQ(reply.responseCode, 0);
    EXPECT_EQ(reply.data, Bytes{c.hartRevision});
    const ParsedReply identity =
        ParseReply(m_line.Feed(test::ShortRequest(kPolling, 0))).value_or(ParsedReply{});
    ASSERT_GE(identity.data.size(), 12u);
    EXPECT_EQ(identity.data[2], c.wantType);
    EXPECT_EQ(identity.data[4], c.wantRevision);
    // The type may have changed from 202 to 206, and with it the long address, so it is rebuilt
    // before Ask is used again.
    Readdress();
    // The rows follow: 20 exists only at revision 6.
    EXPECT_EQ(Ask(20).responseCode, c.wantRevision >= 6 ? 0 : kRcNotImplemented);
}

INSTANTIATE_TEST_SUITE_P(Switches, Jvp2XrIdentityTest,
                         ::testing::Values(IdentityCase{"Hart6ToHart5", 6, 202, 1, 202, 5},
                                           IdentityCase{"Hart5ToHart6", 5, 202, 0, 206, 6},
                                           IdentityCase{"Hart6Stays", 6, 202, 0, 202, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2XrModelTest, Command42AnswersBeforeTheColdStart) {
    Start();
    constexpr std::uint8_t kColdStart = 0x20;
    const ParsedReply reset = Ask(42);
    ASSERT_EQ(reset.responseCode, 0);
    // The reply to the reset itself must not carry the flag; the next reply does. This relies on
    // Start having cleared the flag of the first start.
    EXPECT_EQ(reset.status & kColdStart, 0);
    EXPECT_EQ(Ask(249).status & kColdStart, kColdStart);
}

TEST_F(Jvp2XrModelTest, Command6MovesTheDevice) {
    Start();
    ASSERT_EQ(Ask(6, {7, 1}).responseCode, 0);
    // Feed is called directly because silence at the old address is the expected result, which Ask
    // would report as a failure.
    EXPECT_FALSE(ParseReply(m_line.Feed(test::ShortRequest(kPolling, 0))).has_value());
    const auto moved = ParseReply(m_line.Feed(test::ShortRequest(7, 0)));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->data.at(1), 101);
}

struct RefusalCase {
    const char* name;
    std::uint8_t revision;
    std::uint8_t command;
    Bytes data;
    std::uint8_t code;
};

class Jvp2XrRefusalTest : public Jvp2XrModelTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Jvp2XrRefusalTest, AnswersWithTheCode) {
    const RefusalCase& c = GetParam();
    // Setup mode keeps the refusal for the wrong mode from hiding the code under test, as it would
    // for the short write of 165.
    Start({.universalRevision = c.revision, .mode = 0});
    EXPECT_EQ(Ask(c.command, c.data).responseCode, c.code);
}

// The last case asks for address 0x1FFF, which is 8191, the last byte of the 8192-byte image, so a
// block read from there would run past the end.
INSTANTIATE_TEST_SUITE_P(
    Codes, Jvp2XrRefusalTest,
    ::testing::Values(RefusalCase{"ShortWrite", 6, 165, {0, 0, 0}, kRcTooFewDataBytes},
                      RefusalCase{"ShortMemoryRead", 6, 129, {0}, kRcTooFewDataBytes},
                      RefusalCase{"UnknownCommand", 6, 250, {}, kRcNotImplemented},
                      RefusalCase{"LongTagAtRevision5", 5, 20, {}, kRcNotImplemented},
                      RefusalCase{"RangeWriteAtRevision5", 5, 235, {}, kRcNotImplemented},
                      RefusalCase{
                          "MemoryOutsideTheImage", 6, 129, {0x1F, 0xFF, 130}, kRcInvalidSelection}),
    [](const auto& info) { return std::string(info.param.name); });

// The options of one variant, the first four bytes its memory must hold, and whether all its
// records are expected to check.
struct MemoryCase {
    const char* name;
    Jvp2XrOptions options;
    std::array<std::uint8_t, 4> layoutRecord;  // version and tag, little-endian
    bool checks;
};

class Jvp2XrMemoryTest : public Jvp2XrModelTest,
                         public ::testing::WithParamInterface<MemoryCase> {};

// The whole memory read through 129: the layout record names the firmware's layout (or the
// one asked for), and every record of that layout and its mirror check, unless the device
// reports a checksum error, which also shows in FaultCode4 bit 0.
TEST_P(Jvp2XrMemoryTest, TheRecordsOfTheLayoutReadBackAndCheck) {
    const MemoryCase& c = GetParam();
    Start(c.options);
    Bytes image;
    // 372 reads of 22 bytes cover 8184 bytes. The last eight do not fill a block, so they are not
    // read and the resize below fills them with zeros.
    for (std::uint16_t address = 0; address + 22 <= 8192; address += 22) {
        const ParsedReply r = Ask(129, {static_cast<std::uint8_t>(address >> 8),
                                        static_cast<std::uint8_t>(address), 130});
        ASSERT_EQ(r.responseCode, 0);
        ASSERT_EQ(r.data.size(), 24u);
        // The reply begins with the address it was read from, followed by the 22 bytes of memory.
        ASSERT_EQ(Word(r.data, 0, 2), address);
        image.insert(image.end(), r.data.begin() + 2, r.data.end());
    }
    image.resize(8192, 0);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 4),
              Bytes(c.layoutRecord.begin(), c.layoutRecord.end()));
    // The layout record itself checks in every variant, even in the one with a checksum error
    // elsewhere in the image.
    EXPECT_TRUE(kvmemory::RecordChecks(image, {0, 6}));
    EXPECT_EQ(kvmemory::ImageChecks(image), c.checks);
    EXPECT_EQ((Ask(136).data.at(3) & 0x01) != 0, !c.checks);
}

// The firmware decides the version in the record: 3.1.3 gives 3, 3.1.5 gives 5, 3.2.3 gives 6 and
// 4.1.1 gives 9, while the default options give 7. A layout asked for by name also changes the
// tag.
INSTANTIATE_TEST_SUITE_P(
    Variants, Jvp2XrMemoryTest,
    ::testing::Values(MemoryCase{"Sound", {}, {7, 0, 'V', 'K'}, true},
                      MemoryCase{
                          "ChecksumError", {.memoryChecksumError = true}, {7, 0, 'V', 'K'}, false},
                      MemoryCase{"Firmware30103", {.firmware = {3, 1, 3}}, {3, 0, 'V', 'K'}, true},
                      MemoryCase{"Firmware30105", {.firmware = {3, 1, 5}}, {5, 0, 'V', 'K'}, true},
                      MemoryCase{"Firmware30203", {.firmware = {3, 2, 3}}, {6, 0, 'V', 'K'}, true},
                      MemoryCase{"Firmware40101", {.firmware = {4, 1, 1}}, {9, 0, 'V', 'K'}, true},
                      MemoryCase{"LayoutJm4",
                                 {.memoryLayout = kvmemory::Layout{kvmemory::Family::Jm, 4}},
                                 {4, 0, 'M', 'J'},
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BurstCase {
    const char* name;
    bool bursting;
    bool burstsAfter109;
};

class Jvp2XrBurstTest : public Jvp2XrModelTest, public ::testing::WithParamInterface<BurstCase> {};

// 108/109 always store what 105 reads back; only the bursting key makes the line carry bursts.
TEST_P(Jvp2XrBurstTest, Command109StartsBurstsOnlyWithTheKey) {
    const BurstCase& c = GetParam();
    Start({.bursting = c.bursting});
    // No bursts come before 109 turns them on, with or without the key.
    EXPECT_TRUE(m_line.Tick().empty());
    ASSERT_EQ(Ask(108, {3}).responseCode, 0);
    ASSERT_EQ(Ask(109, {1}).responseCode, 0);
    const Bytes config = Ask(105).data;
    ASSERT_EQ(config.size(), 6u);
    EXPECT_EQ(config[0], 1);  // BurstMode
    EXPECT_EQ(config[1], 3);  // BurstCmd
    m_clock.Advance(1s);
    const auto burst = ParseReply(m_line.Tick());
    ASSERT_EQ(burst.has_value(), c.burstsAfter109);
    if (burst) {
        EXPECT_EQ(burst->command, 3);
        // In a reply to 3 the first variable follows four bytes of loop current and one unit code,
        // hence offset 5; in a reply to 1 it follows the unit code alone.
        EXPECT_NEAR(FloatAt(burst->data, 5), Position(), 0.5F);  // the position, as 3 reads it
    }
    ASSERT_EQ(Ask(109, {0}).responseCode, 0);
    m_clock.Advance(1s);
    EXPECT_TRUE(m_line.Tick().empty());
    // Without the key the value is simply stored, so even 9 is accepted; with it the command must
    // be one the device can burst.
    EXPECT_EQ(Ask(108, {9}).responseCode, c.bursting ? kRcInvalidSelection : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Jvp2XrBurstTest,
                         ::testing::Values(BurstCase{"StoredOnly", false, false},
                                           BurstCase{"Bursting", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2XrModelTest, GuardedMemoryTakesWritesOnlyAfterTheGuard) {
    Start({.guardedMemory = true});
    // Address 0x0200, the block code, a length of 2 and the two data bytes, filled with zeros to
    // the fixed 24 bytes of the request.
    const Bytes write = Join({{0x02, 0x00, 130, 2, 0xAB, 0xCD}, Bytes(18, 0)});
    // Sent before the guard to show the refusal; the identical request succeeds once the guard has
    // been written.
    EXPECT_EQ(Ask(130, write).responseCode, 16);
    Bytes guard{0x00, 0x00, 128, 8, 'K', 'V', 'G', 'U', 'A', 'R', 'D', '1'};
    guard.resize(24, 0);
    ASSERT_EQ(Ask(130, guard).responseCode, 0);
    ASSERT_EQ(Ask(130, write).responseCode, 0);
    // Offset 2 skips the echoed address, so this compares the two bytes just written.
    EXPECT_EQ(Word(Ask(129, {0x02, 0x00, 130}).data, 2, 2), 0xABCDu);
}

}  // namespace jvp2xr_model_test
}  // namespace kv::hartsim
