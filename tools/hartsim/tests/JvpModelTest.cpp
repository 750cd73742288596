// The simulated JVP on a line of its own, on the fake clock: identity and keys, modes with
// settling and the bumpless transfer, set points and their lag, characterization, procedures
// that answer busy to the mode commands while they run and leave their recordings in the data
// buffer, the signature stores and their guard, status bytes, the process controller, and the
// line's fault injection on the buffer reads.

#include "JvpModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DeviceModels.h"
#include "PositionerLineTest.h"
#include "TestBytes.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace jvp_model_test {

using namespace std::chrono_literals;
using test::Bytes;
using test::ParsedReply;
using test::ParseReply;

constexpr std::uint8_t kJvpPolling = 5;
constexpr std::uint8_t kJvpRcMode = 16;
constexpr std::uint16_t kBuffer = 0x400;

// The configuration of 165 with the flag bytes given.
Bytes JvpConfig(std::uint8_t flags1, std::uint8_t flags2) {
    return ByteWriter()
        .U8(flags1)
        .U8(flags2)
        .U8(0)
        .U8(0)
        .Float(2.0F)
        .Float(0.0F)
        .Float(100.0F)
        .U8(39)
        .U8(57)
        .U8(6)
        .U8(0)
        .Take();
}

Bytes JvpTest195(float start, float end, std::uint16_t speed, std::uint8_t param,
                 std::uint8_t type) {
    return ByteWriter().Float(start).Float(end).U16(speed).U8(param).U8(type).Take();
}

class JvpModelTest : public test::PositionerLineTest<JvpModel> {
protected:
    JvpModelTest() : PositionerLineTest({0x80 | (101 & 0x3F), 200, 0x00, 0xC8, 0x01}) {}
    void Start(JvpOptions options = {}) {
        StartPositioner(JvpDeviceState(options, kJvpPolling), options);
    }
    // The runner's busy probe: the manual-mode command.
    bool Busy() { return Code(135) == kRcBusy; }
    Bytes Block(std::uint16_t n) {
        const ParsedReply r = Ask(252, ByteWriter().U16(kBuffer + 24 * n).Take());
        EXPECT_EQ(r.responseCode, 0);
        return r.data;
    }
};

TEST_F(JvpModelTest, IdentityCarriesTheHardwareRevisionInBits3To7) {
    Start({.firmware = {11, 2, 1}});
    const Bytes id = Ask(0).data;
    ASSERT_EQ(id.size(), 12u);
    EXPECT_EQ(id[1], 101);
    EXPECT_EQ(id[2], 200);
    EXPECT_EQ(id[5], 2);        // TXRev
    EXPECT_EQ(id[6], 1);        // SWRev
    EXPECT_EQ(id[7] >> 3, 11);  // HWRev bits 3..7
    EXPECT_TRUE(ParseReply(m_line->Feed(test::ShortRequest(kJvpPolling, 0))).has_value());
}

TEST_F(JvpModelTest, ModesFollowTheirCommandsAfterSettling) {
    Start();
    EXPECT_EQ(Mode(), JvpModel::kOperating);
    ASSERT_EQ(Code(135), 0);
    EXPECT_EQ(Mode(), JvpModel::kOperating);  // still settling
    m_clock.Advance(1500ms);
    EXPECT_EQ(Mode(), JvpModel::kManual);
    Enter(150, JvpModel::kConfigure);
    Enter(151, JvpModel::kCalibrate);
    Enter(152, JvpModel::kDiagnostic);
    Enter(153, JvpModel::kOperating);
}

TEST_F(JvpModelTest, Mode8RefusesModesSetPointsAndWrites) {
    Start({.deviceFailure = true});
    EXPECT_EQ(Mode(), JvpModel::kFailure);
    EXPECT_EQ(Code(135), kJvpRcMode);
    EXPECT_EQ(Code(156, ByteWriter().Float(50.0F).Take()), kJvpRcMode);
    EXPECT_EQ(Code(165, JvpConfig(0, 0)), kJvpRcMode);
    EXPECT_EQ(Code(177, Bytes(8, 0)), kJvpRcMode);
    EXPECT_EQ(Code(138), 0);  // clearing the faults is allowed in mode 8
}

struct JvpWriteCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t command;
    Bytes data;
    std::uint8_t code;
};

class JvpWriteModeTest : public JvpModelTest, public ::testing::WithParamInterface<JvpWriteCase> {};

