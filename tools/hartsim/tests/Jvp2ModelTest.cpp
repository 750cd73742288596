// The simulated JVP2 on a line of its own, on the fake clock: identity and the rows each firmware
// has, modes with settling and the bumpless transfer, set points and their lag, configuration
// pairs and block parameters, procedures and their recordings in memory, status bytes, write
// protection, a new polling address, the memory areas and the pressure floats, and the keys.

#include "Jvp2Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "DeviceModels.h"
#include "Jvp2Settings.h"
#include "PositionerLineTest.h"
#include "TestBytes.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace jvp2_model_test {

using namespace std::chrono_literals;
using test::Bytes;
using test::ParsedReply;
using test::ParseReply;

constexpr std::uint8_t kPolling = 4;
constexpr std::uint8_t kRcMode = 16;

class Jvp2ModelTest : public test::PositionerLineTest<Jvp2Model> {
protected:
    Jvp2ModelTest() : PositionerLineTest({0x80 | (101 & 0x3F), 201, 0x00, 0xC9, 0x01}) {}
    // A line of its own with one JVP2 (a test may start several in turn).
    void Start(Jvp2Options options = {}) {
        StartPositioner(Jvp2DeviceState(options, kPolling), options);
    }
    bool Busy() { return Code(251) == kRcBusy; }
    // One 24-byte block of memory through 252.
    Bytes Block(std::uint16_t address) {
        const ParsedReply r = Ask(252, ByteWriter().U16(address).Take());
        EXPECT_EQ(r.responseCode, 0);
        return r.data;
    }
    static Bytes Config(std::uint8_t flags1, std::uint8_t flags2 = 0) {
        return ByteWriter()
            .U8(flags1)
            .U8(flags2)
            .U8(0)
            .U8(0)
            .Float(1.0F)
            .Float(0.0F)
            .Float(100.0F)
            .U8(10)
            .U8(39)
            .U8(57)
            .U8(6)
            .U8(0)
            .Take();
    }
};

TEST_F(Jvp2ModelTest, IdentityCarriesTheFirmwareWithTheHardwareRevisionInBits3To7) {
    Start({.firmware = {1, 2, 1}});
    const Bytes id = Ask(0).data;
    ASSERT_EQ(id.size(), 12u);
    EXPECT_EQ(id[1], 101);
    EXPECT_EQ(id[2], 201);
    EXPECT_EQ(id[4], 5);       // universal revision
    EXPECT_EQ(id[5], 2);       // TXRev
    EXPECT_EQ(id[6], 1);       // SWRev
    EXPECT_EQ(id[7] >> 3, 1);  // HWRev bits 3..7
}

struct Jvp2FirmwareCase {
    const char* name;
    const char* preset;
    std::uint8_t command;
    Bytes data;
    std::uint8_t code;
};

class Jvp2FirmwareRowsTest : public Jvp2ModelTest,
                             public ::testing::WithParamInterface<Jvp2FirmwareCase> {};

