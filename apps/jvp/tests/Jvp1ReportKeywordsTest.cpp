// Orlent JVP's report keywords over a fixed set of bound and kept values: every rule of the
// table (formats, scales, flag texts, choices, the kept times), the implausible spring range, the
// three signature tables with and without an index, the ten-pair custom curve, the line breaks of
// each template kind, and the unknown names and indexes. No device.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "kv/rc/ProgramTexts.h"
#include "report/BoundDeviceReport.h"
#include "report/Jvp1ReportKeywords.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_report_keywords_test {
namespace {

using kv::appkit::kNoKeywordIndex;
using kv::appkit::TemplateKind;

constexpr auto kText = TemplateKind::Text;
constexpr auto kRtf = TemplateKind::Rtf;
constexpr auto kHtml = TemplateKind::Html;

// Looks the symbol up in the loaded program texts and returns a copy. It gives a useful answer
// only once LoadProgramTexts has run, which is why the case table stores symbol names and the test
// body calls this later.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Overwrites the variable from its first byte for as many bytes as the list holds; bytes behind
// them keep their value. The length is not compared with the variable's size, so a list must never
// be longer than the variable.
void SetBytes(const char* name, std::initializer_list<std::uint8_t> bytes) {
    std::memcpy(BoundBytes(name), bytes.begin(), bytes.size());
}

// A JVP with its controller, as after ReadReportData.
void SetValues() {
    // Start from the reset state, so that anything not set below is the same for each case,
    // whatever ran before. The signature tables rely on this: only four of their 18 bytes are
    // written here.
    ResetJvp1();
    // The length counts the characters alone, without a terminator; the rest of the field stays as
    // the reset left it. The wanted text is exactly FV-101, with nothing trailing.
    std::memcpy(BoundBytes("Tag"), "FV-101", 6);
    std::memcpy(BoundBytes("Descriptor"), "FEED VALVE", 10);
    std::uint8_t* date = BoundBytes("Date");
    // Day, month and year, the year counted from 1900: 14, 12 and 126 give 14 DEC 2026.
    date[0] = 14;
    date[1] = 12;
    date[2] = 126;
    SetBoundValue("Pos", 45.3F);
    SetBoundValue("Temp", 23.5F);
    SetBoundValue("Sig", 11.6F);
    SetBoundValue("Friction", 1.5F);
    SetBoundValue("LowerSpringRange", 6.0F);
    SetBoundValue("UpperSpringRange", 18.0F);
    // Integers name their type explicitly, since a bare literal would be deduced as int and not as
    // the variable's own width. The value is in tenths: 25 reads as 2.5.
    SetBoundValue<std::int16_t>("ResponseOpen", 25);
    // Half of a full scale of 16384, so the report shows 50.00. The dead zone of 512 further down
    // fits the same scale: 512 / 16384 is 3.125 %.
    SetBoundValue<std::int16_t>("CtrlOut", 8192);
    // The saved and factory ranges are held in hundredths, unlike the current range, which is a
    // float: 500 to 1500 means 5.00 to 15.00, and 300 to 1100 means 3.00 to 11.00.
    SetBoundValue<std::int16_t>("SavedLowerSpringRangeScaled", 500);
    SetBoundValue<std::int16_t>("SavedUpperSpringRangeScaled", 1500);
    SetBoundValue<std::int16_t>("FactoryLowerSpringRangeScaled", 300);
    SetBoundValue<std::int16_t>("FactoryUpperSpringRangeScaled", 1100);
    SetBoundValue<std::int16_t>("PCount", 10);
    // 3.125 %: a half hundredth, which the rounding takes up.
    SetBoundValue<std::int16_t>("CtrlDeadZone", 512);
    // The revision sits above the lowest three bits. The byte is 32 and the report must show 4, so
    // a missing shift would be seen at once.
    SetBoundValue<std::uint8_t>("HWRev", 4 << 3);
    // Above 32767 on purpose: read as a signed 16-bit number it would come out as -25536 instead
    // of 40000. The negative values below check the opposite, that signed variables keep their
    // sign.
    SetBoundValue<std::uint16_t>("IPOutput", 40000);
    SetBoundValue<std::int16_t>("P", -5);
    SetBoundValue<std::int16_t>("KP", 150);
    SetBoundValue<std::int16_t>("ManualResetBias", -20);
    // 0xC812 is 51218 in decimal, the form the report uses.
    SetBoundValue<std::uint32_t>("DeviceID", 0xC812);
    SetBoundValue<std::uint32_t>("AssyNumber", 654321);
    SetBoundValue<std::int32_t>("Travel1", 123456);
    SetBoundValue<std::uint8_t>("PresUnits", 6);
    SetBoundValue<std::uint8_t>("PosUnits", 57);
    SetBoundValue<std::uint8_t>("Mode", 3);
    SetBoundValue<std::uint8_t>("CtrlMode", 0x02);
    // Bit 6 alone. The Bumpless row turns on this bit, while ReverseType looks at others: 0x08
    // gives SW, 0x88 gives HW, and with neither of those bits set the text is a single blank.
    SetBoundValue<std::uint8_t>("ConfigFlags1", 0x40);
    // The characterization number is in the high half of the byte: 0x10 is 1, and the 0x50 of a
    // later case is 5.
    SetBoundValue<std::uint8_t>("ConfigFlags2", 0x10);
    SetBoundValue<std::uint8_t>("ConfigFlags3", 0x06);
    // Gives the text of the last startup choice. Adding bit 3 (0x38) yields a different text
    // although these two bits stay set, so that bit is looked at ahead of them; zero falls to the
    // default.
    SetBoundValue<std::uint8_t>("ConfigFlags4", 0x30);
    SetBoundValue<std::uint8_t>("Language", 1);
    // Point 3 of each signature: half, a quarter and three quarters of its spring range.
    SetBytes("SignatureIn", {0, 0, 0, 128});
    // A signature byte is a 256th of the span above the lower end. With the ranges set above: 6 +
    // 12 * 128/256 = 12.0 for the current one, 5 + 10 * 64/256 = 7.5 for the saved one and 3 + 8 *
    // 192/256 = 9.0 for the factory one. The three results differ, so a signature paired with the
    // wrong range would fail.
    SetBytes("SignatureSaved", {0, 0, 0, 64});
    SetBytes("SignatureFactory", {0, 0, 0, 192});
    // Ten pairs of input and output. The third pair has an input of 255 and ends the table, so the
    // 40, 40 behind it must not be listed. The closing 7, 9 are reached by index only: byte 19 is
    // 9/256, shown as 3.5.
    SetBytes("Custom", {20, 30, 128, 100, 255, 255, 40, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 9});
    // These keywords read the derived values, not the bound variables. No conversion runs in these
    // tests, so the results are put in place directly.
    Jvp1Derived& d = Jvp1().derived;
    d.g_DeadZonePercent = 0.5F;
    d.g_OutputRateLimit = 50;
    d.g_PositionTime1Sec = 10.0F;
    d.g_PositionTime2Sec = 30.0F;
}

// One row of the table test. The edit runs after SetValues and changes only what the case is
// about. Designated initializers must follow the order of these fields, so moving a field means
// reordering the rows too.
struct KeywordCase {
    const char* name;
    std::string keyword;
    int index = kNoKeywordIndex;
    TemplateKind kind = kText;
    std::function<void()> edit = {};
    std::string want = {};
    const char* symbol = nullptr;  // the text of this symbol is wanted instead
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes. It has to stay in the namespace of KeywordCase for that.
void PrintTo(const KeywordCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Each heading is five characters wide, like the values printed under it. It must be defined ahead
// of the cases: both are initialized at run time in order of definition, and the cases build their
// wanted texts from it.
const std::string kHeads = "   10   20   30   40   50   60   70   80   90";

// Built before main, when neither the program texts nor the test values are loaded. Anything
// depending on them is therefore deferred, as a symbol or as an edit. Names become test names, so
// they must be unique and made of letters, digits or underscores only.
const KeywordCase kCases[] = {
    // Formats and scales.
    {.name = "PositionWithTwoBlanks", .keyword = "Position", .want = "  45.3"},
    {.name = "Temperature", .keyword = "Temperature", .want = "  23.5"},
    {.name = "SignalTwoDecimals", .keyword = "Signal", .want = " 11.60"},
    {.name = "ResponseInTenths", .keyword = "ResponseOpen", .want = "   2.5"},
    {.name = "OuputHalfOfFullScale", .keyword = "Ouput", .want = " 50.00"},
    {.name = "OutputIsNoKeyword", .keyword = "Output", .want = "?????"},
    {.name = "DeadZoneKept", .keyword = "DeadZone", .want = "  0.50"},
    {.name = "FrictionWide", .keyword = "Friction", .want = "   1.50"},
    {.name = "LowerSpring", .keyword = "LSpringRange", .want = "   6.00"},
    {.name = "UpperSpring", .keyword = "USpringRange", .want = "  18.00"},
    {.name = "SavedSpringHundredths", .keyword = "LSprRngSaved", .want = "   5.00"},
    {.name = "FactorySpringHundredths", .keyword = "USprRngFac", .want = "  11.00"},
    {.name = "ControllerRate", .keyword = "ControllerRate", .want = "   0.50"},
    {.name = "ControllerDeadZoneRoundedUp", .keyword = "ContDZ", .want = "   3.13"},
    {.name = "HardwareRevisionShifted", .keyword = "HWRev", .want = "4"},
    {.name = "BiasUnsigned", .keyword = "Bias", .want = "40000"},
    {.name = "GainSigned", .keyword = "P", .want = "-5"},
    {.name = "ControllerGainWide", .keyword = "ContP", .want = "    150"},
    {.name = "ResetBiasWide", .keyword = "ManResetBias", .want = "    -20"},
    {.name = "RateLimitKept", .keyword = "OutRateLim", .want = "     50"},
    {.name = "DeviceId", .keyword = "DeviceID", .want = "51218"},
    {.name = "Travel", .keyword = "Travel", .want = "123456"},
    {.name = "AssemblyNumber", .keyword = "AssemblyNumber", .want = "654321"},
    {.name = "Tag", .keyword = "Tag", .want = "FV-101"},
    {.name = "TagReadLiterallyInRtf",
     .keyword = "Tag",
     .kind = kRtf,
     .edit = [] { std::memcpy(BoundBytes("Tag"), "A\\B{C}", 7); },
     .want = "A\\\\B\\{C\\}"},
    {.name = "SignalUnits", .keyword = "SignalUnits", .want = "mA"},
    {.name = "PressureUnitName", .keyword = "PresUnits", .want = "psi"},
    {.name = "PositionUnitName", .keyword = "PosUnits", .want = "%"},
    {.name = "Date", .keyword = "Date", .want = "14 DEC 2026"},
    // Flag texts, choices and kept times.
    {.name = "ControllerModeRemote", .keyword = "ControllerModeSP", .symbol = "sHC97"},
    {.name = "ControllerModePvClear", .keyword = "ControllerModePV", .symbol = "sHC98"},
    {.name = "BumplessIsBitSix", .keyword = "Bumpless", .symbol = "sCL5_64a"},
    {.name = "BumplessNotBitZero",
     .keyword = "Bumpless",
     .edit = [] { SetBoundValue<std::uint8_t>("ConfigFlags1", 0x01); },
     .symbol = "sCL5_64"},
    {.name = "AirToOpen", .keyword = "AirAction", .symbol = "sCL5_60"},
    {.name = "StartupLast", .keyword = "StartupMode", .symbol = "sHC153"},
    {.name = "StartupManualFirst",
     .keyword = "StartupMode",
     .edit = [] { SetBoundValue<std::uint8_t>("ConfigFlags4", 0x38); },
     .symbol = "sHC150"},
    {.name = "StartupDefault",
     .keyword = "StartupMode",
     .edit = [] { SetBoundValue<std::uint8_t>("ConfigFlags4", 0x00); },
     .symbol = "sHC152"},
    {.name = "ModeOperating", .keyword = "Mode", .symbol = "sCL5_56"},
    {.name = "ModeCalibrateIsSetup",
     .keyword = "Mode",
     .edit = [] { SetBoundValue<std::uint8_t>("Mode", 6); },
     .symbol = "sCL5_57"},
    {.name = "ModeUnknown",
     .keyword = "Mode",
     .edit = [] { SetBoundValue<std::uint8_t>("Mode", 56); },
     .symbol = "sCL5_59"},
    {.name = "CharacterizationOne", .keyword = "Charact", .symbol = "sCL5_66"},
    {.name = "CharacterizationFiveIsLinear",
     .keyword = "Charact",
     .edit = [] { SetBoundValue<std::uint8_t>("ConfigFlags2", 0x50); },
     .symbol = "sCL5_69"},
    {.name = "ReverseNone", .keyword = "ReverseType", .want = " "},
    {.name = "ReverseHardware",
     .keyword = "ReverseType",
     .edit = [] { SetBoundValue<std::uint8_t>("ConfigFlags1", 0x88); },
     .want = "HW"},
    {.name = "ReverseSoftware",
     .keyword = "ReverseType",
     .edit = [] { SetBoundValue<std::uint8_t>("ConfigFlags1", 0x08); },
     .want = "SW"},
    {.name = "ButtonLockLevel", .keyword = "ButtonLock", .want = "Level 2"},
    {.name = "Language", .keyword = "Language", .symbol = "sCL5_74"},
    {.name = "ErrorTime", .keyword = "PosErrorTime", .want = "  10.0 s"},
    {.name = "ErrorTimeOff",
     .keyword = "PosErrorTime",
     .edit = [] { Jvp1().derived.g_PositionTime1Sec = -0.01F; },
     .symbol = "sCL5_64"},
    {.name = "FailTime", .keyword = "PosErrorFailTime", .want = "  30.0 s"},
    {.name = "FailTimeNeedsTheErrorTime",
     .keyword = "PosErrorFailTime",
     .edit = [] { Jvp1().derived.g_PositionTime1Sec = -1.0F; },
     .symbol = "sCL5_64"},
    // Signatures: each over its own spring range.
    {.name = "SignatureFourthValue", .keyword = "Signature", .index = 3, .want = " 12.0"},
    {.name = "SavedSignatureFourthValue", .keyword = "SigSaved", .index = 3, .want = "  7.5"},
    {.name = "BaselineFourthValue", .keyword = "SigBaseline", .index = 3, .want = "  9.0"},
    {.name = "SignaturePastItsEnd", .keyword = "Signature", .index = 18, .want = "?????"},
    {.name = "SignatureBelowItsStart", .keyword = "SigSaved", .index = -2, .want = "?????"},
    {.name = "SignatureTableText",
     .keyword = "Signature",
     .edit =
         [] {
             // Clears the one byte SetValues made non-zero, so all 18 points lie at the lower end
             // of the range, 6.0, nine for each stroke.
             SetBytes("SignatureIn", {0, 0, 0, 0});
         },
     .want = "\r\n" + kHeads + "  % travel\r\nPressure, first stroke:\r\n" + Repeated("  6.0", 9) +
             "\r\nPressure, second stroke:\r\n" + Repeated("  6.0", 9) + "\r\n"},
    {.name = "SignatureTableHtml",
     .keyword = "SigBaseline",
     .kind = kHtml,
     .edit =
         [] {
             // As above, but over the factory range, whose lower end is 3.0.
             SetBytes("SignatureFactory", {0, 0, 0, 0});
         },
     .want = "<br>" + kHeads + "  % travel\r\nPressure, first stroke:\r\n<br>" +
             Repeated("  3.0", 9) + "\r\nPressure, second stroke:\r\n<br>" + Repeated("  3.0", 9) +
             "\r\n<br>"},
    {.name = "SignatureTableRtf",
     .keyword = "SigSaved",
     .kind = kRtf,
     .edit =
         [] {
             // The saved range starts at 5.0, so the three table cases also tell the ranges apart.
             SetBytes("SignatureSaved", {0, 0, 0, 0});
         },
     .want = "\\par " + kHeads + "  % travel\\par Pressure, first stroke:\\par " +
             Repeated("  5.0", 9) + "\\par Pressure, second stroke:\\par " + Repeated("  5.0", 9) +
             "\\par "},
    // The spring range no valve has: the current signature and range stay empty.
    {.name = "ImplausibleUpperEnd",
     .keyword = "USpringRange",
     .edit = [] { SetBoundValue("UpperSpringRange", 1100.5F); },
     .want = ""},
    {.name = "ImplausibleSpan",
     .keyword = "LSpringRange",
     .edit =
         [] {
             // Each end is within 1100 of zero, but the span is 1200, so it is the span that rules
             // the range out. The case before it does the reverse: 6.0 to 1100.5 spans only
             // 1094.5, and the upper end alone is too large.
             SetBoundValue("LowerSpringRange", -600.0F);
             SetBoundValue("UpperSpringRange", 600.0F);
         },
     .want = ""},
    {.name = "ImplausibleSignaturePoint",
     .keyword = "Signature",
     .index = 3,
     .edit = [] { SetBoundValue("LowerSpringRange", -1101.0F); },
     .want = ""},
    {.name = "ImplausibleSignatureTable",
     .keyword = "Signature",
     .edit = [] { SetBoundValue("LowerSpringRange", -1101.0F); },
     .want = ""},
    {.name = "SavedSignatureKeepsItsOwnRange",
     .keyword = "SigSaved",
     .index = 3,
     .edit = [] { SetBoundValue("UpperSpringRange", 5000.0F); },
     .want = "  7.5"},
    {.name = "LargestPlausibleRange",
     .keyword = "USpringRange",
     .edit =
         [] {
             // With the lower end at zero, both the upper end and the span are exactly 1100, so
             // this shows that both limits include their bound. Left at 6.0, the span would be
             // only 1094.
             SetBoundValue("LowerSpringRange", 0.0F);
             SetBoundValue("UpperSpringRange", 1100.0F);
         },
     .want = "1100.00"},
    // The custom curve: 256ths, ending after the first x of 255, ten pairs at most.
    {.name = "CurveByte", .keyword = "CurveForge", .index = 2, .want = "  50.0"},
    {.name = "CurveLastByte", .keyword = "CurveForge", .index = 19, .want = "   3.5"},
    {.name = "CurvePastItsEnd", .keyword = "CurveForge", .index = 20, .want = "?????"},
    {.name = "CurveTable",
     .keyword = "CurveForge",
     .want = "\r\nInput (%):     7.8  50.0  99.6\r\nOutput (%):   11.7  39.1  99.6\r\n"},
    {.name = "CurveTableHtml",
     .keyword = "CurveForge",
     .kind = kHtml,
     .want =
         "\r\n<br>Input (%):     7.8  50.0  99.6\r\n<br>Output (%):   11.7  39.1  99.6\r\n<br>"},
    // An output of 100 % before the end is one of the curve's points: the output row lists as
    // many points as the input row.
    {.name = "CurveWhoseOutputReachesItsTopFirst",
     .keyword = "CurveForge",
     .edit =
         [] {
             // The pairs are 20/30, 128/255, 200/100 and 255/50. The 255 in the second pair is an
             // output and ends nothing; the input of 255 in the fourth does, so both rows have
             // four values, the last being 99.6 and 19.5.
             SetBytes("Custom",
                      {20, 30, 128, 255, 200, 100, 255, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         },
     .want =
         "\r\nInput (%):     7.8  50.0  78.1  99.6\r\nOutput (%):   11.7  99.6  39.1  19.5\r\n"},
    {.name = "CurveOfTenPairs",
     .keyword = "CurveForge",
     .kind = kRtf,
     .edit =
         [] {
             // No input reaches 255, so only the limit of ten pairs ends the table. The tenth pair
             // is the one that is not zero, 128/256 and 64/256, and shows that it is still listed.
             SetBytes("Custom", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 64});
         },
     .want = "\\par Input (%):  " + Repeated("   0.0", 9) +
             "  50.0\\par Output (%): " + Repeated("   0.0", 9) + "  25.0\\par "},
    // Unknown names.
    {.name = "EmptyName", .keyword = "", .want = "?????"},
    {.name = "NamesAreCaseSensitive", .keyword = "position", .want = "?????"},
};

// Loads texts and values anew for each case, since GoogleTest builds a fresh fixture per test; an
// edit therefore cannot reach the next case.
class Jvp1ReportKeywordsTest : public ::testing::TestWithParam<KeywordCase> {
protected:
    Jvp1ReportKeywordsTest() {
        std::string error;
        // A fatal ASSERT cannot be used in a constructor, because it returns from the function. A
        // failed load is recorded here and the test body still runs.
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        SetValues();
    }
    // Variables and texts are shared by the whole process, so both are put back for whichever test
    // follows.
    ~Jvp1ReportKeywordsTest() override {
        ResetJvp1();
        kv::rc::SetProgramTexts(nullptr);
    }
};

TEST_P(Jvp1ReportKeywordsTest, GivesTheValueAsTheTableSays) {
    const KeywordCase& c = GetParam();
    // Most cases have no edit, and calling an empty std::function would throw.
    if (c.edit) {
        c.edit();
    }
    const std::string want = c.symbol != nullptr ? Rc(c.symbol) : c.want;
    if (c.symbol != nullptr) {
        // Without this, a symbol that has no text would give an empty wanted string, and a keyword
        // that also came out empty would pass.
        ASSERT_FALSE(want.empty()) << c.symbol << " is a text of the program";
    }
    EXPECT_EQ(Jvp1KeywordText(c.keyword, c.index, c.kind), want);
}

INSTANTIATE_TEST_SUITE_P(Keywords, Jvp1ReportKeywordsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every keyword of the table gives a text of its own: none of them falls through to the
// unknown text for want of a variable, a format or a text of the program.
TEST(Jvp1ReportKeywordTableTest, EveryKeywordHasItsValue) {
    // A plain TEST has no fixture, so the loading and the reset at the end are done by hand.
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
    SetValues();
    for (const kv::appkit::BoundKeyword& row : Jvp1ReportKeywords()) {
        for (const TemplateKind kind : {kText, kRtf, kHtml}) {
            // Without an index the signatures and the curve come out as whole tables, hence the
            // search for the unknown text anywhere in the result. An empty text would pass, but
            // the ranges from SetValues are plausible.
            const std::string text = Jvp1KeywordText(row.name, kNoKeywordIndex, kind);
            EXPECT_EQ(text.find("?????"), std::string::npos) << row.name;
        }
    }
    ResetJvp1();
    kv::rc::SetProgramTexts(nullptr);
}

// A row that names no variable, or a spring end it lacks, gives the unknown text; no crash.
TEST(Jvp1ReportKeywordTableTest, ARowWithoutItsVariableIsUnknown) {
    ResetJvp1();
    const kv::appkit::BoundKeyword rows[] = {
        {.name = "NoVariable", .rule = kv::appkit::KeywordRule::Float1},
        {.name = "NoUpperEnd",
         .rule = kv::appkit::KeywordRule::RangeSignature,
         .variable = "SignatureIn",
         .second = "LowerSpringRange"},
        {.name = "NoFormat", .rule = kv::appkit::KeywordRule::IntegerFormat, .variable = "KP"},
    };
    // Takes the program's own source and swaps only the keyword table, so the variables are looked
    // up as in a real report.
    kv::appkit::BoundReportSource source = Jvp1ReportSource();
    source.keywords = rows;
    for (const kv::appkit::BoundKeyword& row : rows) {
        // Index 3 is a valid signature point, so the unknown text for NoUpperEnd comes from the
        // absent upper end and not from an index out of range.
        EXPECT_EQ(kv::appkit::BuildDeviceReport(source, row.name, 3, kText), "?????") << row.name;
    }
}

}  // namespace
}  // namespace kv::jvp::jvp1_report_keywords_test
