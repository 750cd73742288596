// The program's step evaluation: the crossing interpolated between samples, the 86 % or 63 %
// point by the StepResponseTime setting read at every call, the overshoot by the extreme, the
// walk over whole command steps, the result texts byte for byte, and the entry point that empties
// and releases the result array and dispatches by kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jvp2xrDiagFixture.h"
#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/Jvp2xrDiagProcessing.h"

namespace kv::jvp2xr::step_analysis_test {

namespace ak = kv::appkit;
using Floats = std::vector<float>;

constexpr int kStep = 2;

// One command step from `start` to `end` at 1.0 s; the positions sampled every 0.25 s from 1.0 s.
ak::DiagCurveSet OneStep(float start, float end, const Floats& positions) {
    ak::DiagCurveSet set;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        set.A1.push_back(1.0F + 0.25F * static_cast<float>(i));
    }
    set.A2 = positions;
    set.A3 = {0.0F, 1.0F, 1.0F, 9.0F};
    set.A4 = {start, start, end, end};
    return set;
}

std::string Block(const char* label, const char* from, const char* to, const char* time,
                  const char* overshoot) {
    return std::string("Step ") + from + " to " + to + "\r\n" + label + " = " + time +
           " sec.\r\nOvershoot = " + overshoot + " %\r\n\r\n";
}

class Jvp2xrStepAnalysisTest : public test::Jvp2xrDiagScratch {
protected:
    Jvp2xrStepAnalysisTest() { SyncDiagnosticsContext(); }

    // Analyses `curves` as `kind` with the program's options: the result code, the figures in
    // m_figures and the text in m_text.
    int Run(const ak::DiagCurveSet& curves, int kind = kStep) {
        ak::CSignatureAnalysis analysis(kind, SignatureAnalysisOptions());
        analysis.SetCurves(curves);
        analysis.SetRange(0.0F, 100.0F);
        const int result = analysis.Analyze(m_figures, 0.0F, 100.0F);
        m_text = analysis.ResultText();
        return result;
    }
    void ExpectFigures(const Floats& want) const {
        ASSERT_EQ(m_figures.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(m_figures[i], want[i], 1e-4) << "value " << i;
        }
    }

    Floats m_figures;
    std::string m_text;
};

TEST_F(Jvp2xrStepAnalysisTest, CrossingInterpolatedAtTheSettingsPoint) {
    // 20 -> 80: the 86 % point is 71.6, crossed at 1.75 -> 2.0 s (70 -> 75): 1.0 - 3.4 / 5 x
    // 0.25 = 0.83 s after the command; the 63 % point 57.8, crossed at 1.25 -> 1.5 s (40 -> 62):
    // 0.5 - 4.2 / 22 x 0.25 s.
    const Floats positions{20, 40, 62, 70, 75, 80};
    struct Case {
        const char* name;
        const char* setting;  // nullptr: the key is absent
        float time;
        const char* text;
    };
    const Case cases[] = {
        {"absent", nullptr, 0.83F, "0.830  "}, {"63", "63", 0.5F - 4.2F / 22.0F * 0.25F, "0.452  "},
        {"50", "50", 0.83F, "0.830  "},        {"0", "0", 0.83F, "0.830  "},
        {"empty", "", 0.83F, "0.830  "},       {"not a number", "fast", 0.83F, "0.830  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting != nullptr) {
            SetXr("StepResponseTime", c.setting);
        }
        ASSERT_EQ(Run(OneStep(20, 80, positions)), 0);
        ExpectFigures({20, 80, c.time, 0});
        const bool at63 = c.setting != nullptr && std::string(c.setting) == "63";
        EXPECT_EQ(m_text, Block(at63 ? "T63" : "T86", "20.0", "80.0", c.text, "0.000  "));
    }
}

TEST_F(Jvp2xrStepAnalysisTest, SettingIsReadAtEveryCall) {
    ak::CSignatureAnalysis analysis(kStep, SignatureAnalysisOptions());
    analysis.SetCurves(OneStep(20, 80, {20, 40, 62, 70, 75, 80}));
    ASSERT_EQ(analysis.Analyze(m_figures, 0, 100), 0);
    EXPECT_NE(analysis.ResultText().find("T86 = 0.830"), std::string::npos);
    SetXr("StepResponseTime", "63");
    ASSERT_EQ(analysis.Analyze(m_figures, 0, 100), 0);
    EXPECT_NE(analysis.ResultText().find("T63 = 0.452"), std::string::npos);
    EXPECT_EQ(m_figures.size(), 4U);
}

