// Orlent JVP's diagnostic graph pieces without windows: the information cells and report lines,
// the curve choice from device data files of device types 200 and 201 and from the positioner's
// bound stores, Show Diagnostic Info's columns (information dialog only), the slots' axis titles,
// the kinds that allow a report, the export of the curves alone, the report's text of three
// records, and the record picker's refusals.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "DiagGraphTestSupport.h"
#include "ScratchEnvironment.h"
#include "diagnostics/CurveExport.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphReportOwner.h"
#include "diagnostics/DiagInfoModel.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/GraphDialogWindows.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/Jvp1DiagFile.h"
#include "diagnostics/Jvp1DiagGraph.h"
#include "diagnostics/Jvp1DiagPick.h"
#include "diagnostics/Jvp1DiagReport.h"
#include "diagnostics/PickDiagDataModel.h"
#include "diagnostics/SigRecordSets.h"
#include "diagnostics/TestResultTexts.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "report/CDiagReportWriter.h"
#include "report/ReportOutputFile.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_diag_graph_test {
namespace {

namespace ak = kv::appkit;
namespace df = kv::devframework;
using Floats = std::vector<float>;

// Base of the tests here: it brings the process-wide state (settings path, registered application,
// program texts, bound stores, diagnostics) to a known start and puts it back afterwards. Since
// that state is global, a test that skipped either half would see what the previous one left.
class Jvp1DiagGraphTest : public ::testing::Test {
protected:
    // The two members are constructed before this body runs, so the scratch environment already
    // exists when the default settings path is asked for. The checks here are EXPECT because
    // gtest's fatal assertions cannot be used in a constructor. The stores are reset before the
    // unit and the tag are written, otherwise the reset would wipe both.
    Jvp1DiagGraphTest() {
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        df::SetSettingsPath(df::DefaultSettingsPath());
        df::RegisterApplication({kProductSection, kProgramTitle, nullptr, nullptr, nullptr});
        std::string error;
        EXPECT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        ResetJvp1();
        ak::ResetDiagnostics();
        SetBoundValue<std::uint8_t>("PresUnits", 6);
        // Copies the six letters without a terminating zero, so the bytes behind them stay as
        // ResetJvp1 left them. DeviceSignaturesFromTheBoundStores expects the tag back as exactly
        // FV-101.
        std::memcpy(BoundBytes("Tag"), "FV-101", 6);
    }
    // Clears the diagnostics and stores first, then takes away the texts, the registration and the
    // settings path. m_notifier and m_scratch are still alive here, as members are destroyed after
    // this body.
    ~Jvp1DiagGraphTest() override {
        ak::ResetDiagnostics();
        ResetJvp1();
        kv::rc::SetProgramTexts(nullptr);
        df::RegisterApplication({});
        df::SetSettingsPath({});
    }
    // Returns a copy of the message texts in the order they were shown. The list grows over a
    // whole test and nothing here empties it, so a test with several cases has to compare against
    // the count it took before each one.
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    std::filesystem::path Scratch(const char* name) const { return m_scratch.Root() / name; }
    // Binary mode keeps the \r\n of the test data as written on every platform. Truncation lets a
    // loop reuse one file name, as ChoiceFromDeviceDataFiles does for each of its cases.
    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // Reads in binary mode so that line ends can be compared byte for byte. A file that cannot be
    // opened gives an empty string, not an error.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Declared first, so it is constructed before the notifier and destroyed after it.
    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
};

// ---- information dialog and report lines -------------------------------------------------------

TEST_F(Jvp1DiagGraphTest, InformationCellsAndReportLines) {
    // One SigInfo and its two renderings. The info holds speed, opening time, closing time,
    // friction, lower and upper spring end; the cells follow the same order with the friction
    // percentage put in after the friction.
    struct Case {
        const char* name;
        ak::SigInfo info;
        ak::DiagInfoTexts cells;
        std::vector<std::string> lines;
    };
    // The percentage is friction over the width of the spring range: 1.5 / (18 - 6) gives 12.5,
    // and 0.5 / (15.5 - 3) gives 4.0. The time 1.25 appears as 1.2 because it is an exact binary
    // half and rounds to the even digit.
    const std::vector<Case> cases{
        {"speed 0 and no times",
         {0, -1.0F, -1.0F, 1.5F, 6.0F, 18.0F},
         {"", "", "", "1.50", "12.5", "6.00", "18.00"},
         {"Speed:                0", "Response Open:        0.0 s", "Response Closed:      0.0 s",
          "Friction:             1.50 psi (12.5%)", "Lower Spring Range:   6.00 psi",
          "Upper Spring Range:   18.00 psi"}},
        {"speed and times",
         {7, 1.25F, 2.0F, 0.5F, 3.0F, 15.5F},
         {"7", "1.2", "2.0", "0.50", "4.0", "3.00", "15.50"},
         {"Speed:                7", "Response Open:        1.2 s", "Response Closed:      2.0 s",
          "Friction:             0.50 psi (4.0%)", "Lower Spring Range:   3.00 psi",
          "Upper Spring Range:   15.50 psi"}},
        // A range the wrong way round still gives a positive percentage.
        {"reversed range",
         {2, 0.0F, 0.0F, 0.5F, 12.0F, 10.0F},
         {"2", "0.0", "0.0", "0.50", "25.0", "12.00", "10.00"},
         {"Speed:                2", "Response Open:        0.0 s", "Response Closed:      0.0 s",
          "Friction:             0.50 psi (25.0%)", "Lower Spring Range:   12.00 psi",
          "Upper Spring Range:   10.00 psi"}},
        // Equal ends have no percentage: an empty cell, "n/a" in the line (no division by 0).
        {"equal ends",
         {3, -1.0F, -1.0F, 0.75F, 8.0F, 8.0F},
         {"3", "", "", "0.75", "", "8.00", "8.00"},
         {"Speed:                3", "Response Open:        0.0 s", "Response Closed:      0.0 s",
          "Friction:             0.75 psi (n/a)", "Lower Spring Range:   8.00 psi",
          "Upper Spring Range:   8.00 psi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ak::DiagInfoModel model(false, InfoOptions());
        model.SetUnitTexts("psi");
        model.SetCurrentColumn(c.info);
        // The cells and the report lines treat a missing value differently. A time of -1 or a
        // speed of 0 leaves its cell empty, while the report line prints 0.0 s or 0. The unit text
        // shows up in the lines and not in the cells.
        EXPECT_EQ(model.Column(0), c.cells);
        std::vector<std::string> lines;
        model.FormatSignatureInfo(c.info, lines);
        EXPECT_EQ(lines, c.lines);
    }
}

// A speed of 0 empties the speed cell of its own column only.
TEST_F(Jvp1DiagGraphTest, AnEmptySpeedStaysInItsColumn) {
    ak::DiagInfoModel model(false, InfoOptions());
    model.SetCurrentColumn({5, 1.0F, 2.0F, 0.5F, 6.0F, 18.0F});
    // The zero sits in the middle column, so an emptied cell spilling over to either side would
    // change the 5 before it or the 9 after it.
    model.SetSignature1Column({0, -1.0F, -1.0F, 0.5F, 6.0F, 18.0F});
    model.SetSignature2Column({9, -1.0F, -1.0F, 0.5F, 6.0F, 18.0F});
    EXPECT_EQ(model.Column(0).speed, "5");
    EXPECT_EQ(model.Column(1).speed, "");
    EXPECT_EQ(model.Column(2).speed, "9");
}

// ---- curve choice ------------------------------------------------------------------------------

// A device data file's [DATA] keys; every signature's first count is 128, its tenth 64.
std::string DumpText(int deviceType, const std::string& slopeKeys) {
    // Builds 18 counts, nine for the first stroke and nine for the second. The 64 at index 9
    // therefore becomes the first point of the second half, A3[0], while the 128 at index 0
    // becomes A1[0].
    std::string signature = "128";
    for (int k = 1; k < 18; ++k) {
        signature += k == 9 ? " 64" : "  0";
    }
    // The current, saved and baseline signatures each get their own range and speed but share the
    // same counts. A reader that takes the wrong keys is thus caught by the range or the speed.
    // The slope keys go inside [DATA], and an empty slopeKeys leaves them out.
    return "[TYPE]\r\nDevice=JVP1.0\r\n[DATA]\r\nDeviceType=" + std::to_string(deviceType) +
           "\r\nTag=DUMPTAG\r\n" + slopeKeys +
           "FLowerSpringRange=10.5\r\nFUpperSpringRange=30.5\r\n"
           "LowerSavedSpringRange=1500\r\nUpperSavedSpringRange=3000\r\n"
           "LowerBaselineSpringRange=500\r\nUpperBaselineSpringRange=2500\r\n"
           "Speed=9\r\nSavedSpeed=6\r\nBaselineSpeed=4\r\nSignature=" +
           signature + "\r\nSavedSignature=" + signature + "\r\nBaselineSignature=" + signature +
           "\r\n";
}

// The scaled ranges are worked out per device type. Type 200 takes 1500 as 15.00 and ignores both
// slope and offset in the file. Type 201 computes 1500 x 0.02 + 1 = 31 and 3000 x 0.02 + 1 = 61.
// Without a slope it falls back to 0.01 but still adds the offset: 1500 x 0.01 + 1 = 16.
TEST_F(Jvp1DiagGraphTest, ChoiceFromDeviceDataFiles) {
    struct Case {
        const char* name;
        int deviceType;
        std::string slopeKeys;
        ak::SigCurveSource source;
        float lower;
        float upper;
        int speed;
        const char* kind;
        const char* title;
    };
    // Handed to the type 200 cases as well, to show that it changes nothing there: with the offset
    // applied, the saved range would start at 16 and not at 15.
    const std::string slope = "PressureSlope=0.02\r\nPressureOffset=1\r\n";
    const std::vector<Case> cases{
        // Device type 200: hundredths, whatever slope the file holds.
        {"200 saved", 200, slope, ak::SigCurveSource::DumpSaved, 15.0F, 30.0F, 6, "SIG-S", "Saved"},
        {"200 baseline", 200, slope, ak::SigCurveSource::DumpBaseline, 5.0F, 25.0F, 4, "SIG-F",
         "Baseline"},
        // The current signature's range is stored in pressure units.
        {"200 current", 200, slope, ak::SigCurveSource::DumpCurrent, 10.5F, 30.5F, 9, "SIG-C",
         "Current"},
        // Device type 201: the file's own slope and offset.
        {"201 saved", 201, slope, ak::SigCurveSource::DumpSaved, 31.0F, 61.0F, 6, "SIG-S", "Saved"},
        {"201 baseline", 201, slope, ak::SigCurveSource::DumpBaseline, 11.0F, 51.0F, 4, "SIG-F",
         "Baseline"},
        {"201 current", 201, slope, ak::SigCurveSource::DumpCurrent, 10.5F, 30.5F, 9, "SIG-C",
         "Current"},
        // A 201 file without a slope keeps hundredths (its offset still counts).
        {"201 without slope", 201, "PressureOffset=1\r\n", ak::SigCurveSource::DumpSaved, 16.0F,
         31.0F, 6, "SIG-S", "Saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dump = Scratch("valve.dp1");
        WriteFile(dump, DumpText(c.deviceType, c.slopeKeys));
        ak::SigRecordSetServices services;
        services.options = SignatureCurveOptions();
        // Takes the place of the file dialog and answers with the file just written. The filter
        // check has to be EXPECT, since a fatal assertion returns void and this lambda returns a
        // value. It captures by reference, which holds because the load runs within the same pass
        // of the loop.
        services.dumpChooser = [&](const ak::FileChoice& choice) -> std::optional<std::string> {
            EXPECT_NE(choice.filter.find("*.dp1"), std::string::npos);
            return dump.string();
        };
        ak::SigRecordSet set;
        // A fatal check, as everything below reads the set that a successful load fills.
        ASSERT_EQ(ak::LoadSigRecordSet(c.source, true, services, set), ak::SigLoadOutcome::Loaded);
        EXPECT_FLOAT_EQ(set.lowerSpring, c.lower);
        EXPECT_FLOAT_EQ(set.upperSpring, c.upper);
        EXPECT_EQ(set.speedLevel, c.speed);
        EXPECT_EQ(set.kind, c.kind);
        EXPECT_EQ(set.title, c.title);
        EXPECT_EQ(set.tag, "DUMPTAG");
        // The sizes are checked fatally before the points are indexed, so a short curve ends the
        // test here and is not read past its end.
        ASSERT_EQ(set.curves.A1.size(), 9U);
        ASSERT_EQ(set.curves.A3.size(), 9U);
        // Count 128 lies half way up the range, 64 a quarter; 0 on the lower end.
        EXPECT_FLOAT_EQ(set.curves.A1[0], c.lower + (c.upper - c.lower) * 0.5F);
        EXPECT_FLOAT_EQ(set.curves.A1[1], c.lower);
        // For the saved signature of type 200, with a range of 15 to 30, this is 15 + 15 x 64 /
        // 256 = 18.75, and A1[0] is 22.5.
        EXPECT_FLOAT_EQ(set.curves.A3[0], c.lower + (c.upper - c.lower) * 0.25F);
        // The positions do not come from the file, which holds pressure counts alone. They are
        // fixed steps of ten percent.
        EXPECT_EQ(set.curves.A2, (Floats{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    }
}

// A chooser that returns no path, as after a cancelled dialog, is not a failed load. It has an
// outcome of its own, StayOpen.
TEST_F(Jvp1DiagGraphTest, NoDeviceDataFileKeepsTheChooserOpen) {
    ak::SigRecordSetServices services;
    services.options = SignatureCurveOptions();
    services.dumpChooser = [](const ak::FileChoice&) -> std::optional<std::string> {
        return std::nullopt;
    };
    ak::SigRecordSet set;
    EXPECT_EQ(ak::LoadSigRecordSet(ak::SigCurveSource::DumpSaved, true, services, set),
              ak::SigLoadOutcome::StayOpen);
}

// Offline nothing is sent: the bound stores (as a device data file restored them) give the sets.
TEST_F(Jvp1DiagGraphTest, DeviceSignaturesFromTheBoundStores) {
    // Set before any signature is loaded, because the load has to find the program offline to use
    // the stores filled below.
    Jvp1().frameworkGlobals.Offline = 1;
    // The current range is held as floats in pressure units, unlike the saved and factory ranges
    // further down. SetBoundValue takes the stored type from its argument, so the F suffix matters
    // here and the narrower stores need their type spelled out.
    SetBoundValue("LowerSpringRange", 4.0F);
    SetBoundValue("UpperSpringRange", 20.0F);
    SetBoundValue<std::uint16_t>("Speed", 7);
    // Half of the 256 steps: 4 + (20 - 4) x 128 / 256 = 12, the first pressure expected for the
    // current signature.
    BoundBytes("SignatureIn")[0] = 128;
    // The stored ranges are signed hundredths: a vacuum spring's saved range starts below zero.
    SetBoundValue<std::int16_t>("SavedLowerSpringRangeScaled", -50);
    // Read as unsigned, the -50 of the lower end would become 65486, a range starting at 654.86.
    // The expected -0.5 pins the signed reading.
    SetBoundValue<std::int16_t>("SavedUpperSpringRangeScaled", 1800);
    SetBoundValue<std::uint8_t>("SavedSpeed", 5);
    BoundBytes("SignatureSaved")[0] = 64;
    SetBoundValue<std::int16_t>("FactoryLowerSpringRangeScaled", 300);
    SetBoundValue<std::int16_t>("FactoryUpperSpringRangeScaled", 1500);
    SetBoundValue<std::uint8_t>("FactorySpeed", 3);
    // Index 9 is the first count of the second half. 255 is the largest count a byte can hold and
    // still stays below the upper end, because the divisor is 256: 3 + 12 x 255 / 256 is about
    // 14.95, not 15.
    BoundBytes("SignatureFactory")[9] = 255;
    // Pairs a device source with the matching index for Jvp1SignatureCurves, so that both ways to
    // the same curves can be compared. firstPressure is A1[0] and secondHalfPressure is A3[0].
    struct Case {
        ak::SigCurveSource source;
        int curve;
        const char* kind;
        const char* title;
        int speed;
        float lower;
        float upper;
        float firstPressure;
        float secondHalfPressure;
    };
    const Case cases[] = {
        {ak::SigCurveSource::DeviceCurrent, kCurrentSignature, "SIG-C", "Current", 7, 4.0F, 20.0F,
         12.0F, 4.0F},
        // -0.50 + 18.50 x 64 / 256.
        {ak::SigCurveSource::DeviceSaved, kSavedSignature, "SIG-S", "Saved", 5, -0.5F, 18.0F,
         4.125F, -0.5F},
        {ak::SigCurveSource::DeviceBaseline, kFactorySignature, "SIG-F", "Baseline", 3, 3.0F, 15.0F,
         3.0F, 3.0F + 12.0F * 255.0F / 256.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ak::SigRecordSetServices services;
        services.options = SignatureCurveOptions();
        ak::SigRecordSet set;
        ASSERT_EQ(ak::LoadSigRecordSet(c.source, true, services, set), ak::SigLoadOutcome::Loaded);
        EXPECT_EQ(set.kind, c.kind);
        EXPECT_EQ(set.title, c.title);
        EXPECT_EQ(set.speedLevel, c.speed);
        EXPECT_FLOAT_EQ(set.lowerSpring, c.lower);
        EXPECT_FLOAT_EQ(set.upperSpring, c.upper);
        // at() throws on an empty curve, so a missing series is reported as a failure of this test
        // and is not read out of bounds.
        EXPECT_FLOAT_EQ(set.curves.A1.at(0), c.firstPressure);
        EXPECT_FLOAT_EQ(set.curves.A3.at(0), c.secondHalfPressure);
        // The same curves as the Diagnostics page and its data file records draw.
        EXPECT_EQ(set.curves, Jvp1SignatureCurves(c.curve));
        EXPECT_EQ(set.tag, "FV-101");
        // rfind from position 0 asks whether the legend begins with the tag. What follows the dash
        // is left open.
        EXPECT_EQ(set.legend.rfind("FV-101 - ", 0), 0U) << set.legend;
    }
}

// A .dgn STEP record arrives with its kind, its number as speed and no spring range.
TEST_F(Jvp1DiagGraphTest, AStepRecordOfADataFile) {
    // The header carries the kind, the number and the time. The four lines after it are x and y of
    // the first curve, then x and y of the second, which land in A1 to A4 in that order.
    const std::vector<ak::DgnRecord> records = ak::ParseDgnRecords(
        "STEP     7 11/12/2004 14:30\r\n    0.00\t    0.10\t\r\n   20.00\t   25.00\t\r\n"
        "    0.00\t    0.10\t\r\n   20.00\t   60.00\t\r\n",
        ak::DgnFileKind::Jvp10, PickOptions(false).readRules);
    ASSERT_EQ(records.size(), 1U);
    const ak::SigRecordSet set = ak::SigRecordSetFromDgn(
        records[0], "valve.dgn", "FV-101", ak::DgnFileKind::Jvp10, SignatureCurveOptions());
    EXPECT_EQ(set.kind, "STEP");
    EXPECT_EQ(set.speedLevel, 7);
    // A negative end is the mark for no spring range, the same -1 convention that Chosen uses
    // below.
    EXPECT_LT(set.lowerSpring, 0.0F);
    EXPECT_EQ(set.caption, "FV-101 - 11/12/2004 14:30");
    EXPECT_EQ(set.curves.A4, (Floats{20, 60}));
}

// ---- the graph's model -------------------------------------------------------------------------

// The program's graph model over a fake device that shows psi.
struct ProgramGraphModel {
    // Sets the unit, the tag and the options but does not call Initialise. The tests do that
    // themselves, since slot 0 and the current curves have to be in place before it to be taken
    // up.
    ProgramGraphModel() {
        device.bytes["Pressure Units"] = {6};
        device.texts["Tag"] = "FV-101";
        model.SetOptions(Jvp1DiagGraphOptions(false).modelOptions);
    }
    ak::diag_test::FakeDiagDevice device;
    ak::diag_test::RecordingSurface surface;
    ak::diag_test::FakeGraphDialogs dialogs;
    // Has to stay the last member: it is built from the three fakes above, so they must be
    // constructed before it and destroyed after it.
    ak::DiagGraphModel model{device, surface, dialogs};
};

// A standard signature of nine points a half, the second half `gap` above the first.
ak::DiagCurveSet NinePointSignature(float first, float gap) {
    // NinePointSignature(4, 1) gives pressures 4 to 12 for the first half and 5 to 13 for the
    // second, both at 10 to 90 percent. The gap is the same at every point, which makes the
    // friction simply half of it.
    ak::DiagCurveSet signature;
    for (int k = 0; k < 9; ++k) {
        signature.A1.push_back(first + static_cast<float>(k));
        signature.A2.push_back(10.0F * static_cast<float>(k + 1));
        signature.A3.push_back(first + gap + static_cast<float>(k));
        signature.A4.push_back(10.0F * static_cast<float>(k + 1));
    }
    return signature;
}

// Builds a chosen record as if it came from a file that holds curves and no measured values. The
// unit is the one ProgramGraphModel gives its device, so the pressures keep their numbers.
ak::ChosenCurves Chosen(const char* kind, const char* caption, ak::DiagCurveSet curves,
                        int speed = 3) {
    ak::ChosenCurves chosen;
    chosen.kind = kind;
    chosen.title = "valve.dgn";
    chosen.caption = caption;
    chosen.curves = std::move(curves);
    chosen.speedLevel = speed;
    chosen.pressureUnit = 6;
    // The negative values mean not measured. For a signature the model then works out friction and
    // spring range from the curves, as ShowDiagnosticInfoColumns checks. The response times cannot
    // be found that way and stay negative.
    chosen.lowerSpring = -1.0F;
    chosen.upperSpring = -1.0F;
    chosen.responseOpen = -1.0F;
    chosen.responseClosed = -1.0F;
    return chosen;
}

// Show Diagnostic Info: the current signature with its measured values, a chosen signature with
// friction and spring range from its nine point pairs, an extended signature with its
// hysteresis; never the result dialog.
TEST_F(Jvp1DiagGraphTest, ShowDiagnosticInfoColumns) {
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    // The current curves and the kind of slot 0 come first because Initialise reads them. A later
    // change takes effect with the next Initialise, as TheGraphShowsEveryCurveDrawn relies on.
    ak::Diagnostics().diagCurves = NinePointSignature(4, 2);
    model.Slot(0).kind = 1;
    model.Slot(0).isSignature = true;
    // The order is speed, opening time, closing time, friction, lower and upper spring end. All
    // six values differ, so two swapped arguments would show in the checks of column 0.
    model.SetSignatureParameters(6, 1.5F, 2.5F, 0.8F, 5.0F, 17.0F);
    model.Initialise();
    EXPECT_TRUE(model.InfoShown());
    model.ApplyChosen(1, Chosen("SIG-S", "FV-101 - 11/12/2004 14:30", NinePointSignature(4, 1)));
    // An extended signature: a straight second stroke 1 psi above the first.
    model.ApplyChosen(
        2,
        Chosen("SIG-EXT", "ext",
               {{4, 8, 12, 16, 20}, {0, 25, 50, 75, 100}, {5, 9, 13, 17, 21}, {0, 25, 50, 75, 100}},
               9));
    model.ShowDiagnosticInfo();
    ASSERT_EQ(graph.dialogs.infoShown.size(), 1U);
    EXPECT_TRUE(graph.dialogs.resultsShown.empty());
    const ak::DiagInfoColumns& columns = graph.dialogs.infoShown[0];
    // All three columns have to be filled before the checks below reach through them, hence the
    // fatal assertion.
    ASSERT_TRUE(columns[0] && columns[1] && columns[2]);
    EXPECT_EQ(columns[0]->speed, 6.0F);
    EXPECT_EQ(columns[0]->responseOpen, 1.5F);
    EXPECT_EQ(columns[0]->responseClosed, 2.5F);
    EXPECT_EQ(columns[0]->friction, 0.8F);
    EXPECT_EQ(columns[0]->lowerSpring, 5.0F);
    EXPECT_EQ(columns[0]->upperSpring, 17.0F);
    // Half the largest gap; the means of the end pairs (4.5, 12.5) widened by a tenth.
    EXPECT_EQ(columns[1]->speed, 3.0F);
    EXPECT_FLOAT_EQ(columns[1]->friction, 0.5F);
    // The end pairs are (4, 5) and (12, 13) with means 4.5 and 12.5. A tenth of their distance is
    // 0.8, so the range becomes 4.5 - 0.8 = 3.7 to 12.5 + 0.8 = 13.3.
    EXPECT_FLOAT_EQ(columns[1]->lowerSpring, 3.7F);
    EXPECT_FLOAT_EQ(columns[1]->upperSpring, 13.3F);
    EXPECT_LT(columns[1]->responseOpen, 0.0F);
    // The hysteresis of the extended signature: half of 1 psi, lines through the curves' ends.
    EXPECT_EQ(columns[2]->speed, 9.0F);
    EXPECT_FLOAT_EQ(columns[2]->friction, 0.5F);
    // The extended curves already run from 0 to 100 percent, so nothing is widened: the ends are
    // the plain means, (4 + 5) / 2 = 4.5 and (20 + 21) / 2 = 20.5.
    EXPECT_FLOAT_EQ(columns[2]->lowerSpring, 4.5F);
    EXPECT_FLOAT_EQ(columns[2]->upperSpring, 20.5F);
    EXPECT_LT(columns[2]->responseOpen, 0.0F);
}

// Kind 2 is a step and SIG-POS a positioner signature, and neither has friction or a spring range
// to show. Asking for the information anyway does nothing at all: no dialog opens and no message
// appears.
TEST_F(Jvp1DiagGraphTest, StepsAndPositionerSignaturesHaveNoInformation) {
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    ak::Diagnostics().diagCurves = {{0, 1, 2}, {10, 30, 40}, {0, 1, 2}, {10, 40, 40}};
    model.Slot(0).kind = 2;
    model.Initialise();
    EXPECT_FALSE(model.InfoShown());
    model.ApplyChosen(
        1, Chosen("SIG-POS", "pos", {{0, 50, 100}, {0, 50, 100}, {100, 50, 0}, {100, 50, 0}}));
    EXPECT_FALSE(model.InfoShown());
    model.ShowDiagnosticInfo();
    EXPECT_TRUE(graph.dialogs.infoShown.empty());
    EXPECT_TRUE(graph.dialogs.resultsShown.empty());
    EXPECT_TRUE(Told().empty());
}

// The kind text decides the graph kind and the x axis title. The colour of the second curve
// depends on the slot for signatures, blue in slot 1 and grey in slot 2, but is the same in both
// slots for a step. That is why STEP is listed twice.
TEST_F(Jvp1DiagGraphTest, AChosenSlotsKindColoursAndTitles) {
    const std::string position = "Position (%)";
    struct Case {
        const char* kind;
        int slot;
        int graphKind;
        std::string x;
        std::string y;
        ak::GraphColour second;
    };
    const ak::GraphColour stepColour{128, 128, 255};
    const std::vector<Case> cases{
        {"SIG-C", 1, 1, "Pressure - psi", position, {0, 0, 160}},
        {"SIG-F", 2, 1, "Pressure - psi", position, {160, 160, 160}},
        {"SIG-EXT", 1, 6, "Pressure - psi", position, {0, 0, 160}},
        {"SIG-POS", 2, 3, "Input Signal (mA)", position, {160, 160, 160}},
        {"STEP", 1, 2, "Time (s)", position, stepColour},
        {"STEP", 2, 2, "Time (s)", position, stepColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " in slot " + std::to_string(c.slot));
        // A fresh model for each case, so that a slot filled by the case before cannot influence
        // the axis titles.
        ProgramGraphModel graph;
        graph.model.Initialise();
        // The same nine points serve every kind, which shows that the kind is taken from the text
        // and not from the shape of the curves.
        graph.model.ApplyChosen(c.slot, Chosen(c.kind, "rec", NinePointSignature(4, 1)));
        EXPECT_EQ(graph.model.Slot(c.slot).kind, c.graphKind);
        EXPECT_EQ(graph.surface.xTitle, c.x);
        EXPECT_EQ(graph.surface.yTitle, c.y);
        // The surface holds two curves per slot, so the second curve of slot 1 is number 3 and
        // that of slot 2 is number 5. at() throws if the model drew fewer.
        const auto& second = graph.surface.curves.at(static_cast<std::size_t>(2 * c.slot + 1));
        EXPECT_EQ(second.colour.red, c.second.red);
        EXPECT_EQ(second.colour.green, c.second.green);
        EXPECT_EQ(second.colour.blue, c.second.blue);
        EXPECT_EQ(second.x.size(), 9U);
    }
}

// Both axes are scaled to every curve drawn, rounded outwards to whole steps: at set-up, after
// each choice, and back when a slot is emptied; with nothing drawn the full scale stays.
TEST_F(Jvp1DiagGraphTest, TheGraphShowsEveryCurveDrawn) {
    // A window lists its values as x from, x to, y from, y to. One model is carried through the
    // whole test on purpose, because each expectation depends on what the steps before it left in
    // the slots.
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    model.Initialise();
    EXPECT_EQ(graph.surface.window, (ak::GraphWindow{0, 100, 0, 100})) << "nothing drawn";

    ak::Diagnostics().diagCurves = NinePointSignature(4, 1);  // 4 to 13 psi, 10 to 90 %
    model.Slot(0).kind = 1;
    model.Initialise();
    EXPECT_EQ(graph.surface.window, (ak::GraphWindow{4, 13, 10, 90}));
    EXPECT_EQ(model.Window(), graph.surface.window) << "the edits show it";

    // A step of 0 to 35.5 s, 20 to 61.2 %: steps of 5 in both.
    model.ApplyChosen(2, Chosen("STEP", "s", {{0, 35.5F}, {20, 61.2F}, {0, 35.5F}, {20, 60}}));
    // On the y axis the signature's 10 to 90 already covers the step's 20 to 61.2, so only x
    // changes: the step starts at 0, below the signature's 4, and its 35.5 is rounded up to 40.
    EXPECT_EQ(graph.surface.window, (ak::GraphWindow{0, 40, 10, 90}));
    ak::ChosenCurves none;
    // Applying a set marked as none empties the slot. The window then shrinks back to the
    // signature alone, so it is worked out anew each time and does not merely grow.
    none.none = true;
    model.ApplyChosen(2, none);
    EXPECT_EQ(graph.surface.window, (ak::GraphWindow{4, 13, 10, 90}));
    // A current result whose x values are all equal is not drawn: the full scale.
    ak::Diagnostics().diagCurves = {{5, 5}, {40, 50}, {}, {}};
    // Slots 1 and 2 are empty by now, so nothing drawable is left once the equal x values rule out
    // the current result.
    model.Initialise();
    EXPECT_EQ(graph.surface.window, (ak::GraphWindow{0, 100, 0, 100}));
    // One point alone: a window around it.
    model.ApplyChosen(1, Chosen("STEP", "p", {{5}, {50}, {}, {}}));
    // The window reaches 0.5 to each side of x = 5 and 5 to each side of y = 50, so neither axis
    // has a width of zero.
    EXPECT_EQ(graph.surface.window, (ak::GraphWindow{4.5F, 5.5F, 45, 55}));
}

// The report covers one kind: a slot of kind 0 never counts against it.
TEST_F(Jvp1DiagGraphTest, ReportOnlyForOneKind) {
    // current is the graph kind of slot 0, with 0 for none; first and second are the kind texts
    // for slots 1 and 2.
    struct Case {
        const char* name;
        int current;
        const char* first;   // nullptr: none chosen
        const char* second;  // nullptr: none chosen
        bool compatible;
    };
    const Case cases[] = {
        {"signature and step", 1, "STEP", nullptr, false},
        {"signature and saved signature", 1, "SIG-S", nullptr, true},
        {"step, none and step", 2, nullptr, "STEP", true},
        {"nothing current, two kinds chosen", 0, "SIG-POS", "STEP", false},
        {"extended and standard", 6, "SIG-C", nullptr, false},
    };
    // Kinds are compared, not record texts: SIG-S counts as kind 1 and goes with a current
    // standard signature. Extended (6) and standard (1) are refused together although both use the
    // same axis titles.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramGraphModel graph;
        ak::Diagnostics().diagCurves = NinePointSignature(4, 1);
        graph.model.Slot(0).kind = c.current;
        graph.model.Initialise();
        // A case without a record applies an explicit empty choice, the same call that the program
        // uses to clear a slot.
        ak::ChosenCurves none;
        none.none = true;
        graph.model.ApplyChosen(
            1, c.first != nullptr ? Chosen(c.first, "a", NinePointSignature(4, 1)) : none);
        graph.model.ApplyChosen(
            2, c.second != nullptr ? Chosen(c.second, "b", NinePointSignature(4, 1)) : none);
        EXPECT_EQ(graph.model.CurvesAreCompatible(), c.compatible);
    }
}

// ---- export ------------------------------------------------------------------------------------

TEST_F(Jvp1DiagGraphTest, ExportOfNineAndTwoHundredPoints) {
    // Two series of different length side by side: nine points in slot 0, 200 in slot 1 and
    // nothing in slot 2. The longest decides the number of rows, and the shorter ones must be
    // filled with blanks to keep the columns in line.
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    ak::Diagnostics().diagCurves = NinePointSignature(4, 1);
    model.Slot(0).kind = 1;
    model.Slot(0).isSignature = true;
    model.Initialise();
    ak::DiagCurveSet step;
    // The first curve's y values repeat every 50 points, so a row shows its own position in the
    // series: row 8 holds 8 and row 199 holds 199 % 50 = 49.
    for (int k = 0; k < 200; ++k) {
        step.A1.push_back(0.1F * static_cast<float>(k));
        step.A2.push_back(static_cast<float>(k % 50));
        step.A3.push_back(0.1F * static_cast<float>(k));
        step.A4.push_back(40.0F);
    }
    ak::ChosenCurves chosen = Chosen("STEP", "FV-101 - 11/12/2004 14:30", step);
    model.ApplyChosen(1, chosen);

    const std::filesystem::path file = Scratch("Temp.csv");
    std::vector<std::string> opened;
    // The callback takes the place of opening the finished file. It notes the path, and its true
    // return goes with the outcome Opened.
    ASSERT_EQ(ak::ExportCurves(model, file,
                               [&opened](const std::string& path) {
                                   opened.push_back(path);
                                   return true;
                               }),
              ak::CurveExportOutcome::Opened);
    EXPECT_EQ(opened, std::vector<std::string>{file.string()});
    const std::string text = ReadFile(file);
    // Each slot takes four columns, X and Y for two curves. The title therefore stands over the
    // first of its four with the caption beneath, and slot 2 has blank titles though its column
    // heads are still written.
    const std::string head =
        "Current,,,,valve.dgn,,,,\r\n,,,,FV-101 - 11/12/2004 14:30,,,,\r\n"
        "Curve1,,Curve2,,Curve1,,Curve2,,Curve1,,Curve2,\r\nX,Y,X,Y,X,Y,X,Y,X,Y,X,Y\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    std::vector<std::string> rows;
    // Cuts the text behind the head into rows at each \r\n. The step moves two characters on to
    // pass the line end, then looks for the next one; the loop stops when there is none.
    for (std::size_t at = head.size(), end = text.find("\r\n", at); end != std::string::npos;
         at = end + 2, end = text.find("\r\n", at)) {
        rows.push_back(text.substr(at, end - at));
    }
    ASSERT_EQ(rows.size(), 200U) << "the longest series' rows and nothing after them";
    // The four cells of a slot without a value in that row: a blank in place of each number, with
    // the usual comma and blank after it. Slot 2 is empty throughout, so each row ends with this
    // text.
    const std::string four = " ,  ,  ,  , ";
    EXPECT_EQ(rows[0],
              "4.000000, 10.000000, 5.000000, 10.000000, 0.000000, 0.000000, "
              "0.000000, 40.000000, " +
                  four);
    EXPECT_EQ(rows[8],
              "12.000000, 90.000000, 13.000000, 90.000000, 0.800000, 8.000000, "
              "0.800000, 40.000000, " +
                  four);
    // From the tenth row on the current signature's columns are empty.
    EXPECT_EQ(rows[9], four + "0.900000, 9.000000, 0.900000, 40.000000, " + four);
    EXPECT_EQ(rows[199], four + "19.900000, 49.000000, 19.900000, 40.000000, " + four);
    EXPECT_TRUE(Told().empty());
}

// The missing curves are noticed before the file is created: none exists afterwards, the opener is
// not called and a single message is shown.
TEST_F(Jvp1DiagGraphTest, NothingToExportWritesNoFile) {
    ProgramGraphModel graph;
    graph.model.Initialise();
    const std::filesystem::path file = Scratch("Temp.csv");
    int opened = 0;
    EXPECT_EQ(ak::ExportCurves(graph.model, file,
                               [&opened](const std::string&) {
                                   ++opened;
                                   return true;
                               }),
              ak::CurveExportOutcome::NoCurves);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Told(), std::vector<std::string>{"No curves to export"});
}

TEST_F(Jvp1DiagGraphTest, AnExportFileThatCannotBeWrittenIsTold) {
    ProgramGraphModel graph;
    // With a curve present the export gets past its check for missing curves and reaches the file,
    // which fails because the folder named missing was not made.
    ak::Diagnostics().diagCurves = NinePointSignature(4, 1);
    graph.model.Slot(0).kind = 1;
    graph.model.Initialise();
    int opened = 0;
    EXPECT_EQ(ak::ExportCurves(graph.model, Scratch("missing") / "Temp.csv",
                               [&opened](const std::string&) {
                                   ++opened;
                                   return true;
                               }),
              ak::CurveExportOutcome::FileFailed);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(Told().size(), 1U);
    // Only the beginning of the message is pinned; the rest is printed if the check fails.
    EXPECT_EQ(Told()[0].rfind("The file could not be opened or created (cause 2).", 0), 0U)
        << Told()[0];
}

// ---- report ------------------------------------------------------------------------------------

// Nine pairs of a signature as the Diagnostics page writes them: "%8.2f" and a tab each.
std::string SeriesLine(const Floats& values) {
    // Each value is right-aligned in eight characters and followed by a tab, the last one too, so
    // 4 becomes four blanks, 4.00 and a tab.
    std::string line;
    char cell[32];
    for (const float value : values) {
        std::snprintf(cell, sizeof cell, "%8.2f\t", static_cast<double>(value));
        line += cell;
    }
    return line + "\r\n";
}

// Writes the record layout that ParseDgnRecords reads: the header line, then A1 to A4 on a line
// each.
std::string SignatureRecord(const char* header, const ak::DiagCurveSet& curves) {
    return std::string(header) + "\r\n" + SeriesLine(curves.A1) + SeriesLine(curves.A2) +
           SeriesLine(curves.A3) + SeriesLine(curves.A4);
}

// Three current-signature records of one file (a report takes records of one type text).
std::string ThreeSignatureRecords() {
    // Start and gap differ between the three records, so that each group in the report has its own
    // friction and range and a mixed-up order would show.
    return SignatureRecord("SIG-C    4 11/12/2004 14:30", NinePointSignature(4, 1)) +
           SignatureRecord("SIG-C    6 11/13/2004  9: 5", NinePointSignature(5, 2)) +
           SignatureRecord("SIG-C    3  1/ 2/2003 10:00", NinePointSignature(3, 0.5F));
}

// Takes the records the way a report gets them: the picker parses the text, the rows are chosen,
// and each chosen record becomes a record set and then the curves for a slot. Build has to come
// before Choose, as the row numbers refer to the list it makes.
std::vector<ak::ChosenCurves> ThreeReportRecords(const std::string& text) {
    ak::PickDiagDataModel picker(ak::kAllRecordKinds, "FV-101", ak::DgnFileKind::Jvp10,
                                 PickOptions(true));
    picker.Build(text);
    EXPECT_TRUE(picker.Choose({0, 1, 2}));
    std::vector<ak::ChosenCurves> records;
    for (const ak::DgnRecord& record : picker.Chosen()) {
        records.push_back(ak::ChosenCurvesOf(ak::SigRecordSetFromDgn(
            record, "valve.dgn", "FV-101", ak::DgnFileKind::Jvp10, SignatureCurveOptions())));
    }
    return records;
}

// A fixed clock for the report, since the time is part of the text that is compared. tm_year
// counts from 1900 and tm_mon from 0, so month 11 is printed as 12.
std::tm ExampleTime() {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 15;
    time.tm_hour = 12;
    time.tm_min = 4;
    time.tm_isdst = -1;
    return time;
}

// A body line of the expected report: colour 1 at 10 points, as RTF gives font sizes in half
// points.
std::string RtfLine(const std::string& text) {
    return "\\cf1\\fs20 " + text + "\\par \r\n";
}

// The report of the graph's model written to `path` with a small picture as the graph's grab.
std::string WriteReport(ak::DiagGraphModel& model, const std::filesystem::path& path,
                        int& captures) {
    // Runs the writer with everything variable replaced: the clock is fixed, the wait returns at
    // once and the picture is constant. The graph's capture is merely counted, and the caller can
    // check that count.
    ak::DiagGraphReportOwner owner(model, ReportTextOptions(true), [&captures] { ++captures; });
    ak::DiagReportOptions options = ReportWriterOptions();
    options.localTime = ExampleTime;
    options.waitWithMessages = [](int) {};
    options.clipboardPicture = []() -> std::optional<ak::ReportPicture> {
        // Eight bytes and a size of 2 x 1 are enough, because the writer puts the picture out as
        // hex digits. The same bytes and sizes are found again in kGraphPage.
        return ak::ReportPicture{std::string("\x89PNG\r\n\x1a\n", 8), 2, 1};
    };
    ak::ReportOutputFile file;
    // The order matters: the header opens the RTF group, the body follows, the end closes the
    // group, and the file is closed before it is read back so that everything written is in it.
    EXPECT_TRUE(file.Create(path));
    ak::CDiagReportWriter writer(owner, file, options);
    EXPECT_TRUE(writer.WriteRtfHeader());
    EXPECT_EQ(writer.Write(file, 0), 1);
    EXPECT_TRUE(writer.WriteRtfEnd());
    EXPECT_TRUE(file.Close());
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The start shared by all reports, up to the heading of the type, so a test goes on with its type
// line. It contains the time from ExampleTime. Its outermost brace stays open and is closed at the
// end of kGraphPage.
const std::string kRtfHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil"
    "\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue92;\\red255"
    "\\green0\\blue0;}\r\n"
    "\\cf2\\b\\fs36 Diagnostic Report\\par \r\n"
    "\\cf2\\b\\fs24 12/15/2026 12:04\\par \r\n"
    "\\cf2\\b\\fs36 \\par \r\n"
    "\\cf2\\b\\fs24 Diagnostic Type\\par \r\n"
    "\\cf2\\b\\fs24 \\par \r\n";
// The closing page with the picture from WriteReport. The goal sizes are in twips, 15 to a pixel:
// 2 x 1 pixels give 30 and 15.
const std::string kGraphPage = "\\page \\cf2\\b\\fs24 Diagnostic Graph\\par \r\n" + RtfLine("") +
                               "{\\pict\\pngblip\\picw2\\pich1\\picwgoal30\\pichgoal15 "
                               "89504e470d0a1a0a}\\par " +
                               RtfLine("") + "\\par }\r\n";

std::vector<std::string> SignatureLines(int speed, const char* friction, const char* lower,
                                        const char* upper) {
    return {RtfLine(std::string("\tSpeed:                ") + std::to_string(speed)),
            RtfLine("\tResponse Open:        0.0 s"),
            RtfLine("\tResponse Closed:      0.0 s"),
            RtfLine(std::string("\tFriction:             ") + friction),
            RtfLine(std::string("\tLower Spring Range:   ") + lower + " psi"),
            RtfLine(std::string("\tUpper Spring Range:   ") + upper + " psi")};
}

// A legend sample of a report: written with two blanks in front or not, and the one colour of its
// 15 x 18 picture.
struct LegendSample {
    // The colours start at -1, a value no pixel can have, so a sample whose picture could not be
    // read never equals an expected one.
    bool indented = false;
    int red = -1;
    int green = -1;
    int blue = -1;
    bool operator==(const LegendSample&) const = default;
};

// gtest finds this function through the argument's namespace and uses it in failure messages, so
// it has to stay in the same namespace as LegendSample.
void PrintTo(const LegendSample& sample, std::ostream* out) {
    *out << (sample.indented ? "  " : "") << sample.red << "," << sample.green << ","
         << sample.blue;
}

// The legend samples of a report's RTF in order, each replaced there by "<sample>". A sample
// whose picture is not one colour of 15 x 18 pixels fails the test.
std::vector<LegendSample> TakeLegendSamples(std::string& rtf) {
    // The samples are checked by their pixels and taken out of the text, because PNG bytes depend
    // on the encoder and cannot be compared literally. The goal sizes are again 15 twips to a
    // pixel: 15 x 15 = 225 and 18 x 15 = 270.
    const std::string prefix = "{\\pict\\pngblip\\picw15\\pich18\\picwgoal225\\pichgoal270 ";
    const std::string indent = "  ";
    std::vector<LegendSample> samples;
    std::size_t at = 0;
    while ((at = rtf.find(prefix, at)) != std::string::npos) {
        // Hex digits contain no brace, so the first one found closes the picture's group. If there
        // is none the loop has to end here, or it would find the same prefix for ever.
        const std::size_t end = rtf.find('}', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a picture group without its end";
            break;
        }
        LegendSample sample;
        // The length test comes first because the subtraction is unsigned and would wrap around
        // for a group at the very start of the text.
        sample.indented =
            at >= indent.size() && rtf.compare(at - indent.size(), indent.size(), indent) == 0;
        const std::string hex = rtf.substr(at + prefix.size(), end - at - prefix.size());
        QImage image;
        // A picture that cannot be decoded is caught before its size is asked. In both failing
        // cases the sample keeps its -1 colours.
        if (!image.loadFromData(QByteArray::fromHex(QByteArray::fromStdString(hex)), "PNG") ||
            image.size() != QSize(15, 18)) {
            ADD_FAILURE() << "sample " << samples.size() << " is no 15 x 18 picture";
        } else {
            const QColor colour = image.pixelColor(0, 0);
            sample.red = colour.red();
            sample.green = colour.green();
            sample.blue = colour.blue();
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y) != colour) {
                        ADD_FAILURE() << "sample " << samples.size() << " has two colours";
                    }
                }
            }
        }
        // Added even after a failure, so the list stays in step with the placeholders in the text.
        samples.push_back(sample);
        // The two blanks in front go together with the group, so an indented and a plain sample
        // leave the same placeholder; the difference is kept in the indented flag.
        const std::size_t from = sample.indented ? at - indent.size() : at;
        rtf.replace(from, end + 1 - from, "<sample>");
        // Goes on from the start of the placeholder. The positions behind it have shifted, and the
        // placeholder does not contain the prefix, so it cannot be matched again.
        at = from;
    }
    return samples;
}

// Run Report's three signature records: the report's text byte for byte (the picture is a fixed
// stand-in for the graph's grab), the legend samples each record's two colours of the JVP's
// table.
TEST_F(Jvp1DiagGraphTest, ReportOfThreeSignatureRecords) {
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    model.Initialise();
    // Fills all three slots at once, slot 0 included, which otherwise belongs to the current
    // result.
    model.LoadReportRecords(ThreeReportRecords(ThreeSignatureRecords()));
    ASSERT_TRUE(model.CurvesAreCompatible());
    int captures = 0;
    // Not const, because TakeLegendSamples rewrites it below. The comparison with the expected
    // text works only after that.
    std::string written = WriteReport(model, Scratch("Temp.rtf"), captures);
    // Slot 0 red (255,0,0 then 198,0,0), slot 1 blue (0,0,255 then 0,0,165), slot 2 black then
    // grey (165,162,165); the second of each pair two blanks in.
    EXPECT_EQ(TakeLegendSamples(written), (std::vector<LegendSample>{{false, 255, 0, 0},
                                                                     {true, 198, 0, 0},
                                                                     {false, 0, 0, 255},
                                                                     {true, 0, 0, 165},
                                                                     {false, 0, 0, 0},
                                                                     {true, 165, 162, 165}}));
    std::string expected = kRtfHead + RtfLine("\tStd. Actuator Sig.") + RtfLine("") + RtfLine("") +
                           "\\cf2\\b\\fs24 Test Result\\par \r\n" + "\\cf2\\b\\fs24 \\par \r\n";
    // The other two groups follow the same sums. For start 5 and gap 2 the end means are 6 and 14,
    // widened by 0.8 to 5.20 and 14.80, with friction 1.00 / 9.6 = 10.4%. For start 3 and gap 0.5
    // they are 3.25 and 11.25, giving 2.45 to 12.05 and 0.25 / 9.6 = 2.6%.
    struct Group {
        const char* name;
        std::vector<std::string> lines;
    };
    // Friction half the largest gap, the spring range the end pairs' means widened by a tenth.
    const Group groups[] = {
        {"FV-101 - 11/12/2004 14:30", SignatureLines(4, "0.50 psi (5.2%)", "3.70", "13.30")},
        {"FV-101 - 11/13/2004  9: 5", SignatureLines(6, "1.00 psi (10.4%)", "5.20", "14.80")},
        {"FV-101 -  1/ 2/2003 10:00", SignatureLines(3, "0.25 psi (2.6%)", "2.45", "12.05")},
    };
    for (int k = 0; k < 3; ++k) {
        // Two placeholders per record, one for each of its curves, directly before the name.
        expected += "<sample><sample>";
        expected += RtfLine(std::string("  ") + groups[k].name);
        for (const std::string& line : groups[k].lines) {
            expected += line;
        }
        expected += RtfLine("");
    }
    expected += RtfLine("") + kGraphPage;
    EXPECT_EQ(written, expected);
    // The graph is captured once for the whole report, not once per record.
    EXPECT_EQ(captures, 1);
}

// Steps and positioner signatures give no result lines: the type, an empty result section.
TEST_F(Jvp1DiagGraphTest, ReportOfStepsHasTheTypeOnly) {
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    model.Initialise();
    // The three slots get the same step, since only the kind matters to this text.
    const ak::DiagCurveSet step{{0, 0.1F}, {20, 25}, {0, 0.1F}, {20, 60}};
    model.LoadReportRecords(
        {Chosen("STEP", "a", step), Chosen("STEP", "b", step), Chosen("STEP", "c", step)});
    int captures = 0;
    const std::string written = WriteReport(model, Scratch("Temp.rtf"), captures);
    EXPECT_EQ(written, kRtfHead + RtfLine("\tStep Response") + RtfLine("") + RtfLine("") +
                           "\\cf2\\b\\fs24 Test Result\\par \r\n\\cf2\\b\\fs24 \\par \r\n" +
                           RtfLine("") + kGraphPage);
}

// No records are loaded and slot 0 is empty, so the type reads N/A. Unlike the report of steps,
// the Test Result heading is missing altogether, while the graph page is still written.
TEST_F(Jvp1DiagGraphTest, ReportWithoutCurvesIsNotAvailable) {
    ProgramGraphModel graph;
    graph.model.Initialise();
    int captures = 0;
    const std::string written = WriteReport(graph.model, Scratch("Temp.rtf"), captures);
    EXPECT_EQ(written,
              kRtfHead + RtfLine("\tN/A") + RtfLine("") + RtfLine("") + RtfLine("") + kGraphPage);
}

TEST_F(Jvp1DiagGraphTest, ReportTypeTexts) {
    const ak::DiagReportOptions options = ReportWriterOptions();
    std::vector<std::pair<int, std::string>> texts;
    // Copied into plain pairs, which gtest can compare and print. The codes are the graph kinds of
    // AChosenSlotsKindColoursAndTitles, and the tab belongs to the text.
    for (const ak::DiagTypeText& type : options.typeTexts) {
        texts.emplace_back(type.code, type.text);
    }
    EXPECT_EQ(texts, (std::vector<std::pair<int, std::string>>{{1, "\tStd. Actuator Sig."},
                                                               {2, "\tStep Response"},
                                                               {3, "\tPositioner Sig."},
                                                               {6, "\tExtended Act. Sig."}}));
}

// ---- picking -----------------------------------------------------------------------------------

std::string MixedRecords() {
    // Seven records whose order the picker tests rely on: row 0 is a step, 1 to 3 are current
    // signatures, 4 is a step, 5 a current signature and 6 a saved one. A record put in between
    // would shift the row numbers in PickerRefusals.
    const ak::DiagCurveSet step{{0, 0.1F}, {20, 25}, {0, 0.1F}, {20, 60}};
    return SignatureRecord("STEP     7 11/12/2004 14:30", step) + ThreeSignatureRecords() +
           SignatureRecord("STEP     8 11/14/2004  8:00", step) +
           SignatureRecord("SIG-C    5 11/15/2004  8:00", NinePointSignature(4, 1)) +
           SignatureRecord("SIG-S    2 11/16/2004  8:00", NinePointSignature(4, 1));
}

TEST_F(Jvp1DiagGraphTest, PickerListsTheOfferedKinds) {
    // A picker for one kind lists that kind alone and numbers its rows anew: the second step, row
    // 4 of the whole list, is row 1 here.
    ak::PickDiagDataModel steps("STEP", "FV-101", ak::DgnFileKind::Jvp10, PickOptions(false));
    steps.Build(MixedRecords());
    ASSERT_EQ(steps.Rows().size(), 2U);
    EXPECT_EQ(steps.Rows()[1].line, "STEP     8 11/14/2004  8:00");
    EXPECT_EQ(steps.WindowTitle(), "Pick Diagnostic Data");
    ak::PickDiagDataModel all(ak::kAllRecordKinds, "FV-101", ak::DgnFileKind::Jvp10,
                              PickOptions(true));
    all.Build(MixedRecords());
    EXPECT_EQ(all.Rows().size(), 7U) << "each record once";
}

// The picker is stricter than the graph. A current and a saved signature share a graph kind, and
// CurvesAreCompatible accepts them together, but the picker goes by the type text of the records
// and refuses. The four rows of one kind are all SIG-C, so their number alone is the reason for
// that refusal.
TEST_F(Jvp1DiagGraphTest, PickerRefusals) {
    ak::PickDiagDataModel picker(ak::kAllRecordKinds, "FV-101", ak::DgnFileKind::Jvp10,
                                 PickOptions(true));
    picker.Build(MixedRecords());
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::string told;  // empty: taken
    };
    const std::vector<Case> cases{
        {"nothing", {}, "Please select a record first."},
        {"four of one kind",
         {1, 2, 3, 5},
         "The report only allows at most three groups of "
         "diagnostic data."},
        {"a step and signatures", {0, 1, 2}, "All selections must be the same diagnostic type."},
        {"a current and a saved signature",
         {1, 6},
         "All selections must be the same diagnostic type."},
        {"three signatures", {1, 2, 5}, ""},
        {"two steps", {0, 4}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages of earlier cases are still in the list, so each case looks at what it
        // added: one message for a refusal, none for a choice that is taken.
        const std::size_t before = Told().size();
        EXPECT_EQ(picker.Choose(c.rows), c.told.empty());
        if (c.told.empty()) {
            EXPECT_EQ(Told().size(), before);
            EXPECT_EQ(picker.Chosen().size(), c.rows.size());
        } else {
            ASSERT_EQ(Told().size(), before + 1);
            EXPECT_EQ(Told().back(), c.told);
        }
    }
    ak::PickDiagDataModel single("SIG-C", "FV-101", ak::DgnFileKind::Jvp10, PickOptions(false));
    single.Build(MixedRecords());
    // An empty choice is refused here as well, with the same message as in the picker for all
    // kinds.
    EXPECT_FALSE(single.Choose({}));
    EXPECT_EQ(Told().back(), "Please select a record first.");
    ASSERT_EQ(single.Rows().size(), 4U);
    // Row 3 counts within the four current signatures and is row 5 of the whole list. Its header
    // is 27 characters long, which is how much of the record text is compared.
    ASSERT_TRUE(single.Choose({3}));
    EXPECT_EQ(single.Chosen()[0].recordText.substr(0, 27), "SIG-C    5 11/15/2004  8:00");
}

}  // namespace
}  // namespace kv::jvp::jvp1_diag_graph_test
