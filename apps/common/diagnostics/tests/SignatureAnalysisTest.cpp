/*
 * Runs CSignatureAnalysis over hand-built curves whose figures can be worked out on paper, and
 * checks its figures, result code and text. The kind chooses the calculation: 1 is the standard
 * signature, 2 steps, 3 a ramp up and back, and 6 the extended signature; the other kinds tried
 * are refused. A1 with A2 and A3 with A4 are pairs of equal length, and what they hold depends on
 * the kind. Analyze returns 0 with the figures, or 1 with the output emptied when the curves do
 * not fit. The last tests take CLinearFit alone, including the message boxes it shows when it has
 * no points.
 */
#include "diagnostics/CSignatureAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

#include "DiagTestSupport.h"
#include "diagnostics/CLinearFit.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit::signature_analysis_test {

using Values = std::vector<float>;

class SignatureAnalysisTest : public ::testing::Test {
protected:
    // Runs an analysis of `kind` over `curves`; the output and the result code.
    int Run(int kind, const DiagCurveSet& curves, Values& output, float low = 0.0F,
            float high = 100.0F, AnalysisOptions options = {}) {
        // The constructor takes the curves of the current result, so SetCurves has to follow it
        // and replace them. The text is read after Analyze because that is the call that produces
        // it.
        CSignatureAnalysis analysis(kind, options);
        analysis.SetCurves(curves);
        analysis.SetRange(low, high);
        const int result = analysis.Analyze(output, low, high);
        m_text = analysis.ResultText();
        return result;
    }

    struct FigureCase {
        const char* name;
        DiagCurveSet curves;
        Values want;
    };
    // Each case analysed as `kind` gives its figures (within 1e-4).
    void ExpectFigures(int kind, const std::vector<FigureCase>& cases) {
        for (const FigureCase& c : cases) {
            SCOPED_TRACE(c.name);
            Values output;
            ASSERT_EQ(Run(kind, c.curves, output), 0);
            // The sizes must agree before the loop, which indexes output by the wanted count. A
            // failed check leaves this helper and skips the remaining cases.
            ASSERT_EQ(output.size(), c.want.size());
            for (std::size_t i = 0; i < c.want.size(); ++i) {
                EXPECT_NEAR(output[i], c.want[i], 1e-4) << "value " << i;
            }
        }
    }

    diag_test::DiagScratch m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    std::string m_text;
};

using diag_test::OneStep;

TEST_F(SignatureAnalysisTest, StepResponseT86AndOvershoot) {
    // 20 -> 80: the threshold is 71.6; the sample at 1.5 s (1.3 s after the command) crosses
    // and the position peaks at 83.
    Values rising{20, 30, 40, 50, 60, 65, 70, 71, 71.5F, 71.55F, 71.58F, 71.59F, 71.6F, 72, 83};
    // The threshold going down is 80 - 0.86 x 60 = 28.4, first passed by 27, the fourth sample, at
    // 0.3 s. The lowest position, 17, is 3 beyond the target: 3 / 60 = 5 %. A step that never
    // crosses reports 99, and its best position of 71 gives (71 - 80) / 60 = -15 %.
    Values falling{80, 60, 40, 27, 17, 19, 20};
    // Figures: before, after, T86, overshoot.
    ExpectFigures(2, {
                         {"rising with overshoot", OneStep(20, 80, rising), {20, 80, 1.3F, 5}},
                         {"falling", OneStep(80, 20, falling), {80, 20, 0.3F, 5}},
                         {"never crossing", OneStep(20, 80, {20, 50, 70, 71}), {20, 80, 99, -15}},
                     });
    Values output;
    ASSERT_EQ(Run(2, OneStep(20, 80, rising), output), 0);
    EXPECT_EQ(m_text, "Step 20.0 to 80.0\r\nT86 = 1.3 sec.\r\nOvershoot = 5.0 %\r\n\r\n");

    // The other format pads to seven characters on the right, so 1.300 is followed by two fill
    // blanks and then the blank of the format itself. The threshold held as a float must give the
    // same T86 for this curve.
    AnalysisOptions later;
    later.stepFormat = "Step %0.1f to %0.1f\r\nT86 = %-7.3f sec.\r\nOvershoot = %-7.3f %%\r\n\r\n";
    later.floatStepThreshold = true;
    ASSERT_EQ(Run(2, OneStep(20, 80, rising), output, 0, 100, later), 0);
    EXPECT_EQ(m_text, "Step 20.0 to 80.0\r\nT86 = 1.300   sec.\r\nOvershoot = 5.000   %\r\n\r\n");
}

