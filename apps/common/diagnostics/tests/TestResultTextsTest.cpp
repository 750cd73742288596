/*
 * Checks the text lines that BuildTestResultTexts makes from the slots of a graph model, and the
 * report owner that hands such texts on. A test puts curves into the state behind Diagnostics(),
 * where diagCurves serves slot 0 and diagSaveCurves slot 1, then sets kinds, units and carried
 * values on the slots and builds. Expected lines are mostly compared whole, so spacing, decimals
 * and units count as much as the figures. Some figures come straight from a slot, others are
 * worked out from its curves and converted to the report's unit, and several tests check that
 * building leaves its sources unchanged.
 */
#include "diagnostics/TestResultTexts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DiagGraphTestSupport.h"
#include "DiagTestSupport.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphReportOwner.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/UnitsCode.h"

namespace kv::appkit::test_result_texts_test {

using Lines = std::vector<std::string>;

// Reports here are built in kPsi throughout, so a slot marked kBar is one whose figures have to be
// converted on the way into the text.
constexpr int kPsi = 6;
constexpr int kBar = 7;

using diag_test::OneStep;

// Nine pressures per half, in bar: the second 0.2 above the first.
DiagCurveSet NinePointSignature() {
    // Both halves run upwards in travel, 0 to 100 % in steps of 12.5, with pressures from 1.0 to
    // 1.8 and from 1.2 to 2.0. The gap is the same everywhere, so an estimate of friction has one
    // possible answer: half of 0.2, which is 0.1 bar or 1.45 psi.
    DiagCurveSet set;
    for (int i = 0; i < 9; ++i) {
        const float x = 1.0F + 0.1F * static_cast<float>(i);
        set.A1.push_back(x);
        set.A2.push_back(12.5F * static_cast<float>(i));
        set.A3.push_back(x + 0.2F);
        set.A4.push_back(12.5F * static_cast<float>(i));
    }
    return set;
}

// An extended signature from 10 to 30 pressure units over 0..100 %, the second stroke 2 higher:
// spring range 11 .. 31 and friction 1 (5 % of the range) between 20 and 80 %.
DiagCurveSet ExtendedSignature() {
    DiagCurveSet set;
    for (int travel = 0; travel <= 100; travel += 5) {
        set.A1.push_back(static_cast<float>(travel) / 5.0F + 10.0F);
        set.A2.push_back(static_cast<float>(travel));
        // Inserting at the front turns the second stroke round: it starts at 100 % with 32 and
        // ends at 0 % with 12. Pressure and travel must be turned together to stay paired. The
        // line midway between the strokes goes from 11 to 31, and half the gap of 2 over that
        // range of 20 gives the 5 %.
        set.A3.insert(set.A3.begin(), static_cast<float>(travel) / 5.0F + 12.0F);
        set.A4.insert(set.A4.begin(), static_cast<float>(travel));
    }
    return set;
}

// Gives each test its own model over a fake device, with slots at their defaults apart from one
// caption. The curves and the context are not members here: they lie in the state behind
// Diagnostics(), which the tests fill directly.
class TestResultTextsTest : public ::testing::Test {
protected:
    TestResultTextsTest() {
        device.bytes["Pressure Units"] = {kPsi};
        device.texts["Tag"] = "VALVE-7";
        // Slot 0 alone gets a caption here; the report owner test relies on it for CurveName(0)
        // and sets the one of slot 1 itself.
        model.Slot(0).curveCaption = "VALVE-7 - 03/05/2024";
    }

    TestResultTexts Build(bool autoReport = false) {
        TestResultTexts texts;
        // The third text starts with a stale line, so a test that finds it empty has proved that
        // the builder clears a text it has nothing for, instead of leaving or appending to what
        // was there.
        texts[2] = {"left from an earlier report"};
        BuildTestResultTexts(model, {kPsi, autoReport}, texts);
        return texts;
    }
    // The later graphs estimate a spring range that is 0, not only a negative one.
    void DiagGraphOptionsForEstimate() {
        // SetOptions gets a fresh options object, so the other options are at their defaults after
        // this call. A test that needs several options has to set them in one object.
        DiagGraphModelOptions options;
        options.curves.estimateSpringAtZero = true;
        model.SetOptions(options);
    }
    // The expected unit text comes from the same formatter for unit codes, so the tests fix where
    // the unit stands in a line but not how it is spelled.
    std::string Unit() const { return kv::devframework::FormatUnitsCode(kPsi); }