// The later rows and block parameters answer only on the firmware that has them; the old 190
// takes no speed while the new one needs it.
TEST_P(Jvp2FirmwareRowsTest, RowsFollowTheFirmware) {
    const Jvp2FirmwareCase& c = GetParam();
    ModelOptions model;
    ASSERT_EQ(ParseModel(std::string("jvp2,preset=") + c.preset, kPolling, model), "");
    Start(model.jvp2);
    EXPECT_EQ(Code(c.command, c.data), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, Jvp2FirmwareRowsTest,
    ::testing::Values(Jvp2FirmwareCase{"PressuresBefore121", "10200", 201, {}, 64},
                      Jvp2FirmwareCase{"PressuresFrom121", "10201", 201, {}, 0},
                      Jvp2FirmwareCase{"OptionsExBefore124", "10202", 202, {}, 64},
                      Jvp2FirmwareCase{"OptionsExFrom124", "10204", 202, {}, 0},
                      Jvp2FirmwareCase{"OldDiagTakesNoSpeed", "10105", 190, {}, 0},
                      Jvp2FirmwareCase{"NewDiagNeedsSpeed", "10201", 190, {}, 5},
                      Jvp2FirmwareCase{"ChecksumBlockBefore124", "10202", 128, {93, 2}, 2},
                      Jvp2FirmwareCase{"ChecksumBlockFrom124", "10204", 128, {93, 2}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2ModelTest, ModesChangeAfterTheSettlingTimeAndFailureRefusesThem) {
    Start();
    EXPECT_EQ(Mode(), Jvp2Model::kOperating);
    ASSERT_EQ(Code(135), 0);
    EXPECT_EQ(Mode(), Jvp2Model::kOperating);  // still settling
    m_clock.Advance(1500ms);
    EXPECT_EQ(Mode(), Jvp2Model::kManual);
    Enter(150, Jvp2Model::kSetup);
    Enter(153, Jvp2Model::kOperating);

    Start({.deviceFailure = true});
    EXPECT_EQ(Mode(), Jvp2Model::kFailure);
    EXPECT_EQ(Code(135), kRcMode);
}

TEST_F(Jvp2ModelTest, ConfigurationWritesNeedSetupModeAndReadBackInTheirPair) {
    Start();
    EXPECT_EQ(Code(165, Config(0x02)), kRcMode);
    Enter(150, Jvp2Model::kSetup);
    ASSERT_EQ(Code(165, Config(0x06)), 0);
    EXPECT_EQ(Ask(210).data, Config(0x06));
    const Bytes limits = ByteWriter().Float(4.0F).U16(100).U16(200).Float(2.0F).Take();
    ASSERT_EQ(Code(175, limits), 0);
    EXPECT_EQ(Ask(212).data, limits);
    const Bytes signal = ByteWriter().Float(4.5F).Float(19.5F).Take();
    ASSERT_EQ(Code(181, signal), 0);
    EXPECT_EQ(Ask(213).data, signal);
    // The open stop of 167 is the block parameter 19 "NVM167Data".
    ASSERT_EQ(Code(167, ByteWriter().Float(97.5F).Take()), 0);
    const Bytes block = Ask(128, {19, 4}).data;
    ASSERT_GE(block.size(), 4u);
    EXPECT_EQ(ByteReader(block).Float(), 97.5F);
    // 183 brings the factory values back.
    ASSERT_EQ(Code(183), 0);
    EXPECT_EQ(Ask(210).data, Config(0x02));
}

TEST_F(Jvp2ModelTest, WriteProtectionRefusesWritesButNotReads) {
    Start({.writeProtected = true, .mode = Jvp2Model::kSetup});
    EXPECT_EQ(Code(165, Config(0x02)), kRcWriteProtected);
    EXPECT_EQ(Code(129, {19, 0, 0, 0, 0}), kRcWriteProtected);
    EXPECT_EQ(Code(210), 0);
}

TEST_F(Jvp2ModelTest, BumplessTransferHoldsForTheTransferTimeAnd253EndsItInManual) {
    Start({.mode = Jvp2Model::kSetup});
    ASSERT_EQ(Code(165, Config(0x42)), 0);
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "completed");
        Enter(135, Jvp2Model::kManual);
        ASSERT_EQ(Code(153), 0);
        EXPECT_TRUE(Busy());
        EXPECT_EQ(Mode(), Jvp2Model::kManual);
        if (stop) {
            ASSERT_EQ(Code(253), 0);
            EXPECT_FALSE(Busy());
            EXPECT_EQ(Mode(), Jvp2Model::kManual);
        } else {
            m_clock.Advance(6s);
            EXPECT_FALSE(Busy());
            EXPECT_EQ(Mode(), Jvp2Model::kOperating);
        }
    }
}

TEST_F(Jvp2ModelTest, ASetPointIsReachedWithAFirstOrderLag) {
    Start({.signalMa = 4.0F});  // operating at 4 mA: closed
    m_clock.Advance(10s);
    EXPECT_NEAR(Position(), 0.0F, 0.01F);
    EXPECT_EQ(Code(155, ByteWriter().Float(12.0F).Take()), kRcMode);  // not while operating
    Enter(135, Jvp2Model::kManual);
    ASSERT_EQ(Code(155, ByteWriter().Float(12.0F).Take()), 0);
    m_clock.Advance(500ms);  // one time constant
    EXPECT_NEAR(Position(), 50.0F * (1.0F - std::exp(-1.0F)), 0.5F);
    m_clock.Advance(5s);
    EXPECT_NEAR(Position(), 50.0F, 0.1F);
    EXPECT_EQ(ByteReader(Ask(154).data).Float(), 50.0F);
    // 158 opens, 157 closes, 159 goes to the fail position (closed, air to open).
    for (const auto& [command, percent] : {std::pair{158, 100.0F}, {157, 0.0F}, {159, 0.0F}}) {
        ASSERT_EQ(Code(static_cast<std::uint8_t>(command)), 0);
        m_clock.Advance(10s);
        EXPECT_NEAR(Position(), percent, 0.1F) << command;
    }
}

struct Jvp2CurveCase {
    const char* name;
    std::uint8_t code;  // ConfigFlags2 bits 4-6
    float signalMa;
    float percent;
};

class Jvp2CurveTest : public Jvp2ModelTest, public ::testing::WithParamInterface<Jvp2CurveCase> {};

// In operating mode the loop signal goes through the characterization ConfigFlags2 selects; the
// custom curve is the Custom pairs (20 %, 40 %) and then (100 %, 100 %).
TEST_P(Jvp2CurveTest, TheSignalIsCharacterized) {
    const Jvp2CurveCase& c = GetParam();
    Start({.signalMa = c.signalMa, .mode = Jvp2Model::kSetup});
    ASSERT_EQ(Code(165, Config(0x02, static_cast<std::uint8_t>(c.code << 4))), 0);
    Bytes custom(20, 255);
    custom[0] = 51;
    custom[1] = 102;
    ASSERT_EQ(Code(172, custom), 0);
    Enter(153, Jvp2Model::kOperating);
    m_clock.Advance(10s);
    EXPECT_NEAR(Position(), c.percent, 0.05F);
}

INSTANTIATE_TEST_SUITE_P(Curves, Jvp2CurveTest,
                         ::testing::Values(Jvp2CurveCase{"Linear", 0, 12.0F, 50.0F},
                                           Jvp2CurveCase{"EqualPercentage30", 1, 12.0F, 15.44F},
                                           Jvp2CurveCase{"EqualPercentage50", 2, 12.0F, 12.39F},
                                           Jvp2CurveCase{"QuickOpening", 3, 12.0F, 87.61F},
                                           Jvp2CurveCase{"Custom", 4, 12.0F, 62.5F},
                                           Jvp2CurveCase{"CustomFirstPoint", 4, 7.2F, 40.0F},
                                           Jvp2CurveCase{"Parabolic", 5, 12.0F, 25.0F},
                                           Jvp2CurveCase{"UnknownCodeIsLinear", 6, 12.0F, 50.0F},
                                           Jvp2CurveCase{"EndsStayPut", 1, 20.0F, 100.0F}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Jvp2SwitchCase {
    const char* name;
    std::uint8_t type;  // function, bit 7 normally open
    float value;
    float position;
    std::uint8_t state;  // 1: the contact is closed
};

class Jvp2SwitchTest : public Jvp2ModelTest,
                       public ::testing::WithParamInterface<Jvp2SwitchCase> {};

// 134 sets the output switches; 137 reads their contacts as the position and mode make them.
TEST_P(Jvp2SwitchTest, TheContactFollowsThePosition) {
    const Jvp2SwitchCase& c = GetParam();
    Start({.mode = Jvp2Model::kSetup});
    const Bytes config = ByteWriter().U8(c.type).Float(c.value).U8(0).Float(0.0F).Take();
    ASSERT_EQ(Code(134, config), 0);
    ASSERT_EQ(Code(156, ByteWriter().Float(c.position).Take()), 0);
    m_clock.Advance(10s);
    const Bytes reply = Ask(137).data;
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 10), config);
    EXPECT_EQ(reply[10], c.state);
    EXPECT_EQ(reply[11], 1);  // function 0 never acts: normally closed stays closed
}

INSTANTIATE_TEST_SUITE_P(
    Switches, Jvp2SwitchTest,
    ::testing::Values(Jvp2SwitchCase{"LowLimitBelowOpens", 5, 30.0F, 20.0F, 0},
                      Jvp2SwitchCase{"LowLimitAboveStaysClosed", 5, 30.0F, 50.0F, 1},
                      Jvp2SwitchCase{"HighLimitAboveOpens", 6, 40.0F, 50.0F, 0},
                      Jvp2SwitchCase{"HighLimitNormallyOpenCloses", 0x86, 40.0F, 50.0F, 1},
                      Jvp2SwitchCase{"HighLimitNormallyOpenBelow", 0x86, 40.0F, 20.0F, 0},
                      Jvp2SwitchCase{"ManualOutsideManual", 7, 0.0F, 50.0F, 1},
                      Jvp2SwitchCase{"NormalPositionNormallyOpen", 0x80, 0.0F, 50.0F, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2ModelTest, TheManualSwitchActsInManualMode) {
    Start({.mode = Jvp2Model::kSetup});
    ASSERT_EQ(Code(134, ByteWriter().U8(7).Float(0.0F).U8(0x87).Float(0.0F).Take()), 0);
    Enter(135, Jvp2Model::kManual);
    const Bytes reply = Ask(137).data;
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[10], 0);  // normally closed: opened
    EXPECT_EQ(reply[11], 1);  // normally open: closed
}

TEST_F(Jvp2ModelTest, ThePressureReadsOnlyWithASensor) {
    for (const std::uint8_t sensors : {0x00, 0x01}) {
        Start({.optionConfig = sensors, .signalMa = 20.0F});
        m_clock.Advance(10s);
        const Bytes all = Ask(3).data;
        ByteReader in(all);
        in.Bytes(10);
        EXPECT_EQ(in.Float() > 0.0F, sensors != 0) << int{sensors};
        EXPECT_EQ(Ask(200).data, Bytes{sensors});
    }
}

struct Jvp2OutcomeCase {
    const char* name;
    Jvp2Options options;
    std::uint8_t command;
    Bytes data;
    std::chrono::seconds length;
    std::uint8_t fault4;  // FaultCode4 afterwards
};

class Jvp2ProcedureTest : public Jvp2ModelTest,
                          public ::testing::WithParamInterface<Jvp2OutcomeCase> {};

// A procedure keeps 251 busy for its time and then leaves its outcome in FaultCode4.
TEST_P(Jvp2ProcedureTest, BusyMeanwhileThenTheOutcome) {
    const Jvp2OutcomeCase& c = GetParam();
    Start(c.options);
    ASSERT_EQ(Code(c.command, c.data), 0);
    EXPECT_TRUE(Busy());
    m_clock.Advance(c.length - 1s);
    EXPECT_TRUE(Busy());
    m_clock.Advance(2s);
    EXPECT_FALSE(Busy());
    const Bytes status = Ask(136).data;
    ASSERT_EQ(status.size(), 8u);
    EXPECT_EQ(status[3], c.fault4);
    EXPECT_EQ(status[7], c.fault4);  // the history keeps it too
}

Bytes Jvp2Ext(float from, float to, std::uint16_t param, std::uint8_t type) {
    return ByteWriter().Float(from).Float(to).U16(param).U8(type).Take();
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Jvp2ProcedureTest,
    ::testing::Values(
        Jvp2OutcomeCase{"FindStops", {.mode = 5}, 180, {}, 12s, 0x00},
        Jvp2OutcomeCase{"FindStopsFails", {.findStopsFails = true, .mode = 5}, 180, {}, 12s, 0x01},
        Jvp2OutcomeCase{"Step", {}, 195, Jvp2Ext(40, 50, 10, 1), 10s, 0x00},
        Jvp2OutcomeCase{"Signature", {}, 195, Jvp2Ext(0, 100, 5, 2), 10s, 0x00},
        Jvp2OutcomeCase{
            "SignatureFails", {.signatureFails = true}, 195, Jvp2Ext(0, 100, 5, 2), 10s, 0x08},
        Jvp2OutcomeCase{
            "JmzFails", {.signatureFails = true}, 195, Jvp2Ext(0, 100, 5, 4), 10s, 0x08}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2ModelTest, AutotuneGivesNewValuesOrItsFailureCode) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "succeeds");
        Start({.autoTuneFails = fails, .mode = Jvp2Model::kSetup});
        const Bytes before = Ask(216).data;
        ASSERT_EQ(Code(189, ByteWriter().Float(0).Float(30).Take()), 0);
        m_clock.Advance(21s);
        EXPECT_FALSE(Busy());
        const Bytes after = Ask(216).data;
        ASSERT_EQ(after.size(), 16u);
        EXPECT_EQ(after.front() != before.front() || after[1] != before[1], !fails);  // P
        EXPECT_EQ(after[8] << 8 | after[9], fails ? 12 : 0);  // Beta: the result code
    }
}

