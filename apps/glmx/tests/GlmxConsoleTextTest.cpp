// The console's reply texts as functions of the bound values, read with the console's small test
// text library (each text names itself and shows its conversions): one table of (command, bound
// values) -> reply, and the decoders of the fault, configuration and chamber replies.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/GlmxConsole.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::console_text_test {
namespace {

// The unit codes stand for the texts the replies show: 47 gives "in", 44 "ft", 32 "degC" and 57
// "%".
constexpr std::uint8_t kUnitInches = 47;
constexpr std::uint8_t kUnitFeet = 44;
constexpr std::uint8_t kUnitDegC = 32;
constexpr std::uint8_t kUnitPercent = 57;
// Set, it makes the console count 8.33 steps a second instead of 10: 25 counts show as 3.00 with
// the bit and as 2.50 without it.
constexpr std::uint8_t k50Hz = 0x20;  // ConfigFlag3

// Clears the text's length plus one and then copies, so the text ends in a zero: "LT101" touches
// six bytes. Bytes further on keep their old contents, and the variable must have room for the
// terminator.
void SetText(const char* name, const char* text) {
    std::uint8_t* bytes = BoundBytes(name);
    std::memset(bytes, 0, std::strlen(text) + 1);
    std::memcpy(bytes, text, std::strlen(text));
}

void SetByte(const char* name, std::uint8_t value) {
    *BoundBytes(name) = value;
}

// The rows below fill this by position, so the order of the members matters. The defaults of
// status and rspWord stand for an answered request without an error; only the two failing tag
// searches override them.
struct ReplyCase {
    const char* name;
    int command;
    // Runs after the reset in front of each row, so whatever it does not set is still zero, apart
    // from the common units and the revision.
    std::function<void()> values;
    std::string reply;
    int status = 1;
    int rspWord = 0;
};

// Needs no server and no transmitter: a test puts values straight into the bound variables, and
// Reply formats them as if the command had just been answered. Those variables are shared by the
// process, which is why both SetUp and TearDown reset them.
class GlmxConsoleTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlmx();
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("glmxcontest", error)) << error;
        // Must follow the reset, which would wipe it. These units and the revision are what the
        // expected texts take for granted.
        SetByte("LevUnits", kUnitInches);
        SetByte("TempUnits3", kUnitDegC);
        SetByte("SPUnits", kUnitInches);
        SetByte("HWRev", 5);
    }
    void TearDown() override {
        kv::rc::SetProgramTexts(nullptr);
        ResetGlmx();
    }

    // The block carries only the command, its status and the response word. The numbers in a reply
    // can therefore come from nowhere but the bound values and the program's state.
    static std::string Reply(int command, int status = 1, int rspWord = 0) {
        CmdCtrlBlock block(1, 1);
        block.m_Cmd = command;
        block.m_Status = status;
        block.m_RspWord = static_cast<std::uint16_t>(rspWord);
        return FormatConsoleResponse(block);
    }
};

// Also used by the write commands at the end of the table, to show that their reply stays empty
// although values are bound.
void Identity() {
    SetByte("MfgID", 101);
    SetByte("DeviceType", 100);
    SetByte("Preambles", 5);
    SetByte("CmdRev", 5);
    SetByte("TXRev", 1);
    SetByte("SWRev", 3);
    SetByte("HWRev", 5);
    SetByte("Flags", 0);
    // 0x6401 is 25601, the last number of the identity reply.
    SetBound<std::uint32_t>("DeviceID", 0x6401);
}

// Sets the setpoint even for the row without a controller, so its absence from that reply is the
// console's decision and not a missing value.
void Variables() {
    SetBound<float>("Sig", 12.0F);
    SetBound<float>("Level", 7.25F);
    // Shown with one decimal, 30.25 becomes 30.2: the value is exactly halfway and is rounded to
    // the even digit.
    SetBound<float>("TempCircuit", 30.25F);
    SetBound<float>("TempExternal", 20.5F);
    SetBound<float>("SP", 6.5F);
}