TEST_F(SignatureAnalysisTest, StepsWithoutSamplesAndShortArrays) {
    // Two steps but a single response sample: the samples per step are 0, so each step reports
    // T86 99 and an overshoot from the first sample.
    DiagCurveSet empty;
    empty.A1 = {0.0F};
    empty.A2 = {50.0F};
    // Four command values make one step, so these eight are a step from 0 to 100 and one back to
    // 0. The position 50 is half the span short of either target, hence -50 twice.
    empty.A3 = {0, 0, 0, 0, 1, 1, 1, 1};
    empty.A4 = {0, 0, 100, 100, 100, 100, 0, 0};
    Values output;
    ASSERT_EQ(Run(2, empty, output), 0);
    EXPECT_EQ(output, (Values{0, 100, 99, -50, 100, 0, 99, -50}));

    struct Case {
        const char* name;
        DiagCurveSet curves;
    };
    DiagCurveSet shortTimes = OneStep(20, 80, {20, 50, 80});
    shortTimes.A1.pop_back();
    DiagCurveSet shortCommandTimes = OneStep(20, 80, {20, 50, 80});
    shortCommandTimes.A3.resize(2);
    const Case cases[] = {
        {"three command values", {{0, 1}, {1, 2}, {0, 0, 0}, {1, 1, 2}}},
        {"A1 shorter than A2", shortTimes},
        {"A3 shorter than A4", shortCommandTimes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value in it, so the empty result shows that a refused analysis clears the
        // output and does not merely add nothing.
        Values result{7};
        EXPECT_EQ(Run(2, c.curves, result), 1);
        EXPECT_TRUE(result.empty());
        EXPECT_TRUE(m_text.empty());
    }
}

// Before and after are both 50, so the overshoot would be a division by a span of 0. It is
// reported as 0 although the position moves to 49 and 51.
TEST_F(SignatureAnalysisTest, StepWithoutSpanHasNoOvershoot) {
    Values output;
    ASSERT_EQ(Run(2, OneStep(50, 50, {50, 49, 51}), output), 0);
    EXPECT_EQ(output[3], 0.0F);
}

// A ramp of `n` points: input 4..20 mA, position up; the ramp back stored in reverse order.
DiagCurveSet Ramp(const Values& up, const Values& backReversed) {
    DiagCurveSet set;
    for (std::size_t i = 0; i < up.size(); ++i) {
        set.A1.push_back(4.0F + 2.0F * static_cast<float>(i));
    }
    set.A2 = up;
    // The inputs of the way back are those of the way up in reverse, so the first back point
    // belongs to the last up point. Nine positions reach 20 mA, and three reach only 8.
    set.A3.assign(set.A1.rbegin(), set.A1.rend());
    set.A4 = backReversed;
    return set;
}

TEST_F(SignatureAnalysisTest, RampHysteresisAndLinearity) {
    const Values straight{0, 12.5F, 25, 37.5F, 50, 62.5F, 75, 87.5F, 100};
    const Values straightBack(straight.rbegin(), straight.rend());
    // Against the straight line between its ends this ramp is 7.5 too high at the second point (20
    // for 12.5) and 7.5 too low at the eighth (80 for 87.5). That is why the largest linearity
    // figure is positive and the smallest negative.
    const Values bent{0, 20, 30, 40, 50, 60, 70, 80, 100};
    // Stored from the top like any way back: 102 stands against the 100 where the way up ends, and
    // each pair is 2 apart.
    const Values shiftedBack{102, 89.5F, 77, 64.5F, 52, 39.5F, 27, 14.5F, 2};
    ExpectFigures(3, {
                         {"identical, straight", Ramp(straight, straightBack), {0, 0, 0, 0, 0, 0}},
                         {"back 2 higher", Ramp(straight, shiftedBack), {2, 2, 2, 0, 0, 0}},
                         {"equal ends", Ramp({5, 6, 5}, {5, 6, 5}), {0, 0, 0, 0, 0, 0}},
                     });
    Values output;
    // The way back mirrors the way up exactly, so the hysteresis is 0 and only the linearity
    // figures have something to show.
    ASSERT_EQ(Run(3, Ramp(bent, Values(bent.rbegin(), bent.rend())), output), 0);
    EXPECT_GT(output[3], 0.0F) << "a bent ramp is not linear";
    EXPECT_LT(output[4], 0.0F);

    // Equal ends: the linearity is exactly 0, so the text is fixed to the byte.
    ASSERT_EQ(Run(3, Ramp({5, 6, 5}, {7, 8, 7}), output), 0);
    EXPECT_EQ(
        m_text,
        "Hystersis & Deadband: \r\n\tMax = 2.00 % \r\n\tMin = 2.00 % \r\n\tAverage = 2.00 % \r\n"
        "Linearity: \r\n\tMax = 0.00 % \r\n\tMin = 0.00 % \r\n\tAverage = 0.00 % \r\n");

    // Falling input: the first ramp from 20 mA down, the ramp back from 4 mA up (stored in
    // reverse order, so its inputs run 4..20 mA).
    DiagCurveSet down = Ramp(straightBack, straight);
    // After the swap both directions still have 100 % at 20 mA and 0 % at 4 mA. It is the same
    // straight line travelled the other way round, so the six figures must be 0 again.
    std::swap(down.A1, down.A3);
    ASSERT_EQ(Run(3, down, output), 0);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(output[i], 0.0F, 1e-3) << "value " << i;
    }
}