    diag_test::DiagScratch scratch;
    kv::platform::ScriptedNotifier notifier;
    diag_test::FakeDiagDevice device;
    diag_test::RecordingSurface surface;
    diag_test::FakeGraphDialogs dialogs;
    // The model is built from the three fakes above it, so it has to stay declared after them:
    // members are constructed in order of declaration and destroyed in reverse.
    DiagGraphModel model{device, surface, dialogs};
};

// Slot 0 carries its own friction and spring range, which are printed as they are: 1.5 over 18 - 6
// = 12 gives 12.5 %. Slot 1 carries neither, so its figures come from the curves.
TEST_F(TestResultTextsTest, SignatureValuesGiveTheInformationLinesOfEachSlot) {
    Diagnostics().diagCurves = NinePointSignature();
    model.Slot(0).kind = 1;
    model.Slot(0).isSignature = true;
    model.Slot(0).speedLevel = 3;
    model.Slot(0).pressureUnit = kPsi;
    model.Slot(0).responseOpen = 1.2F;
    model.Slot(0).responseClosed = 1.4F;
    model.Slot(0).friction = 1.5F;
    model.Slot(0).lowerSpring = 6.0F;
    model.Slot(0).upperSpring = 18.0F;
    // A saved signature measured in bar without friction: estimated from its pressures and
    // converted to psi.
    Diagnostics().diagSaveCurves = NinePointSignature();
    // Slot 1 has no spring range set, so this option is what lets the range be estimated along
    // with the friction. Slot 0 is not affected, as its range is not 0.
    DiagGraphOptionsForEstimate();
    model.Slot(1).kind = 1;
    model.Slot(1).isSignature = true;
    model.Slot(1).speedLevel = 2;
    model.Slot(1).pressureUnit = kBar;
    // A response time of -1 is printed as 0.0 s, not as a negative time.
    model.Slot(1).responseOpen = -1.0F;
    model.Slot(1).responseClosed = -1.0F;
    const std::string u = Unit();
    const TestResultTexts texts = Build();
    EXPECT_EQ(texts[0],
              (Lines{"Speed:                3", "Response Open:        1.2 s",
                     "Response Closed:      1.4 s", "Friction:             1.50 " + u + " (12.5%)",
                     "Lower Spring Range:   6.00 " + u, "Upper Spring Range:   18.00 " + u}));
    // The friction of 0.1 bar becomes 1.45 psi, and its share is taken of the estimated range:
    // 1.45 / (28.72 - 14.79) = 10.4 %. The percentage is the same in either unit, as both parts
    // are converted alike.
    EXPECT_EQ(texts[1],
              (Lines{"Speed:                2", "Response Open:        0.0 s",
                     "Response Closed:      0.0 s", "Friction:             1.45 " + u + " (10.4%)",
                     "Lower Spring Range:   14.79 " + u, "Upper Spring Range:   28.72 " + u}));
    EXPECT_TRUE(texts[2].empty());
    EXPECT_EQ(model.UnitText(), u);
    // The slots keep their values: a second report reads the same.
    EXPECT_EQ(model.Slot(1).friction, 0.0F);
    // Had the first build written its converted estimates back into the slot, the second would
    // take them for carried values and could convert them again.
    EXPECT_EQ(Build(), texts);
}

TEST_F(TestResultTextsTest, TheAutomaticReportEstimatesACurrentSignatureWithoutFriction) {
    Diagnostics().diagCurves = NinePointSignature();
    DiagGraphOptionsForEstimate();
    model.Slot(0).kind = 1;
    model.Slot(0).isSignature = true;
    model.Slot(0).speedLevel = 1;
    model.Slot(0).pressureUnit = kBar;
    // Index 3 is the friction line. Friction and spring range are both 0 here, so there is no
    // range to take a share of and the percentage reads N/A.
    EXPECT_EQ(Build(false)[0].at(3), "Friction:             0.00 " + Unit() + " (N/A)");
    // With the report flag set, the same untouched slot gets the figures the first test expects
    // for a comparison signature in bar. This works only because the build before it left the slot
    // alone.
    EXPECT_EQ(Build(true)[0].at(3), "Friction:             1.45 " + Unit() + " (10.4%)");
}

// Which signature slots take friction and spring range estimated from their pressures, by the
// program's rule: the later graph estimates the current signature offline or in report mode and
// a comparison signature always, without response times; the earlier one only what carries no
// friction.
TEST_F(TestResultTextsTest, TheEstimateRuleChoosesTheSlotsEstimatedFromTheirPressures) {
    // One row is a rule with the two conditions it may look at, followed by what is expected for
    // slot 0 (current) and slot 1 (comparison).
    struct Case {
        const char* name;
        SigEstimateRule rule;
        bool offline;
        bool report;
        bool currentEstimated;
        bool comparisonEstimated;
    };
    const Case cases[] = {
        {"without friction, online", SigEstimateRule::WithoutFriction, false, false, false, false},
        {"without friction, offline", SigEstimateRule::WithoutFriction, true, false, false, false},
        {"without friction, report", SigEstimateRule::WithoutFriction, false, true, false, false},
        {"offline or report, online", SigEstimateRule::OfflineOrReport, false, false, false, true},
        {"offline or report, offline", SigEstimateRule::OfflineOrReport, true, false, true, true},
        {"offline or report, report", SigEstimateRule::OfflineOrReport, false, true, true, true},
        {"offline or report, both", SigEstimateRule::OfflineOrReport, true, true, true, true},
    };
    Diagnostics().diagCurves = NinePointSignature();
    Diagnostics().diagSaveCurves = NinePointSignature();
    // Both slots get identical values, so one pair of expected texts serves for either slot. The
    // friction of 1.5 is what keeps the WithoutFriction rule from estimating in its three cases.
    for (int k : {0, 1}) {
        DiagGraphSlot& slot = model.Slot(k);
        slot.kind = 1;
        slot.isSignature = true;
        slot.speedLevel = 3;
        slot.pressureUnit = kPsi;
        slot.responseOpen = 1.2F;
        slot.responseClosed = 1.4F;
        slot.friction = 1.5F;
        slot.lowerSpring = 6.0F;
        slot.upperSpring = 18.0F;
    }
    const std::string u = Unit();
    const Lines carried{
        "Speed:                3",         "Response Open:        1.2 s",
        "Response Closed:      1.4 s",     "Friction:             1.50 " + u + " (12.5%)",
        "Lower Spring Range:   6.00 " + u, "Upper Spring Range:   18.00 " + u};
    // Half the largest gap of the two halves (0.2), no response times; the spring range the
    // slot carries stays.
    const Lines estimated{
        "Speed:                3",         "Response Open:        0.0 s",
        "Response Closed:      0.0 s",     "Friction:             0.10 " + u + " (0.8%)",
        "Lower Spring Range:   6.00 " + u, "Upper Spring Range:   18.00 " + u};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostics().context.offline = c.offline;
        TestResultTextOptions options{kPsi, c.report};
        options.estimateRule = c.rule;
        TestResultTexts texts;
        BuildTestResultTexts(model, options, texts);
        EXPECT_EQ(texts[0], c.currentEstimated ? estimated : carried);
        EXPECT_EQ(texts[1], c.comparisonEstimated ? estimated : carried);
        EXPECT_TRUE(texts[2].empty());
        // The slots keep what they carry.
        EXPECT_EQ(model.Slot(0).friction, 1.5F);
        EXPECT_EQ(model.Slot(1).responseOpen, 1.2F);
    }
    // The loop changes the shared context, so the offline flag is put back after the last case.
    // EXPECT failures do not leave the test early, so this line is still reached after one.
    Diagnostics().context.offline = false;
}

