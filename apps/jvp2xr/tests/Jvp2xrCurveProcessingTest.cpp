// The program's curve processing on the shared graph model: the smoothing settings read at each
// use, smoothing only from firmware 30105, the loop cut with its threshold by the current
// pressure unit, the analysis band, the range of an extended signature whose ends are not set,
// no result for curves of differing kinds, the conversion and the not-available gate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiagGraphTestSupport.h"
#include "Jvp2xrDiagFixture.h"
#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagSettings.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/Jvp2xrDiagProcessing.h"
#include "helpers/Jvp2xrBound.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr::curve_processing_test {

namespace ak = kv::appkit;
using Floats = std::vector<float>;
using ak::diag_test::Ramp;

// The same codes serve as the device's unit byte and as arguments of the conversion. The
// conversion cases below tie them together: 10 in kKpa is 0.1 in kBar, and 10 in kPsi is 0.6895 in
// kBar.
constexpr int kPsi = 6;
constexpr int kBar = 7;
constexpr int kKpa = 12;

// Wires one graph model to a fake device, a recording surface and fake dialogs. Tests change
// settings through SetXr or the device's unit byte, choose curves, and then read what the model
// left in the shared Diagnostics() state.
class Jvp2xrCurveProcessingTest : public test::Jvp2xrDiagScratch {
protected:
    // The body runs after the members are built, so the model exists before it gets its options.
    // They are set this once; later SetXr calls still take effect because the settings are read
    // again when curves are chosen.
    Jvp2xrCurveProcessingTest() {
        SyncDiagnosticsContext();
        m_device.bytes["Pressure Units"] = {kPsi};
        m_model.SetOptions(GraphModelOptions());
    }

    // An extended signature record for slot 1, recorded by `firmware` in psi over 10 .. 90 %.
    static ak::ChosenCurves Extended(ak::DiagCurveSet curves, int firmware = 30105) {
        // The range 10 .. 90 is 80 wide, so 5 % of it is 4 and reaches from 10 to 14. The record
        // stays in psi even where a test switches the device to another unit.
        ak::ChosenCurves chosen;
        chosen.kind = "SIG-EXT";
        chosen.caption = "c1";
        chosen.curves = std::move(curves);
        chosen.firmwareVersion = firmware;
        chosen.pressureUnit = kPsi;
        chosen.startPosition = 10;
        chosen.endPosition = 90;
        return chosen;
    }
    // Slot 1's display copy after choosing `chosen`.
    const ak::DiagCurveSet& Plotted(const ak::ChosenCurves& chosen) {
        // The returned reference points into shared state and is no copy, so a later choice for
        // slot 1 changes what it shows. Check one case's curves before plotting the next.
        m_model.ApplyChosen(1, chosen);
        return ak::Diagnostics().plotCurves[1];
    }

    ak::diag_test::FakeDiagDevice m_device;
    ak::diag_test::RecordingSurface m_surface;
    ak::diag_test::FakeGraphDialogs m_dialogs;
    // The model is built from the three fakes, so it must be declared after them: members are
    // constructed in this order and destroyed in reverse.
    ak::DiagGraphModel m_model{m_device, m_surface, m_dialogs};
};

// Twelve points, pressure rising by 1, a position spike of 60 at point 5; the second stroke flat.
ak::DiagCurveSet Spike() {
    // With zeros around the spike, an averaged point is 60 divided by the window size where the
    // window reaches point 5, and 0 elsewhere. The expected values therefore show both the size
    // and the placing of the window.
    Floats positions(12, 0.0F);
    positions[5] = 60;
    return {Ramp(12, 0, 1), positions, Ramp(12, 20, -1), Floats(12, 50.0F)};
}