// 192's count of a point as the program reads it: the valve's pressure at `percent` (its spring
// range 6..18 psi, the friction 1.5 psi above it opening and below it closing) above the lower
// end of the range the answered words give back, in 256ths of that range.
int SignatureCount(double percent, bool opening, double lowerPsi, double upperPsi) {
    constexpr double kSpringLowerPsi = 6.0;
    constexpr double kSpringSpanPsi = 12.0;
    constexpr double kFrictionPsi = 1.5;
    const double psi = kSpringLowerPsi + kSpringSpanPsi * percent / 100.0 +
                       (opening ? kFrictionPsi : -kFrictionPsi);
    return static_cast<int>(
        std::clamp(std::lround((psi - lowerPsi) / (upperPsi - lowerPsi) * 256.0), 0L, 255L));
}

// A tuning stopped by 253 leaves the code it holds while it runs where its result goes (Damping
// before firmware 1.2.2, Beta from it on); P, I, D and PAdj keep their values.
TEST_F(Jvp2ModelTest, AnAutotuneStoppedBy253LeavesItsRunningCode) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 3> firmware;
        std::size_t codeAt;  // in 216's reply
    };
    for (const Case& c : {Case{"Beta", {1, 2, 4}, 8}, Case{"Damping", {1, 2, 1}, 10}}) {
        SCOPED_TRACE(c.name);
        Start({.firmware = c.firmware, .mode = Jvp2Model::kSetup});
        const Bytes before = Ask(216).data;
        ASSERT_EQ(before.size(), 16u);
        ASSERT_EQ(Code(189, ByteWriter().Float(0).Float(30).Take()), 0);
        m_clock.Advance(5s);
        ASSERT_TRUE(Busy());
        ASSERT_EQ(Code(253), 0);
        EXPECT_FALSE(Busy());
        m_clock.Advance(21s);
        const Bytes after = Ask(216).data;
        ASSERT_EQ(after.size(), 16u);
        EXPECT_EQ(after[c.codeAt] << 8 | after[c.codeAt + 1], 99);
        EXPECT_EQ(Bytes(after.begin(), after.begin() + 8),
                  Bytes(before.begin(), before.begin() + 8));
    }
}