TEST_F(TestResultTextsTest, StepLinesFollowTheStepResponseTimeSetting) {
    // For a step of 60 upwards from 20, 86 % lies at 71.6; the samples creep up to that level
    // before 72 passes it. The peak of 83 is 3 beyond the target, and 3 / 60 is the overshoot of 5
    // %.
    Diagnostics().diagCurves = OneStep(
        20, 80, {20, 30, 40, 50, 60, 65, 70, 71, 71.5F, 71.55F, 71.58F, 71.59F, 71.6F, 72, 83});
    // The falling step mirrors this: 86 % of the way lies at 28.4, first passed by the sample 27,
    // and the low point of 17 is again 3 / 60 = 5 % beyond the target.
    Diagnostics().diagSaveCurves = OneStep(80, 20, {80, 60, 40, 27, 17, 19, 20});
    model.Slot(0).kind = 2;
    model.Slot(1).kind = 2;
    struct Case {
        const char* setting;
        const char* label;
    };
    for (const Case& c : {Case{"86", "T86"}, Case{"63", "T63"}, Case{"", "T86"}}) {
        SCOPED_TRACE(c.setting);
        // The setting has to be written before Build. Between the cases only the label in the
        // expected lines changes; times and overshoot are the same for all three.
        scratch.SetDiag("StepResponseTime", c.setting);
        const TestResultTexts texts = Build();
        const std::string label = c.label;
        EXPECT_EQ(texts[0], (Lines{"Step 20.000  to 80.000     " + label +
                                   "=1.300   sec.    Overshoot=5.000   %"}));
        EXPECT_EQ(texts[1], (Lines{"Step 80.000  to 20.000     " + label +
                                   "=0.300   sec.    Overshoot=5.000   %"}));
        EXPECT_TRUE(texts[2].empty());
    }
}