// Configuration writes need a mode other than operating, the controller's tuning does not; 138
// only operating, manual or 8.
TEST_P(JvpWriteModeTest, WritesNeedTheirMode) {
    const JvpWriteCase& c = GetParam();
    Start({.mode = c.mode});
    EXPECT_EQ(Code(c.command, c.data), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, JvpWriteModeTest,
    ::testing::Values(
        JvpWriteCase{"ConfigOperating", 3, 165, JvpConfig(0, 0), kJvpRcMode},
        JvpWriteCase{"ConfigConfigure", 5, 165, JvpConfig(0, 0), 0},
        JvpWriteCase{"ScaleOperating", 3, 182, Bytes(16, 0), kJvpRcMode},
        JvpWriteCase{"ScaleCalibrate", 6, 182, Bytes(16, 0), 0},
        JvpWriteCase{"TagOperating", 3, 18,
                     Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 100},
                     kJvpRcMode},
        JvpWriteCase{"TagManual", 4, 18,
                     Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 100}, 0},
        JvpWriteCase{"ControllerPidOperating", 3, 174, Bytes(10, 0), 0},
        JvpWriteCase{"RatioOperating", 3, 177, Bytes(8, 0), 0},
        JvpWriteCase{"ControllerConfigOperating", 3, 179, Bytes(8, 0), kJvpRcMode},
        JvpWriteCase{"ClearConfigure", 5, 138, {}, kJvpRcMode},
        JvpWriteCase{"ClearManual", 4, 138, {}, 0}, JvpWriteCase{"ClearOperating", 3, 138, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JvpModelTest, BumplessTransferEndsInOperatingOr253EndsItInManual) {
    Start({.mode = JvpModel::kConfigure});
    ASSERT_EQ(Code(165, JvpConfig(0x40, 0)), 0);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "completed");
        Enter(135, JvpModel::kManual);
        ASSERT_EQ(Code(153), 0);
        EXPECT_TRUE(Busy());
        EXPECT_EQ(Mode(), JvpModel::kManual);
        if (stop) {
            ASSERT_EQ(Code(253), 0);
            EXPECT_EQ(Mode(), JvpModel::kManual);
        } else {
            m_clock.Advance(6s);
            EXPECT_EQ(Mode(), JvpModel::kOperating);
        }
    }
}

TEST_F(JvpModelTest, ASetPointIsReachedWithAFirstOrderLag) {
    Start({.signalMa = 4.0F});  // operating at 4 mA: closed
    m_clock.Advance(10s);
    EXPECT_NEAR(Position(), 0.0F, 0.01F);
    EXPECT_EQ(Code(155, ByteWriter().Float(12.0F).Take()), kJvpRcMode);  // not while operating
    Enter(135, JvpModel::kManual);
    ASSERT_EQ(Code(155, ByteWriter().Float(12.0F).Take()), 0);
    m_clock.Advance(500ms);  // one time constant
    EXPECT_NEAR(Position(), 50.0F * (1.0F - std::exp(-1.0F)), 0.5F);
    m_clock.Advance(5s);
    EXPECT_NEAR(Position(), 50.0F, 0.1F);
    // 2 and 3 agree with 1; 141 carries the raw position.
    const Bytes all = Ask(3).data;
    ByteReader in(all);
    EXPECT_EQ(in.Float(), 4.0F);  // Sig: the loop signal
    in.U8();
    EXPECT_NEAR(in.Float(), 50.0F, 0.1F);  // Pos
    EXPECT_EQ(in.U8(), 6);                 // PresUnits3: psi
    EXPECT_EQ(in.Float(), 30.0F);          // Pres
    const Bytes current = Ask(2).data;
    EXPECT_EQ(ByteReader(current).Float(), 4.0F);
    const Bytes raw = Ask(141).data;
    ASSERT_EQ(raw.size(), 20u);
    EXPECT_EQ(raw[8] << 8 | raw[9], 800 + 30 * 50);
}

