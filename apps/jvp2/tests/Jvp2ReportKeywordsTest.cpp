// Orlent JVP2's report keywords over bound values set by the test: the pressure keywords by the
// firmware and the sensors, the actual pressures' limits, the pressure formats per unit, the
// switch texts, the values the positioner keeps its own way and the keywords it does not know.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "console/Jvp2Console.h"
#include "datafile/Jvp2DataKeys.h"
#include "helpers/Jvp2Bound.h"
#include "kv/rc/ProgramTexts.h"
#include "report/BoundDeviceReport.h"
#include "report/Jvp2Report.h"
#include "report/TemplateCopy.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::report_keywords_test {
namespace {

using kv::appkit::TemplateKind;
// Feeds known values into the positioner's globals, bound values and signature records, then asks
// the report builder for single keywords and compares the text exactly, padding included. The
// fixture sets up one complete device, and a table of cases changes one aspect of it at a time.
// The state is shared by the whole process, so the fixture clears it before and after a test, and
// the table loop fills it again before each case. Two further tests run through the program's own
// keyword table and compare the option keyword with the console's text.
constexpr int kNone = kv::appkit::kNoKeywordIndex;
constexpr std::uint8_t kPsi = 6;
constexpr std::uint8_t kBar = 7;
constexpr std::uint8_t kKpa = 12;

// A psi positioner of firmware 1.2.4 with a pressure sensor and the switches, and a current
// signature whose points fall on whole pressures (10 to 30 psi).
class Jvp2ReportKeywordsTest : public ::testing::Test {
protected:
    // The reset comes before Fill, which writes only some of the values. A failed text load is
    // reported with EXPECT because the fatal ASSERT macros cannot be used in a constructor.
    Jvp2ReportKeywordsTest() {
        ResetJvp2();
        Jvp2SignatureRecords() = {};
        std::string error;
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
        Fill();
    }
    ~Jvp2ReportKeywordsTest() override {
        ResetJvp2();
        Jvp2SignatureRecords() = {};
        kv::rc::SetProgramTexts(nullptr);
    }

    // Runs before every table case without a reset, so a case may change only what is written
    // here; any other change would leak into the cases after it.
    static void Fill() {
        Jvp2Globals& g = Jvp2();
        g.firmwareNumber = 10204;
        g.hwRevisionNumber = 1;
        g.boundValues.HWRev = 0x0A;  // revision 1 in bits 3..7, two low bits of its own
        // Bit 0 stands for the pressure sensor and bit 3 for the switches: the cases with 0x08
        // lose the pressures, those with 0x01 the switches.
        SetBound<std::uint8_t>("OptionConfig", 0x09);
        SetBound<std::uint8_t>("OptionConfigEx0", 7);
        SetBound<std::uint8_t>("PresUnits", kPsi);
        SetBound<float>("Pres", 32.5F);
        SetBound<float>("HighPressureActual", 19.5F);
        SetBound<float>("LowPressureActual", 7.5F);
        SetBound<float>("Friction", 1.5F);
        SetBound<float>("Temp", 23.44F);
        SetBound<std::uint8_t>("Mode", 4);
        SetBound<std::uint8_t>("ConfigFlags1", 0x04);
        SetBound<std::uint8_t>("ConfigFlags3", 0x01);
        SetBound<std::uint32_t>("TimeOpen", 7199);
        // Responses are kept in signed tenths, so -5 prints as -0.5 and 23 as 2.3.
        SetBound<std::int16_t>("ResponseOpen", -5);
        SetBound<std::int16_t>("ResponseClosed", 23);
        // 0x85 is bit 7, normally open, plus function 5; 0x06 below has bit 7 clear, normally
        // closed, with function 6.
        SetBound<std::uint8_t>("Switch1Type", 0x85);
        SetBound<float>("Switch1Value", 12.5F);
        SetBound<std::uint8_t>("Switch2Type", 0x06);
        SetBound<float>("Switch2Value", 80.0F);
        SetBound<std::uint8_t>("Switch1", 0);
        SetBound<std::uint8_t>("Switch2", 1);
        g.positionTime1Sec = 2.5F;
        g.positionTime2Sec = 9.0F;
        g.characterizationCode = 3;
        g.frameworkGlobals.DeadZonePercent = 0.5F;
        kv::appkit::SignatureSummary& current = Jvp2SignatureRecords().current;
        // Points run from 0 to 255 across the spring range. Point 3 is 153, or 0.6 of the span,
        // which gives 10 + 0.6 * 20 = 22 psi.
        current.signature = {0,   51,  102, 153, 204, 255, 255, 255, 255,
                             255, 204, 153, 102, 51,  0,   0,   0,   0};
        // The spring range is in counts of 250 per psi, so 2500 / 250 = 10.
        current.lowerSpringRange = 2500;  // 10 psi
        current.upperSpringRange = 7500;  // 30 psi
        current.speed = 13;
        Jvp2SignatureRecords().baseline.speed = 40;
    }