TEST_F(Jvp2xrStepAnalysisTest, OvershootAndResponseTimeOfOneStep) {
    struct Case {
        const char* name;
        ak::DiagCurveSet curves;
        Floats want;  // start, end, time, overshoot
        std::string text;
    };
    const Case cases[] = {
        // The 86 % point of 80 -> 20 is 28.4, crossed at 1.5 -> 1.75 s (40 -> 25); the minimum
        // 17 lies 3 beyond 20, 5 % of the step.
        {"falling, dipping to 17",
         OneStep(80, 20, {80, 60, 40, 25, 17, 19, 20}),
         {80, 20, 0.75F - 3.4F / 15.0F * 0.25F, 5},
         Block("T86", "80.0", "20.0", "0.693  ", "5.000  ")},
        {"stopping at 90 % of the step",
         OneStep(20, 80, {20, 50, 70, 74, 74, 74}),
         {20, 80, 0.6F, -10},
         Block("T86", "20.0", "80.0", "0.600  ", "-10.000")},
        {"never reaching the threshold",
         OneStep(20, 80, {20, 50, 70, 71}),
         {20, 80, 99, -15},
         Block("T86", "20.0", "80.0", "99.000 ", "-15.000")},
        // The record's first sample is beyond the threshold: no sample before it, its own time.
        {"crossing at the record's first sample",
         OneStep(20, 80, {75, 80}),
         {20, 80, 0, 0},
         Block("T86", "20.0", "80.0", "0.000  ", "0.000  ")},
        // No span: no overshoot; the step counts as falling, so a position below it crosses,
        // interpolated back to the sample at the threshold.
        {"no span",
         OneStep(50, 50, {50, 49, 51}),
         {50, 50, 0, 0},
         Block("T86", "50.0", "50.0", "0.000  ", "0.000  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(c.curves), 0);
        ExpectFigures(c.want);
        EXPECT_EQ(m_text, c.text);
    }
}

// Two steps in ten command values: 20 -> 80 at 1 s and 80 -> 30 at 3 s, four samples each every
// 0.5 s from 1 s; `positions` holds ten samples, of which the last two belong to no whole step.
ak::DiagCurveSet TwoSteps(const Floats& positions) {
    ak::DiagCurveSet set;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        set.A1.push_back(1.0F + 0.5F * static_cast<float>(i));
    }
    set.A2 = positions;
    set.A3 = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5};
    set.A4 = {20, 20, 80, 80, 80, 80, 30, 30, 30, 30};
    return set;
}

TEST_F(Jvp2xrStepAnalysisTest, WholeCommandStepsAreWalked) {
    // Step 1 crosses 71.6 at 1.5 -> 2 s (60 -> 78) and peaks at 82; step 2 crosses 37 at 3.5 ->
    // 4 s (50 -> 35) and dips to 29. The samples 0 and 100 after the steps are not read.
    ASSERT_EQ(Run(TwoSteps({20, 60, 78, 82, 80, 50, 35, 29, 0, 100})), 0);
    ExpectFigures({20, 80, 1.0F - 6.4F / 18.0F * 0.5F, 62.0F / 60.0F * 100.0F - 100.0F,  //
                   80, 30, 1.0F - 2.0F / 15.0F * 0.5F, 2});
    EXPECT_EQ(m_text, Block("T86", "20.0", "80.0", "0.822  ", "3.333  ") +
                          Block("T86", "80.0", "30.0", "0.933  ", "2.000  "));

    // A step's first sample already beyond the threshold reaches back to the step before: the
    // first sample of step 2 (36 at 3 s) against the last of step 1 (82 at 2.5 s).
    ASSERT_EQ(Run(TwoSteps({20, 60, 78, 82, 36, 33, 30, 30, 0, 100})), 0);
    EXPECT_NEAR(m_figures[6], 0.0F - 1.0F / 46.0F * 0.5F, 1e-4);

    // The same position before and after a step's start: no interpolation, the sample's time.
    ak::DiagCurveSet level = TwoSteps({20, 22, 24, 25, 25, 22, 20, 20, 0, 100});
    level.A4 = {20, 20, 80, 80, 80, 80, 20, 20, 20, 20};
    ASSERT_EQ(Run(level), 0);
    EXPECT_NEAR(m_figures[2], 99, 1e-4);
    EXPECT_NEAR(m_figures[6], 0, 1e-4);
}

TEST_F(Jvp2xrStepAnalysisTest, RecordsWithoutAWholeStep) {
    struct Case {
        const char* name;
        ak::DiagCurveSet curves;
        int result;
    };
    ak::DiagCurveSet fewerSamplesThanSteps = TwoSteps({50});
    ak::DiagCurveSet noSamples = TwoSteps({});
    ak::DiagCurveSet shortTimes = OneStep(20, 80, {20, 50, 80});
    shortTimes.A1.pop_back();
    const Case cases[] = {
        {"three command values", {{0, 1}, {1, 2}, {0, 0, 0}, {1, 1, 2}}, 1},
        {"fewer samples than steps", fewerSamplesThanSteps, 0},
        {"no samples", noSamples, 0},
        {"a sample without its time", shortTimes, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_figures = {7, 8};
        EXPECT_EQ(Run(c.curves), c.result);
        EXPECT_TRUE(m_figures.empty());
        EXPECT_TRUE(m_text.empty());
    }
}

TEST_F(Jvp2xrStepAnalysisTest, EntryPointEmptiesReleasesAndDispatches) {
    struct Case {
        const char* name;
        int kind;
        int result;
        std::size_t figures;
    };
    // A nine-point signature and a ramp with a return that retraces it.
    ak::DiagCurveSet signature{{10, 11, 12, 13, 14, 15, 16, 17, 18},
                               {10, 20, 30, 40, 50, 60, 70, 80, 90},
                               {12, 13, 14, 15, 16, 17, 18, 19, 20},
                               {10, 20, 30, 40, 50, 60, 70, 80, 90}};
    const Case cases[] = {
        {"standard signature", 1, 0, 8},
        {"extended signature", 6, 0, 8},
        {"ramp", 3, 0, 6},
        {"kind 4", 4, 1, 0},
        {"kind 5", 5, 1, 0},
        {"kind 9", 9, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_figures.assign(64, 1.0F);
        ak::DiagCurveSet curves = signature;
        if (c.kind == 3) {
            curves.A4.assign(curves.A2.rbegin(), curves.A2.rend());
        }
        EXPECT_EQ(Run(curves, c.kind), c.result);
        EXPECT_EQ(m_figures.size(), c.figures);
        if (c.figures == 0) {
            EXPECT_EQ(m_figures.capacity(), 0U);
        }
    }
}

}  // namespace kv::jvp2xr::step_analysis_test
