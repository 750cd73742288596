// The simulated GLMX level transmitter on a line of its own, on the fake clock: identity and
// keys, mode commands confirmed by 160, writes gated by mode, the procedures with their busy
// answers and outcomes, the range ends of 36/37 with the keyed response code, the interface
// zero shift of 137, the fixed current of 40, raw counts of 170, the memory of 172, the
// continuous diagnostics of 150/151, the address change of 6 and fault injection on a read.

#include "GlmxModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceModels.h"
#include "TestBytes.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace glmx_model_test {

using namespace std::chrono_literals;
using test::Bytes;
using test::ParsedReply;
using test::ParseReply;

// The device starts on this polling address; the address test moves it from here to 9 and then
// expects silence here.
constexpr std::uint8_t kGlmxTestPolling = 6;
// Answer to a command sent in a mode that does not take it. With rangeCode 16, commands 36 and 37
// give the same number even though mode 6 is right for them.
constexpr std::uint8_t kGlmxTestRcMode = 16;

// Fixture with one simulated transmitter on a line driven by a fake clock. Time moves when a test
// advances it, so settling and procedure times are exact and cost no waiting. The helpers go
// through real request frames and parsed replies, not through the model object.
class GlmxModelTest : public ::testing::Test {
protected:
    // Builds a new line, device and model, so a second call within a test starts over with nothing
    // left from the first device; the clock alone runs on. The options go to both the device state
    // and the model, which therefore agree on them.
    void Start(GlmxOptions options = {}) {
        m_line = std::make_unique<LineSimulator>(LineOptions{5, 1});
        DeviceState state = GlmxDeviceState(options, kGlmxTestPolling);
        state.coldStart = false;
        m_line->AddDevice(state);
        m_model = GlmxModel::Install(*m_line, 0, options);
    }
    // Long address with the primary master bit set: 101 & 0x3F is 0x25, with 0x80 that makes 0xA5,
    // then type 100 and the three bytes of the device id. It does not contain the polling address,
    // so it stays valid after command 6.
    static Bytes Address() { return {0x80 | (101 & 0x3F), 100, 0x00, 0x64, 0x01}; }
    // A missing reply is recorded as a failure, and an empty ParsedReply is returned so that the
    // test can go on. Tests that expect silence must call Feed themselves.
    ParsedReply Ask(std::uint8_t command, const Bytes& data = {}) {
        const auto reply = ParseReply(m_line->Feed(test::LongRequest(Address(), command, data)));
        EXPECT_TRUE(reply.has_value()) << "command " << int{command};
        return reply.value_or(ParsedReply{});
    }
    std::uint8_t Code(std::uint8_t command, const Bytes& data = {}) {
        return Ask(command, data).responseCode;
    }
    // Uses at() because the data are empty when no reply came: that throws and fails the test
    // instead of reading past the end.
    std::uint8_t Mode() { return Ask(160).data.at(0); }
    // A mode command, the settling time, and the mode read back.
    void Enter(std::uint8_t command, std::uint8_t mode) {
        // ASSERT leaves this helper, not the test that called it; the test goes on with its next
        // line after a failure here.
        ASSERT_EQ(Code(command), 0);
        m_clock.Advance(1000ms);
        ASSERT_EQ(Mode(), mode);
    }
    // The offset counts from the first data byte, after response code and status, and must not lie
    // beyond the data. The reply is kept in a local because the reader looks into it through a
    // span.
    float FloatAt(std::uint8_t command, std::size_t offset) {
        const Bytes data = Ask(command).data;
        ByteReader in{std::span(data).subspan(offset)};
        return in.Float();
    }
    std::uint32_t U32At(std::uint8_t command, std::size_t offset) {
        const Bytes data = Ask(command).data;
        ByteReader in{std::span(data).subspan(offset)};
        return in.U32();
    }
    // The clock and its scope stand before the line and the model: they are set up first and
    // destroyed last, so the simulation has the fake time for its whole life.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    std::unique_ptr<LineSimulator> m_line;
    std::shared_ptr<GlmxModel> m_model;
};