TEST_F(SignatureAnalysisTest, RampThatDoesNotFitIsNotAnalysed) {
    DiagCurveSet shortInput = Ramp({0, 50, 100}, {100, 50, 0});
    shortInput.A1.pop_back();
    DiagCurveSet fallingShortBack = Ramp({100, 50, 0}, {0, 50, 100});
    // The swap comes before the pop, so the falling ramp itself is sound and just the inputs of
    // its way back are one short.
    std::swap(fallingShortBack.A1, fallingShortBack.A3);
    fallingShortBack.A3.pop_back();
    struct Case {
        const char* name;
        DiagCurveSet curves;
    };
    const Case cases[] = {
        {"one point", Ramp({5}, {5})},
        {"back of another length", Ramp({0, 50, 100}, {100, 0})},
        {"A1 shorter than A2", shortInput},
        {"falling, A3 shorter", fallingShortBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values output;
        EXPECT_EQ(Run(3, c.curves, output), 1);
        EXPECT_TRUE(output.empty());
    }
}

// A standard signature: pressure = travel / 10 + 3 going up and + 5 coming back (stored from
// the top), at 10, 20, ... 90 %.
DiagCurveSet StandardSignature() {
    DiagCurveSet set;
    for (int i = 0; i < 9; ++i) {
        const float travel = 10.0F * static_cast<float>(i + 1);
        set.A1.push_back(travel / 10.0F + 3.0F);
        set.A2.push_back(travel);
        // Inserting at the front stores the way back from 90 % down to 10 %, with pressures from
        // 14 to 6, while A1 climbs from 4 to 12.
        set.A3.insert(set.A3.begin(), travel / 10.0F + 5.0F);
        set.A4.insert(set.A4.begin(), travel);
    }
    return set;
}

TEST_F(SignatureAnalysisTest, StandardSignatureSpringRangeAndFriction) {
    Values output;
    ASSERT_EQ(Run(1, StandardSignature(), output, 10, 90), 0);
    ASSERT_EQ(output.size(), 8U);
    // Mean line: pressure = travel / 10 + 4: 4 at 0 %, 14 at 100 %; the strokes are 2 apart.
    const Values want{14, 4, 1, 10, 1, 10, 1, 10};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(output[i], want[i], 1e-3) << "value " << i;
    }
    EXPECT_TRUE(m_text.empty());

    DiagCurveSet eight = StandardSignature();
    eight.A2.pop_back();
    EXPECT_EQ(Run(1, eight, output), 1);
    EXPECT_TRUE(output.empty());
    DiagCurveSet shortX = StandardSignature();
    shortX.A3.pop_back();
    EXPECT_EQ(Run(1, shortX, output), 1) << "A3 without nine pressures";
}

TEST_F(SignatureAnalysisTest, FlatFittedLineGivesSpringEndsZero) {
    // The first stroke stands at 5 whatever the travel: its fitted slope is 0, so the spring
    // ends are 0 and the line's pressure is its mean square over its mean (5).
    DiagCurveSet flat = StandardSignature();
    flat.A1.assign(9, 5.0F);
    Values output;
    ASSERT_EQ(Run(1, flat, output, 10, 90), 0);
    // The way back lies 1 to 9 above the flat stroke, so the friction runs from 0.5 to 4.5 with a
    // mean of 2.5. With a spring range of 0 the shares are given as 0 and not divided.
    const Values want{0, 0, 4.5F, 0, 0.5F, 0, 2.5F, 0};
    ASSERT_EQ(output.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(output[i], want[i], 1e-3) << "value " << i;
    }
}