// 192's spring range words are pressure counts that the program takes back to psi as
// count x PresSlope + PresOffset: firmware 1.2.1 counts in its own calibration (0.0041 psi above
// -0.05 psi), which the program reads from memory; the later firmware in the nominal 0.004 psi.
struct SignatureCase {
    const char* name;
    std::array<std::uint8_t, 3> firmware;
    float slope;  // the scale the program reads the words by
    float offset;
    std::uint16_t lower;  // the words
    std::uint16_t upper;
};

class Jvp2SignatureTest : public Jvp2ModelTest,
                          public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(Jvp2SignatureTest, StandardSignatureFillsTheDiagDataAndTheCurrentCurve) {
    const SignatureCase& c = GetParam();
    Start({.firmware = c.firmware});
    const Bytes never = Ask(192, {0}).data;
    ASSERT_EQ(never.size(), 23u);
    EXPECT_EQ(Bytes(never.begin(), never.begin() + 18), Bytes(18, 0)) << "a curve never taken";
    ASSERT_EQ(Code(190, {4}), 0);  // 4 %/s
    EXPECT_TRUE(Busy());
    m_clock.Advance(16s);
    EXPECT_FALSE(Busy());
    const Bytes diag = Ask(191).data;
    ASSERT_EQ(diag.size(), 24u);
    EXPECT_EQ(diag[0] << 8 | diag[1], 12);  // ResponseOpen
    const Bytes current = Ask(192, {0}).data;
    ASSERT_EQ(current.size(), 23u);
    const Bytes range(current.begin() + 18, current.end());
    ByteReader tail(range);
    const std::uint16_t lower = tail.U16();  // LowerSpringRangeScaled
    const std::uint16_t upper = tail.U16();
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
    EXPECT_EQ(tail.U8(), 4) << "the speed the signature was taken at";
    // The words give back 191's spring range, 6..18 psi, to the nearest count.
    const double lowerPsi = lower * double{c.slope} + c.offset;
    const double upperPsi = upper * double{c.slope} + c.offset;
    EXPECT_NEAR(lowerPsi, 6.0, c.slope / 2.0);
    EXPECT_NEAR(upperPsi, 18.0, c.slope / 2.0);
    // Nine points opening at 10 .. 90 %, then nine closing: both strokes rise with the position,
    // the opening one twice the friction (3 psi) above the closing one where neither is held at
    // an end of the byte.
    const Bytes opening(current.begin(), current.begin() + 9);
    const Bytes closing(current.begin() + 9, current.begin() + 18);
    const auto count = [&](double percent, bool up) {
        return SignatureCount(percent, up, lowerPsi, upperPsi);
    };
    EXPECT_TRUE(std::is_sorted(opening.begin(), opening.end()));
    EXPECT_TRUE(std::is_sorted(closing.begin(), closing.end()));
    EXPECT_EQ(opening.front(), count(10, true));  // 8.7 psi
    EXPECT_EQ(opening.back(), 255);               // 18.3 psi, above the range
    EXPECT_EQ(closing.front(), 0);                // 5.7 psi, below it
    EXPECT_EQ(closing.back(), count(90, false));  // 15.3 psi
    EXPECT_EQ(opening[4], count(50, true));
    EXPECT_EQ(closing[4], count(50, false));
    EXPECT_EQ(opening[4] - closing[4], 64);
    // Saved into curve 1 and the baseline 2 by 184, speed and all; curve 3 does not exist.
    for (const std::uint8_t curve : {1, 2}) {
        SCOPED_TRACE(int{curve});
        EXPECT_NE(Ask(192, {curve}).data, current);
        ASSERT_EQ(Code(184, {curve}), 0);
        EXPECT_EQ(Ask(192, {curve}).data, current);
    }
    EXPECT_EQ(Code(192, {3}), kRcInvalidSelection);
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, Jvp2SignatureTest,
    ::testing::Values(SignatureCase{"Nominal", {1, 2, 4}, 0.004F, 0.0F, 1500, 4500},
                      SignatureCase{"OwnCalibration", {1, 2, 1}, 0.0041F, -0.05F, 1476, 4402}),
    [](const auto& info) { return std::string(info.param.name); });

