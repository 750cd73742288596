// Orlent JVP's step evaluation: the sample count by step time, T86 at the first sample beyond
// start + 86 % of the step for rising and falling steps, the overshoot from the extreme sample,
// 99.0 when no examined sample passes, samples beyond the count or beyond those held left out,
// equal ends, missing data and a step time below a second refused, and the Results text.

#include "diagnostics/Jvp1StepEvaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kv::jvp {
namespace {

using kv::appkit::DiagCurveSet;

// A step from `start` to `end` sampled every 0.1 s: `positions` as measured, the setpoint's
// corners at 0 and 0.1 s.
DiagCurveSet Step(float start, float end, const std::vector<float>& positions) {
    DiagCurveSet curves;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        curves.A1.push_back(0.1F * static_cast<float>(i));
        curves.A2.push_back(positions[i]);
    }
    curves.A3 = {0.0F, 0.1F, 0.1F, 10.0F};
    curves.A4 = {start, start, end, end};
    return curves;
}

// `count` positions at `rest`, with `value` at index `at`.
std::vector<float> Flat(std::size_t count, float rest, std::size_t at, float value) {
    std::vector<float> positions(count, rest);
    positions.at(at) = value;
    return positions;
}

TEST(Jvp1StepEvaluationTest, SampleCountFollowsTheStepTime) {
    struct Case {
        int seconds;
        int samples;
    };
    const Case cases[] = {{-3, 0},  {0, 0},    {1, 20},  {7, 140},  {8, 80},   {14, 140},
                          {15, 60}, {35, 140}, {36, 72}, {60, 120}, {100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Jvp1StepSampleCount(c.seconds), c.samples);
    }
}

struct StepCase {
    const char* name;
    float start;
    float end;
    std::vector<float> positions;
    int seconds;
    float t86;
    float overshoot;
};

TEST(Jvp1StepEvaluationTest, RisingFallingAndNeverCrossedSteps) {
    const StepCase cases[] = {
        // 40 -> 60: threshold 57.2; the first sample above it is index 3 (0.3 s); the peak 63
        // is 15 % of the step beyond its end.
        {"rising", 40, 60, {40, 50, 57.1F, 58, 63, 61, 60}, 10, 0.3F, 15.0F},
        // 60 -> 40: threshold 42.8; the first sample below it is index 2; the lowest 38 is 10 %
        // beyond the end.
        {"falling", 60, 40, {60, 45, 42.7F, 38, 40, 40}, 10, 0.2F, 10.0F},
        {"falling never below", 60, 40, {60, 50, 45, 43, 42.9F}, 10, 99.0F, -14.5F},
        {"rising never above", 40, 60, {40, 45, 50, 55, 57}, 10, 99.0F, -15.0F},
        // The first sample is the peak's start even when it lies outside the step.
        {"first sample beyond", 40, 60, {70, 50, 59}, 10, 0.0F, 50.0F},
        // No interpolation: a sample exactly at the threshold does not pass it.
        {"at the threshold", 0, 100, {0, 86, 86.5F}, 10, 0.2F, -13.5F},
        // One second examines 20 samples: the only crossing is the last of them.
        {"one second", 40, 60, Flat(21, 40.0F, 19, 60.0F), 1, 1.9F, 0.0F},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Jvp1StepEvaluation result =
            EvaluateJvp1Step(Step(c.start, c.end, c.positions), c.seconds);
        ASSERT_EQ(result.outcome, Jvp1StepOutcome::Evaluated);
        EXPECT_NEAR(result.t86, c.t86, 1e-5F);
        EXPECT_NEAR(result.overshoot, c.overshoot, 1e-3F);
    }
}