// 137 shows the limit switches, 139 counts travel, time at the stops and reversals; 140 resets.
TEST_F(JvpModelTest, LimitSwitchesAndContinuousDiagnostics) {
    Start({.mode = JvpModel::kManual});
    ASSERT_EQ(Code(158), 0);
    m_clock.Advance(10s);
    EXPECT_EQ(Ask(137).data, Bytes{0x02});  // open
    ASSERT_EQ(Code(157), 0);
    m_clock.Advance(10s);
    EXPECT_EQ(Ask(137).data, Bytes{0x01});  // closed
    const Bytes counters = Ask(139).data;
    ASSERT_EQ(counters.size(), 15u);
    ByteReader in(counters);
    const auto u24 = [&] { return in.U8() << 16 | in.U8() << 8 | in.U8(); };
    EXPECT_NEAR(u24(), 150, 1);  // travel: 50 % up, 100 % down
    EXPECT_GE(u24(), 5);         // seconds closed
    EXPECT_GE(u24(), 5);         // seconds open
    u24();                       // seconds near closed
    EXPECT_EQ(u24(), 1);         // one reversal
    ASSERT_EQ(Code(140), 0);
    EXPECT_EQ(Ask(139).data, Bytes(15, 0));
}

struct JvpCurveCase {
    const char* name;
    std::uint8_t flags1;
    std::uint8_t code;
    float signalMa;
    float percent;
};

class JvpCurveTest : public JvpModelTest, public ::testing::WithParamInterface<JvpCurveCase> {};

// In operating mode the signal goes through air action and the selected curve; the custom one
// is (51, 102) then the end (255, 255): 51/256 in gives 102/256 out.
TEST_P(JvpCurveTest, TheSignalIsCharacterized) {
    const JvpCurveCase& c = GetParam();
    Start({.signalMa = c.signalMa, .mode = JvpModel::kConfigure});
    ASSERT_EQ(Code(165, JvpConfig(c.flags1, static_cast<std::uint8_t>(c.code << 4))), 0);
    Bytes custom(20, 0);
    custom[0] = 51;
    custom[1] = 102;
    custom[2] = 255;
    custom[3] = 255;
    ASSERT_EQ(Code(172, custom), 0);
    Enter(153, JvpModel::kOperating);
    m_clock.Advance(10s);
    EXPECT_NEAR(Position(), c.percent, 0.05F);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, JvpCurveTest,
    ::testing::Values(JvpCurveCase{"Linear", 0, 0, 12.0F, 50.0F},
                      JvpCurveCase{"AirToClose", 2, 0, 8.0F, 75.0F},
                      JvpCurveCase{"Curve1", 0, 1, 12.0F, (26.0F + 8.0F * 11.0F / 15.0F) / 2.56F},
                      JvpCurveCase{"Curve3", 0, 3, 12.0F, (222.0F + 4.0F * 8.0F / 15.0F) / 2.56F},
                      JvpCurveCase{"Custom", 0, 4, 7.1875F, 102.0F / 2.56F},
                      JvpCurveCase{"UnknownIsLinear", 0, 6, 12.0F, 50.0F}),
    [](const auto& info) { return std::string(info.param.name); });

struct JvpFindStopsCase {
    const char* name;
    bool fails;
    std::uint8_t fault2;
};

class JvpFindStopsTest : public JvpModelTest,
                         public ::testing::WithParamInterface<JvpFindStopsCase> {};

// A procedure answers the runner's probe with busy for its time, a normal answer after; a
// failed find stops leaves FaultCode2 bit 0x80.
TEST_P(JvpFindStopsTest, BusyMeanwhileThenTheOutcome) {
    const JvpFindStopsCase& c = GetParam();
    Start({.findStopsFails = c.fails, .mode = JvpModel::kCalibrate});
    ASSERT_EQ(Code(180, ByteWriter().Float(100.0F).U16(0).Float(0.0F).Take()), 0);
    for (const std::uint8_t probe : {135, 151, 152}) {
        EXPECT_EQ(Code(probe), kRcBusy) << int{probe};
    }
    m_clock.Advance(11s);
    EXPECT_TRUE(Busy());
    m_clock.Advance(2s);
    EXPECT_FALSE(Busy());
    EXPECT_EQ(Ask(136).data.at(1), c.fault2);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, JvpFindStopsTest,
                         ::testing::Values(JvpFindStopsCase{"Succeeds", false, 0x00},
                                           JvpFindStopsCase{"Fails", true, 0x80}),
                         [](const auto& info) { return std::string(info.param.name); });

class JvpAutoTuneTest : public JvpModelTest, public ::testing::WithParamInterface<std::uint8_t> {};