// The words follow the calibration the device holds: a slope and offset written with block
// parameter 88 change 1.2.1's words; the later firmware keeps its nominal counts.
TEST_F(Jvp2ModelTest, TheSpringRangeWordsFollowTheCalibrationOfFirmware121) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 3> firmware;
        std::uint16_t lower;
        std::uint16_t upper;
    };
    for (const Case& c : {Case{"121", {1, 2, 1}, 550, 1750}, Case{"124", {1, 2, 4}, 1500, 4500}}) {
        SCOPED_TRACE(c.name);
        Start({.firmware = c.firmware});
        // 0.01 psi a count above 0.5 psi.
        ASSERT_EQ(Code(129, ByteWriter().U8(88).Float(0.01F).Float(0.5F).Take()), 0);
        const Bytes reply = Ask(192, {0}).data;
        ASSERT_EQ(reply.size(), 23u);
        const Bytes range(reply.begin() + 18, reply.begin() + 22);
        ByteReader words(range);
        EXPECT_EQ(words.U16(), c.lower);
        EXPECT_EQ(words.U16(), c.upper);
    }
}

TEST_F(Jvp2ModelTest, TheStepRecordingReadsThroughMemoryBlocks) {
    Start();
    ASSERT_EQ(Code(195, Jvp2Ext(40, 50, 10, 1)), 0);
    m_clock.Advance(11s);
    ASSERT_FALSE(Busy());
    // 10 s: 100 samples at 0.1 s after the two raw words, twelve words a block.
    std::vector<std::int16_t> words;
    for (std::uint16_t n = 0; n < 9; ++n) {
        const Bytes block = Block(static_cast<std::uint16_t>(0x3400 + 24 * n));
        ASSERT_EQ(block.size(), 24u);
        ByteReader in(block);
        for (int i = 0; i < 12; ++i) {
            words.push_back(static_cast<std::int16_t>(in.U16()));
        }
    }
    const std::int16_t a = words[0];
    const std::int16_t b = words[1];
    ASSERT_NE(a, b);
    const auto percent = [&](std::int16_t w) { return 40.0 + (w - a) * 10.0 / (b - a); };
    EXPECT_NEAR(percent(words[2]), 40.0, 0.1);  // the first sample at the start
    EXPECT_NEAR(percent(words[2 + 8]), 50.0 - 10.0 * std::exp(-1.0), 0.2);  // 0.8 s
    EXPECT_NEAR(percent(words[2 + 99]), 50.0, 0.1);                         // settled
    EXPECT_EQ(words[2 + 100], 0);  // nothing after the samples
}