// The mean line is travel / 5 + 11, which is 11 at 0 % and 31 at 100 %. The strokes are 2 apart,
// so the friction is 1.
TEST_F(SignatureAnalysisTest, ExtendedSignatureFriction) {
    DiagCurveSet set;
    for (int travel = 0; travel <= 100; travel += 5) {
        set.A1.push_back(static_cast<float>(travel) / 5.0F + 10.0F);
        set.A2.push_back(static_cast<float>(travel));
        set.A3.insert(set.A3.begin(), static_cast<float>(travel) / 5.0F + 12.0F);
        set.A4.insert(set.A4.begin(), static_cast<float>(travel));
    }
    Values output;
    ASSERT_EQ(Run(6, set, output, 20, 80), 0);
    ASSERT_EQ(output.size(), 8U);
    EXPECT_NEAR(output[0], 31.0F, 1e-3);
    EXPECT_NEAR(output[1], 11.0F, 1e-3);
    EXPECT_NEAR(output[2], 1.0F, 1e-3);
    EXPECT_NEAR(output[4], 1.0F, 1e-3);
    EXPECT_NEAR(output[6], 1.0F, 1e-3);
    EXPECT_NEAR(output[3], 5.0F, 1e-3) << "1 of a spring range of 20";

    // A range above every second-stroke position leaves that selection empty.
    CSignatureAnalysis analysis(6);
    analysis.SetCurves(set);
    // Analyze is still given 0 to 100 below, so the empty selection comes from the range set here.
    analysis.SetRange(0.0F, -1.0F);
    EXPECT_EQ(analysis.Analyze(output, 0.0F, 100.0F), 1);
    EXPECT_TRUE(output.empty());
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "no fit was tried";
}

TEST_F(SignatureAnalysisTest, UnknownKindAndCurrentResult) {
    // Has to be filled before the analysis is constructed, as the copy is made at that moment. It
    // also gives the unknown kinds below curves that kind 1 would accept, so the kind alone is the
    // cause of their result 1.
    Diagnostics().diagCurves = StandardSignature();
    CSignatureAnalysis analysis(1);
    EXPECT_EQ(analysis.Curves(), StandardSignature()) << "copied from the current result";
    Values output{1, 2};
    for (const int kind : {0, 4, 5, 9}) {
        CSignatureAnalysis other(kind);
        EXPECT_EQ(other.Analyze(output, 0, 100), 1) << kind;
        EXPECT_TRUE(output.empty());
    }
    AnalysisOptions append;
    append.appendResults = true;
    // When appending, the earlier value stays and the eight signature figures follow it, which
    // makes nine.
    output = {7};
    ASSERT_EQ(Run(1, StandardSignature(), output, 10, 90, append), 0);
    EXPECT_EQ(output.size(), 9U);
}

TEST_F(SignatureAnalysisTest, LinearFitWithoutPointsTellsTheUser) {
    const CLinearFit fit({}, CLinearFit::Mode::Statistics);
    // Values other than 0, so the checks show that GetLine writes both results even when there is
    // nothing to fit.
    double slope = 5;
    double intercept = 5;
    fit.GetLine(slope, intercept);
    EXPECT_EQ(slope, 0.0);
    EXPECT_EQ(intercept, 0.0);
    EXPECT_EQ(fit.Correlation(), 0.0);
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0].text, "The number of data point is 0");
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_EQ(boxes[0].caption, "Orlent PALLAS");
}

TEST_F(SignatureAnalysisTest, LinearFitModesGiveTheSameLine) {
    const std::vector<CLinearFit::Point> points{{1, 3.1F}, {2, 4.9F}, {3, 7.2F}, {4, 8.8F}};
    double m0 = 0;
    double b0 = 0;
    double m1 = 0;
    double b1 = 0;
    CLinearFit(points, CLinearFit::Mode::Statistics).GetLine(m0, b0);
    CLinearFit(points, CLinearFit::Mode::Direct).GetLine(m1, b1);
    // By hand: the means are 2.5 and 6, and the slope is 9.7 / 5 = 1.94. The wider tolerance
    // covers points given as floats, while the two modes share those points and must agree far
    // more closely.
    EXPECT_NEAR(m0, 1.94, 1e-5);
    EXPECT_NEAR(m0, m1, 1e-9);
    EXPECT_NEAR(b0, b1, 1e-9);
    // One x for all points: no slope instead of NaN.
    CLinearFit({{2, 1}, {2, 3}}, CLinearFit::Mode::Statistics).GetLine(m0, b0);
    EXPECT_EQ(m0, 0.0);
    // With no slope the line is level at the mean of the two values, (1 + 3) / 2.
    EXPECT_EQ(b0, 2.0);
}

}  // namespace kv::appkit::signature_analysis_test