// The result code comes back in Damping; only a success changes the gains, and it leaves the
// check step 50 to 55 % over 6 s in the buffer.
TEST_P(JvpAutoTuneTest, ResultCodeInDamping) {
    const std::uint8_t code = GetParam();
    Start({.autoTuneCode = code, .mode = JvpModel::kCalibrate});
    ASSERT_EQ(Code(189, ByteWriter().Float(0.0F).Float(30.0F).Take()), 0);
    EXPECT_TRUE(Busy());
    m_clock.Advance(21s);
    EXPECT_FALSE(Busy());
    const Bytes pid = Ask(216).data;
    ASSERT_EQ(pid.size(), 16u);
    EXPECT_EQ(pid[10] << 8 | pid[11], code);               // Damping
    EXPECT_EQ((pid[0] << 8 | pid[1]) == 3100, code == 0);  // P
    const Bytes head = Block(0);
    ByteReader in(head);
    const std::uint16_t raw0 = in.U16();
    const std::uint16_t raw1 = in.U16();
    EXPECT_EQ(raw0 != 0 && raw1 == raw0 + 150, code == 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, JvpAutoTuneTest, ::testing::Values(0, 45, 55, 66, 77),
                         [](const auto& info) { return "Code" + std::to_string(info.param); });

// The reader of the program: N = 10 x T samples after the two raw words, twelve words a block,
// (N - 1) div 12 + 1 blocks.
TEST_F(JvpModelTest, AStepTestReadsBackBlockByBlock) {
    Start({.mode = JvpModel::kDiagnostic});
    constexpr std::uint16_t kSeconds = 7;
    ASSERT_EQ(Code(195, JvpTest195(40, 50, kSeconds, 0, 1)), 0);
    EXPECT_TRUE(Busy());
    m_clock.Advance(std::chrono::seconds{kSeconds + 1});
    ASSERT_FALSE(Busy());
    const std::size_t samples = 10 * kSeconds;
    const std::size_t blocks = (samples - 1) / 12 + 1;
    std::vector<std::int16_t> words;
    for (std::uint16_t n = 0; n < blocks; ++n) {
        const Bytes block = Block(n);
        ASSERT_EQ(block.size(), 24u);
        ByteReader in(block);
        for (int i = 0; i < 12; ++i) {
            words.push_back(static_cast<std::int16_t>(in.U16()));
        }
    }
    ASSERT_GE(words.size(), samples + 2);  // every sample the reader wants is there
    const std::int16_t a = words[0];
    const std::int16_t b = words[1];
    ASSERT_NE(a, b);
    const auto percent = [&](std::int16_t w) { return 40.0 + (w - a) * 10.0 / (b - a); };
    EXPECT_NEAR(percent(words[2]), 40.0, 0.1);                                  // before the step
    EXPECT_NEAR(percent(words[2 + 8]), 40.0, 0.1);                              // 0.1 s before it
    EXPECT_NEAR(percent(words[2 + 9 + 8]), 50.0 - 10.0 * std::exp(-1.0), 0.2);  // 0.8 s after
    EXPECT_NEAR(percent(words[2 + samples - 1]), 50.0, 0.1);                    // settled
}

// Param 0 records the run from start to end, Param 1 the run back; the header carries slope,
// offset and the count of the words that follow.
TEST_F(JvpModelTest, AnExtendedSignatureReadsBackBlockByBlock) {
    Start({.mode = JvpModel::kDiagnostic});
    for (const std::uint8_t param : {0, 1}) {
        SCOPED_TRACE(int{param});
        ASSERT_EQ(Code(195, JvpTest195(10, 90, 5, param, 0)), 0);
        EXPECT_TRUE(Busy());
        m_clock.Advance(11s);
        ASSERT_FALSE(Busy());
        // The words as the reader takes them across the blocks.
        std::vector<std::uint8_t> bytes;
        for (std::uint16_t n = 0; n < 18; ++n) {
            const Bytes block = Block(n);
            bytes.insert(bytes.end(), block.begin(), block.end());
        }
        ByteReader in(bytes);
        const float slope = in.Float();
        const float offset = in.Float();
        const auto count = static_cast<std::int16_t>(in.U16());
        ASSERT_EQ(count, 200);
        std::vector<std::pair<double, double>> points;  // (position %, pressure)
        for (int i = 0; i < count / 2; ++i) {
            const auto a = static_cast<std::int16_t>(in.U16());
            const auto b = static_cast<std::int16_t>(in.U16());
            points.emplace_back(a * 100.0 / 16384.0, b * slope + offset);
        }
        const bool opening = param == 0;
        EXPECT_NEAR(points.front().first, opening ? 10.0 : 90.0, 0.01);
        EXPECT_NEAR(points.back().first, opening ? 90.0 : 10.0, 0.01);
        // Opening runs above the spring line by the friction, closing runs below it.
        EXPECT_NEAR(points.front().second, opening ? 6.0 + 1.2 + 1.5 : 6.0 + 10.8 - 1.5, 0.01);
    }
}

TEST_F(JvpModelTest, StandardSignatureAndItsStoresBehindTheGuard) {
    Start({.mode = JvpModel::kDiagnostic});
    ASSERT_EQ(Code(190, {0, 3}), 0);
    EXPECT_TRUE(Busy());
    m_clock.Advance(16s);
    EXPECT_FALSE(Busy());
    const Bytes diag = Ask(191).data;
    ASSERT_EQ(diag.size(), 24u);
    EXPECT_EQ(diag[20] << 8 | diag[21], 12);  // ResponseOpen
    const Bytes current = Ask(192).data;
    ASSERT_EQ(current.size(), 18u);
    // Nine points opening, then nine closing, in 256ths of the spring range 6..18 psi: both
    // strokes rise with the position, the opening one 3 psi (64 counts) above the closing one
    // where neither is held at an end; speed 3 adds 3 counts.
    const Bytes opening(current.begin(), current.begin() + 9);
    const Bytes closing(current.begin() + 9, current.end());
    EXPECT_TRUE(std::is_sorted(opening.begin(), opening.end()));
    EXPECT_TRUE(std::is_sorted(closing.begin(), closing.end()));
    EXPECT_EQ(opening[0], 61);  // 8.7 psi at 10 %
    EXPECT_EQ(closing[0], 0);   // 5.7 psi, below the range
    EXPECT_EQ(opening[4] - closing[4], 64);
    EXPECT_EQ(opening[8], 255);  // 18.3 psi, above it
    const Bytes factory = Ask(194).data;
    EXPECT_NE(Bytes(factory.begin(), factory.begin() + 18), current);
    // Without the guard 184 is refused and nothing is stored.
    EXPECT_EQ(Code(184, {0, 0}), kJvpRcMode);
    EXPECT_EQ(Ask(193).data, Bytes(23, 0));
    ASSERT_EQ(Code(184, ByteWriter().U16(kJvpSaveSignatureGuard).Take()), 0);
    const Bytes saved = Ask(193).data;
    ASSERT_EQ(saved.size(), 23u);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 18), current);
    EXPECT_EQ(saved[22], 3);  // the speed it was taken at
    // The spring range 6..18 psi in the 0.01 psi the JVP's program reads it in.
    const Bytes range(saved.begin() + 18, saved.begin() + 22);
    ByteReader words(range);
    EXPECT_EQ(words.U16(), 600);
    EXPECT_EQ(words.U16(), 1800);
    ASSERT_EQ(Code(184, ByteWriter().U16(kJvpFactorySignatureGuard).Take()), 0);
    EXPECT_EQ(Ask(194).data, saved);
}

