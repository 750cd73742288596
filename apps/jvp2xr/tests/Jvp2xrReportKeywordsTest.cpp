/*
 * Checks the text a report keyword turns into when the device values are known. Fill writes one
 * known state into the program's globals, a test changes a few of them, and Keyword passes a name,
 * an index and a template kind to BuildDeviceReport, whose string is compared exactly, padding
 * included. No device is simulated: the globals and the signature records are the input, so they
 * are reset before and after a test. The rows of the table test share these globals too, and Fill
 * runs again between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "datafile/Jvp2xrDataKeys.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/rc/ProgramTexts.h"
#include "report/BoundDeviceReport.h"
#include "report/Jvp2xrReport.h"
#include "report/TemplateCopy.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr::report_keywords_test {
namespace {

using kv::appkit::TemplateKind;
// Asks for a keyword without an index. For Signature and CurveForge that means the whole table,
// where an index of 0 or more picks one point or byte.
constexpr int kNone = kv::appkit::kNoKeywordIndex;

// Bound values of a psi positioner with every option fitted, firmware 3.1.5, and signature
// records whose points fall on whole pressures (10 to 30 psi).
class Jvp2xrReportKeywordsTest : public ::testing::Test {
protected:
    // The reset comes before Fill because Fill sets only some of the values; the rest must start
    // from their reset state and not from an earlier test. The texts are needed for words such as
    // "Air to Open". A load failure is reported with EXPECT because GoogleTest's ASSERT macros
    // return from the function, which a constructor does not allow.
    Jvp2xrReportKeywordsTest() {
        ResetJvp2xr();
        ReportSignatureRecords() = {};
        std::string error;
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp2xr", error)) << error;
        Fill();
    }
    // Undoes the process-wide state, so tests of other suites in the same program do not see these
    // values or texts.
    ~Jvp2xrReportKeywordsTest() override {
        ResetJvp2xr();
        ReportSignatureRecords() = {};
        kv::rc::SetProgramTexts(nullptr);
    }

    // Zeroes the field to its full width first, so a shorter text leaves no tail of the longer one
    // before it. The copy goes by the text's own length, so the caller must pass no more
    // characters than the field is wide.
    static void SetText(const char* name, const std::string& text) {
        std::memset(BoundBytes(name), 0, Jvp2xr().parameters.Width(name));
        std::memcpy(BoundBytes(name), text.data(), text.size());
    }

    // Can be called repeatedly: it puts back the values it lists and leaves all others alone.
    // Friction, Damping, Mode, Switch1 and Switch2Type are not listed, so what a table row writes
    // there stays for the rows after it.
    static void Fill() {
        Jvp2xrGlobals& g = Jvp2xr();
        // Major, minor and patch take two decimal digits each below the major: 3.1.5 is 3 * 10000
        // + 1 * 100 + 5 = 30105. It is the first number at which the supply pressure is shown;
        // 30104 gives "N/A".
        g.firmwareNumber = 30105;
        // All four low bits are set, and cases take them away: clearing 0x03 removes the pressure
        // sensors, 0x02 alone the second one, 0x04 the supply pressure and 0x08 the switches.
        BoundBytes("OptionConfig")[0] = 0x0F;
        BoundBytes("OptionConfig")[1] = 0x02;
        BoundBytes("OptionConfig")[2] = 7;
        SetBound<std::uint8_t>("PresUnits", 6);
        SetText("Tag", "FV-101  ");
        // The two revisions differ on purpose: the CmdRev keyword must give 12, taken from here,
        // and not the 5 held under its own name.
        SetBound<std::uint8_t>("TXRev", 12);
        SetBound<std::uint8_t>("CmdRev", 5);
        g.boundValues.HWRev = 3;
        g.boundValues.DeviceID = 0x123456;
        // Pairs of input and output bytes, where 255 is 100 %. The points are (0, 0), (50, 60) and
        // (255, 255): 50 / 255 gives 19.6 and 60 / 255 gives 23.5. The first 255 in a row is its
        // last printed value, so the filler behind it does not show.
        g.boundValues.Custom = {0,   0,   50,  60,  255, 255, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        g.frameworkGlobals.DeadZonePercent = 0.5F;
        g.characterizationIndex = 3;
        // Hundredths of a degree: 2344 is 23.44 and prints as 23.4.
        SetBound<std::int16_t>("Temp", 2344);
        SetBound<float>("Pres", 32.5F);
        SetBound<float>("QV", 12.25F);
        SetBound<float>("TV", 80.0F);
        // One second short of two hours. The expected text is "1", so the hours are cut off and
        // not rounded.
        SetBound<std::uint32_t>("TimeOpen", 7199);
        SetBound<std::uint16_t>("ResponseOpen", 23);
        SetBound<std::uint8_t>("ConfigFlags1", 0x42);
        SetBound<std::uint8_t>("ConfigFlags2", 0x02);
        SetBound<std::uint8_t>("ConfigFlags3", 0x01);
        SetBound<std::uint8_t>("Switch1Type", 0x85);
        SetBound<float>("Switch1Value", 12.5F);
        SetBound<std::uint8_t>("Switch1Dir", 1);
        SetBound<std::uint8_t>("Switch2", 1);
        SetBound<std::uint8_t>("PosErr1Enable", 1);
        // The two times differ so that one cannot pass for the other. With just the first error
        // enabled, the error time reads 2.5 s while the fail time reads "Off" in spite of the 9.0
        // set next.
        SetBound<float>("PositionTime1", 2.5F);
        SetBound<float>("PositionTime2", 9.0F);
        kv::appkit::SignatureSummary& current = ReportSignatureRecords().current;
        // Points 0 to 8 are the first stroke and 9 to 17 the second. A byte spans the spring range
        // from 0 at the lower end to 255 at the upper, so steps of 51 are fifths of it: point 3 is
        // 153 / 255 = 0.6, and 10 + 0.6 * 20 = 22 psi.
        current.signature = {0,   51,  102, 153, 204, 255, 255, 255, 255,
                             255, 204, 153, 102, 51,  0,   0,   0,   0};
        current.lowerSpringRange = 2500;  // 10 psi
        current.upperSpringRange = 7500;  // 30 psi
        // Kept in quarters: 13 / 4 prints as 3 with the remainder dropped, and the baseline's 40
        // below prints as 10.
        current.speed = 13;
        ReportSignatureRecords().baseline.speed = 40;
    }

    // Goes through the same entry point as the template expansion, with the defaults of no index
    // and plain text that most rows of the single-value kind want.
    static std::string Keyword(const std::string& name, int index = kNone,
                               TemplateKind kind = TemplateKind::Text) {
        return kv::appkit::BuildDeviceReport(Jvp2xrReportSource(), name, index, kind);
    }
};

// One row of the table test. The name serves only for the failure trace, so it need not be unique
// or free of spaces.
struct KeywordCase {
    const char* name;
    std::function<void()> setUp;  // changes to the fixture; may be empty
    const char* keyword;
    int index;
    TemplateKind kind;
    // Compared character by character: leading spaces are part of the result, since numbers are
    // padded to a fixed width.
    std::string expected;
};

// The nine rows pair point i with point i + 9. At 20 % travel these are bytes 51 and 204, so 10 +
// 0.2 * 20 = 14 psi and 10 + 0.8 * 20 = 26 psi. From 60 % on both strokes have reached their ends
// and the rows repeat.
const std::string kSignatureTable =
    "\r\n          Pres.  Pres.\r\n"
    "Travel % Stroke Stroke\r\n"
    "          First Second\r\n"
    "      10  10.00  30.00\r\n"
    "      20  14.00  26.00\r\n"
    "      30  18.00  22.00\r\n"
    "      40  22.00  18.00\r\n"
    "      50  26.00  14.00\r\n"
    "      60  30.00  10.00\r\n"
    "      70  30.00  10.00\r\n"
    "      80  30.00  10.00\r\n"
    "      90  30.00  10.00\r\n";

// Keeps the supply and switch bits (0x0C), so an empty or "N/A" result comes from the sensors
// alone.
void NoSensors() {
    BoundBytes("OptionConfig")[0] = 0x0C;
}
void NoSwitches() {
    BoundBytes("OptionConfig")[0] = 0x07;
}
void Friction(float value) {
    SetBound<float>("Friction", value);
}
// One signed number carries both strokes: -20 reads as 20 opening and 0 closing, -1020 as 0
// opening and 20 closing, and a positive 100 gives 100 closing. The field is unsigned, so the cast
// stores the 16-bit pattern, 65516 for -20.
void Damping(std::int16_t value) {
    Jvp2xr().boundValues.Damping = static_cast<std::uint16_t>(value);
}
// Sets both inputs together because the supply pressure depends on both: the firmware number
// decides whether the option bit 0x04 counts.
void SupplyCase(std::uint16_t firmware, std::uint8_t options) {
    Jvp2xr().firmwareNumber = firmware;
    BoundBytes("OptionConfig")[0] = options;
}
// A mode of 1 reads "Manual"; with mode 0 the submode decides. 0x0A contains the 0x02 that alone
// reads "Fail Safe", yet must read "Failure", so failure takes precedence.
void Mode(std::uint8_t mode, std::uint8_t submode) {
    SetBound<std::uint8_t>("Mode", mode);
    SetBound<std::uint8_t>("SubMode", submode);
}

TEST_F(Jvp2xrReportKeywordsTest, KeywordsMakeTheirTextsFromTheBoundValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const KeywordCase cases[] = {
        {"signature point", {}, "Signature", 3, TemplateKind::Text, "  22.00"},
        {"signature table", {}, "Signature", kNone, TemplateKind::Text, kSignatureTable},
        {"signature point without sensors", NoSensors, "Signature", 3, TemplateKind::Text, ""},
        {"signature table without sensors", NoSensors, "Signature", kNone, TemplateKind::Text, ""},
        {"signature point past the record", {}, "Signature", 18, TemplateKind::Text, "?????"},
        {"negative signature point", {}, "SavedSignature", -2, TemplateKind::Text, "?????"},
        {"curve in HTML",
         {},
         "CurveForge",
         kNone,
         TemplateKind::Html,
         "<br>Input (%):     0.0  19.6 100.0<br>Output (%):    0.0  23.5 100.0<br>"},
        // Each row ends after its own end mark: the output row may be the shorter one.
        {"curve whose output reaches its top first",
         [] {
             // The output bytes are 0, 255, 60, 255 and the input bytes 0, 50, 100, 255. The
             // output row stops at its second point while the input row runs to its fourth, so a
             // shared end mark would print a value too many or too few.
             Jvp2xr().boundValues.Custom = {0,   0,   50,  255, 100, 60,  255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
         },
         "CurveForge", kNone, TemplateKind::Text,
         "\r\nInput (%):     0.0  19.6  39.2 100.0\r\nOutput (%):    0.0 100.0\r\n"},
        {"curve byte", {}, "CurveForge", 3, TemplateKind::Text, "  23.5"},
        {"curve byte past the curve", {}, "CurveForge", 20, TemplateKind::Text, "?????"},
        {"supply on old firmware", [] { SupplyCase(30104, 0x07); }, "SupplyPressure", kNone,
         TemplateKind::Text, "N/A"},
        {"supply on new firmware", [] { SupplyCase(30105, 0x07); }, "SupplyPressure", kNone,
         TemplateKind::Text, " 80.00"},
        {"friction at the limit", [] { Friction(60.0F); }, "Friction", kNone, TemplateKind::Text,
         " 60.00"},
        {"friction past the limit", [] { Friction(60.1F); }, "Friction", kNone, TemplateKind::Text,
         "###"},
        {"negative friction", [] { Friction(-1.0F); }, "Friction", kNone, TemplateKind::Text,
         "###"},
        {"friction not a number", [nan] { Friction(nan); }, "Friction", kNone, TemplateKind::Text,
         "###"},
        {"friction without sensors", NoSensors, "Friction", kNone, TemplateKind::Text, ""},
        {"spring range at the limit", [] { SetBound<float>("UpperSpringRange", 120.0F); },
         "FUpperSpringRange", kNone, TemplateKind::Text, "120.00"},
        {"spring range past the limit", [] { SetBound<float>("LowerSpringRange", 120.1F); },
         "FLowerSpringRange", kNone, TemplateKind::Text, "###"},
        {"opening stroke of -20", [] { Damping(-20); }, "StrokeOpen", kNone, TemplateKind::Text,
         "20"},
        {"closing stroke of -20", [] { Damping(-20); }, "StrokeClose", kNone, TemplateKind::Text,
         "0"},
        {"opening stroke of -1020", [] { Damping(-1020); }, "StrokeOpen", kNone, TemplateKind::Text,
         "0"},
        {"closing stroke of -1020", [] { Damping(-1020); }, "StrokeClose", kNone,
         TemplateKind::Text, "20"},
        {"stroke of 100 both ways", [] { Damping(100); }, "StrokeClose", kNone, TemplateKind::Text,
         "100"},
        {"command revision is the transmitter's", {}, "CmdRev", kNone, TemplateKind::Text, "12"},
        {"lower-case name", {}, "tag", kNone, TemplateKind::Text, "?????"},
        {"empty name", {}, "", kNone, TemplateKind::Text, "?????"},
        {"tag", {}, "Tag", kNone, TemplateKind::Text, "FV-101  "},
        {"tag in RTF read literally", [] { SetText("Tag", "FV\\1<&>"); }, "Tag", kNone,
         TemplateKind::Rtf, "FV\\\\1<&>"},
        {"tag in HTML read literally", [] { SetText("Tag", "FV\\1<&>"); }, "Tag", kNone,
         TemplateKind::Html, "FV\\1&lt;&amp;&gt;"},
        {"tag in text as it is", [] { SetText("Tag", "FV\\1<&>"); }, "Tag", kNone,
         TemplateKind::Text, "FV\\1<&>"},
        {"device id", {}, "DeviceID", kNone, TemplateKind::Text, "1193046"},
        {"temperature", {}, "Temperature", kNone, TemplateKind::Text, "  23.4"},
        {"hours open", {}, "TimeOpen", kNone, TemplateKind::Text, "1"},
        {"response in tenths", {}, "ResponseOpen", kNone, TemplateKind::Text, "   2.3"},
        {"pressure", {}, "Pressure", kNone, TemplateKind::Text, " 32.50"},
        {"pressure in bar", [] { SetBound<std::uint8_t>("PresUnits", 7); }, "Pressure", kNone,
         TemplateKind::Text, "32.500"},
        {"pressure without sensors", NoSensors, "Pressure", kNone, TemplateKind::Text, "N/A"},
        {"second sensor", {}, "Pres2", kNone, TemplateKind::Text, " 12.25"},
        {"second sensor not fitted", [] { BoundBytes("OptionConfig")[0] = 0x0D; }, "Pres2", kNone,
         TemplateKind::Text, "N/A"},
        {"lower spring range", {}, "LowerSpringRange", kNone, TemplateKind::Text, "  10.00"},
        {"speed in quarters", {}, "Speed", kNone, TemplateKind::Text, "3"},
        {"baseline speed", {}, "SpeedBaseline", kNone, TemplateKind::Text, "10"},
        {"air action", {}, "AirAction", kNone, TemplateKind::Text, "Air to Open"},
        {"actuator", {}, "ActuatorType", kNone, TemplateKind::Text, "Double Acting"},
        {"bumpless", {}, "Bumpless", kNone, TemplateKind::Text, "On"},
        {"preserve limits reads the other way",
         {},
         "PreserveLimitInDiag",
         kNone,
         TemplateKind::Text,
         "Off"},
        {"button lock", {}, "ButtonLock", kNone, TemplateKind::Text, "Level 2"},
        {"characterization", {}, "Charact", kNone, TemplateKind::Text, "Quick Open"},
        {"dead zone", {}, "DeadZone", kNone, TemplateKind::Text, "  0.50"},
        {"error time", {}, "PosErrorTime", kNone, TemplateKind::Text, "   2.5 s"},
        {"fail time needs both", {}, "PosErrorFailTime", kNone, TemplateKind::Text, "Off"},
        {"switch type", {}, "Switch1Type", kNone, TemplateKind::Text, "Position Low Limit"},
        {"switch type past its table", [] { SetBound<std::uint8_t>("Switch2Type", 9); },
         "Switch2Type", kNone, TemplateKind::Text, "?????"},
        {"switch type without switches", NoSwitches, "Switch1Type", kNone, TemplateKind::Text,
         "N/A"},
        {"switch action", {}, "Switch1Action", kNone, TemplateKind::Text, "On"},
        {"switch value of a limit", {}, "Switch1Value", kNone, TemplateKind::Text, "  12.5"},
        {"switch value of another type", {}, "Switch2Value", kNone, TemplateKind::Text, ""},
        {"switch state", {}, "Switch2", kNone, TemplateKind::Text, "On"},
        {"switch state past its table", [] { SetBound<std::uint8_t>("Switch1", 2); }, "Switch1",
         kNone, TemplateKind::Text, "?????"},
        {"option byte", {}, "OptionConfigEx1", kNone, TemplateKind::Text, "7"},
        {"manual", [] { Mode(1, 0); }, "Mode", kNone, TemplateKind::Text, "Manual"},
        {"failure", [] { Mode(0, 0x0A); }, "Mode", kNone, TemplateKind::Text, "Failure"},
        {"fail safe", [] { Mode(0, 0x02); }, "Mode", kNone, TemplateKind::Text, "Fail Safe"},
        {"low power", [] { Mode(0, 0x01); }, "Mode", kNone, TemplateKind::Text, "Low Power"},
        {"setup", [] { Mode(0, 0); }, "Mode", kNone, TemplateKind::Text, "Setup"},
        {"unknown mode", [] { Mode(7, 0); }, "Mode", kNone, TemplateKind::Text, "Unknown"},
    };
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the row's own change, which would otherwise be overwritten. It also
        // restores the option byte, which the old-firmware supply row leaves changed.
        Fill();
        // Calling an empty std::function throws, and rows that use the filled values as they are
        // have none.
        if (c.setUp) {
            c.setUp();
        }
        EXPECT_EQ(Keyword(c.keyword, c.index, c.kind), c.expected);
    }
}

// Building this keyword has a side effect: on firmware before 30105 it writes the option byte back
// without 0x04, so 0x07 becomes 0x03. The result of a report can therefore depend on the order of
// its keywords.
TEST_F(Jvp2xrReportKeywordsTest, OldFirmwareSupplyPressureClearsTheSupplyBitInTheDevice) {
    SupplyCase(30104, 0x07);
    EXPECT_EQ(Keyword("SupplyPressure"), "N/A");
    EXPECT_EQ(BoundByte("OptionConfig"), 0x03);
    EXPECT_EQ(Keyword("HighPressureActual"), "N/A") << "the cleared bit holds for later keywords";
    // Same options on the first firmware that has the supply pressure: the byte must come through
    // unchanged.
    SupplyCase(30105, 0x07);
    (void)Keyword("SupplyPressure");
    EXPECT_EQ(BoundByte("OptionConfig"), 0x07);
}

TEST_F(Jvp2xrReportKeywordsTest, AKeywordThatCannotStartANameGivesTheUnknownTextAndTheCharacter) {
    kv::appkit::KeywordGrammar grammar;
    // Ends a name at the underscore, so "$$Tag_x" is the keyword Tag followed by the plain text
    // "_x" and not a lookup of "Tag_x".
    grammar.underscoreInName = false;
    const auto provider = [](const std::string& name, int index, TemplateKind kind) {
        return kv::appkit::BuildDeviceReport(Jvp2xrReportSource(), name, index, kind);
    };
    EXPECT_EQ(kv::appkit::ExpandTemplate("A$$#B $$CmdRev$$Tag_x", grammar, provider),
              "A?????#B 12FV-101  _x");
}

// The line break must suit the template: RTF readers ignore raw carriage returns and line feeds,
// so neither may appear there and "\par" stands in. Its first space only ends the control word, so
// of the six that follow five are visible, as many as after "<br>" in HTML.
TEST_F(Jvp2xrReportKeywordsTest, OptionTextIsIndentedByTemplateKindWithinItsBuffer) {
    const std::string text = Keyword("OptionConfig", kNone, TemplateKind::Rtf);
    ASSERT_GE(text.size(), 10U);
    EXPECT_EQ(text.substr(0, 10), "\\par      ");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_LE(text.size(), 1023U);
    const std::string html = Keyword("OptionConfig", kNone, TemplateKind::Html);
    EXPECT_EQ(html.substr(0, 9), "<br>     ");
}

}  // namespace
}  // namespace kv::jvp2xr::report_keywords_test
