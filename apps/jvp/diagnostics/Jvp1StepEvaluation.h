#pragma once
// Orlent JVP's evaluation of a step response: the time the position takes to pass 86 % of the
// step (T86) and the overshoot, from the curves the step test leaves (sample times and positions,
// then the setpoint's corner times and values [start, start, end, end]). Pure.

#include <cstddef>
#include <string>

#include "diagnostics/DiagCurveSet.h"

namespace kv::jvp {

// T86 when no examined sample passes the threshold.
inline constexpr float kStepNeverCrossed = 99.0F;
// The share of the step whose passing gives T86.
inline constexpr float kStepThresholdShare = 0.86F;

// How many samples a step of `seconds` (the step time's whole part) is evaluated over: twice the
// time from 36 s on, four times from 15 to 35 s, ten times from 8 to 14 s, twenty times up to
// 7 s; none for a time of 0 or less.
int Jvp1StepSampleCount(int seconds);

enum class Jvp1StepOutcome {
    Evaluated,
    EqualEnds,  // start and end of the step are the same: there is no step to measure
    // No positions, a setpoint without its start and end, or no sample to examine (a step time
    // below one second, or no sample times held).
    NoData,
};

struct Jvp1StepEvaluation {
    Jvp1StepOutcome outcome = Jvp1StepOutcome::NoData;
    float t86 = kStepNeverCrossed;
    float overshoot = 0.0F;  // percent of the step beyond its end
    std::size_t examined = 0;
};

// The evaluation over the sample count of `seconds`, at most over the samples the curves hold.
// The step rises when its end lies above its start; a rising step takes the highest position as
// its peak, a falling one the lowest; T86 is the time of the first sample beyond the threshold
// start + 0.86 x (end - start), without interpolation.
Jvp1StepEvaluation EvaluateJvp1Step(const kv::appkit::DiagCurveSet& curves, int seconds);

// The Results text: "Results for step:\r\nT86 = %0.1f sec.\r\nOvershoot = %0.1f %%".
std::string Jvp1StepResultsText(const Jvp1StepEvaluation& evaluation);

// The step time's whole part as the evaluation takes it (0 for a value that is not finite or
// beyond an int).
int Jvp1StepSeconds(float time);

}  // namespace kv::jvp