TEST_F(JvpModelTest, StatusBytesAndTheirClearing) {
    Start({.faults = {0x01, 0x80, 0x04, 0x02}});
    EXPECT_EQ(Ask(136).data, (Bytes{0x01, 0x80, 0x04, 0x02}));
    EXPECT_EQ(Ask(48).data, (Bytes{0x01, 0x80, 0x04, 0x02}));
    ASSERT_EQ(Code(138), 0);
    EXPECT_EQ(Ask(136).data, Bytes(4, 0));
}

// With the controller on in operating mode the valve follows the controller's output and the
// simulated process follows the valve to the local set point; a PV outside the alarms shows in
// FaultCode1.
TEST_F(JvpModelTest, TheProcessValueFollowsTheValveWithTheControllerOn) {
    Start({.mode = JvpModel::kConfigure});
    ASSERT_EQ(Code(178, ByteWriter().U8(0x03).Float(0.0F).Float(70.0F).Take()), 0);
    ASSERT_EQ(Code(165, JvpConfig(0x20, 0)), 0);
    Enter(153, JvpModel::kOperating);
    m_clock.Advance(30s);
    EXPECT_NEAR(Position(), 70.0F, 0.5F);
    const Bytes all = Ask(3).data;
    ByteReader in(all);
    in.Bytes(4 + 1 + 4 + 1 + 4 + 1);
    EXPECT_NEAR(in.Float(), 70.0F, 0.5F);  // PV
    in.U8();
    EXPECT_EQ(in.Float(), 70.0F);  // SP
    EXPECT_EQ(Ask(136).data.at(0) & 0x06, 0);
    // A set point above the high alarm drives the PV there: the high-alarm bit.
    ASSERT_EQ(Code(135), 0);
    m_clock.Advance(1500ms);
    ASSERT_EQ(Code(178, ByteWriter().U8(0x03).Float(0.0F).Float(99.0F).Take()), 0);
    Enter(153, JvpModel::kOperating);
    m_clock.Advance(30s);
    EXPECT_EQ(Ask(136).data.at(0) & 0x06, 0x04);
}

