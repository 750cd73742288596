// Orlent JVP2's diagnostic graph pieces without windows: the step and positioner-signature
// evaluation byte for byte (and where the float-rounded threshold and sum differ from the double
// ones), the information cells and report lines, the step and signature result grids, the curve
// choice from device data files of both generations, the export of the curves alone, the
// report's type texts, and the record picking of the report.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "DiagGraphTestSupport.h"
#include "ScratchEnvironment.h"
#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/CurveExport.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphReportOwner.h"
#include "diagnostics/DiagInfoModel.h"
#include "diagnostics/DiagResultModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/GraphDialogWindows.h"
#include "diagnostics/Jvp2DiagDialogs.h"
#include "diagnostics/Jvp2DiagGraph.h"
#include "diagnostics/PickDiagDataModel.h"
#include "diagnostics/SigRecordSets.h"
#include "diagnostics/TestResultTexts.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "report/CDiagReportWriter.h"
#include "report/ReportOutputFile.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::jvp2_diag_graph_test {
namespace {

namespace ak = kv::appkit;
namespace df = kv::devframework;
using Floats = std::vector<float>;

// Compares floats by their 32 bits, so a difference in the last place counts. 3.0F is 0x40400000
// and the next float below it is 0x403fffff, which print alike with three decimals.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Comparing whole vectors checks the number of results along with their bits.
std::vector<std::uint32_t> BitsOf(const Floats& values) {
    std::vector<std::uint32_t> bits;
    for (const float value : values) {
        bits.push_back(Bits(value));
    }
    return bits;
}

// The curves, bound values and program texts the tests work on are shared by the whole process.
// SetUp brings them to a known state, and TearDown clears the curves, texts and settings path for
// whatever fixture follows.
class Jvp2DiagGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
        ResetJvp2();
        RegisterJvp2Application();
        df::SetSettingsPath(df::DefaultSettingsPath());
        // Two tests write keys into the settings file, and its folder has to be there first.
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        ak::ResetDiagnostics();
        // The code for psi, the same one the fake device of ProgramGraphModel reports.
        SetBound<std::uint8_t>("PresUnits", 6);
    }
    void TearDown() override {
        ak::ResetDiagnostics();
        kv::rc::SetProgramTexts(nullptr);
        df::SetSettingsPath({});
    }
    // The messages since the start of the test, in the order told; the last is the newest.
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    std::filesystem::path Scratch(const char* name) const { return m_scratch.Root() / name; }
    // Binary mode keeps the "\r\n" of the texts as written, and truncation lets a loop reuse one
    // path with no rest of the longer text before it. The stream closes at the end of the
    // statement, so the file is complete on return.
    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
};

// ---- analysis -----------------------------------------------------------------------------------

// One step from 0 to 40 %: the threshold 0 + 40 x 0.86F is 34.40000057 in double and
// 34.40000153 as a float; the fourth sample lies exactly on the float.
ak::DiagCurveSet StepRecord() {
    // The first list holds the sample times and the second the positions in percent; the fourth
    // holds the command values, which go from 0 to 40. The peak of 42 makes the overshoot 5 %.
    return {
        {0, 1, 2, 3, 4, 5, 6, 7}, {0, 20, 30, 34.4F, 38, 42, 40, 40}, {0, 0, 0, 0}, {0, 0, 40, 40}};
}

TEST_F(Jvp2DiagGraphTest, StepEvaluationByteForByte) {
    // The analysis takes its curves from the shared diagnostics state and not as an argument, so
    // they are put there before it is built and run.
    ak::Diagnostics().diagCurves = StepRecord();
    // Kind 2 is the step test and kind 3 the positioner signature, the same codes as in the
    // report's type texts.
    ak::CSignatureAnalysis analysis(2, SignatureAnalysisOptions());
    Floats results;
    ASSERT_EQ(analysis.Analyze(results, 0, 0), 0);
    // The float threshold is not passed by the sample on it: the crossing is the next sample,
    // interpolated back onto the sample before it, 3 s exactly. Overshoot (42 - 0) / 40 - 100 %.
    EXPECT_EQ(BitsOf(results), BitsOf({0.0F, 40.0F, 3.0F, 5.0F}));
    // The four numbers of a step are start, end, T86 in seconds and overshoot in percent; the text
    // shows the last two with three decimals.
    EXPECT_EQ(analysis.ResultText(),
              "Step 0.0 to 40.0\r\nT86 = 3.000   sec.\r\nOvershoot = 5.000   %\r\n\r\n");

    // The double threshold of the other program's evaluation is passed by that sample already.
    ak::AnalysisOptions doubleThreshold = SignatureAnalysisOptions();
    // The one option changed, so the differing result comes from the threshold alone. Here the
    // sample at 3 s already lies above the threshold, and the crossing is interpolated between 30
    // at 2 s and 34.4 at 3 s, just short of 3 s.
    doubleThreshold.floatStepThreshold = false;
    ak::CSignatureAnalysis other(2, doubleThreshold);
    Floats otherResults;
    ASSERT_EQ(other.Analyze(otherResults, 0, 0), 0);
    ASSERT_EQ(otherResults.size(), 4U);
    // One float step below 3.0F, whose bits are 0x40400000.
    EXPECT_EQ(Bits(otherResults[2]), 0x403fffffU) << "2.9999998 s";
    EXPECT_NE(Bits(otherResults[2]), Bits(results[2]));

    // A second evaluation into the same array appends.
    ASSERT_EQ(analysis.Analyze(results, 0, 0), 0);
    // Analyze does not clear the caller's array: two calls leave eight numbers. A caller that
    // wants one evaluation passes an empty array.
    EXPECT_EQ(BitsOf(results), BitsOf({0, 40, 3, 5, 0, 40, 3, 5}));
}

