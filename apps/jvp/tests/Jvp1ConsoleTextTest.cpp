// The console's reply texts as functions of the bound values, read with the console's small test
// text library (each text names itself and shows its conversions): one table of (command, bound
// values) -> reply, and the decoders of the status, limit switch and configuration replies.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "console/Jvp1Console.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::console_text_test {
namespace {

// The four codes come back in the replies as unit texts: 6 as psi, 7 as bar, 57 as % and 39 as mA.
// The tests therefore depend on the conversion from code to name as well as on the reply layout.
constexpr std::uint8_t kUnitPsi = 6;
constexpr std::uint8_t kUnitBar = 7;
constexpr std::uint8_t kUnitPercent = 57;
constexpr std::uint8_t kUnitMilliAmp = 39;

// Writes the text as a terminated string: strlen + 1 bytes are zeroed first, then the characters
// are copied without their terminator. HELLO clears six bytes and fills five. Bytes behind the
// terminator keep their old content, and the variable must have room for the text and its zero.
void SetText(const char* name, const char* text) {
    std::uint8_t* bytes = BoundBytes(name);
    std::memset(bytes, 0, std::strlen(text) + 1);
    std::memcpy(bytes, text, std::strlen(text));
}

void SetByte(const char* name, std::uint8_t value) {
    *BoundBytes(name) = value;
}

// One row of the reply table. The setter runs on freshly reset variables, then the command is
// formatted with the given status and response word. Both have defaults, so just the rows about a
// failed or flagged exchange name them.
struct ReplyCase {
    const char* name;
    int command;
    std::function<void()> values;
    std::string reply;
    int status = 1;
    int rspWord = 0;
};

class Jvp1ConsoleTextTest : public ::testing::Test {
protected:
    // The reset has to come before the units, or it would wipe them. The fatal assertion ends the
    // setup when the text library does not load and prints the loader's own message.
    void SetUp() override {
        ResetJvp1();
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvpcontest", error)) << error;
        SetByte("PosUnits", kUnitPercent);
        SetByte("PresUnits", kUnitPsi);
        SetByte("SignalUnits", kUnitMilliAmp);
        SetByte("PVUnits", kUnitBar);
        SetByte("SPUnits", kUnitPercent);
    }
    // Takes the test library away again, so that a later test in the same program does not read
    // its texts by accident.
    void TearDown() override { kv::rc::SetProgramTexts(nullptr); }