// 141's CtrlOut is the controller's output as a signal in 16384ths of the signal span; a 178
// LocalPV or LocalSP of the bit pattern 0x7F000000 leaves the device's value (the program sends
// it with a change of CtrlMode alone), and SP stays the controller's in manual mode.
TEST_F(JvpModelTest, TheControllerOutputAndTheKeepPattern) {
    Start({.mode = JvpModel::kConfigure});
    ASSERT_EQ(Code(178, ByteWriter().U8(0x03).Float(0.0F).Float(70.0F).Take()), 0);
    ASSERT_EQ(Code(165, JvpConfig(0x20, 0)), 0);
    Enter(153, JvpModel::kOperating);
    m_clock.Advance(30s);
    const Bytes raw = Ask(141).data;
    ASSERT_EQ(raw.size(), 20u);
    EXPECT_NEAR(static_cast<std::int16_t>(raw[12] << 8 | raw[13]), 0.7 * 16384, 2.0);
    const Bytes keep{0x7F, 0x00, 0x00, 0x00};
    Bytes request{0x01};
    request.insert(request.end(), keep.begin(), keep.end());
    request.insert(request.end(), keep.begin(), keep.end());
    ASSERT_EQ(Code(178, request), 0);
    const Bytes local = Ask(220).data;
    ByteReader in(local);
    EXPECT_EQ(in.U8(), 0x01);
    EXPECT_EQ(in.Float(), 0.0F);   // LocalPV
    EXPECT_EQ(in.Float(), 70.0F);  // LocalSP
    Enter(135, JvpModel::kManual);
    const Bytes variables = Ask(3).data;
    ByteReader all(variables);
    all.Bytes(4 + 1 + 4 + 1 + 4 + 1 + 4 + 1);
    EXPECT_EQ(all.Float(), 50.0F);  // SP: the remote set point of the 12 mA signal
}

// The line's fault injection applies to the buffer reads as to every other command.
TEST_F(JvpModelTest, FaultInjectionReachesTheBufferRead) {
    Start();
    ExpectFaultsReachMemoryRead({0x04, 0x00});
}

struct JvpKeyCase {
    const char* spec;
    const char* error;  // empty: accepted
};

class JvpKeysTest : public ::testing::TestWithParam<JvpKeyCase> {};

TEST_P(JvpKeysTest, KeysAreTakenOrRefusedClearly) {
    ModelOptions model;
    EXPECT_EQ(ParseModel(GetParam().spec, kJvpPolling, model), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Specs, JvpKeysTest,
    ::testing::Values(JvpKeyCase{"jvp", ""},
                      JvpKeyCase{"jvp,hwrev=3,txrev=2,swrev=1,polling=5", ""},
                      JvpKeyCase{"jvp,controller=0,presunits=7,faults=00800000,tag=VALVE1", ""},
                      JvpKeyCase{"jvp,failure=1,findstops=fail,autotune=55,type=201", ""},
                      JvpKeyCase{"jvp,hwrev=32", "invalid hwrev (0-31) \"32\""},
                      JvpKeyCase{"jvp,autotune=12", "autotune must be 0, 45, 55, 66 or 77"},
                      JvpKeyCase{"jvp,findstops=maybe", "findstops must be ok or fail"},
                      JvpKeyCase{"jvp,controller=2", "controller must be 0 or 1"}));

TEST(JvpKeysUsageTest, TheHelpListsTheModelAndItsKeys) {
    const std::string usage = ModelUsageText();
    for (const char* key : {"jvp:", "hwrev", "controller", "presunits", "xmtr"}) {
        EXPECT_NE(usage.find(key), std::string::npos) << key;
    }
    ModelOptions model;
    EXPECT_NE(ParseModel("jvp,bogus=1", kJvpPolling, model), "");
    ASSERT_EQ(ParseModel("jvp,type=201", kJvpPolling, model), "");
    EXPECT_EQ(model.state.deviceType, 201);  // the identity the program must refuse
}

}  // namespace jvp_model_test
}  // namespace kv::hartsim
