#include "diagnostics/Jvp1StepEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::jvp {

namespace {

// The sample count's rule: from this step time on, this many samples per second.
struct SampleRule {
    int fromSeconds;
    int perSecond;
};
constexpr SampleRule kSampleRules[] = {{36, 2}, {15, 4}, {8, 10}, {1, 20}};

// Indexes of the setpoint's start and end value.
constexpr std::size_t kSetpointStart = 0;
constexpr std::size_t kSetpointEnd = 2;
constexpr float kStepPercent = 100.0F;

}  // namespace

int Jvp1StepSampleCount(int seconds) {
    for (const SampleRule& rule : kSampleRules) {
        if (seconds >= rule.fromSeconds) {
            return rule.perSecond * seconds;
        }
    }
    return 0;
}

Jvp1StepEvaluation EvaluateJvp1Step(const kv::appkit::DiagCurveSet& curves, int seconds) {
    Jvp1StepEvaluation result;
    const std::vector<float>& times = curves.A1;
    const std::vector<float>& positions = curves.A2;
    const std::vector<float>& setpoint = curves.A4;
    if (setpoint.size() <= kSetpointEnd || positions.empty()) {
        return result;
    }
    const float start = setpoint[kSetpointStart];
    const float end = setpoint[kSetpointEnd];
    const float span = end - start;
    if (span == 0.0F || !std::isfinite(span)) {
        result.outcome = Jvp1StepOutcome::EqualEnds;
        return result;
    }
    // The samples held may be fewer than the step time asks for (an offline record of another
    // step time): only those are examined.
    const std::size_t count =
        std::min({static_cast<std::size_t>(std::max(0, Jvp1StepSampleCount(seconds))), times.size(),
                  positions.size()});
    // A step time below a second examines nothing: there is no result to give.
    if (count == 0) {
        return result;
    }
    result.outcome = Jvp1StepOutcome::Evaluated;
    const float threshold = start + span * kStepThresholdShare;
    const bool rising = end > start;
    float peak = positions.front();
    bool crossed = false;
    for (std::size_t i = 0; i < count; ++i) {
        const float v = positions[i];
        if (rising) {
            if (!crossed && v > threshold) {
                result.t86 = times[i];
                crossed = true;
            }
            peak = v > peak ? v : peak;
        } else {
            if (!crossed && v < threshold) {
                result.t86 = times[i];
                crossed = true;
            }
            peak = v < peak ? v : peak;
        }
    }
    result.examined = count;
    result.overshoot = (peak - start) * kStepPercent / span - kStepPercent;
    return result;
}

std::string Jvp1StepResultsText(const Jvp1StepEvaluation& evaluation) {
    return kv::hartcmds::StringPrintf(
        "Results for step:\r\nT86 = %0.1f sec.\r\nOvershoot = %0.1f %%",
        static_cast<double>(evaluation.t86), static_cast<double>(evaluation.overshoot));
}

int Jvp1StepSeconds(float time) {
    const double whole = std::trunc(static_cast<double>(time));
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())) {
        return 0;
    }
    return static_cast<int>(whole);
}

}  // namespace kv::jvp