TEST_F(Jvp2ModelTest, SignatureRecordingsCarryTheirHeaderAndPairs) {
    for (const std::uint8_t type : {2, 4}) {
        SCOPED_TRACE(int{type});
        Start();
        ASSERT_EQ(Code(195, Jvp2Ext(10, 90, 5, type)), 0);
        m_clock.Advance(11s);
        const Bytes head = Block(0x3400);
        ByteReader in(head);
        in.U16();
        in.U16();
        const float scale = in.Float();
        const float offset = in.Float();
        const std::uint16_t flag = in.U16();
        const std::uint16_t count = in.U16();
        EXPECT_EQ(count, 100);
        const auto position = [&](std::uint16_t x) {
            return (flag != 0 ? x : 16384 - x) * 0.006103515625;
        };
        // The first pair at byte 16, the last one in block 17.
        const std::uint16_t x0 = in.U16();
        const std::uint16_t y0 = in.U16();
        EXPECT_NEAR(position(x0), 10.0, 0.01);
        EXPECT_NEAR(y0 * scale + offset, 6.0 + 12.0 * 0.1 + 1.5, 0.01);  // opening: + friction
        const std::size_t last = 16 + 4 * 99;
        const Bytes tail = Block(static_cast<std::uint16_t>(0x3400 + last / 24 * 24));
        EXPECT_NEAR(
            position(static_cast<std::uint16_t>(tail[last % 24] << 8 | tail[last % 24 + 1])), 90.0,
            0.01);
        // The JMZ test's way back starts at block 34, closing (minus the friction).
        const Bytes back = Block(0x3400 + 24 * 34);
        ByteReader b(back);
        const std::uint16_t bx = b.U16();
        const std::uint16_t by = b.U16();
        if (type == 4) {
            EXPECT_NEAR(position(bx), 90.0, 0.01);
            EXPECT_NEAR(by * scale + offset, 6.0 + 12.0 * 0.9 - 1.5, 0.01);
        } else {
            EXPECT_EQ(bx, 0);
        }
    }
}