    // Builds the reply without any exchange: a block is filled by hand with the outcome a request
    // would have had. What the formatter returns then depends on these three numbers and on the
    // bound values.
    static std::string Reply(int command, int status = 1, int rspWord = 0) {
        CmdCtrlBlock block(1, 1);
        block.m_Cmd = command;
        block.m_Status = status;
        block.m_RspWord = rspWord;
        return FormatConsoleResponse(block);
    }
};

TEST_F(Jvp1ConsoleTextTest, EachCommandsReplyTakesItsValuesInOrder) {
    // Shared by commands 0 and 11, which show the same identity when the device answered. The
    // hardware revision is a derived value and not a bound one, so it is set through Jvp1().
    const auto identity = [] {
        SetByte("MfgID", 101);
        SetByte("DeviceType", 200);
        SetByte("Preambles", 5);
        SetByte("CmdRev", 5);
        SetByte("TXRev", 2);
        SetByte("SWRev", 1);
        Jvp1().derived.g_HardwareRevision = 8;
        SetByte("Flags", 0);
        // 0xC801 is 200 * 256 + 1, shown in decimal as 51201 at the end of the reply.
        SetBoundValue<std::uint32_t>("DeviceID", 0xC801);
    };
    // Most rows use different numbers for their values, so that two swapped arguments show up as a
    // wrong text. The Position value 42.125 is exact in binary and lies halfway between two texts;
    // the expected 42.12 is the even neighbour.
    const ReplyCase cases[] = {
        {"Identity", 0, identity, "id 101 200 5 5 2 1 8 0 51201;"},
        {"TagFound", 11, identity, "id 101 200 5 5 2 1 8 0 51201;"},
        {"TagNotAnswered", 11, identity, "[HC500]", -3},
        {"TagRefused", 11, identity, "[HC500]", 1, 0x4000},
        {"Position", 1, [] { SetBoundValue<float>("Pos", 42.125F); }, "pos 42.12 %;"},
        {"Current", 2,
         [] {
             SetBoundValue<float>("Sig", 12.0F);
             SetBoundValue<float>("SigPercent", 50.0F);
         },
         "sig 12.00 50.00;"},
        {"VariablesWithoutController", 3,
         [] {
             // The controller switch is left at its reset value here, so the reply stops after v2.
             // Position and pressure take their units from PosUnits and PresUnits.
             SetBoundValue<float>("Sig", 4.0F);
             SetBoundValue<float>("Pos", 10.0F);
             SetBoundValue<float>("Pres", 30.5F);
         },
         "sig 4.00;v1 10.00 %;v2 30.50 psi;"},
        {"VariablesWithController", 3,
         [] {
             // The switch adds v3 and v4, with the units of PV and SP. Signal, position and
             // pressure are not set in this row, and their 0.00 also shows that nothing is left
             // over from the row before.
             Jvp1().derived.g_ControllerOn = 1;
             SetBoundValue<float>("PV", 2.5F);
             SetBoundValue<float>("SP", 60.0F);
         },
         "sig 0.00;v1 0.00 %;v2 0.00 psi;v3 2.50 bar;v4 60.00 %;"},
        {"Message", 12, [] { SetText("Message", "HELLO"); }, "msg HELLO;"},
        {"TagAndDescriptor", 13,
         [] {
             SetText("Tag", "FV101");
             SetText("Descriptor", "FEED");
             // The date is three raw bytes: day, month and the year counted from 1900. 14, 12 and
             // 126 give 14 DEC 2026.
             std::uint8_t* date = BoundBytes("Date");
             date[0] = 14;
             date[1] = 12;
             date[2] = 126;
         },
         "tag FV101|FEED|14 DEC 2026;"},
        {"Assembly", 16, [] { SetBoundValue<std::uint32_t>("AssyNumber", 16777215); },
         "assy 16777215;"},
        {"ContinuousDiagnostics", 139,
         [] {
             SetBoundValue<std::uint32_t>("Travel1", 1200);
             SetBoundValue<std::uint32_t>("Cycles1", 34);
             SetBoundValue<std::uint32_t>("TimeOpen1", 5);
             SetBoundValue<std::uint32_t>("TimeClosed1", 6);
             SetBoundValue<std::uint32_t>("TimeNear1", 7);
         },
         "diag 1200 34 5 6 7;"},
        {"RawData", 141,
         [] {
             // The types matter as much as the order: -5 and -1 must keep their sign, while 40000
             // is above the signed 16-bit limit of 32767 and is right only when read as unsigned.
             SetBoundValue<float>("XmtrSignal", 8.0F);
             SetBoundValue<std::int16_t>("RawSignal", -5);
             SetBoundValue<std::int16_t>("RawXmtrSig", 7);
             SetBoundValue<std::int16_t>("RawPosition", 1000);
             SetBoundValue<std::int16_t>("RawPressure", 2000);
             SetBoundValue<std::int16_t>("CtrlOut", -1);
             SetBoundValue<std::uint16_t>("IPOutput", 40000);
             // Another exact half: 24.25 with one decimal is expected as 24.2, the even neighbour,
             // and not as 24.3.
             SetBoundValue<float>("Temp", 24.25F);
         },
         "raw 8.00 -5 7 1000 2000 -1 40000 24.2;"},
        {"Signature", 191,
         [] {
             // The third field, 25.0, is not stored anywhere. It is the friction as a percentage
             // of the spring range: 2.0 / (14.0 - 6.0) = 25 %.
             SetBoundValue<float>("Friction", 2.0F);
             SetBoundValue<float>("LowerSpringRange", 6.0F);
             SetBoundValue<float>("UpperSpringRange", 14.0F);
             SetBoundValue<float>("LowPressureActual", 5.0F);
             SetBoundValue<float>("HighPressureActual", 15.0F);
             Jvp1().derived.g_ResponseOpenSec = 1.5F;
             Jvp1().derived.g_ResponseClosedSec = 2.5F;
         },
         "sig 2.00 psi 25.0 6.00 psi 14.00 psi 5.00 psi 15.00 psi 1.5 2.5;"},
        // Without a spring range there is no friction share (not an infinite one).
        {"SignatureWithoutSpringRange", 191, [] { SetBoundValue<float>("Friction", 2.0F); },
         "sig 2.00 psi 0.0 0.00 psi 0.00 psi 0.00 psi 0.00 psi 0.0 0.0;"},
        {"ErrorLimits", 212,
         [] {
             SetBoundValue<float>("PositionErrorBand", 5.0F);
             Jvp1().derived.g_PositionTime1Sec = 10.0F;
             Jvp1().derived.g_PositionTime2Sec = 20.0F;
             SetBoundValue<float>("NearPosition", 1.0F);
         },
         "lim 5.0 10.0 20.0 1.0;"},
        {"Calibration", 213,
         [] {
             // The signal limits carry the signal unit and the pressure limits the pressure unit,
             // so one reply draws on two unit variables.
             SetBoundValue<float>("LowSignal", 4.0F);
             SetBoundValue<float>("HighSignal", 20.0F);
             SetBoundValue<float>("LowPressure", 3.0F);
             SetBoundValue<float>("HighPressure", 15.0F);
         },
         "cal 4.00 mA 20.00 mA 3.00 psi 15.00 psi;"},
        {"LoopCalibration", 214,
         [] {
             // The PV limits show bar and the SP limits show %. Two different units in the setup
             // reveal a mix-up of the two.
             SetBoundValue<float>("LowPV", 0.0F);
             SetBoundValue<float>("HighPV", 10.0F);
             SetBoundValue<float>("LowSP", 1.0F);
             SetBoundValue<float>("HighSP", 90.0F);
         },
         "scale 0.00 bar 10.00 bar 1.00 % 90.00 %;"},
        {"Pid", 216,
         [] {
             SetBoundValue<std::int16_t>("P", 30);
             SetBoundValue<std::int16_t>("I", -2);
             SetBoundValue<std::int16_t>("D", 4);
             SetBoundValue<std::int16_t>("PAdj", 5);
             SetBoundValue<std::int16_t>("Beta", -9);
             SetBoundValue<std::int16_t>("Damping", 7);
             Jvp1().derived.g_DeadZonePercent = 0.25F;
             SetBoundValue<std::int16_t>("PosComp", 8);
         },
         "pid 30 -2 4 5 -9 7 0.25 8;"},
        {"LoopPid", 217,
         [] {
             SetBoundValue<std::int16_t>("KP", 1);
             SetBoundValue<std::int16_t>("TI", 2);
             SetBoundValue<std::int16_t>("TD", 3);
             SetBoundValue<std::int16_t>("KD", 4);
             SetBoundValue<std::int16_t>("CBeta", -5);
         },
         "lpid 1 2 3 4 -5;"},
        {"LoopParametersFlagsClear", 218,
         [] {
             // The setpoint limits use the SP unit and the alarms the PV unit. The dead zone is
             // stored as the raw number 4096 but is shown scaled, as 25.000.
             SetBoundValue<float>("LowSPLimit", 5.0F);
             SetBoundValue<float>("HighSPLimit", 95.0F);
             SetBoundValue<float>("LowAlarm", 1.0F);
             SetBoundValue<float>("HighAlarm", 9.0F);
             Jvp1().derived.g_OutputRateLimit = 12;
             SetBoundValue<std::int16_t>("CtrlDeadZone", 4096);
         },
         "loop 5.00 % 95.00 % 1.00 bar 9.00 bar 12 25.000;a [HC84];b [HC85];c [HC87];d [HC84];"},
        {"LoopParametersFlagsSet", 218, [] { SetByte("CtrlFlags", 0x0F); },
         "loop 0.00 % 0.00 % 0.00 bar 0.00 bar 0 0.000;a [HC83];b [HC86];c [HC88];d [HC83];"},
        {"Ratio", 219,
         [] {
             SetBoundValue<float>("RatioGain", 1.5F);
             SetBoundValue<float>("RatioBias", -0.25F);
         },
         "ratio 1.500 -0.250;"},
        {"LoopModeClear", 220, [] {}, "mode [HC98] [HC98];"},
        {"LoopModeSet", 220, [] { SetByte("CtrlMode", 0x03); }, "mode [HC97] [HC101];"},
        {"LoopConfiguration", 221,
         [] {
             // The console's period for ten counts is 0.504, which is 0.0504 for each count, and
             // not the 0.50 that steps of 0.05 would give.
             SetBoundValue<std::int16_t>("PCount", 10);
             SetBoundValue<float>("InitialSetpoint", 50.0F);
         },
         "pv bar;sp %;pc 0.504;init 50.00;"},
        {"StatusOfTheVariablesReply", kConsoleStatusOfVariables, [] {}, "Configuration Changed\r\n",
         1, 0x0040},
        {"WritesShowNothing", 18, [] {}, ""},
        {"ClearStatusShowsNothing", 138, [] {}, ""},
    };
    // Every row starts again from reset variables and the units of the fixture. Without that, a
    // value set by one row would appear in the next reply that shows it.
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetJvp1();
        SetUp();
        c.values();
        EXPECT_EQ(Reply(c.command, c.status, c.rspWord), c.reply);
    }
}