    static std::string Keyword(const std::string& name, int index = kNone,
                               TemplateKind kind = TemplateKind::Text) {
        return kv::appkit::BuildDeviceReport(Jvp2ReportSource(), name, index, kind);
    }
};

// One row of the table: the change to make, the keyword to ask for and the exact text expected.
struct KeywordCase {
    const char* name;
    std::function<void()> setUp;  // changes to the fixture; may be empty
    const char* keyword;
    std::string expected;
    // Only the signature point case gives an index; the other rows leave it out and ask for the
    // keyword as a whole.
    int index = kNone;
};

// Acts at once, as Options does, so a row has to wrap the call in a lambda. The helpers further
// down return the function to run instead.
void Firmware(std::uint16_t number) {
    Jvp2().firmwareNumber = number;
}
void Options(std::uint8_t options) {
    SetBound<std::uint8_t>("OptionConfig", options);
}
std::function<void()> HighActual(float psi) {
    // Captured by value because the function runs in the loop, long after this parameter is gone.
    return [psi] { SetBound<float>("HighPressureActual", psi); };
}
// Sets both pressures to the same number, so one helper serves the format cases and the limit
// cases. The number is already in the given unit.
std::function<void()> InUnits(std::uint8_t units, float pressure) {
    return [units, pressure] {
        SetBound<std::uint8_t>("PresUnits", units);
        SetBound<float>("Pres", pressure);
        SetBound<float>("HighPressureActual", pressure);
    };
}
std::function<void()> Byte(const char* name, std::uint8_t value) {
    return [name, value] { SetBound<std::uint8_t>(name, value); };
}
// A negative first time turns both keywords off, a negative second time only the fail time. Zero
// is a real time and prints as 0.0 s.
std::function<void()> ErrorTimes(float first, float second) {
    return [first, second] {
        Jvp2().positionTime1Sec = first;
        Jvp2().positionTime2Sec = second;
    };
}

TEST_F(Jvp2ReportKeywordsTest, KeywordsFollowThePositionersOwnValuesAndFirmware) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 250 counts per psi the limits are -20 and 120 psi, both still valid; 120.1 psi is 30025
    // counts and fails. -150 psi is -37500 counts, which in 16 bits would wrap to 28036 and look
    // valid. In kPa the upper limit lies near 827.4, between the two values tried. A NaN compares
    // false with both limits, so it needs a check that such a comparison cannot pass.
    const KeywordCase cases[] = {
        // The actual pressures: -5000..30000 counts of the unit's scale, else "###".
        {"actual -150 psi", HighActual(-150.0F), "HighPressureActual", "###"},
        {"actual -20 psi", HighActual(-20.0F), "HighPressureActual", "-20.00"},
        {"actual 120 psi", HighActual(120.0F), "HighPressureActual", "120.00"},
        {"actual 120.1 psi", HighActual(120.1F), "HighPressureActual", "###"},
        {"actual not a number", HighActual(nan), "HighPressureActual", "###"},
        {"low actual", {}, "LowPressureActual", "  7.50"},
        {"actual in bar", InUnits(kBar, -1.379F), "HighPressureActual", "-1.379"},
        {"actual below in bar", InUnits(kBar, -1.38F), "HighPressureActual", "###"},
        {"actual in kPa", InUnits(kKpa, 827.3F), "HighPressureActual", "827.30"},
        {"actual past in kPa", InUnits(kKpa, 827.5F), "HighPressureActual", "###"},
        // The float pressure format per unit.
        {"pressure psi", {}, "Pressure", " 32.50"},
        {"pressure bar", InUnits(kBar, 2.25F), "Pressure", " 2.250"},
        {"pressure kPa", InUnits(kKpa, 155.0F), "Pressure", "155.00"},
        {"units", {}, "PresUnits", "psi"},
        {"friction", {}, "Friction", "  1.50"},
        {"spring range scaled", {}, "UpperSpringRange", "  30.00"},
        {"signature point", {}, "Signature", "  22.00", 3},
        // Pressure keywords need firmware 10201 and a sensor; the option bytes 10204.
        {"pressure at 10200", [] { Firmware(10200); }, "Pressure", "N/A"},
        {"actual at 10200", [] { Firmware(10200); }, "HighPressureActual", ""},
        {"units at 10200", [] { Firmware(10200); }, "PresUnits", ""},
        {"signature at 10200", [] { Firmware(10200); }, "Signature", ""},
        {"spring at 10200", [] { Firmware(10200); }, "LowerSpringRange", ""},
        {"speed at 10200", [] { Firmware(10200); }, "Speed", "13"},
        {"no sensor", [] { Options(0x08); }, "Pressure", "N/A"},
        {"no sensor actual", [] { Options(0x08); }, "HighPressureActual", ""},
        {"option byte at 10204", {}, "OptionConfigEx0", "7"},
        {"option byte at 10203", [] { Firmware(10203); }, "OptionConfigEx0", ""},
        {"pressure at 10203", [] { Firmware(10203); }, "Pressure", " 32.50"},
        // Switches: bit 7 of the type is the normal state; the device sends 1 for closed.
        {"switch open when 0", {}, "Switch1", "Open"},
        {"switch closed when 1", {}, "Switch2", "Closed"},
        {"switch state 2", Byte("Switch1", 2), "Switch1", "?????"},
        {"normally open", {}, "Switch1Action", "Open"},
        {"normally closed", {}, "Switch2Action", "Closed"},
        {"function by the low bits", {}, "Switch1Type", "Low Position Limit"},
        {"value needs the whole type", {}, "Switch1Value", ""},
        {"value of type 6", {}, "Switch2Value", "  80.0"},
        {"function past the table", Byte("Switch1Type", 0x7F), "Switch1Type", "?????"},
        {"no switches state", [] { Options(0x01); }, "Switch1", ""},
        {"no switches type", [] { Options(0x01); }, "Switch1Type", "N/A"},
        {"no switches action", [] { Options(0x01); }, "Switch1Action", ""},
        // Values the positioner keeps its own way.
        {"hardware revision", {}, "HWRev", "1"},
        {"float temperature", {}, "Temperature", "  23.4"},
        {"manual", {}, "Mode", "Manual"},
        {"operating", Byte("Mode", 3), "Mode", "Normal"},
        {"setup", Byte("Mode", 5), "Mode", "Setup"},
        {"failure", Byte("Mode", 8), "Mode", "Fail Safe"},
        {"other mode", Byte("Mode", 0), "Mode", "Unknown"},
        {"double acting", {}, "ActuatorType", "Double Acting"},
        {"single acting", Byte("ConfigFlags1", 0x02), "ActuatorType", "Single Acting"},
        {"button lock as it is", {}, "ButtonLock", "Level 1"},
        {"error time", {}, "PosErrorTime", "   2.5 s"},
        {"error fail time", {}, "PosErrorFailTime", "   9.0 s"},
        {"error time off", ErrorTimes(-1.0F, 9.0F), "PosErrorTime", "Off"},
        {"fail time off by the first", ErrorTimes(-1.0F, 9.0F), "PosErrorFailTime", "Off"},
        {"fail time off", ErrorTimes(2.5F, -1.0F), "PosErrorFailTime", "Off"},
        {"error time zero", ErrorTimes(0.0F, 0.0F), "PosErrorFailTime", "   0.0 s"},
        {"characterization", {}, "Charact", "Quick Open"},
        {"dead zone", {}, "DeadZone", "  0.50"},
        {"time open not divided", {}, "TimeOpen", "7199"},
        {"signed response", {}, "ResponseOpen", "  -0.5"},
        {"response", {}, "ResponseClosed", "   2.3"},
        {"speed as sent", {}, "Speed", "13"},
        {"baseline speed as sent", {}, "SpeedBaseline", "40"},
        // Keywords of the other positioners.
        {"Boost", {}, "Boost", "?????"},
        {"Pres2", {}, "Pres2", "?????"},
        {"SupplyPressure", {}, "SupplyPressure", "?????"},
        {"PreserveLimitInDiag", {}, "PreserveLimitInDiag", "?????"},
        {"StrokeOpen", {}, "StrokeOpen", "?????"},
        {"StrokeClose", {}, "StrokeClose", "?????"},
        {"LRV", {}, "LRV", "?????"},
        {"URV", {}, "URV", "?????"},
    };
    // The order matters: Fill undoes the previous case, then the row's change applies on top, then
    // the keyword is read.
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fill();
        // Rows that use the fixture as it stands give {}, an empty std::function, and calling that
        // would throw.
        if (c.setUp) {
            c.setUp();
        }
        EXPECT_EQ(Keyword(c.keyword, c.index), c.expected);
    }
}

TEST_F(Jvp2ReportKeywordsTest, EveryKeywordOfTheTableReadsWhatTheProgramBinds) {
    for (const kv::appkit::BoundKeyword& row : Jvp2ReportKeywords()) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(Keyword(row.name), kv::appkit::kUnknownKeyword);
    }
}

TEST_F(Jvp2ReportKeywordsTest, TheOptionKeywordIsTheConsolesOptionTextIndented) {
    const std::string text = Keyword("OptionConfig", kNone, TemplateKind::Rtf);
    // The console text separates lines with a carriage return; without one, find gives npos and
    // substr keeps the whole text.
    const std::string first = FormatOptionText().substr(0, FormatOptionText().find('\r'));
    // An empty first line would leave only the paragraph mark and indent to compare, and the next
    // check would prove nothing about the option text.
    ASSERT_FALSE(first.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test; the option
    // lines that follow are not compared.
    EXPECT_EQ(text.rfind("\\par      " + first, 0), 0U) << text;
}

}  // namespace
}  // namespace kv::jvp2::report_keywords_test