// Draws on both sources of that reply: limits and alarms are bound values, while the last three
// are kept in the program's derived data.
void ControllerParameters() {
    SetBound<float>("LSPLimit", 1.0F);
    SetBound<float>("USPLimit", 13.0F);
    SetBound<float>("LAlarm", 2.0F);
    SetBound<float>("UAlarm", 12.0F);
    Glmx().derived.OutputRate = 5.0F;
    Glmx().derived.ResetBias = 50.0F;
    Glmx().derived.CtrlDZ = 0.5F;
}

// Each row resets the state, binds its values and compares the complete reply, so a swapped value,
// a wrong unit or a different number of decimals shows up. Values within a row mostly differ from
// one another for that reason.
TEST_F(GlmxConsoleTextTest, EachCommandsReplyTakesItsValuesInOrder) {
    const ReplyCase cases[] = {
        {"Identity", 0, Identity, "HC1 101 100 5 5 1 3 5 0 25601;"},
        {"TagFound", 11, Identity, "HC1 101 100 5 5 1 3 5 0 25601;"},
        {"TagNotAnswered", 11, Identity, "[HC500]", -3},
        {"TagRefused", 11, Identity, "[HC500]", 1, 0x0900},
        {"Level", 1, [] { SetBound<float>("Level", 7.25F); }, "LEVDEV110 7.25 in;"},
        {"Current", 2,
         [] {
             SetBound<float>("Sig", 12.0F);
             SetBound<float>("SigPercent", 50.0F);
         },
         "HC3 12.00 50.00;"},
        {"VariablesWithoutController", 3, Variables,
         "HC4 12.00;LEVDEV108 7.25 in 30.2 degC 20.5 degC;"},
        {"VariablesWithController", 3,
         [] {
             Variables();
             Glmx().controllerEnabled = true;
         },
         "HC4 12.00;LEVDEV109 7.25 in 30.2 degC 20.5 degC 6.50 in;"},
        // The setpoint unit a restored data file keeps, not the bound one.
        {"VariablesWithTheRestoredSetpointUnit", 3,
         [] {
             Variables();
             Glmx().controllerEnabled = true;
             // Takes precedence over the bound SPUnits, which still says inches: the setpoint
             // shows as 6.50 % while the level stays in inches.
             Glmx().setpointUnitDisplay = kUnitPercent;
         },
         "HC4 12.00;LEVDEV109 7.25 in 30.2 degC 20.5 degC 6.50 %;"},
        {"Message", 12, [] { SetText("Message", "LEVEL AT TANK 3"); }, "HC6 LEVEL AT TANK 3;"},
        {"TagAndDescriptor", 13,
         [] {
             SetText("Tag", "LT101");
             SetText("Descriptor", "FEED DRUM");
             std::uint8_t* date = BoundBytes("Date");
             date[0] = 14;
             date[1] = 12;
             // The year is counted from 1900, so 126 shows as 2026; month 12 shows as DEC.
             date[2] = 126;
         },
         "HC10 LT101 FEED DRUM 14 DEC 2026;"},
        {"SensorInfo", 14,
         [] {
             SetBound<std::int32_t>("SensorNumber", 123456);
             // The sensor has a unit of its own: the reply shows ft although LevUnits is set to
             // inches.
             SetByte("SensorUnits", kUnitFeet);
             SetBound<float>("SensorULim", 10.0F);
             SetBound<float>("SensorLLim", 0.0F);
             SetBound<float>("SensorSpan", 0.5F);
         },
         "LEVDEV3 123456 ft 10.00 0.00 0.50;"},
        {"OutputInfo", 15,
         [] {
             SetBound<float>("UpperLevel", 14.0F);
             // The name has to be spelled as the bound variable is, with the small l in the
             // middle.
             SetBound<float>("Lowerlevel", 0.0F);
             SetBound<float>("Damping", 1.0F);
         },
         "LEVDEV4 14.00 in 0.00 in 1.00;"},
        {"Assembly", 16, [] { SetBound<std::uint32_t>("AssyNumber", 16777215); }, "HC11 16777215;"},
        {"AlarmsAt60Hz", 132,
         [] {
             SetBound<float>("AlarmSignal", 3.6F);
             SetBound<float>("LowerAlarm", 1.0F);
             SetBound<float>("UpperAlarm", 13.0F);
             // At ten counts a second this would be -0.10; the expected -1.00 shows that a
             // negative delay is not converted at all.
             SetBound<std::int16_t>("LevTime1", -1);
             // Zero counts show as 0.01, not 0.00, so a hundredth is added to the converted delay.
             SetBound<std::int16_t>("LevTime2", 0);
         },
         "LEVDEV5 3.60 1.00 in 13.00 in -1.00 0.01;"},
        // 8.33 counts a second; a negative delay shows as -1.
        {"AlarmsAt50HzWithANegativeDelay", 132,
         [] {
             SetByte("ConfigFlag3", k50Hz);
             SetBound<std::int16_t>("LevTime1", -50);
             SetBound<std::int16_t>("LevTime2", 50);
         },
         "LEVDEV5 0.00 0.00 in 0.00 in -1.00 6.01;"},
        {"LevelGravities", 134,
         [] {
             SetBound<float>("SGCal", 1.0F);
             SetBound<float>("SGSer", 0.85F);
         },
         "LEVDEV6 1.0000 0.8500;"},
        {"InterfaceGravities", 136,
         [] {
             SetBound<float>("SGLowerCal", 0.8F);
             SetBound<float>("SGUpperCal", 1.0F);
             SetBound<float>("SGLowerSer", 0.75F);
             SetBound<float>("SGUpperSer", 1.05F);
         },
         "LEVDEV7 0.8000 1.0000 0.7500 1.0500;"},
        {"Displacer", 140,
         [] {
             SetByte("DispVolUnits", 113);
             SetBound<float>("DispVol", 100.0F);
             SetByte("DispWtUnits", 63);
             SetBound<float>("DispWt", 3.5F);
             SetByte("DispHtUnits", kUnitInches);
             SetBound<float>("DispHt", 14.0F);
             SetBound<float>("DispDiam", 3.0F);
         },
         "LEVDEV8 in3 100.00 lb 3.50 in 14.00 3.00;"},
        {"NoFaults", 148, [] {}, "[LEVDEV41]"},
        {"Faults", 148,
         [] {
             // 0x81 has bits 0 and 7 set, which give LEVDEV12 and LEVDEV19, the first and last
             // texts of this byte.
             SetByte("FaultCode1", 0x81);
             SetByte("FaultCode4", 0x40);
         },
         "[LEVDEV12][LEVDEV19][LEVDEV40]"},
        {"FaultHistory", 155,
         [] {
             // An active fault that must not appear: 155 shows the history bytes only.
             SetByte("FaultCode1", 0x01);
             // The third byte begins at LEVDEV26, so its bit 7 gives 26 + 7 = 33.
             SetByte("FaultCodeHist3", 0x80);
         },
         "[LEVDEV33]"},
        {"ContinuousDiagnostics", 150,
         [] {
             SetBound<float>("LevelMax", 12.5F);
             SetBound<float>("LevelMin", -0.75F);
             // Above 32767, so it comes out right only when it is read as an unsigned 16-bit
             // number.
             SetBound<std::uint16_t>("TimeFull", 40000);
             SetBound<std::uint16_t>("TimeEmpty", 3);
             SetBound<std::uint16_t>("TimeWorking", 1440);
         },
         "LEVDEV1 12.50 -0.75 40000 3 1440;"},
        {"GravityMeterFitted", 152,
         [] {
             // This flag alone decides whether the meter's values are shown; the row without it
             // binds SGMeter as well and still gets LEVDEV9a.
             SetByte("ConfigFlag1", 0x08);
             SetBound<float>("SGMeter", 0.9F);
             SetBound<float>("SGMeterCal", 1.0F);
         },
         "LEVDEV9 0.9000 1.0000;"},
        {"NoGravityMeter", 152, [] { SetBound<float>("SGMeter", 0.9F); }, "[LEVDEV9a]"},
        {"RawData", 170,
         [] {
             SetBound<std::int32_t>("RawLevel", 1048560);
             // A negative count has to keep its sign.
             SetBound<std::int32_t>("SmoothedLevel", -3);
             SetBound<std::int32_t>("LowerLevCal", 948560);
             SetBound<std::int32_t>("UpperLevCal", 1148560);
         },
         "LEVDEV2 1048560 -3 948560 1148560;"},
        {"ControllerConfiguration", 180,
         [] {
             SetBound<float>("SPInitial", 7.0F);
             SetBound<std::int16_t>("PCount", 25);
         },
         "LEVDEV111 7.00 in 2.50;"},
        {"ControllerConfigurationAt50Hz", 180,
         [] {
             SetByte("ConfigFlag3", k50Hz);
             // 25 counts at 8.33 a second are 3.00; the row before shows the same count as 2.50.
             SetBound<std::int16_t>("PCount", 25);
             Glmx().setpointUnitDisplay = kUnitPercent;
         },
         "LEVDEV111 0.00 % 3.00;"},
        {"SetpointScale", 182,
         [] {
             SetBound<float>("LSP", 0.0F);
             SetBound<float>("USP", 14.0F);
         },
         "LEVDEV112 0.00 in 14.00 in;"},
        {"Pid", 184,
         [] {
             Glmx().derived.CtrlP = 1.5F;
             Glmx().derived.CtrlI = 5.0F;
             SetBound<std::int16_t>("Td", 7);
             SetBound<std::int16_t>("Kd", -2);
             SetBound<std::int16_t>("Beta", 9);
         },
         "LEVDEV113 1.50 5.0 7 -2 9;"},
        {"ControllerParametersAllClear", 186, ControllerParameters,
         "LEVDEV114 1.00 in 13.00 in;LEVDEV121 [HC87];LEVDEV115 2.00 in 12.00 in;"
         "LEVDEV116 5.00 50.00 0.50;LEVDEV122 [HC155];LEVDEV117 [HC84];LEVDEV119 [HC84];"
         "LEVDEV120 [HC85];"},
        {"ControllerParametersAllSet", 186,
         [] {
             ControllerParameters();
             // 0x37 sets five bits, 0 to 2 and 4 to 5, and each of the five choices in the reply
             // changes against the row before; the numbers stay the same.
             SetByte("LCFlags", 0x37);
         },
         "LEVDEV114 1.00 in 13.00 in;LEVDEV121 [HC88];LEVDEV115 2.00 in 12.00 in;"
         "LEVDEV116 5.00 50.00 0.50;LEVDEV122 [HC154];LEVDEV117 [HC83];LEVDEV119 [HC83];"
         "LEVDEV120 [HC86];"},
        {"Ratio", 188,
         [] {
             SetBound<float>("RatioGain", 1.25F);
             SetBound<float>("RatioBias", -0.5F);
         },
         "LEVDEV123 1.250 -0.500;"},
        {"SignalCalibration", 200,
         [] {
             SetBound<float>("LowerSignal", 4.0F);
             SetBound<float>("UpperSignal", 20.0F);
         },
         "LEVDEV10 4.000 20.000;"},
        {"ZeroAndReducedSpan", 202,
         [] {
             SetBound<float>("ZeroShift", 1.5F);
             SetBound<float>("ReducedSpan", 98.0F);
         },
         "LEVDEV11 1.50 98.00;"},
        {"WriteMessage", 17, Identity, ""},
        {"WriteTag", 18, Identity, ""},
        {"WriteAssembly", 19, Identity, ""},
        {"ResetChangedFlag", 38, Identity, ""},
        {"ClearStatus", 149, Identity, ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps one row's values out of the next. It takes the units and the revision along, so
        // they are set again before the row's own values, which may then replace them.
        ResetGlmx();
        SetByte("LevUnits", kUnitInches);
        SetByte("TempUnits3", kUnitDegC);
        SetByte("SPUnits", kUnitInches);
        SetByte("HWRev", 5);
        c.values();
        EXPECT_EQ(Reply(c.command, c.status, c.rspWord), c.reply);
    }
}

// Bits 6 and 7 of the second byte and bit 7 of the fourth are not shown.
TEST_F(GlmxConsoleTextTest, FaultBitsShowEachShownBitOnceInOrder) {
    EXPECT_EQ(FormatFaultBits(0, 0, 0, 0), "[LEVDEV41]");
    // Only hidden bits are set, and the reply must be the one for no faults, not an empty text.
    EXPECT_EQ(FormatFaultBits(0, 0xC0, 0, 0x80), "[LEVDEV41]");
    // Bit 1 of the first byte gives 13, bits 0 and 5 of the second 20 and 25, bit 0 of the third
    // 26 and bit 0 of the fourth 34.
    EXPECT_EQ(FormatFaultBits(0x02, 0x21, 0x01, 0x01),
              "[LEVDEV13][LEVDEV20][LEVDEV25][LEVDEV26][LEVDEV34]");
    std::string all;
    // The shown bits are 8 + 6 + 8 + 7 = 29, numbered without a gap from 12 to 40.
    for (int n = 12; n <= 40; ++n) {
        all += "[LEVDEV" + std::to_string(n) + "]";
    }
    EXPECT_EQ(FormatFaultBits(0xFF, 0xFF, 0xFF, 0xFF), all);
}

TEST_F(GlmxConsoleTextTest, ConfigurationFlagsTakeTheLastFlagByHardwareRevision) {
    // Thirteen texts, one for each flag when clear; the set list names the same flags in the same
    // order. The number is no guide to the state: the seventh flag is 52 when clear but 51 when
    // set.
    const std::string clear =
        "[LEVDEV42][LEVDEV44][LEVDEV46][LEVDEV48a][LEVDEV49a][LEVDEV50a][LEVDEV52][LEVDEV53]"
        "[LEVDEV55][LEVDEV56][LEVDEV58][LEVDEV60][LEVDEV62]";
    const std::string set =
        "[LEVDEV43][LEVDEV45][LEVDEV47][LEVDEV48][LEVDEV49][LEVDEV50][LEVDEV51][LEVDEV54]"
        "[LEVDEV55a][LEVDEV57][LEVDEV59][LEVDEV61][LEVDEV63]";
    struct FlagCase {
        std::uint8_t hwRev, flag1, flag2, flag3;
        std::string reply;
    };
    // The last text comes from 0x40 of ConfigFlag3 at revision 5 and from 0x10 of ConfigFlag2 at
    // revision 4. Each revision is also given the other one's bit, which must leave LEVDEV64 in
    // place. 0x7F, 0x01 and 0x37 together set 7 + 1 + 5 = 13 flags.
    const FlagCase cases[] = {
        {5, 0, 0, 0, clear + "[LEVDEV64]"},    {5, 0x7F, 0x01, 0x37, set + "[LEVDEV64]"},
        {5, 0, 0, 0x40, clear + "[LEVDEV65]"}, {5, 0, 0x10, 0, clear + "[LEVDEV64]"},
        {4, 0, 0x10, 0, clear + "[LEVDEV65]"}, {4, 0, 0, 0x40, clear + "[LEVDEV64]"},
    };
    for (const FlagCase& c : cases) {
        // The casts are needed because a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message()
                     << int(c.hwRev) << " " << int(c.flag2) << " " << int(c.flag3));
        SetByte("HWRev", c.hwRev);
        SetByte("ConfigFlag1", c.flag1);
        SetByte("ConfigFlag2", c.flag2);
        SetByte("ConfigFlag3", c.flag3);
        EXPECT_EQ(FormatConfigurationFlags(), c.reply);
        // The same text has to come out when the flags are reached through the command's reply.
        EXPECT_EQ(Reply(138), c.reply);
    }
}