TEST_F(Jvp2xrCurveProcessingTest, SmoothingFollowsItsSettingsAndTheFirmware) {
    struct Case {
        const char* name;
        const char* smooth;
        const char* averaging;
        int firmware;
        Floats positions3to6;  // positions 3 .. 6 of the first stroke as drawn
    };
    // Window 3 gives 60 / 3 = 20 at points 4 .. 6, so it is centred. Window 2 gives 60 / 2 = 30 at
    // points 5 and 6, so it takes a point and the one before it. Size 9 is held to 6, which gives
    // 60 / 6 = 10.
    const Case cases[] = {
        {"default window 3", "1", "3", 30105, {0, 20, 20, 20}},
        {"AveragingSize 1 averages 2", "1", "1", 30105, {0, 0, 30, 30}},
        {"AveragingSize 9 averages 6", "1", "9", 30105, {10, 10, 10, 10}},
        {"AveragingSize not a number averages 2", "1", "many", 30105, {0, 0, 30, 30}},
        {"Smooth yes: as recorded", "yes", "3", 30105, {0, 0, 60, 0}},
        {"firmware 30104: as recorded", "1", "3", 30104, {0, 0, 60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetXr("Smooth", c.smooth);
        SetXr("AveragingSize", c.averaging);
        const ak::DiagCurveSet& plot = Plotted(Extended(Spike(), c.firmware));
        // Fatal on purpose: the next check builds iterators up to index 7, which a shorter curve
        // would not have. That end is exclusive, so the slice holds points 3 .. 6.
        ASSERT_EQ(plot.A2.size(), 12U);
        EXPECT_EQ(Floats(plot.A2.begin() + 3, plot.A2.begin() + 7), c.positions3to6);
        // What is drawn is the display copy.
        EXPECT_EQ(m_surface.curves[2].y, plot.A2);
    }
}

// A first stroke that starts with a loop: the pressure falls over points 0 .. 2 while the
// position turns back by `turn` at point 2; from point 3 on both rise. Within 14 % (5 % of 10 ..
// 90) lie only points 0 .. 2, so only point 2 may be the cut.
ak::DiagCurveSet Loop(float turn) {
    Floats pressures{5.2F, 5.1F, 5.0F};
    // The turn is measured from point 1 to point 2: a turn of 0.02 takes the position from 12.5
    // back to 12.48.
    Floats positions{12.0F, 12.5F, 12.5F - turn};
    // Point 3 is already at 20 %, past the limit of 10 + 0.05 x 80 = 14, which keeps the later
    // points out of the search for the cut.
    for (int i = 0; i < 9; ++i) {
        pressures.push_back(5.3F + 0.3F * static_cast<float>(i));
        positions.push_back(20.0F + 10.0F * static_cast<float>(i));
    }
    // The second stroke falls in equal steps from 90 to 90 - 11 x 7 = 13, so its position has no
    // turn for a cut to find.
    return {pressures, positions, Ramp(12, 20, -1), Ramp(12, 90, -7)};
}

TEST_F(Jvp2xrCurveProcessingTest, LoopCutThresholdFollowsThePressureUnit) {
    struct Case {
        const char* name;
        int units;  // the current pressure unit: the threshold is 0.005 x 1, 0.06895 or 6.895
        float turn;
        bool cut;
        // The defaults turn on smoothing and the cut with a firmware that allows both, so a case
        // names just the condition it takes away.
        const char* smooth = "1";
        const char* crop = "1";
        int firmware = 30105;
    };
    // The thresholds come to 0.005 in psi, about 0.00034 in bar and about 0.0345 in kPa. A turn of
    // 0.003 is thus too small in psi but enough in bar, and 0.02 is enough in psi but too small in
    // kPa, where 0.05 passes.
    const Case cases[] = {
        {"psi, turn 0.003", kPsi, 0.003F, false},
        {"bar, turn 0.003", kBar, 0.003F, true},
        {"psi, turn 0.02", kPsi, 0.02F, true},
        {"kPa, turn 0.02", kKpa, 0.02F, false},
        {"kPa, turn 0.05", kKpa, 0.05F, true},
        {"Smooth yes", kPsi, 0.02F, false, "yes"},
        {"CropExtLoopPoint 0", kPsi, 0.02F, false, "1", "0"},
        {"CropExtLoopPoint not a number", kPsi, 0.02F, false, "1", "off"},
        {"firmware 30104", kPsi, 0.02F, false, "1", "1", 30104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit must be in place before the curves are chosen, as the threshold is worked out
        // then. The record itself still says psi, so the cases show that the device's current unit
        // decides.
        m_device.bytes["Pressure Units"] = {static_cast<std::uint8_t>(c.units)};
        SetXr("Smooth", c.smooth);
        SetXr("CropExtLoopPoint", c.crop);
        const ak::DiagCurveSet& plot = Plotted(Extended(Loop(c.turn), c.firmware));
        ASSERT_EQ(plot.A1.size(), plot.A2.size());
        // A cut at point 2 drops points 0 and 1 from pressure and position alike, leaving 10 of
        // 12. The curve then starts with point 2's pressure of 5.0 instead of point 0's 5.2.
        EXPECT_EQ(plot.A1.size(), c.cut ? 10U : 12U);
        EXPECT_FLOAT_EQ(plot.A1.front(), c.cut ? 5.0F : 5.2F);
        // The second stroke never turns back and keeps its points.
        EXPECT_EQ(plot.A3.size(), 12U);
    }
}

TEST_F(Jvp2xrCurveProcessingTest, StrokesThatNeverTurnBackAreNotCut) {
    ak::CurveOptions options = GraphModelOptions().curves;
    // With about 0.00034 as the limit, even a tiny turn would count, so an uncut stroke here
    // cannot be put down to a generous threshold.
    options.loopStepScale = ak::LoopStepScale(kBar);  // the smallest threshold
    struct Case {
        const char* name;
        Floats x;
        Floats y;
        bool second;
    };
    // Falling strokes show that moving downwards throughout is not taken for a loop. In the
    // two-point case the position drops by 1, far above the threshold, yet so short a stroke is
    // left alone.
    const Case cases[] = {
        {"rising first stroke, pressure only rising", Ramp(10, 5, 0.5F), Ramp(10, 10, 9), false},
        {"falling first stroke, never turning back", Ramp(10, 9, -0.5F), Ramp(10, 90, -9), false},
        {"falling second stroke, never turning back", Ramp(10, 9, -0.5F), Ramp(10, 90, -9), true},
        {"two points", {5, 4}, {10, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The crop functions change the vectors they are given, so they work on copies and the
        // case keeps the original for comparison.
        Floats x = c.x;
        Floats y = c.y;
        if (c.second) {
            ak::CropLoopStart2(x, y, x.size(), options);
        } else {
            ak::CropLoopStart1(x, y, x.size(), options);
        }
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(Jvp2xrCurveProcessingTest, AnalysisBandKeepsTheRangeLessTheThreshold) {
    struct Case {
        const char* name;
        const char* threshold;  // nullptr: the key is absent
        float first;
        float last;
        const char* stored;
    };
    // The first case must stay first: it needs the key to be missing, and its own run writes 5
    // back. Of the range of 80, 5 % takes 4 off both ends, giving 14 .. 86, and 10 % takes 8 off,
    // giving 18 .. 82.
    const Case cases[] = {
        {"absent: 5 written back", nullptr, 14, 86, "5"},
        {"0: 5 written back", "0", 14, 86, "5"},
        {"-3: 5 written back", "-3", 14, 86, "5"},
        {"not a number: 5 written back", "wide", 14, 86, "5"},
        {"0.5 (integer part 0): 5 written back", "0.5", 14, 86, "5"},
        {"10", "10", 18, 82, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.threshold != nullptr) {
            SetXr("ThresholdPercentage", c.threshold);
        }
        // Built after SetXr in each round, so that the settings object works from the value this
        // case has just stored.
        const ak::DiagSettings settings(kv::devframework::GetSettingsPath());
        ak::CurvePair out1;
        ak::CurvePair out2;
        // Positions 10 .. 90 both ways; the firmware does not matter for the band.
        ak::SelectAnalysisBand({Ramp(81, 0, 1), Ramp(81, 10, 1)}, out1,
                               {Ramp(81, 0, 1), Ramp(81, 90, -1)}, out2, 10, 90, settings);
        ASSERT_FALSE(out1.y.empty());
        EXPECT_FLOAT_EQ(out1.y.front(), c.first);
        EXPECT_FLOAT_EQ(out1.y.back(), c.last);
        // Positions are 1 apart and both ends are kept, so 14 .. 86 gives 86 - 14 + 1 = 73 points.
        EXPECT_EQ(out1.y.size(), static_cast<std::size_t>(c.last - c.first + 1));
        EXPECT_EQ(out1.x.size(), out1.y.size());
        // The second stroke runs downwards, so it enters the band at the upper end and leaves it
        // at the lower one.
        EXPECT_FLOAT_EQ(out2.y.front(), c.last);
        EXPECT_FLOAT_EQ(out2.y.back(), c.first);
        EXPECT_EQ(GetXr("ThresholdPercentage"), c.stored);
    }
}

TEST_F(Jvp2xrCurveProcessingTest, ExtendedSignatureWithoutStrokeEndsTakesItsFirstStroke) {
    // Without smoothing the end points keep their recorded values, so the range can be compared
    // with exactly 15 and 85.
    SetXr("Smooth", "0");
    // Recorded from 15 to 85 % one way and back; the record names no start or end position.
    ak::ChosenCurves chosen =
        Extended({Ramp(71, 10, 0.25F), Ramp(71, 15, 1), Ramp(71, 30, -0.25F), Ramp(71, 85, -1)});
    // Start and end both 0 stand for ends that are not set. The range then comes from the first
    // stroke's positions, 15 up to 15 + 70 = 85, and not from 0 .. 0.
    chosen.startPosition = 0;
    chosen.endPosition = 0;
    m_model.ApplyChosen(1, chosen);
    const ak::DiagAnalysis analysis = m_model.AnalyzeCurves();
    EXPECT_FLOAT_EQ(m_model.Slot(1).rangeLow, 15);
    EXPECT_FLOAT_EQ(m_model.Slot(1).rangeHigh, 85);
    EXPECT_EQ(analysis.kind, 6);
    EXPECT_EQ(analysis.results[1].size(), 8U);
}

TEST_F(Jvp2xrCurveProcessingTest, CurvesOfDifferingKindsGiveNoResult) {
    ak::Diagnostics().diagCurves = {Ramp(8, 0, 1), Ramp(8, 20, 8), Ramp(8, 0, 1), Ramp(8, 20, 0)};
    // Slot 0 holds the device's own curves. Kind 2 makes them a step, the kind that the record
    // named STEP also gets, so a match or mismatch depends on what goes into slot 2.
    m_model.Slot(0).kind = 2;
    m_model.Initialise();
    ak::ChosenCurves step;
    step.kind = "STEP";
    step.caption = "c1";
    step.curves = ak::Diagnostics().diagCurves;
    ak::ChosenCurves ramp = step;
    ramp.kind = "SIG-POS";
    struct Case {
        const char* name;
        const ak::ChosenCurves& second;
        int kind;
    };
    // The mismatch runs first. Choosing the step for slot 2 afterwards replaces the ramp, which
    // shows that the refusal of -1 does not stick to the model.
    const Case cases[] = {{"step and ramp", ramp, -1}, {"two steps", step, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake dialogs keep what they were shown, so the list is emptied to count this case's
        // dialog alone. A negative kind must open none.
        m_dialogs.resultsShown.clear();
        m_model.ApplyChosen(2, c.second);
        EXPECT_EQ(m_model.AnalyzeCurves().kind, c.kind);
        m_model.ShowDiagnosticInfo();
        EXPECT_EQ(m_dialogs.resultsShown.size(), c.kind < 0 ? 0U : 1U);
    }
}

TEST_F(Jvp2xrCurveProcessingTest, ConversionFrictionEstimateAndNotAvailableGate) {
    const ak::CurveOptions options = GraphModelOptions().curves;
    struct Conversion {
        const char* name;
        int from;
        int to;
        float want;
    };
    // The factors against psi are 0.06895 for bar and 6.895 for kPa, so bar to kPa is a factor of
    // 100 and 10 becomes 1000. A code without a factor, such as 57, gives 0 on either side.
    const Conversion conversions[] = {
        {"kPa to bar", kKpa, kBar, 0.1F}, {"psi to bar", kPsi, kBar, 0.6895F},
        {"bar to kPa", kBar, kKpa, 1000}, {"psi to psi", kPsi, kPsi, 10},
        {"psi to 57", kPsi, 57, 0},       {"57 to psi", 57, kPsi, 0},
    };
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(ak::ConvertPressure(10, c.from, c.to, options), c.want);
    }

    // A lower spring of 0 is estimated; a positive one stays; fewer than nine values leave all
    // three as passed.
    const Floats first{10, 11, 12, 13, 14, 15, 16, 17, 18};
    const Floats second{12, 13, 14, 15, 16, 17, 18, 19, 20};
    float friction = 0;
    float lower = 0;
    float upper = 0;
    ak::EstimateFrictionAndSpringRange(first, second, friction, lower, upper, options);
    EXPECT_FLOAT_EQ(friction, 1);
    EXPECT_FLOAT_EQ(lower, 11 - 0.8F);
    EXPECT_FLOAT_EQ(upper, 19 + 0.8F);
    lower = 3;
    upper = 4;
    ak::EstimateFrictionAndSpringRange(first, second, friction, lower, upper, options);
    EXPECT_FLOAT_EQ(lower, 3);
    EXPECT_FLOAT_EQ(upper, 4);
    // A value the estimate would not produce from these strokes, which lie 1 apart, so finding 7
    // afterwards proves that nothing was written.
    friction = 7;
    ak::EstimateFrictionAndSpringRange(Floats(8, 1), Floats(8, 2), friction, lower, upper, options);
    EXPECT_FLOAT_EQ(friction, 7);

    struct Gate {
        const char* name;
        int generation;
        int firmware;
        bool applies;
    };
    // Either condition is enough by itself: the first two cases meet one and leave the other at 0,
    // and the third stays just below both.
    const Gate gates[] = {
        {"generation 4", 4, 0, true},
        {"firmware 30105", 0, 30105, true},
        {"generation 3, firmware 30104", 3, 30104, false},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(ak::SpringRangeRuleApplies(g.generation, g.firmware), g.applies);
    }
}

TEST_F(Jvp2xrCurveProcessingTest, SpringRangeNotAvailableByUnitGenerationAndFirmware) {
    using Kind = ak::DgnFileKind;
    struct Case {
        const char* name;
        Floats result;  // upper, lower
        int units = kPsi;
        Kind generation = Kind::Other;
        int firmware = 30105;
        float supply = 0;
        const char* setting = "1";
        bool notAvailable = false;
    };
    // The widths sit on both sides of 5 psi, which is 0.34475 bar or 34.475 kPa: 0.3 bar and 34
    // kPa are too narrow, 0.35 bar is enough. The default supply of 0 sets no upper limit, or 25
    // against 0 would fail too.
    const Case cases[] = {
        {.name = "psi: 4 wide", .result = {24, 20}, .notAvailable = true},
        {.name = "psi: 5 wide", .result = {25, 20}},
        {.name = "bar: 0.3 wide", .result = {1.3F, 1}, .units = kBar, .notAvailable = true},
        {.name = "bar: 0.35 wide", .result = {1.35F, 1}, .units = kBar},
        {.name = "kPa: 34 wide", .result = {134, 100}, .units = kKpa, .notAvailable = true},
        {.name = "upper above the supply", .result = {31, 20}, .supply = 30, .notAvailable = true},
        {.name = "negative lower", .result = {20, -0.1F}, .notAvailable = true},
        {.name = "firmware 30104, generation 3",
         .result = {24, 20},
         .generation = Kind::Jvp2A0,
         .firmware = 30104},
        {.name = "firmware 30104, generation 4",
         .result = {24, 20},
         .generation = Kind::Jvp21,
         .firmware = 30104,
         .notAvailable = true},
        {.name = "setting 0", .result = {24, 20}, .setting = "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit, file kind, firmware and setting live in shared state, so each round sets all
        // four and nothing carries over from the case before.
        SetBound<std::uint8_t>("PresUnits", static_cast<std::uint8_t>(c.units));
        ak::Diagnostics().dgnFileKind = c.generation;
        Jvp2xr().firmwareNumber = static_cast<std::uint16_t>(c.firmware);
        SetXr("DisplaySigDataNAResult", c.setting);
        EXPECT_EQ(IsSpringRangeNotAvailable(c.result, c.supply), c.notAvailable);
    }
}

}  // namespace kv::jvp2xr::curve_processing_test