TEST_F(Jvp2ModelTest, StatusBytesAndTheirClearing) {
    Start({.faults = {0x01, 0x02, 0x04, 0x08}});
    const Bytes status = Ask(136).data;
    EXPECT_EQ(status, (Bytes{0x01, 0x02, 0x04, 0x08, 0x01, 0x02, 0x04, 0x08}));
    const Bytes additional = Ask(48).data;
    ASSERT_EQ(additional.size(), 16u);
    EXPECT_EQ(additional[0], 0x01);  // FaultCode1, FaultHistory1, ...
    EXPECT_EQ(additional[1], 0x01);
    EXPECT_EQ(additional[7], Jvp2Model::kOperating);  // DevMode
    EXPECT_EQ(additional[14], 0x08);                  // FaultCode4
    ASSERT_EQ(Code(138), 0);
    EXPECT_EQ(Ask(136).data, Bytes(8, 0));
}

TEST_F(Jvp2ModelTest, Command42AnswersBeforeTheColdStart) {
    Start({.mode = Jvp2Model::kSetup});
    constexpr std::uint8_t kColdStart = 0x20;
    const ParsedReply reset = Ask(42);
    ASSERT_EQ(reset.responseCode, 0);
    EXPECT_EQ(reset.status & kColdStart, 0);
    EXPECT_EQ(Ask(249).status & kColdStart, kColdStart);
}