TEST(Jvp1StepEvaluationTest, OnlyTheSampleCountOfTheStepTimeIsExamined) {
    struct Case {
        int seconds;
        std::size_t crossingAt;
        bool crossed;
    };
    // The position passes the threshold only at `crossingAt` of 300 samples.
    const Case cases[] = {
        {7, 139, true},  {7, 140, false},  {8, 79, true},  {8, 80, false},
        {14, 139, true}, {14, 140, false}, {15, 59, true}, {15, 60, false},
        {35, 139, true}, {35, 140, false}, {36, 71, true}, {36, 72, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, crossing at " << c.crossingAt);
        const DiagCurveSet curves = Step(40, 60, Flat(300, 40.0F, c.crossingAt, 65.0F));
        const Jvp1StepEvaluation result = EvaluateJvp1Step(curves, c.seconds);
        EXPECT_EQ(result.examined, static_cast<std::size_t>(Jvp1StepSampleCount(c.seconds)));
        if (c.crossed) {
            EXPECT_FLOAT_EQ(result.t86, curves.A1[c.crossingAt]);
            EXPECT_NEAR(result.overshoot, 25.0F, 1e-3F);
        } else {
            EXPECT_EQ(result.t86, kStepNeverCrossed);
            EXPECT_NEAR(result.overshoot, -100.0F, 1e-3F);
        }
    }
}

TEST(Jvp1StepEvaluationTest, NoSampleBeyondThoseHeldIsRead) {
    // A 5 s step asks for 100 samples; an offline record of a 1 s step holds 10.
    const DiagCurveSet curves = Step(40, 60, Flat(10, 50.0F, 9, 59.0F));
    const Jvp1StepEvaluation result = EvaluateJvp1Step(curves, 5);
    EXPECT_EQ(result.examined, 10U);
    EXPECT_FLOAT_EQ(result.t86, curves.A1[9]);
    // Times shorter than positions: only the pairs held count.
    DiagCurveSet shortTimes = Step(40, 60, Flat(10, 50.0F, 9, 59.0F));
    shortTimes.A1.resize(4);
    const Jvp1StepEvaluation cut = EvaluateJvp1Step(shortTimes, 5);
    EXPECT_EQ(cut.examined, 4U);
    EXPECT_EQ(cut.t86, kStepNeverCrossed);
}

TEST(Jvp1StepEvaluationTest, EqualEndsAndMissingDataAreNotEvaluated) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DiagCurveSet noSetpoint = Step(40, 60, {40, 60});
    noSetpoint.A4.resize(2);
    DiagCurveSet noTimes = Step(40, 60, {40, 60, 60});
    noTimes.A1.clear();
    struct Case {
        const char* name;
        DiagCurveSet curves;
        int seconds;
        Jvp1StepOutcome outcome;
    };
    const Case cases[] = {
        {"equal ends", Step(50, 50, {50, 51, 49}), 10, Jvp1StepOutcome::EqualEnds},
        {"an end not a number", Step(40, nan, {40, 60}), 10, Jvp1StepOutcome::EqualEnds},
        {"setpoint without its end", noSetpoint, 10, Jvp1StepOutcome::NoData},
        {"no positions", Step(40, 60, {}), 10, Jvp1StepOutcome::NoData},
        {"nothing", DiagCurveSet{}, 10, Jvp1StepOutcome::NoData},
        // A step time below a second examines no sample: no T86 and no overshoot to give.
        {"no step time", Step(40, 60, {40, 60, 60}), 0, Jvp1StepOutcome::NoData},
        {"a step time below zero", Step(40, 60, {40, 60, 60}), -2, Jvp1StepOutcome::NoData},
        {"no sample times", noTimes, 10, Jvp1StepOutcome::NoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Jvp1StepEvaluation result = EvaluateJvp1Step(c.curves, c.seconds);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.examined, 0U);
    }
}

TEST(Jvp1StepEvaluationTest, ResultsTextAndStepSeconds) {
    Jvp1StepEvaluation result;
    result.t86 = 2.25F;
    result.overshoot = -3.04F;
    EXPECT_EQ(Jvp1StepResultsText(result),
              "Results for step:\r\nT86 = 2.2 sec.\r\nOvershoot = -3.0 %");
    result.t86 = kStepNeverCrossed;
    result.overshoot = 12.36F;
    EXPECT_EQ(Jvp1StepResultsText(result),
              "Results for step:\r\nT86 = 99.0 sec.\r\nOvershoot = 12.4 %");
    EXPECT_EQ(Jvp1StepSeconds(10.9F), 10);
    EXPECT_EQ(Jvp1StepSeconds(-0.5F), 0);
    EXPECT_EQ(Jvp1StepSeconds(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(Jvp1StepSeconds(1e20F), 0);
}

}  // namespace
}  // namespace kv::jvp