TEST_F(GlmxModelTest, IdentityIsALevelTransmitterOfType100) {
    Start();
    const Bytes id = Ask(0).data;
    ASSERT_EQ(id.size(), 12u);
    EXPECT_EQ(id[1], 101);
    EXPECT_EQ(id[2], 100);
    EXPECT_EQ(id[7], 0x2A);  // revision 5 in bits 3..7, signalling code 2
    // Revision 4 shifted left by 3 is 32, and signalling code 2 makes it 34, which is 0x22.
    Start({.hardwareRevision = 4});
    EXPECT_EQ(Ask(0).data.at(7), 0x22);
}

struct GlmxModeCase {
    std::uint8_t command;
    std::uint8_t mode;
};

class GlmxModeTest : public GlmxModelTest, public ::testing::WithParamInterface<GlmxModeCase> {};

// Each mode command holds only after the settling time; 160 confirms it.
TEST_P(GlmxModeTest, ModeCommandIsConfirmedBy160AfterSettling) {
    // The start mode must differ from the target, or the check before settling would prove
    // nothing. Command 161 leads to mode 3 and therefore starts from 4; the others start from 3.
    Start({.mode = GetParam().command == 161 ? std::uint8_t{4} : std::uint8_t{3}});
    const std::uint8_t before = Mode();
    ASSERT_EQ(Code(GetParam().command), 0);
    // The command has been answered with 0, but no time has passed on the fake clock, so 160 must
    // still report the old mode.
    EXPECT_EQ(Mode(), before);
    m_clock.Advance(1000ms);
    EXPECT_EQ(Mode(), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Commands, GlmxModeTest,
                         ::testing::Values(GlmxModeCase{161, 3}, GlmxModeCase{163, 4},
                                           GlmxModeCase{165, 5}, GlmxModeCase{167, 6},
                                           GlmxModeCase{169, 7}),
                         [](const auto& info) {
                             return "Command" + std::to_string(info.param.command);
                         });

// One write with a mode that refuses it and one that takes it. The data must be complete and
// valid, since the second half of the test expects code 0. The name becomes part of the test name,
// so it has to be unique and made of letters and digits.
struct GlmxGateCase {
    const char* name;
    std::uint8_t command;
    Bytes data;
    std::uint8_t refusedIn;
    std::uint8_t acceptedIn;
};

class GlmxGateTest : public GlmxModelTest, public ::testing::WithParamInterface<GlmxGateCase> {};

// A write is accepted in the mode the program sends it in and refused with 16 elsewhere.
TEST_P(GlmxGateTest, WriteOutsideItsModeIsRefused) {
    const GlmxGateCase& c = GetParam();
    Start({.mode = c.refusedIn});
    EXPECT_EQ(Code(c.command, c.data), kGlmxTestRcMode);
    // A fresh device, so the accepted write cannot depend on anything the refused one left behind.
    Start({.mode = c.acceptedIn});
    EXPECT_EQ(Code(c.command, c.data), 0);
}

// The lengths follow from the fields: the range write has 1 + 4 + 4 = 9 bytes, the smoothing write
// 4 + 4 + 2 = 10. Autotune is gated like a write although it carries no data.
INSTANTIATE_TEST_SUITE_P(
    Writes, GlmxGateTest,
    ::testing::Values(
        GlmxGateCase{"ConfigWrite", 139, {0, 0, 0, 0}, 6, 5},
        GlmxGateCase{"RangeWrite", 156, ByteWriter().U8(47).Float(14).Float(0).Take(), 5, 6},
        GlmxGateCase{"Trim", 45, ByteWriter().Float(4.0F).Take(), 4, 6},
        GlmxGateCase{"Smoothing", 205, ByteWriter().Float(0.5F).U32(100).U16(10).Take(), 6, 7},
        GlmxGateCase{"ControllerPid", 185, Bytes(10, 0), 6, 5},
        GlmxGateCase{"Setpoint", 191, ByteWriter().Float(7.0F).Take(), 5, 4},
        GlmxGateCase{"FixedCurrent", 40, ByteWriter().Float(12.0F).Take(), 3, 4},
        GlmxGateCase{"Autotune", 174, {}, 4, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the FixedCurrent gate case: in mode 3 a current of 12.0 is refused with 16,
// while 0.0, which ends the fixed current, is accepted.
TEST_F(GlmxModelTest, EndingTheFixedCurrentIsAcceptedInAnyMode) {
    Start({.mode = 3});
    EXPECT_EQ(Code(40, ByteWriter().Float(0.0F).Take()), 0);
}

TEST_F(GlmxModelTest, ShortRequestAndUnknownCommandGetTheirCodes) {
    // Mode 5 accepts 139, so the refusal below comes from the two missing bytes and not from the
    // mode.
    Start({.mode = 5});
    EXPECT_EQ(Code(139, {0, 0}), kRcTooFewDataBytes);
    EXPECT_EQ(Code(230), kRcNotImplemented);
    // 172 needs a two-byte address. The memory test gets 24 bytes per request, which from 0x0FF0
    // would run through 0x1007.
    EXPECT_EQ(Code(172, {0x0F}), kRcTooFewDataBytes);
    EXPECT_EQ(Code(172, {0x0F, 0xF0}), kRcInvalidSelection);  // past the image's end
}

// A procedure, the options that choose its outcome, and what must be seen at its end. The fault
// byte is counted from 1 so that 0 can mean none; the mode in the options is overwritten by the
// test.
struct GlmxProcedureCase {
    const char* name;
    std::uint8_t command;
    GlmxOptions options;
    std::uint8_t faultByte;  // 0: none expected, else FaultCode<n>
    std::uint8_t faultMask;
    std::uint8_t endMode;
};

class GlmxProcedureTest : public GlmxModelTest,
                          public ::testing::WithParamInterface<GlmxProcedureCase> {};

// The procedure puts the transmitter in mode 8; mode and write commands answer busy while
// reads answer; the end is mode 4 (or 8) with the outcome's fault bits.
TEST_P(GlmxProcedureTest, RunsInMode8AndEndsWithItsOutcome) {
    const GlmxProcedureCase& c = GetParam();
    GlmxOptions options = c.options;
    // Mode 7 is where the gate cases accept autotune; the sensor test is started from it too.
    options.mode = 7;
    Start(options);
    ASSERT_EQ(Code(c.command), 0);
    EXPECT_EQ(Mode(), 8);
    const ParsedReply probe = Ask(163);
    EXPECT_EQ(probe.responseCode, kRcBusy);
    // The gate test has these same bytes accepted in mode 7, so what refuses them here is the
    // running procedure.
    EXPECT_EQ(Code(205, ByteWriter().Float(0.5F).U32(100).U16(10).Take()), kRcBusy);
    EXPECT_EQ(Code(148), 0);  // reads go on
    // The procedure must still be running after 3 s and be over after 23 s. A change of its
    // duration has to stay between the two or move these steps.
    m_clock.Advance(3s);
    EXPECT_EQ(Code(163), kRcBusy);
    m_clock.Advance(20s);
    const Bytes faults = Ask(148).data;
    ASSERT_EQ(faults.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // For AutotuneFails, fault byte 4 with mask 0x10, this expects 0x10 at index 3 and 0 in
        // the other three bytes, so a stray fault bit fails the case as well.
        const std::uint8_t expected = c.faultByte == i + 1 ? c.faultMask : 0;
        EXPECT_EQ(faults[i], expected) << "FaultCode" << i + 1;
    }
    EXPECT_EQ(Mode(), c.endMode);
    if (c.endMode == 4) {
        // Mode 4 is already reached; what counts is that 163 is answered with 0 again instead of
        // busy, and that the transmitter can go on to mode 7.
        Enter(163, 4);
        Enter(169, 7);
    } else {
        EXPECT_EQ(Code(163), kGlmxTestRcMode);  // not busy: stuck in 8 until a reset
        // The reset takes effect at once: mode 3 is read back without advancing the clock.
        EXPECT_EQ(Code(42), 0);
        EXPECT_EQ(Mode(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, GlmxProcedureTest,
    ::testing::Values(
        GlmxProcedureCase{"AutotuneSucceeds", 174, {}, 0, 0, 4},
        GlmxProcedureCase{"AutotuneFails", 174, {.autotuneFails = true}, 4, 0x10, 4},
        GlmxProcedureCase{"SensorTestPasses", 173, {}, 0, 0, 4},
        GlmxProcedureCase{
            "SensorTestFault4", 173, {.sensorTest = GlmxSensorTest::Fault4}, 4, 0x10, 4},
        GlmxProcedureCase{
            "SensorTestFault1", 173, {.sensorTest = GlmxSensorTest::Fault1}, 1, 0x02, 4},
        GlmxProcedureCase{
            "SensorTestEndsInMode8", 173, {.sensorTest = GlmxSensorTest::Failure}, 0, 0, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the whole reply of 204 before and after, so a change in one smoothing value is enough;
// the new values themselves are not fixed here.
TEST_F(GlmxModelTest, SuccessfulAutotuneLeavesNewSmoothingValues) {
    Start({.mode = 7});
    const Bytes before = Ask(204).data;
    ASSERT_EQ(Code(174), 0);
    m_clock.Advance(20s);
    EXPECT_NE(Ask(204).data, before);
}

TEST_F(GlmxModelTest, FaultByteSetsMoreStatusAvailable) {
    Start({.faults = {0, 0, 0, 0}});
    EXPECT_EQ(Ask(3).status & kStatusMoreStatus, 0);
    Start({.faults = {0, 0, 0, 0x04}});
    EXPECT_NE(Ask(3).status & kStatusMoreStatus, 0);
    // 149 clears what 148 reports, while 155 is left alone. Both replies have the faults in the
    // same byte order, so 0x04 stays at index 3.
    EXPECT_EQ(Code(149), 0);
    EXPECT_EQ(Ask(148).data, Bytes(4, 0));
    EXPECT_EQ(Ask(155).data.at(3), 0x04);  // the history keeps it
}

class GlmxRangeCodeTest : public GlmxModelTest,
                          public ::testing::WithParamInterface<std::uint8_t> {};

// 37 and 36 take the present level as the range end unless the keyed code refuses them.
TEST_P(GlmxRangeCodeTest, SetRangeEndsAnswerTheKeyedCode) {
    const std::uint8_t code = GetParam();
    Start({.mode = 6, .rangeCode = code});
    m_clock.Advance(40s);  // the level has moved off the middle
    // The clock stands still from here on, so this one reading is the level that both commands
    // see.
    const float level = FloatAt(1, 1);
    // Of the nonzero codes tested, 14 is the one that comes with the change carried out; the
    // others leave the range as it was.
    const bool applies = code == 0 || code == 14;
    for (const std::uint8_t command : {37, 36}) {
        EXPECT_EQ(Code(command), code);
        const Bytes info = Ask(15).data;
        // Three bytes come before the range in the reply of 15; then the upper end is at 3 to 6
        // and the lower at 7 to 10.
        ByteReader in{std::span(info).subspan(3)};
        const float upper = in.Float();
        const float lower = in.Float();
        // 36 sets the upper end and 37 the lower. The end that the command does not name is not
        // checked.
        const float end = command == 36 ? upper : lower;
        if (applies) {
            EXPECT_FLOAT_EQ(end, level) << int{command};
        } else {
            // A refusing code leaves the ends the device started with, 14 and 0.
            EXPECT_FLOAT_EQ(end, command == 36 ? 14.0F : 0.0F) << int{command};
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, GlmxRangeCodeTest, ::testing::Values(0, 7, 9, 10, 14, 16),
                         [](const auto& info) { return "Code" + std::to_string(info.param); });

TEST_F(GlmxModelTest, InterfaceGravityWriteRecomputesZeroShiftOnlyInInterfaceService) {
    const Bytes gravities = ByteWriter().Float(0.8F).Float(1.0F).Float(0.85F).Float(1.0F).Take();
    Start({.interfaceService = true, .mode = 6});
    ASSERT_EQ(Code(137, gravities), 0);
    // 0.05 / 0.2 is 0.25, reported as 25 percent. The tolerance is needed because 0.8 and 0.85
    // have no exact float value.
    EXPECT_NEAR(FloatAt(202, 0), 25.0F, 1e-3);  // (0.85 - 0.8) / (1.0 - 0.8) of the span
    Start({.mode = 6});
    // Without interface service the same write is still answered with 0, but the zero shift stays
    // at 0.
    ASSERT_EQ(Code(137, gravities), 0);
    EXPECT_FLOAT_EQ(FloatAt(202, 0), 0.0F);
}

TEST_F(GlmxModelTest, FixedCurrentShowsInCommand3UntilEndedBy0) {
    Start({.mode = 6});
    ASSERT_EQ(Code(40, ByteWriter().Float(12.5F).Take()), 0);
    EXPECT_FLOAT_EQ(FloatAt(3, 0), 12.5F);
    // The simulated level moves with time, so an unchanged 12.5 after 30 s shows that the output
    // no longer follows it.
    m_clock.Advance(30s);
    EXPECT_FLOAT_EQ(FloatAt(3, 0), 12.5F);
    ASSERT_EQ(Code(40, ByteWriter().Float(0.0F).Take()), 0);
    EXPECT_NE(FloatAt(3, 0), 12.5F);
}

// Checks the straight line from 0 to 14 of level onto 4 to 20 mA at four moments, 37 s apart. A
// level of 7 would give 4 + 16 * 7 / 14 = 12 mA.
TEST_F(GlmxModelTest, SignalFollowsTheLevelThroughTheSignalRange) {
    Start();
    for (int i = 0; i < 4; ++i) {
        m_clock.Advance(37s);
        const Bytes data = Ask(3).data;
        ByteReader in(data);
        const float sig = in.Float();
        // Steps over the unit code between the current and the level.
        in.U8();
        const float level = in.Float();
        EXPECT_GE(level, 0.0F);
        EXPECT_LE(level, 14.0F);
        EXPECT_NEAR(sig, 4.0F + 16.0F * level / 14.0F, 1e-3);
    }
}

TEST_F(GlmxModelTest, ControllerHoldsTheSetpointInOperatingMode) {
    Start({.controllerOption = true, .controllerOn = true, .mode = 4});
    // The set point is written in mode 4, then 161 returns to mode 3, where the controller has 300
    // s to bring the level within 0.5 of it.
    ASSERT_EQ(Code(191, ByteWriter().Float(10.0F).Take()), 0);
    Enter(161, 3);
    m_clock.Advance(300s);
    EXPECT_NEAR(FloatAt(1, 1), 10.0F, 0.5F);
    // Offset 20 is the fourth variable: 4 bytes of current, three variables of 5 bytes each, and
    // one unit code.
    EXPECT_FLOAT_EQ(FloatAt(3, 20), 10.0F);  // SP in command 3
    // 15 and -1 lie just outside the range of 0 to 14. In mode 3 they are answered with the range
    // codes, not with 16.
    EXPECT_EQ(Code(191, ByteWriter().Float(15.0F).Take()), kRcParameterTooLarge);
    EXPECT_EQ(Code(191, ByteWriter().Float(-1.0F).Take()), kRcParameterTooSmall);
    EXPECT_FLOAT_EQ(FloatAt(3, 20), 10.0F);  // a refused set point changes nothing
}

// The offset is signed and is added to a base of 1048560 counts: 20971 gives 1069531 and -500
// gives 1048060.
TEST_F(GlmxModelTest, RawDataCarryTheCouplingOffset) {
    Start({.coupling = 20971});
    EXPECT_EQ(U32At(170, 4), 1048560u + 20971u);
    Start({.coupling = -500});
    EXPECT_EQ(U32At(170, 4), 1048560u - 500u);
}

TEST_F(GlmxModelTest, MemoryByte0F2FHoldsTheControllerOption) {
    for (const bool option : {false, true}) {
        Start({.controllerOption = option});
        // The reply does not repeat the address, so its first data byte is the one stored at
        // 0x0F2F.
        const ParsedReply r = Ask(172, {0x0F, 0x2F});
        ASSERT_EQ(r.responseCode, 0);
        ASSERT_EQ(r.data.size(), 24u);
        EXPECT_EQ(r.data[0], option ? 1 : 0);
    }
}

TEST_F(GlmxModelTest, ResetOfContinuousDiagnosticsClearsTheTimes) {
    Start();
    m_clock.Advance(30min);
    const Bytes before = Ask(150).data;
    // The last six bytes are three 16-bit counters. 30 minutes show in the third, so the first two
    // are read over.
    ByteReader in{std::span(before).subspan(8)};
    in.U16();
    in.U16();
    EXPECT_EQ(in.U16(), 30);  // minutes working
    ASSERT_EQ(Code(151), 0);
    const Bytes after = Ask(150).data;
    // No time has passed since 151, so all three counters must be 0; the eight bytes before them
    // are not compared.
    EXPECT_EQ(Bytes(after.begin() + 8, after.end()), Bytes(6, 0));
}

TEST_F(GlmxModelTest, NewPollingAddressMovesTheDevice) {
    Start();
    // Command 6 goes to the long address. The short requests after it show that 6 has fallen
    // silent and that the device of type 100 answers on 9.
    ASSERT_EQ(Code(6, {9}), 0);
    EXPECT_TRUE(ParseReply(m_line->Feed(test::ShortRequest(kGlmxTestPolling, 0))) == std::nullopt);
    const auto moved = ParseReply(m_line->Feed(test::ShortRequest(9, 0)));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->data.at(2), 100);
}

TEST_F(GlmxModelTest, FaultInjectionReachesTheModeRead) {
    Start();
    const Bytes request = test::LongRequest(Address(), 160);
    // Scripted faults are used up one per request, in order: the first request gets silence, the
    // second busy, the third the real mode. Feed is called directly because Ask would count the
    // silence as a failure.
    m_line->ScriptFaults(0, {Fault{FaultKind::NoReply}, Fault{FaultKind::Busy}});
    EXPECT_TRUE(m_line->Feed(request).empty());
    EXPECT_EQ(ParseReply(m_line->Feed(request))->responseCode, kRcBusy);
    EXPECT_EQ(ParseReply(m_line->Feed(request))->data.at(0), 3);
}

struct GlmxKeyCase {
    const char* spec;
    const char* error;  // empty: accepted
};

class GlmxKeysTest : public ::testing::TestWithParam<GlmxKeyCase> {};

// The error text is compared in full, so rewording a message in ParseModel breaks these cases.
TEST_P(GlmxKeysTest, KeysAreTakenOrRefusedClearly) {
    ModelOptions model;
    EXPECT_EQ(ParseModel(GetParam().spec, kGlmxTestPolling, model), GetParam().error);
}

// The cases are named by index because the specs hold commas and equals signs, which a test name
// cannot. The long spec shows that the keys can be combined and that coupling takes a negative
// number.
INSTANTIATE_TEST_SUITE_P(
    Specs, GlmxKeysTest,
    ::testing::Values(
        GlmxKeyCase{"glmx", ""},
        GlmxKeyCase{"glmx,hwrev=4,controller=1,ctrlon=1,interface=1,hz=50,sgmeter=1,"
                    "sgcalibrate=2,mode=6,faults=00000010,autotune=fail,sensortest=mode8,"
                    "rangecode=14,coupling=-20,writeprotect=1,polling=6",
                    ""},
        GlmxKeyCase{"glmx,hwrev=6", "hwrev must be 4 or 5"},
        GlmxKeyCase{"glmx,hz=55", "hz must be 50 or 60"},
        GlmxKeyCase{"glmx,mode=2", "mode must be 3 to 8"},
        GlmxKeyCase{"glmx,rangecode=8", "rangecode must be 0, 7, 9, 10, 14 or 16"},
        GlmxKeyCase{"glmx,sensortest=maybe", "sensortest must be ok, fault4, fault1 or mode8"},
        GlmxKeyCase{"glmx,coupling=x",
                    "coupling must be a whole number of counts from -1000000 "
                    "to 1000000"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(GlmxUsageTest, HelpListsTheKeysAndABadKeyIsRefused) {
    const std::string usage = ModelUsageText();
    for (const char* key :
         {"glmx:", "ctrlon", "interface", "sensortest", "rangecode", "coupling"}) {
        EXPECT_NE(usage.find(key), std::string::npos) << key;
    }
    ModelOptions model;
    // For an unknown key any error text will do. The spec after it shows where accepted keys
    // arrive: mode in the glmx options, hwrev in the device state, and type 100 without a key of
    // its own.
    EXPECT_NE(ParseModel("glmx,bogus=1", kGlmxTestPolling, model), "");
    ASSERT_EQ(ParseModel("glmx,mode=6,hwrev=4", kGlmxTestPolling, model), "");
    EXPECT_EQ(model.glmx.mode, 6);
    EXPECT_EQ(model.state.deviceType, 100);
    EXPECT_EQ(model.state.hardwareRevision, 4);
}

}  // namespace glmx_model_test
}  // namespace kv::hartsim