// The four bytes go to FaultCode1 to FaultCode4 in this order, and the texts are expected in the
// order of bytes and, within a byte, from bit 0 upwards.
struct FaultCase {
    const char* name;
    std::array<std::uint8_t, 4> faults;
    std::string reply;
};

// AcrossBytes shows the mapping: bit 0 of the first byte gives HC19, bit 7 of the second HC33, bit
// 0 of the third HC34 and bit 1 of the fourth HC79. The no-fault text HC18 needs all four bytes to
// be zero: with 0xFC in the fourth byte the reply is empty instead.
TEST_F(Jvp1ConsoleTextTest, TheStatusShowsEachFaultBitOnceInOrder) {
    const FaultCase cases[] = {
        {"NoFault", {0, 0, 0, 0}, "[HC18]"},
        // Bits 1 and 2 of the first byte are one fault.
        {"BitsOneAndTwoOnce", {0x06, 0, 0, 0}, "[HC20]"},
        {"FirstByte", {0xF9, 0, 0, 0}, "[HC19][HC21][HC22][HC23][HC24][HC25]"},
        {"SecondByte", {0, 0xFF, 0, 0}, "[HC26][HC27][HC28][HC29][HC30][HC31][HC32][HC33]"},
        {"ThirdByte", {0, 0, 0xFF, 0}, "[HC34][HC35][HC36][HC37][HC74][HC75][HC76][HC77]"},
        // Bits 2 to 7 of the fourth byte are not shown.
        {"FourthByte", {0, 0, 0, 0xFF}, "[HC78][HC79]"},
        {"HighFourthBitsOnly", {0, 0, 0, 0xFC}, ""},
        {"AcrossBytes", {0x01, 0x80, 0x01, 0x02}, "[HC19][HC33][HC34][HC79]"},
    };
    // No reset is needed between rows, because each row writes all four bytes.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i) {
            // The variable names count from 1 while the array counts from 0.
            SetByte(("FaultCode" + std::to_string(i + 1)).c_str(),
                    c.faults[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(Reply(136), c.reply);
    }
}

// Bit 0 of LimitSwitch chooses between HC69 and HC70, and bit 1 between HC71 and HC72. Once bit 5
// of ConfigFlags1 is set, the single text HC73 replaces both, even with both switch bits set.
TEST_F(Jvp1ConsoleTextTest, LimitSwitchesAreNotShownWhileTheControllerIsOn) {
    const struct {
        std::uint8_t flags1;
        std::uint8_t switches;
        const char* reply;
    } cases[] = {
        {0x00, 0x00, "[HC69][HC71]"}, {0x00, 0x01, "[HC70][HC71]"}, {0x00, 0x02, "[HC69][HC72]"},
        {0x00, 0x03, "[HC70][HC72]"}, {0x20, 0x03, "[HC73]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        SetByte("ConfigFlags1", c.flags1);
        SetByte("LimitSwitch", c.switches);
        EXPECT_EQ(Reply(137), c.reply);
    }
}

struct ConfigCase {
    const char* name;
    std::function<void()> values;
    std::string reply;
};

TEST_F(Jvp1ConsoleTextTest, TheConfigurationFollowsItsFlags) {
    // These units come from the fixture and no row changes them, so the same piece stands in the
    // middle of every expected reply.
    const std::string units = "su mA;pu %;pr psi;";
    const ConfigCase cases[] = {
        {"AllClear", [] {},
         "[HC40][HC42][HC44][HC46][HC48][HC50][HC54][HC55]tune 3;" + units + "[HC66]"},
        {"AllSet",
         [] {
             SetByte("CtrlEnable", 1);
             SetByte("ConfigFlags1", 0x7E);
             SetByte("ConfigFlags2", 0x8C);
             SetByte("ConfigFlags3", 0x01);
             SetByte("ConfigFlags4", 0xC8);
             // Language 2 goes with tune 2 in this row, while the rows with 0 and 9 expect tune 3.
             SetByte("Language", 2);
             SetBoundValue<float>("LowPositionLimit", 2.0F);
             SetBoundValue<float>("HighPositionLimit", 98.0F);
             SetBoundValue<float>("TightShutoff", 1.5F);
             // The curve text follows the code: 4 gives HC59 and 2 gives HC57, counted from HC55
             // for 0. Code 7 in the last row shows HC55 too.
             Jvp1().derived.g_CharacterizationCode = 4;
         },
         "[HC41a][HC43][HC45][HC47][HC49][HC51]lo 2.0;hi 98.0;[HC54][HC59]ts 1.5;[HC61]tune 2;" +
             units + "[HC68][HC150][HC155][HC156]"},
        {"CurveAndInputsByCode",
         [] {
             SetByte("ConfigFlags1", 0x20);
             SetByte("ConfigFlags4", 0x20);
             SetByte("Language", 9);
             Jvp1().derived.g_CharacterizationCode = 2;
         },
         "[HC40][HC42][HC44][HC46][HC48][HC51][HC54][HC57]tune 3;" + units + "[HC153][HC154]"},
        {"UnknownInputShowsNone",
         [] {
             SetByte("ConfigFlags1", 0x20);
             SetByte("ConfigFlags4", 0x18);
             Jvp1().derived.g_CharacterizationCode = 7;
         },
         "[HC40][HC42][HC44][HC46][HC48][HC51][HC54][HC55]tune 3;" + units + "[HC66][HC154]"},
    };
    // The reset keeps the flags of AllSet out of the rows after it, which set just a few of the
    // bytes and expect the rest to be clear.
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetJvp1();
        SetUp();
        c.values();
        EXPECT_EQ(Reply(210), c.reply);
    }
}

}  // namespace
}  // namespace kv::jvp::console_text_test