TEST_F(Jvp2ModelTest, Command6MovesTheDevice) {
    Start();
    ASSERT_EQ(ParseReply(m_line->Feed(test::ShortRequest(kPolling, 0)))->responseCode, 0);
    ASSERT_EQ(Code(6, {9}), 0);
    EXPECT_TRUE(ParseReply(m_line->Feed(test::ShortRequest(9, 0))).has_value());
    EXPECT_FALSE(ParseReply(m_line->Feed(test::ShortRequest(kPolling, 0))).has_value());
}

TEST_F(Jvp2ModelTest, MemoryHoldsThePressureFloatsAndTheListedAreas) {
    Start();
    const Bytes slope = Block(0x3B0C);
    ByteReader floats(slope);
    EXPECT_EQ(floats.Float(), 0.0041F);
    EXPECT_EQ(floats.Float(), -0.05F);
    // The areas 0x0C80..0x1000 carry the low address byte over the high one; around them zeros.
    for (const std::uint16_t start : {0x0C80, 0x0D00, 0x0D80, 0x0E00, 0x0FF0}) {
        const Bytes block = Block(start);
        for (std::size_t i = 0; i < block.size(); ++i) {
            const std::size_t a = start + i;
            EXPECT_EQ(block[i], a < 0x1000 ? static_cast<std::uint8_t>(a ^ a >> 8) : 0) << a;
        }
    }
    EXPECT_EQ(Block(0x0C60), Bytes(24, 0));
    // 248 writes, 252 reads back, also across the top of the address space.
    ASSERT_EQ(Code(248, ByteWriter().U8(3).U16(0xFFFE).Bytes(Bytes(21, 0x5A)).Take()), 0);
    const Bytes top = Block(0xFFFE);
    EXPECT_EQ(Bytes(top.begin(), top.begin() + 3), (Bytes{0x5A, 0x5A, 0x5A}));
    EXPECT_EQ(Code(248, ByteWriter().U8(22).U16(0).Bytes(Bytes(21, 0)).Take()),
              kRcParameterTooLarge);
}

// The line's fault injection applies to 252 as to the table commands.
TEST_F(Jvp2ModelTest, FaultInjectionReachesTheMemoryRead) {
    Start();
    ExpectFaultsReachMemoryRead({0x3B, 0x0C});
}

struct Jvp2KeyCase {
    const char* spec;
    const char* error;  // empty: accepted
};

class Jvp2KeysTest : public ::testing::TestWithParam<Jvp2KeyCase> {};

TEST_P(Jvp2KeysTest, KeysAreTakenOrRefusedClearly) {
    ModelOptions model;
    EXPECT_EQ(ParseModel(GetParam().spec, kPolling, model), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Specs, Jvp2KeysTest,
    ::testing::Values(
        Jvp2KeyCase{"jvp2", ""}, Jvp2KeyCase{"jvp2,firmware=1.2.1,options=41,polling=5", ""},
        Jvp2KeyCase{"jvp2,optionsex=01020304,faults=00000001,writeprotect=1", ""},
        Jvp2KeyCase{"jvp2,findstops=fail,autotune=fail,signature=fail,calrefuse=1", ""},
        Jvp2KeyCase{"jvp2,preset=10300", "preset must be 10105, 10200, 10201, 10202 or 10204"},
        Jvp2KeyCase{"jvp2,firmware=1.2",
                    "firmware must be H.T.S (H 0-31, T and S 0-99) or a "
                    "number such as 10204"},
        Jvp2KeyCase{"jvp2,options=1", "options must be 2 hex digits"},
        Jvp2KeyCase{"jvp2,findstops=maybe", "findstops must be ok or fail"}));

TEST(Jvp2KeysUsageTest, TheHelpListsTheModelAndItsKeys) {
    const std::string usage = ModelUsageText();
    for (const char* key : {"jvp2:", "preset", "optionsex", "findstops", "calrefuse"}) {
        EXPECT_NE(usage.find(key), std::string::npos) << key;
    }
    ModelOptions model;
    EXPECT_NE(ParseModel("jvp2,bogus=1", kPolling, model), "");
}

}  // namespace jvp2_model_test
}  // namespace kv::hartsim