// Both slots have usable curves, a step and an extended signature, so the empty texts come from
// the clash of kinds 2 and 6 and not from lack of data.
TEST_F(TestResultTextsTest, CurvesOfDifferingKindsGiveNoLinesWhenTheyMustAgree) {
    Diagnostics().diagCurves = OneStep(20, 80, {20, 50, 80});
    Diagnostics().diagSaveCurves = ExtendedSignature();
    model.Slot(0).kind = 2;
    model.Slot(1).kind = 6;
    DiagGraphModelOptions options;
    options.kindsMustAgree = true;
    model.SetOptions(options);
    const TestResultTexts texts = Build();
    for (const Lines& lines : texts) {
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(TestResultTextsTest, ExtendedSignatureLinesAndTheirNotAvailableForm) {
    Diagnostics().diagCurves = ExtendedSignature();
    Diagnostics().plotCurves[0] = ExtendedSignature();
    model.Slot(0).kind = 6;
    model.Slot(0).isExtended = true;
    model.Slot(0).pressureUnit = kPsi;
    model.Slot(0).rangeLow = 20.0F;
    model.Slot(0).rangeHigh = 80.0F;
    const std::string u = Unit();
    // The gap between the strokes is 2 throughout, so the largest, smallest and mean friction are
    // all 1, and 1 / (31 - 11) is 5 %.
    const Lines shown{
        "High Spring Range \t= 31.00  " + u + "    \tLow Spring Range \t= 11.00  " + u,
        "Max Friction \t\t= 1.00   " + u + " (5.00  %)",
        "Min Friction \t\t= 1.00   " + u + " (5.00  %)",
        "Mean Friction\t\t= 1.00   " + u + " (5.00  %)"};
    // Only the spring range and what is derived from it turn into N/A; the friction values
    // themselves are still shown.
    const Lines notAvailable{"High Spring Range \t= N/A    \tLow Spring Range \t= N/A",
                             "Max Friction \t\t= 1.00   " + u + " (N/A%)",
                             "Min Friction \t\t= 1.00   " + u + " (N/A%)",
                             "Mean Friction\t\t= 1.00   " + u + " (N/A%)"};
    struct Case {
        const char* name;
        int firmware;
        float supply;
        // A reference to one of the two texts above, which live longer than the table of cases.
        const Lines& want;
    };
    const Case cases[] = {
        {"no supply pressure", 30105, 0.0F, shown},
        {"upper end above the supply", 30105, 25.0F, notAvailable},
        {"older firmware has no rule", 30104, 25.0F, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostics().context.firmwareVersion = c.firmware;
        model.Slot(0).supplyPressure = c.supply;
        EXPECT_EQ(Build()[0], c.want);
    }
}

// A program whose extended signatures count as signatures: each extended slot gets the signature
// lines with its speed, no response times and the hysteresis of its curves (spring range 11 to
// 31, friction 1: 5 % of it), a comparison slot in bar converted to psi; beside a standard
// signature, too.
TEST_F(TestResultTextsTest, ExtendedSignaturesOfAProgramGiveTheirOwnSignatureLines) {
    Diagnostics().diagCurves = ExtendedSignature();
    Diagnostics().diagSaveCurves = ExtendedSignature();
    for (const int slot : {0, 1}) {
        model.Slot(slot).kind = 6;
        model.Slot(slot).isExtended = true;
        model.Slot(slot).pressureUnit = kPsi;
    }
    model.Slot(0).speedLevel = 4;
    model.Slot(1).speedLevel = 2;
    model.Slot(1).pressureUnit = kBar;
    TestResultTextOptions options{kPsi, false};
    options.programSettings = false;
    options.extendedSignatureLines = true;
    const std::string u = Unit();
    // Builds the six expected lines from the parts that vary. Response times are fixed at 0.0 s,
    // because these slots are expected to show none.
    const auto lines = [&u](const char* speed, const char* friction, const char* percent,
                            const char* lower, const char* upper) {
        return Lines{
            std::string("Speed:                ") + speed,
            "Response Open:        0.0 s",
            "Response Closed:      0.0 s",
            std::string("Friction:             ") + friction + " " + u + " (" + percent + "%)",
            std::string("Lower Spring Range:   ") + lower + " " + u,
            std::string("Upper Spring Range:   ") + upper + " " + u};
    };
    TestResultTexts texts;
    texts[2] = {"left from an earlier report"};
    BuildTestResultTexts(model, options, texts);
    EXPECT_EQ(texts[0], lines("4", "1.00", "5.0", "11.00", "31.00"));
    // The figures 1, 11 and 31 are read as bar and come out at roughly 14.5 times as much in psi,
    // while the share of 5.0 % does not depend on the unit.
    EXPECT_EQ(texts[1], lines("2", "14.50", "5.0", "159.54", "449.60"));
    EXPECT_TRUE(texts[2].empty());
    EXPECT_EQ(Diagnostics().diagSaveCurves, ExtendedSignature()) << "the curves stay as they are";

    // Beside a standard signature the extended slot still has its lines; without the option it
    // has none.
    Diagnostics().diagCurves = NinePointSignature();
    // Assigning a new slot clears what the first part left behind, above all isExtended and the
    // speed, so slot 0 is purely a standard signature from here on.
    model.Slot(0) = DiagGraphSlot{};
    model.Slot(0).kind = 1;
    model.Slot(0).isSignature = true;
    model.Slot(0).pressureUnit = kPsi;
    model.Slot(0).friction = 1.5F;
    model.Slot(0).lowerSpring = 6.0F;
    model.Slot(0).upperSpring = 18.0F;
    // The texts of the first part are passed in again, so six lines instead of twelve also show
    // that a build replaces a text and does not add to it.
    BuildTestResultTexts(model, options, texts);
    EXPECT_EQ(texts[0].size(), 6U);
    EXPECT_EQ(texts[1], lines("2", "14.50", "5.0", "159.54", "449.60"));
    options.extendedSignatureLines = false;
    BuildTestResultTexts(model, options, texts);
    EXPECT_EQ(texts[0].size(), 6U);
    EXPECT_TRUE(texts[1].empty());
}

// The owner answers from the model it is given: type and caption per slot, texts through the
// builder, and the capture through the callback. Slot 0 is left without a kind and therefore
// reports type 0.
TEST_F(TestResultTextsTest, TheReportOwnerReadsTheSlotsAndCapturesThroughTheDialog) {
    Diagnostics().diagSaveCurves = OneStep(80, 20, {80, 60, 40, 27, 17, 19, 20});
    model.Slot(1).kind = 2;
    model.Slot(1).curveCaption = "VALVE-7 - 01/02/2024";
    int captures = 0;
    DiagGraphReportOwner owner(model, {kPsi, false}, [&captures] { ++captures; });
    EXPECT_EQ(owner.DiagnosticType(0), 0);
    EXPECT_EQ(owner.DiagnosticType(1), 2);
    EXPECT_EQ(owner.CurveName(0), "VALVE-7 - 03/05/2024");
    EXPECT_EQ(owner.CurveName(1), "VALVE-7 - 01/02/2024");
    TestResultTexts texts;
    owner.BuildTestResultTexts(texts);
    EXPECT_EQ(texts[1].size(), 1U);
    owner.CaptureGraphToClipboard();
    EXPECT_EQ(captures, 1);
    // A naming function, when given, takes the place of the slot captions, so group 2 has a name
    // although no caption was set for it.
    DiagGraphReportOwner named(model, {kPsi, false}, {},
                               [](int group) { return "curve " + std::to_string(group); });
    EXPECT_EQ(named.CurveName(2), "curve 2");
    named.CaptureGraphToClipboard();  // no capture given: nothing happens
}

}  // namespace kv::appkit::test_result_texts_test