TEST_F(GlmxConsoleTextTest, TransmitterDataNamesTheChamberAndItsOptions) {
    // Five headings, each followed by its text for no option: LEVDEV84 in the first three groups,
    // LEVDEV98 in the last two.
    const std::string noOptions =
        "[LEVDEV83][LEVDEV84][LEVDEV89][LEVDEV84][LEVDEV93][LEVDEV84][LEVDEV97][LEVDEV98]"
        "[LEVDEV103][LEVDEV98]";
    struct ChamberCase {
        std::uint8_t chamber, connection;
        std::string start;
    };
    // Chambers 1 to 10 show as 47710 to 47719, and 0 has a text of its own. Connections 0 to 12
    // run from LEVDEV70 to LEVDEV82. A number past either range, such as chamber 11 or connection
    // 13, shows LEVDEV68.
    const ChamberCase chambers[] = {
        {0, 0, "[LEVDEV66][LEVDEV67]\r\n[LEVDEV69][LEVDEV70]\r\n"},
        {1, 12, "[LEVDEV66]47710\r\n[LEVDEV69][LEVDEV82]\r\n"},
        {10, 13, "[LEVDEV66]47719\r\n[LEVDEV69][LEVDEV68]\r\n"},
        {11, 255, "[LEVDEV66][LEVDEV68]\r\n[LEVDEV69][LEVDEV68]\r\n"},
    };
    for (const ChamberCase& c : chambers) {
        SCOPED_TRACE(int(c.chamber));
        SetByte("ConfigData1", c.chamber);
        SetByte("ConfigData2", c.connection);
        EXPECT_EQ(FormatTransmitterData(), c.start + noOptions);
        EXPECT_EQ(Reply(142), c.start + noOptions);
    }
    // The last row left 11 and 255 behind; back at zero, the start of the text is known again and
    // only the options vary.
    SetByte("ConfigData1", 0);
    SetByte("ConfigData2", 0);
    // Every shown bit; bit 3 of the first, bit 0 of the second and bits past the shown ones
    // add nothing.
    SetByte("ConfigData3", 0xFF);
    SetByte("ConfigData4", 0xFF);
    SetByte("ConfigData5", 0xFF);
    SetByte("ConfigData6", 0xFF);
    SetByte("ConfigData7", 0xFF);
    // Some texts serve more than one group: LEVDEV95 appears in the third and the fifth, and
    // LEVDEV84, elsewhere the text for no option, stands among the set options of the third.
    EXPECT_EQ(FormatTransmitterData(),
              "[LEVDEV66][LEVDEV67]\r\n[LEVDEV69][LEVDEV70]\r\n"
              "[LEVDEV83][LEVDEV85][LEVDEV86][LEVDEV88]"
              "[LEVDEV89][LEVDEV90][LEVDEV91][LEVDEV92]"
              "[LEVDEV93][LEVDEV94][LEVDEV84][LEVDEV95][LEVDEV96]"
              "[LEVDEV97][LEVDEV99][LEVDEV100][LEVDEV101][LEVDEV102]"
              "[LEVDEV103][LEVDEV104][LEVDEV105][LEVDEV95][LEVDEV106][LEVDEV107]");
    // Bits outside the shown ones count as none.
    SetByte("ConfigData3", 0x08);
    SetByte("ConfigData4", 0x01);
    SetByte("ConfigData5", 0xF0);
    // The low four bits are the shown ones here and in ConfigData5, and the low five in
    // ConfigData7, hence 0xE0 there.
    SetByte("ConfigData6", 0xF0);
    SetByte("ConfigData7", 0xE0);
    // No byte is zero here, so the text for no option must depend on the shown bits alone and not
    // on the whole byte.
    EXPECT_EQ(FormatTransmitterData(),
              "[LEVDEV66][LEVDEV67]\r\n[LEVDEV69][LEVDEV70]\r\n" + noOptions);
}

}  // namespace
}  // namespace kv::glmx::console_text_test