TEST_F(Jvp2DiagGraphTest, StepEvaluationRefusals) {
    struct Case {
        const char* name;
        ak::DiagCurveSet curves;
    };
    // A step needs its four command values, and samples need their times. Without them the
    // analysis returns 1 and leaves both the array and the text empty.
    const std::vector<Case> cases{
        {"three command values", {{0, 1, 2, 3}, {0, 10, 20, 30}, {0, 0, 0}, {0, 0, 40}}},
        {"no samples' times", {{}, {0, 10, 20, 30}, {0, 0, 0, 0}, {0, 0, 40, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ak::Diagnostics().diagCurves = c.curves;
        ak::CSignatureAnalysis analysis(2, SignatureAnalysisOptions());
        Floats results;
        EXPECT_EQ(analysis.Analyze(results, 0, 0), 1);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(analysis.ResultText(), "");
    }
}

// Five points up and five down; the hysteresis' sum of 32-bit floats differs from the double
// sum in its last bit.
ak::DiagCurveSet PositionerSignature() {
    // The second stroke runs back from 100 to 0, so its last point belongs to the first point of
    // the first stroke: 9.1 and 32.3 stand against 6.4 and 30.1.
    return {{0, 25, 50, 75, 100},
            {6.4F, 30.1F, 59.1F, 67.1F, 75.8F},
            {100, 75, 50, 25, 0},
            {76.1F, 69.7F, 60.6F, 32.3F, 9.1F}};
}

TEST_F(Jvp2DiagGraphTest, PositionerSignatureByteForByte) {
    ak::Diagnostics().diagCurves = PositionerSignature();
    ak::CSignatureAnalysis analysis(3, SignatureAnalysisOptions());
    Floats results;
    ASSERT_EQ(analysis.Analyze(results, 0, 0), 0);
    // Maximum, minimum and average of the hysteresis, then the same three of the linearity.
    ASSERT_EQ(results.size(), 6U);
    const std::vector<std::uint32_t> bits = BitsOf(results);
    // The gaps, second stroke less first, are 2.7, 2.2, 1.5, 2.6 and 0.3. The largest is 9.1 - 6.4
    // = 2.7.
    EXPECT_EQ(bits[0], 0x402cccceU) << "hysteresis maximum 2.7";
    // 76.1 - 75.8. Floats near 76 are coarser than those near 0.3, so the difference ends in zero
    // bits and is not 0.3F, which is 0x3e99999a.
    EXPECT_EQ(bits[1], 0x3e999900U) << "minimum 0.3";
    // 2.7 + 2.2 + 1.5 + 2.6 + 0.3 = 9.3, and 9.3 / 5 = 1.86. The order and width of the sum decide
    // the last bit.
    EXPECT_EQ(bits[2], 0x3fee1470U) << "average of the float sum";
    EXPECT_EQ(bits[3], 0x41815651U) << "linearity maximum 16.17";
    EXPECT_EQ(bits[4], 0xc12a9aebU) << "minimum -10.66";
    // Compared with a tolerance and not by bits, because rounding may leave a tiny rest of either
    // sign.
    EXPECT_NEAR(results[5], 0.0F, 1e-6F) << "the deviations from a fitted line average out";
    EXPECT_EQ(
        analysis.ResultText(),
        "Hystersis & Deadband: \r\n\tMax = 2.70 % \r\n\tMin = 0.30 % \r\n\tAverage = 1.86 % "
        "\r\nLinearity: \r\n\tMax = 16.17 % \r\n\tMin = -10.66 % \r\n\tAverage = 0.00 % \r\n");

    ak::AnalysisOptions doubleSum = SignatureAnalysisOptions();
    // With a double sum the average is one float step lower, 0x3fee146f against 0x3fee1470, which
    // is why the width of the sum is an option.
    doubleSum.floatHysteresisSum = false;
    ak::CSignatureAnalysis other(3, doubleSum);
    Floats otherResults;
    ASSERT_EQ(other.Analyze(otherResults, 0, 0), 0);
    EXPECT_EQ(Bits(otherResults[2]), 0x3fee146fU) << "the double sum's average";
}

TEST_F(Jvp2DiagGraphTest, PositionerSignatureEdges) {
    struct Case {
        const char* name;
        ak::DiagCurveSet curves;
        int outcome;
        Floats results;
    };
    // In the flat case each of the three gaps is 12 - 10 = 2, so maximum, minimum and average are
    // all 2. Points are paired one to one, so strokes of two and three points cannot be evaluated,
    // and a single point makes no stroke.
    const std::vector<Case> cases{
        // The second stroke retraces a straight first stroke: no hysteresis, no deviation.
        {"retraced, rising",
         {{0, 50, 100}, {0, 50, 100}, {100, 50, 0}, {100, 50, 0}},
         0,
         {0, 0, 0, 0, 0, 0}},
        {"retraced, falling",
         {{100, 50, 0}, {100, 50, 0}, {0, 50, 100}, {0, 50, 100}},
         0,
         {0, 0, 0, 0, 0, 0}},
        // Hysteresis is signed: a second stroke 2 % above gives +2; a flat first stroke has no
        // linearity.
        {"flat first stroke",
         {{0, 50, 100}, {10, 10, 10}, {100, 50, 0}, {12, 12, 12}},
         0,
         {2, 2, 2, 0, 0, 0}},
        {"strokes of other lengths", {{0, 100}, {0, 100}, {100, 50, 0}, {100, 50, 0}}, 1, {}},
        {"one point", {{0}, {0}, {0}, {0}}, 1, {}},
        {"empty", {}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ak::Diagnostics().diagCurves = c.curves;
        ak::CSignatureAnalysis analysis(3, SignatureAnalysisOptions());
        Floats results;
        EXPECT_EQ(analysis.Analyze(results, 0, 0), c.outcome);
        // A refused evaluation adds nothing to the array, so the expected list of those cases is
        // empty.
        EXPECT_EQ(results, c.results);
    }
    // Kinds without an evaluation here.
    ak::CSignatureAnalysis none(0, SignatureAnalysisOptions());
    Floats results;
    EXPECT_EQ(none.Analyze(results, 0, 0), 1);
    EXPECT_TRUE(results.empty());
}

// ---- information and result ---------------------------------------------------------------------

TEST_F(Jvp2DiagGraphTest, InformationCellsAndReportLines) {
    // The other program's setting must not hide this program's spring range.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVP2XR", "DisplaySigDataNAResult", "1",
                                                        df::GetSettingsPath()));
    struct Case {
        const char* name;
        ak::SigInfo info;
        ak::DiagInfoTexts cells;
        std::vector<std::string> lines;
    };
    // The percentage is friction over the spring range: 1.5 / (18 - 6) = 12.5 %, 0.5 / (15.5 - 3)
    // = 4 % and 0.5 / (12 - 10) = 25 %. A time of -1 leaves its cell empty but reads 0.0 s in the
    // line, and speed 0 leaves its cell empty but is printed in the line. 1.25 lies exactly
    // halfway and is shown as 1.2.
    const std::vector<Case> cases{
        {"speed 0, file times -1",
         {0, -1.0F, -1.0F, 1.5F, 6.0F, 18.0F},
         {"", "", "", "1.50", "12.5", "6.00", "18.00"},
         {"Speed:                0", "Response Open:        0.0 s", "Response Closed:      0.0 s",
          "Friction:             1.50 psi (12.5%)", "Lower Spring Range:   6.00 psi",
          "Upper Spring Range:   18.00 psi"}},
        {"speed 4 and times",
         {4, 1.25F, 2.0F, 0.5F, 3.0F, 15.5F},
         {"4", "1.2", "2.0", "0.50", "4.0", "3.00", "15.50"},
         {"Speed:                4", "Response Open:        1.2 s", "Response Closed:      2.0 s",
          "Friction:             0.50 psi (4.0%)", "Lower Spring Range:   3.00 psi",
          "Upper Spring Range:   15.50 psi"}},
        // A narrow range (below 5 psi) is shown: the other program's rule is not this one's.
        {"narrow range",
         {2, 0, 0, 0.5F, 10.0F, 12.0F},
         {"2", "0.0", "0.0", "0.50", "25.0", "10.00", "12.00"},
         {"Speed:                2", "Response Open:        0.0 s", "Response Closed:      0.0 s",
          "Friction:             0.50 psi (25.0%)", "Lower Spring Range:   10.00 psi",
          "Upper Spring Range:   12.00 psi"}},
        // Equal ends have no percentage: an empty cell, "n/a" in the line.
        {"equal ends",
         {3, -1.0F, -1.0F, 0.75F, 8.0F, 8.0F},
         {"3", "", "", "0.75", "", "8.00", "8.00"},
         {"Speed:                3", "Response Open:        0.0 s", "Response Closed:      0.0 s",
          "Friction:             0.75 psi (n/a)", "Lower Spring Range:   8.00 psi",
          "Upper Spring Range:   8.00 psi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ak::DiagInfoModel model(true, InfoOptions());
        // The unit is set before the lines are formatted, because the friction and spring range
        // lines carry it.
        model.SetUnitTexts("psi");
        model.SetCurrentColumn(c.info);
        const ak::DiagInfoTexts& cells = model.Column(0);
        EXPECT_EQ(cells.speed, c.cells.speed);
        EXPECT_EQ(cells.responseOpen, c.cells.responseOpen);
        EXPECT_EQ(cells.responseClosed, c.cells.responseClosed);
        EXPECT_EQ(cells.friction, c.cells.friction);
        EXPECT_EQ(cells.frictionPercent, c.cells.frictionPercent);
        EXPECT_EQ(cells.lowerSpring, c.cells.lowerSpring);
        EXPECT_EQ(cells.upperSpring, c.cells.upperSpring);
        std::vector<std::string> lines;
        // The lines are made from the raw values and not from the cells, so a value with an empty
        // cell still has a text here.
        model.FormatSignatureInfo(c.info, lines);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(Jvp2DiagGraphTest, StepGridOfThreeStepsAndAShorterCurve) {
    // Twelve numbers are three steps of start, end, T86 and overshoot, in the order the analysis
    // appends them. The second curve has one step, so its column is blank from step 2 on.
    const Floats current{0, 40, 1.5F, 2, 40, 60, 1.25F, 0, 60, 20, 2.125F, -1.5F};
    const Floats selected1{10, 20, 0.5F, 1};
    ak::DiagResultModel model(ak::DiagDataKind::StepTest, current, selected1, {}, ResultOptions());
    const ak::ResultGrid grid = model.Grid();
    EXPECT_EQ(grid.title, "Step Response Test Result");
    // One row of heads and 3 x 4 rows of values. The five columns are two of labels and three of
    // curves.
    ASSERT_EQ(grid.Rows(), 13);
    ASSERT_EQ(grid.Columns(), 5);
    EXPECT_EQ(grid.cells[0], (std::vector<std::string>{"", "", "Current Curve", "Selected Curve1",
                                                       "Selected Curve2"}));
    // Row 0 holds the heads, so step 1 fills rows 1 to 4 and its T86 is in row 3. Step 2 starts at
    // row 5, and the overshoot of step 3 is the last row, 12.
    EXPECT_EQ(grid.cells[3], (std::vector<std::string>{"Step 1", "T86(s)", "1.500", "0.500", ""}));
    EXPECT_EQ(grid.cells[5], (std::vector<std::string>{"Step 2", "Start(%)", "40.000", "", ""}));
    EXPECT_EQ(grid.cells[12],
              (std::vector<std::string>{"Step 3", "Overshoot(%)", "-1.500", "", ""}));
    EXPECT_EQ(grid.columnWidths, (std::vector<int>(5, 1500)));

    // The number of rows follows the longest array; with no numbers at all the row of heads is
    // left.
    ak::DiagResultModel none(ak::DiagDataKind::StepTest, {}, {}, {}, ResultOptions());
    EXPECT_EQ(none.Grid().Rows(), 1) << "three empty arrays: the heads only";
}

TEST_F(Jvp2DiagGraphTest, PositionerGridLeavesAShortArrayEmpty) {
    // The grid wants six numbers for a positioner signature. The second array has five, so its
    // whole column stays blank, even in the rows it has numbers for.
    ak::DiagResultModel model(ak::DiagDataKind::RampTest, {1, 0.5F, 0.75F, 2, -1, 0.125F},
                              {1, 2, 3, 4, 5}, {}, ResultOptions());
    const ak::ResultGrid grid = model.Grid();
    EXPECT_EQ(grid.title, "Positioner Signature Result");
    ASSERT_EQ(grid.Rows(), 7);
    // Row 1 shows that rule: the short array does have a first number, 1, but its cell is empty.
    EXPECT_EQ(grid.cells[1], (std::vector<std::string>{"Hyst+DB", "Max(%)", "1.000", "", ""}));
    EXPECT_EQ(grid.cells[6],
              (std::vector<std::string>{"Linearity", "Average(%)", "0.125", "", ""}));
}

// ---- curve choice -------------------------------------------------------------------------------

// A device data file's [DATA] keys; the signature's first count is 128 in every record.
std::string DumpText(int deviceType, const std::string& slopeKeys, bool withSpeed = true) {
    // Eighteen counts in groups of three characters, padded with blanks: 128 and then 17 zeros.
    // The groups have no separator, so their width is what keeps them apart.
    std::string signature = "128";
    for (int k = 1; k < 18; ++k) {
        signature += "  0";
    }
    // The F keys hold the current spring range as pressures, 10 and 30, and the Saved keys hold
    // the saved one as counts, 1000 and 3000. The two kinds are scaled differently in the test
    // below.
    return "[DATA]\r\nDeviceType=" + std::to_string(deviceType) + "\r\nTag=DUMPTAG\r\n" +
           slopeKeys + "FLowerSpringRange=10\r\nFUpperSpringRange=30\r\n" +
           "LowerSavedSpringRange=1000\r\nUpperSavedSpringRange=3000\r\n" +
           (withSpeed ? "Speed=9\r\nSavedSpeed=6\r\n" : "") + "Signature=" + signature +
           "\r\nSavedSignature=" + signature + "\r\n";
}

TEST_F(Jvp2DiagGraphTest, ChoiceFromDeviceDataFilesOfBothGenerations) {
    // The device's slope, with which counts become pressures: 1000 x 0.004 = 4 and 3000 x 0.004 =
    // 12.
    SetBound<float>("PresSlope", 0.004F);
    SetBound<float>("PresOffset", 0.0F);
    struct Case {
        const char* name;
        int deviceType;
        std::string slopeKeys;
        ak::SigCurveSource source;
        bool withSpeed;
        float lower;
        float upper;
        int speed;
        const char* kind;
    };
    // The file's slope turns its pressure into counts, the device's slope turns those back, and
    // the file's offset is added: 10 / 0.002 x 0.004 + 1 = 21 and 30 / 0.002 x 0.004 + 1 = 61.
    // With slope 0.01 that is 10 / 0.01 x 0.004 + 1 = 5. A first-generation file leaves its offset
    // out as well, which gives 4. With no Speed key the speed is -1.
    const std::vector<Case> cases{
        // A first-generation file (device type 200): slope 0.01 whatever it holds.
        {"generation 1", 200, "PressureSlope=0.002\r\nPressureOffset=1\r\n",
         ak::SigCurveSource::DumpCurrent, true, 4, 12, 9, "SIG-C"},
        // A second-generation file: its own slope and offset.
        {"generation 2", 201, "PressureSlope=0.002\r\nPressureOffset=1\r\n",
         ak::SigCurveSource::DumpCurrent, true, 21, 61, 9, "SIG-C"},
        // A slope of 0, or none, would divide by zero: 0.01.
        {"generation 2, slope 0", 201, "PressureSlope=0\r\nPressureOffset=1\r\n",
         ak::SigCurveSource::DumpCurrent, true, 5, 13, 9, "SIG-C"},
        {"generation 2, no slope", 201, "", ak::SigCurveSource::DumpCurrent, false, 4, 12, -1,
         "SIG-C"},
        // The saved signature: the counts 1000..3000 x PresSlope 0.004: 4 to 12.
        {"saved", 201, "", ak::SigCurveSource::DumpSaved, true, 4, 12, 6, "SIG-S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = Scratch("signatures.dp1");
        // The same path is written again for each case, so the file holds this case's keys and
        // nothing of the last one.
        WriteFile(path, DumpText(c.deviceType, c.slopeKeys, c.withSpeed));
        ak::SigRecordSetServices services;
        services.options = SignatureCurveOptions();
        int asked = 0;
        // Counts its calls, so the test can tell that one load opens one dialog.
        services.dumpChooser = [&](const ak::FileChoice&) -> std::optional<std::string> {
            ++asked;
            return path.string();
        };
        ak::SigRecordSet set;
        ASSERT_EQ(ak::LoadSigRecordSet(c.source, true, services, set), ak::SigLoadOutcome::Loaded);
        EXPECT_EQ(asked, 1);
        EXPECT_FLOAT_EQ(set.lowerSpring, c.lower);
        EXPECT_FLOAT_EQ(set.upperSpring, c.upper);
        EXPECT_EQ(set.speedLevel, c.speed);
        EXPECT_EQ(set.kind, c.kind);
        EXPECT_EQ(set.tag, "DUMPTAG");
        // Nine points each; count 128 stands for the middle of the spring range.
        ASSERT_EQ(set.curves.A1.size(), 9U);
        ASSERT_EQ(set.curves.A3.size(), 9U);
        // 128 / 256 is half of the range: for 4 to 12 it is 4 + 8 x 0.5 = 8. The next count is 0
        // and gives the lower end itself.
        EXPECT_FLOAT_EQ(set.curves.A1[0], (c.lower + c.upper) / 2);
        EXPECT_FLOAT_EQ(set.curves.A1[1], c.lower);
        // The eighteen counts are split in two halves, whose nine points lie at 10 to 90 % in
        // steps of 10.
        EXPECT_EQ(set.curves.A2, (Floats{10, 20, 30, 40, 50, 60, 70, 80, 90}));
        EXPECT_EQ(set.curves.A4, (Floats{10, 20, 30, 40, 50, 60, 70, 80, 90}))
            << "the second stroke is not reversed";
    }
}

TEST_F(Jvp2DiagGraphTest, CancelledFileChoiceKeepsTheChooserOpen) {
    ak::SigRecordSetServices services;
    services.options = SignatureCurveOptions();
    // Returning no path is how a chooser reports that the user cancelled.
    services.dumpChooser = [](const ak::FileChoice&) -> std::optional<std::string> {
        return std::nullopt;
    };
    // StayOpen differs from Loaded so that the caller can keep its chooser up; the set is not to
    // be used then.
    for (const ak::SigCurveSource source :
         {ak::SigCurveSource::DumpCurrent, ak::SigCurveSource::DumpSaved,
          ak::SigCurveSource::DumpBaseline, ak::SigCurveSource::DgnRecord}) {
        SCOPED_TRACE(static_cast<int>(source));
        ak::SigRecordSet set;
        EXPECT_EQ(ak::LoadSigRecordSet(source, true, services, set), ak::SigLoadOutcome::StayOpen);
    }
}

TEST_F(Jvp2DiagGraphTest, DeviceSignatureTakesTheSpeedAsRead) {
    SetBound<float>("PresSlope", 0.004F);
    // Called after the bound values are set, as in the other test that loads a device signature;
    // keep that order.
    SyncDiagnosticsContext();
    ak::SigRecordSetServices services;
    services.options = SignatureCurveOptions();
    int reads = 0;
    // Stands in for the device. The argument says which signature is wanted, and DeviceSaved must
    // ask for 1.
    services.options.readDeviceSignature = [&](int curve) {
        ++reads;
        EXPECT_EQ(curve, 1);
        ak::DeviceSignature read;
        read.counts[0] = 128;
        // Counts and not pressures: with the slope 0.004 they become 4 and 12.
        read.lowerScaled = 1000;
        read.upperScaled = 3000;
        read.speedLevelRaw = 3;
        return read;
    };
    ak::SigRecordSet set;
    ASSERT_EQ(ak::LoadSigRecordSet(ak::SigCurveSource::DeviceSaved, true, services, set),
              ak::SigLoadOutcome::Loaded);
    // One load reads the device once; a second read would show here.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(set.speedLevel, 3) << "not a quarter of it";
    EXPECT_FLOAT_EQ(set.lowerSpring, 4);
    EXPECT_FLOAT_EQ(set.upperSpring, 12);
    EXPECT_FLOAT_EQ(set.curves.A1[0], 8) << "4 + 8 x 128 / 256";
    EXPECT_EQ(set.kind, "SIG-S");
    EXPECT_EQ(set.title, "Saved");
}

// The program's graph model over a fake device that shows psi.
struct ProgramGraphModel {
    // Sets the device's unit before the model gets its options. The test's own curves and slots
    // are filled in afterwards.
    ProgramGraphModel() {
        device.bytes["Pressure Units"] = {6};
        model.SetOptions(Jvp2DiagGraphOptions(false).modelOptions);
    }
    ak::diag_test::FakeDiagDevice device;
    ak::diag_test::RecordingSurface surface;
    ak::diag_test::FakeGraphDialogs dialogs;
    // Declared last on purpose of order: members are built from top to bottom, so the device,
    // surface and dialogs exist before the model is given them, and they outlive it.
    ak::DiagGraphModel model{device, surface, dialogs};
};

// A local time on 15 December 2026 (daylight saving as the system decides).
std::tm On15December2026(int hour, int minute) {
    // std::tm counts years from 1900 and months from 0, so 2026 is 126 and December is 11.
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 15;
    time.tm_hour = hour;
    time.tm_min = minute;
    // -1 leaves it to mktime whether daylight saving applies; 0 or 1 could shift the hour.
    time.tm_isdst = -1;
    return time;
}

// The report names a curve chosen from the device or a device data file by its tag and the time
// it was chosen; its label and the export's legend stay empty. A record of a diagnostic data
// file keeps its own tag and date.
TEST_F(Jvp2DiagGraphTest, TheReportNamesAChosenCurveByItsTagAndDate) {
    // Seven bytes: the six characters and an end mark, which cuts off whatever the field held
    // behind them.
    std::memcpy(BoundBytes("Tag"), "FV-201\0", 7);
    SetBound<float>("PresSlope", 0.004F);
    SyncDiagnosticsContext();
    // Not const, because mktime writes the normalised time back into its argument.
    std::tm chosenAt = On15December2026(3, 7);
    const std::filesystem::path dump = Scratch("signatures.dp1");
    WriteFile(dump, DumpText(201, "", true));
    ak::SigRecordSetServices services;
    services.options = SignatureCurveOptions();
    // An empty signature will do here, since the test looks at names and not at curves.
    services.options.readDeviceSignature = [](int) { return ak::DeviceSignature{}; };
    services.dumpChooser = [&](const ak::FileChoice&) -> std::optional<std::string> {
        return dump.string();
    };
    // A fixed time in place of the clock, so the expected caption can be written out: 12/15/26
    // 03:07.
    services.now = [&chosenAt] { return std::mktime(&chosenAt); };
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    model.Initialise();
    struct Case {
        ak::SigCurveSource source;
        const char* name;
    };
    // Both choices go into slot 1 in turn, so the second round also shows that a new choice
    // replaces the old caption.
    for (const Case& c : {Case{ak::SigCurveSource::DeviceCurrent, "FV-201 - 12/15/26 03:07"},
                          Case{ak::SigCurveSource::DumpSaved, "DUMPTAG - 12/15/26 03:07"}}) {
        SCOPED_TRACE(c.name);
        ak::SigRecordSet set;
        ASSERT_EQ(ak::LoadSigRecordSet(c.source, true, services, set), ak::SigLoadOutcome::Loaded);
        model.ApplyChosen(1, ak::ChosenCurvesOf(set));
        EXPECT_EQ(model.Slot(1).curveCaption, c.name);
        // The name is kept in curveCaption alone; the label and the caption of the slot stay empty
        // for a curve chosen this way.
        EXPECT_EQ(model.SlotLabel(1), "");
        EXPECT_EQ(model.Slot(1).caption, "") << "the export's legend of the slot";
    }
    ak::DgnRecord record;
    record.recordKind = "SIG-C";
    // The date part of this line, with its blanks, goes into the caption behind the tag: "FV-201 -
    // " and then " 3/ 4/2010  9:30".
    record.recordText = "SIG-C    0  3/ 4/2010  9:30";
    const ak::SigRecordSet fromFile = ak::SigRecordSetFromDgn(
        record, "valve.dgn", "FV-201", ak::DgnFileKind::Jvp20, SignatureCurveOptions());
    model.ApplyChosen(2, ak::ChosenCurvesOf(fromFile));
    ASSERT_EQ(fromFile.caption, "FV-201 -  3/ 4/2010  9:30");
    EXPECT_EQ(model.Slot(2).curveCaption, fromFile.caption);
    // Here the label is filled, unlike for the two choices above, because the record brought its
    // own caption.
    EXPECT_EQ(model.SlotLabel(2), fromFile.caption);
}

// A standard signature of nine points a half, the second half 1 psi above the first.
ak::DiagCurveSet NinePointSignature() {
    // The pressures run from 4 to 12 and from 5 to 13 over the same nine positions, 10 to 90. The
    // gap is 1 psi at each position, so the friction estimated from it is 0.5 psi.
    ak::DiagCurveSet signature;
    for (int k = 0; k < 9; ++k) {
        signature.A1.push_back(4.0F + static_cast<float>(k));
        signature.A2.push_back(10.0F * static_cast<float>(k + 1));
        signature.A3.push_back(5.0F + static_cast<float>(k));
        signature.A4.push_back(10.0F * static_cast<float>(k + 1));
    }
    return signature;
}

// The report's signature lines: offline or in report mode the current signature's friction is
// estimated from its pressures (half the largest gap of its halves) and it has no response
// times; online the measured values stay. A comparison signature is always estimated.
TEST_F(Jvp2DiagGraphTest, TheReportEstimatesTheCurrentSignatureOfflineOrInReportMode) {
    const ak::DiagCurveSet signature = NinePointSignature();
    ak::Diagnostics().diagCurves = signature;
    ak::Diagnostics().diagSaveCurves = signature;
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    // Both slots get the same measured values, so any difference between their lines comes from
    // the rule for the current and the comparison signature. Slot 0 is the current one.
    for (int k : {0, 1}) {
        ak::DiagGraphSlot& slot = model.Slot(k);
        slot.kind = 1;
        slot.isSignature = true;
        slot.speedLevel = 4;
        slot.pressureUnit = 6;
        slot.responseOpen = 1.25F;
        slot.responseClosed = 2.0F;
        slot.friction = 1.5F;
        slot.lowerSpring = 6.0F;
        slot.upperSpring = 18.0F;
    }
    // The slot's own numbers: 1.5 / (18 - 6) = 12.5 %.
    const std::vector<std::string> measured{
        "Speed:                4",        "Response Open:        1.2 s",
        "Response Closed:      2.0 s",    "Friction:             1.50 psi (12.5%)",
        "Lower Spring Range:   6.00 psi", "Upper Spring Range:   18.00 psi"};
    // Half of the largest gap, 1 psi, is 0.5 psi, and 0.5 / 12 = 4.2 %. The speed and the spring
    // range are not estimated and stay as in the slot.
    const std::vector<std::string> estimated{
        "Speed:                4",        "Response Open:        0.0 s",
        "Response Closed:      0.0 s",    "Friction:             0.50 psi (4.2%)",
        "Lower Spring Range:   6.00 psi", "Upper Spring Range:   18.00 psi"};
    struct Case {
        const char* name;
        bool offline;
        bool reportMode;
        bool currentEstimated;
    };
    // Either condition alone is enough to estimate the current signature; the measured values need
    // both to be false.
    const Case cases[] = {
        {"online", false, false, false},
        {"offline", true, false, true},
        {"report mode", false, true, true},
        {"offline in report mode", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offline comes from the program's globals and report mode from the options, so both are
        // set before the texts are built.
        Jvp2().frameworkGlobals.Offline = c.offline ? 1 : 0;
        ak::TestResultTexts texts;
        ak::BuildTestResultTexts(model, ReportTextOptions(c.reportMode), texts);
        EXPECT_EQ(texts[0], c.currentEstimated ? estimated : measured);
        EXPECT_EQ(texts[1], estimated);
        // Slot 2 was given no curve and has no lines.
        EXPECT_TRUE(texts[2].empty());
    }
    // The last case leaves the program offline; this puts it back.
    Jvp2().frameworkGlobals.Offline = 0;
}

// ---- export -------------------------------------------------------------------------------------

TEST_F(Jvp2DiagGraphTest, ExportOfANinePointSignatureHoldsTheCurvesOnly) {
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    const ak::DiagCurveSet signature = NinePointSignature();
    ak::Diagnostics().diagCurves = signature;
    // Kind 1 is the standard actuator signature. The slot is filled before Initialise and the
    // export.
    model.Slot(0).kind = 1;
    model.Slot(0).isSignature = true;
    model.Slot(0).title = "Current";
    model.Initialise();
    const std::string text = ak::CurveExportText(model);
    // Title, blank line, curve names, then the X and Y heads. Three slots of two curves with two
    // columns each make twelve columns.
    const std::string head =
        "Current,,,,,,,,\r\n,,,,,,,,\r\nCurve1,,Curve2,,Curve1,,Curve2,,Curve1,,Curve2,\r\n"
        "X,Y,X,Y,X,Y,X,Y,X,Y,X,Y\r\n";
    // Fatal, because the walk over the lines below starts right behind this head.
    ASSERT_EQ(text.substr(0, head.size()), head);
    std::vector<std::string> lines;
    // Cuts the rest at each "\r\n" and goes on two characters later, behind it.
    for (std::size_t at = head.size(), end = text.find("\r\n", at); end != std::string::npos;
         at = end + 2, end = text.find("\r\n", at)) {
        lines.push_back(text.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 9U) << "nine point lines and nothing after them";
    // The four columns of a slot without a curve. They are still written, so the columns of the
    // other slots keep their places.
    const std::string empty = " ,  ,  ,  , ";
    // Point 0: 4 and 10 from the first half, 5 and 10 from the second. Slots 1 and 2 are empty.
    EXPECT_EQ(lines[0], "4.000000, 10.000000, 5.000000, 10.000000, " + empty + empty);
    // Point 8: 4 + 8 = 12 and 5 + 8 = 13, both at 10 x 9 = 90.
    EXPECT_EQ(lines[8], "12.000000, 90.000000, 13.000000, 90.000000, " + empty + empty);
    EXPECT_TRUE(graph.dialogs.infoExported.empty()) << "no information table";
    // The spreadsheet program gets {program, file} as its argument list, never a shell line.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(
        "App Paths", "Excel.exe", "/opt/office/excel", df::GetSettingsPath()));
    std::vector<std::vector<std::string>> started;
    const std::filesystem::path file = Scratch("Temp.csv");
    EXPECT_EQ(
        ak::ExportCurves(model, file,
                         ak::SpreadsheetOpener([&started](const std::vector<std::string>& argv) {
                             // Records the arguments and reports success without starting a
                             // program; Started is what makes the export's outcome Opened.
                             started.push_back(argv);
                             return ak::StartOutcome::Started;
                         })),
        ak::CurveExportOutcome::Opened);
    // The program's path comes from the App Paths setting written above, and the file is an
    // argument of its own, so a blank in a path cannot split it.
    EXPECT_EQ(started,
              (std::vector<std::vector<std::string>>{{"/opt/office/excel", file.string()}}));
}

// ---- report -------------------------------------------------------------------------------------

TEST_F(Jvp2DiagGraphTest, ReportTypeTexts) {
    const ak::DiagReportOptions options = ReportWriterOptions();
    // Compared as pairs in order, so a changed code, text or sequence fails alike. The leading tab
    // belongs to the text and appears in the report's type line.
    std::vector<std::pair<int, std::string>> texts;
    for (const ak::DiagTypeText& type : options.typeTexts) {
        texts.emplace_back(type.code, type.text);
    }
    EXPECT_EQ(texts, (std::vector<std::pair<int, std::string>>{{1, "\tStd. Actuator Sig."},
                                                               {2, "\tStep Test"},
                                                               {3, "\tPositioner Sig."},
                                                               {6, "\tExtended Act. Sig."}}));
}

std::string RtfLine(const std::string& text) {
    // One body line of the report: colour 1 of the table, which is black, at \fs20, ten points.
    // The headings use colour 2 and larger sizes. With an empty text it is a blank line.
    return "\\cf1\\fs20 " + text + "\\par \r\n";
}

// The report of a graph with two positioner signatures, at a fixed time with a small picture.
TEST_F(Jvp2DiagGraphTest, PositionerSignatureReportByteForByte) {
    ProgramGraphModel graph;
    ak::DiagGraphModel& model = graph.model;
    ak::Diagnostics().diagCurves = PositionerSignature();
    model.Slot(0).kind = 3;
    model.Slot(0).curveCaption = "FV-201 - 12/15/2026 03:00";
    model.Initialise();
    ak::ChosenCurves second;
    second.kind = "SIG-POS";
    second.caption = "FV-201 -  3/ 4/2010  9:30";
    // A straight stroke retraced exactly, so the report's numbers for this curve are all 0.000.
    second.curves = {{0, 50, 100}, {0, 50, 100}, {100, 50, 0}, {100, 50, 0}};
    model.ApplyChosen(1, second);

    ak::TestResultTextOptions texts;
    texts.pressureUnits = 6;
    texts.programSettings = false;
    int captures = 0;
    // The callback stands for taking the graph's picture; the count at the end shows that it ran
    // once.
    ak::DiagGraphReportOwner owner(model, texts, [&captures] { ++captures; });
    ak::DiagReportOptions options = ReportWriterOptions();
    // Clock, waiting and clipboard are replaced, so the written file is the same on each run and
    // the test does not wait.
    options.localTime = [] { return On15December2026(3, 4); };
    options.waitWithMessages = [](int) {};
    options.clipboardPicture = []() -> std::optional<ak::ReportPicture> {
        // The length 8 is given so that the string holds exactly these bytes; the report writes
        // them as sixteen hex digits. The picture is 2 by 1 pixels, and its goal size is 15 twips
        // a pixel: 30 by 15.
        return ak::ReportPicture{std::string("\x89PNG\r\n\x1a\n", 8), 2, 1};
    };
    const std::filesystem::path path = Scratch("Temp.rtf");
    {
        // The block closes the file before it is read back. The header, the body and the end have
        // to be written in this order.
        ak::ReportOutputFile file;
        ASSERT_TRUE(file.Create(path));
        ak::CDiagReportWriter writer(owner, file, options);
        ASSERT_TRUE(writer.WriteRtfHeader());
        ASSERT_EQ(writer.Write(file, 0), 1);
        ASSERT_TRUE(writer.WriteRtfEnd());
        ASSERT_TRUE(file.Close());
    }
    // Read in binary, so the line ends are compared as written.
    std::ifstream in(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string empty = RtfLine("");
    // The report shows three decimals where ResultText shows two, so 16.17 appears as 16.167 and
    // -10.66 as -10.663. Each graph has two colour samples, one for each stroke: 0 and 1 for the
    // first, 2 and 3 for the second.
    const std::string expected =
        std::string(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil"
            "\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
            "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue92;\\red255"
            "\\green0\\blue0;}\r\n"
            "\\cf2\\b\\fs36 Diagnostic Report\\par \r\n"
            "\\cf2\\b\\fs24 12/15/2026 03:04\\par \r\n"
            "\\cf2\\b\\fs36 \\par \r\n"
            "\\cf2\\b\\fs24 Diagnostic Type\\par \r\n"
            "\\cf2\\b\\fs24 \\par \r\n") +
        RtfLine("\tPositioner Sig.") + empty + empty +
        "\\cf2\\b\\fs24 Test Result\\par \r\n\\cf2\\b\\fs24 \\par \r\n" +
        ak::CDiagReportWriter::ColourSample(0) + ak::CDiagReportWriter::ColourSample(1) +
        RtfLine(" FV-201 - 12/15/2026 03:00") +
        RtfLine("\tHystersis & Deadband:\tMax=2.700  % \tMin=0.300  % \tAverage=1.860  %") +
        RtfLine("\tLinearity:\t\tMax=16.167 % \tMin=-10.663 % \tAverage=0.000  %") + empty +
        ak::CDiagReportWriter::ColourSample(2) + ak::CDiagReportWriter::ColourSample(3) +
        RtfLine(" FV-201 -  3/ 4/2010  9:30") +
        RtfLine("\tHystersis & Deadband:\tMax=0.000  % \tMin=0.000  % \tAverage=0.000  %") +
        RtfLine("\tLinearity:\t\tMax=0.000  % \tMin=0.000  % \tAverage=0.000  %") + empty + empty +
        "\\page \\cf2\\b\\fs24 Diagnostic Graph\\par \r\n" + empty +
        "{\\pict\\pngblip\\picw2\\pich1\\picwgoal30\\pichgoal15 89504e470d0a1a0a}\\par " + empty +
        "\\par }\r\n";
    EXPECT_EQ(written, expected);
    EXPECT_EQ(captures, 1);
}

// A diagnostic data file of this program: two STEP records and a SIG-C, then a SIG-S.
std::string Jvp2DgnRecords() {
    // A record is a head line with kind, number, date and time, then four lines of numbers, one
    // for each list of the curve set. The x in the third record is a token that is no number.
    return "STEP     0  3/ 3/2010 14: 5\r\n0 1 2\r\n10 20 30\r\n0 1 2\r\n10 30 30\r\n"
           "SIG-C    1  3/ 4/2010  9:30\r\n4 5\r\n10 20\r\n5 6\r\n10 20\r\n"
           "STEP     2  3/ 5/2010 11: 0\r\n0 1\r\n40 x 50\r\n0 1\r\n40 50\r\n"
           "SIG-S    3  3/ 6/2010 12: 0\r\n4 5\r\n10 20\r\n5 6\r\n10 20\r\n";
}

TEST_F(Jvp2DiagGraphTest, PickerListsTheKindsAndRefusesMixedOnes) {
    ak::PickDiagDataModel steps("STEP", "DGNTAG", ak::DgnFileKind::Jvp20, PickOptions(false));
    steps.Build(Jvp2DgnRecords());
    ASSERT_EQ(steps.Rows().size(), 2U) << "the two STEP records of three records";
    EXPECT_EQ(steps.Rows()[1].line, "STEP     2  3/ 5/2010 11: 0");
    // An empty choice is refused with a message, and the picker can be used again afterwards.
    EXPECT_FALSE(steps.Choose({}));
    ASSERT_EQ(Told().size(), 1U) << "nothing chosen";
    // The index counts the listed rows, not the records of the file: row 1 is the file's third
    // record, because the SIG-C between the two is not listed.
    ASSERT_TRUE(steps.Choose({1}));
    // A token that is no number is left out.
    EXPECT_EQ(steps.Chosen()[0].curves.A2, (Floats{40, 50}));

    ak::PickDiagDataModel signatures("SIG-C|SIG-S|SIG-F", "DGNTAG", ak::DgnFileKind::Jvp20,
                                     PickOptions(true));
    signatures.Build(Jvp2DgnRecords());
    // The kinds are separated by a bar. The file has one SIG-C and one SIG-S and no SIG-F, so two
    // rows are listed.
    ASSERT_EQ(signatures.Rows().size(), 2U);
    // Both rows are listed together, yet SIG-C and SIG-S cannot be chosen together.
    EXPECT_FALSE(signatures.Choose({0, 1}));
    EXPECT_EQ(Told().back(), "All selections must be the same diagnostic type.");
    // Four choices, which are also of mixed kinds. The message is the one about the number, so the
    // limit of three is checked before the kinds.
    EXPECT_FALSE(signatures.Choose({0, 1, 0, 1}));
    EXPECT_EQ(Told().back(), "The report only allows at most three groups of diagnostic data.");
}

}  // namespace
}  // namespace kv::jvp2::jvp2_diag_graph_test
