/*
 * Turns four recorded arrays into figures of merit, appended to the caller's vector and, for step
 * and ramp tests, also written as text. Analyze resets the text, picks one evaluation by the kind
 * given at construction, and each evaluation checks the array sizes before it reads anything. Step
 * tests are cut into equal runs of samples, one run per four command points. Ramps are compared
 * point by point with the ramp back. Both signature kinds only differ in how they select points;
 * they then share one computation on two fitted lines.
 */
#include "diagnostics/CSignatureAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "diagnostics/CLinearFit.h"
#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagText.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

using kv::hartcmds::StringPrintf;

// Four command points describe one step: for k = 1 the level before is A4[4], the level after
// A4[6] and the command time A3[6].
constexpr std::size_t kCommandPointsPerStep = 4;
constexpr std::size_t kAfterStepPoint = 2;  // A4[4k + 2]: level after, A3[4k + 2]: command time
// Stands in for the response time when no sample of the step passes the threshold.
constexpr float kNoCrossing = 99.0F;
constexpr double kT86Fraction = 0.86;
// The later programs' step fractions are single-precision constants.
constexpr float kT86FractionF = 0.86F;
constexpr float kT63FractionF = 0.63F;
constexpr int kStepResponse63 = 63;
constexpr float kExtLowestTravel = 5.0F;
constexpr float kExtHighestTravel = 95.0F;

// Stays all zero when there are no values to measure.
struct Extremes {
    float maximum = 0.0F;
    float minimum = 0.0F;
    float average = 0.0F;
};

// Maximum, minimum and sum / n of the values.
template <typename Sum>
Extremes ExtremesOf(const std::vector<double>& values) {
    Extremes result;
    if (values.empty()) {
        return result;
    }
    double maximum = values[0];
    double minimum = values[0];
    // Sum sets the precision of the running total only; the extremes are compared and the division
    // is done in double. The values keep their sign: -3, 1 and 5 give maximum 5, minimum -3 and
    // average 1.
    Sum sum = 0;
    for (const double value : values) {
        maximum = std::max(maximum, value);
        minimum = std::min(minimum, value);
        sum += static_cast<Sum>(value);
    }
    result.maximum = static_cast<float>(maximum);
    result.minimum = static_cast<float>(minimum);
    result.average =
        static_cast<float>(static_cast<double>(sum) / static_cast<double>(values.size()));
    return result;
}

// Travel position -> pressure on a fitted line; a flat line stands at the mean-square pressure.
double PressureAt(double travel, double slope, double intercept, const CLinearFit& fit) {
    // The line gives travel from pressure, so it is inverted here: with slope 10 and intercept
    // -50, travel 0 lies at pressure 5 and travel 100 at 15.
    if (slope != 0.0) {
        return (travel - intercept) / slope;
    }
    return fit.SumX() == 0.0 ? 0.0 : fit.SumXX() / fit.SumX();
}

float PercentOf(float value, float range) {
    // A signature without a spring range has no percentages; a division would give inf.
    return range == 0.0F ? 0.0F : value * 100.0F / range;
}

}  // namespace

CSignatureAnalysis::CSignatureAnalysis(int kind, AnalysisOptions options)
    : m_curves(Diagnostics().diagCurves), m_kind(kind), m_options(options) {}

// Only the extended signature reads these limits, so they must be set before Analyze for that
// kind. With the initial 0 and 0 its second curve would keep only points at or below zero travel.
void CSignatureAnalysis::SetRange(float low, float high) {
    m_rangeLow = low;
    m_rangeHigh = high;
}

int CSignatureAnalysis::Analyze(std::vector<float>& output, float low, float high) {
    // The text restarts at every call, even when appendResults keeps the figures of earlier calls
    // in the output.
    m_resultText.clear();
    if (!m_options.appendResults) {
        std::vector<float>().swap(output);  // emptied and its storage released
    }
    switch (static_cast<DiagDataKind>(m_kind)) {
        case DiagDataKind::StandardSignature:
            return AnalyzeSignature(output, low, high);
        case DiagDataKind::StepTest:
            return m_options.interpolatedStep ? AnalyzeStep(output) : AnalyzeStepResponse(output);
        case DiagDataKind::RampTest:
            return AnalyzeRamp(output);
        case DiagDataKind::ExtendedSignature:
            return AnalyzeExtendedSignature(output, low, high);
        default:
            return kNotAnalysed;
    }
}

int CSignatureAnalysis::AnalyzeStepResponse(std::vector<float>& output) {
    const std::vector<float>& times = m_curves.A1;
    const std::vector<float>& positions = m_curves.A2;
    const std::vector<float>& commandTimes = m_curves.A3;
    const std::vector<float>& command = m_curves.A4;
    // Every sample needs its time and every command level its command time.
    if (command.size() < kCommandPointsPerStep || times.size() < positions.size() ||
        commandTimes.size() < command.size()) {
        return kNotAnalysed;
    }
    const std::size_t n = positions.size();
    // The samples are shared out evenly, rounded down: 100 samples and 12 command points give 33
    // per step, and sample 99 stays unread. A last group of three command points still counts as a
    // step here: 7 points give 57 per step, and the second step reads only samples 57 to 99, which
    // is why the inner loop is also bounded by n.
    const std::size_t perStep = n * kCommandPointsPerStep / command.size();
    for (std::size_t k = 0;
         k * perStep < n && kCommandPointsPerStep * k + kAfterStepPoint < command.size(); ++k) {
        const float before = command[kCommandPointsPerStep * k];
        const float after = command[kCommandPointsPerStep * k + kAfterStepPoint];
        const float commanded = commandTimes[kCommandPointsPerStep * k + kAfterStepPoint];
        // The span is signed, so one formula serves both directions: 20 to 40 puts the threshold
        // at 37.2, and 40 to 20 at 22.8, which the position must then fall below.
        double span = static_cast<double>(after) - before;
        double threshold = before + span * kT86Fraction;
        if (m_options.floatStepThreshold) {
            span = static_cast<float>(span);
            threshold = static_cast<float>(before + static_cast<float>(span) *
                                                        static_cast<float>(kT86Fraction));
        }
        const bool rising = before < after;
        float peak = positions[k * perStep];
        float t86 = kNoCrossing;
        bool crossed = false;
        for (std::size_t i = k * perStep; i < std::min(n, k * perStep + perStep); ++i) {
            const float position = positions[i];
            // Every sample of the run counts here, also those after the crossing, because the peak
            // usually comes later. A step from 20 to 40 peaking at 41 gives (41 - 20) * 100 / 20 -
            // 100 = 5 % overshoot; one that only reaches 39 gives -5 %.
            peak = rising ? std::max(peak, position) : std::min(peak, position);
            if (!crossed && (rising ? position > threshold : position < threshold)) {
                crossed = true;
                // Measured from the command's own time, not from the start of the run, and taken
                // at the first sample past the threshold without interpolation.
                t86 = times[i] - commanded;
            }
        }
        // A step without span has no overshoot; the division would give inf or NaN.
        const float overshoot =
            span == 0.0 ? 0.0F : static_cast<float>((peak - before) * 100.0 / span - 100.0);
        m_resultText +=
            StringPrintf(m_options.stepFormat, static_cast<double>(before), static_cast<double>(after),
                   static_cast<double>(t86), static_cast<double>(overshoot));
        // Each step adds four figures, so step k of this call starts 4k places after the output's
        // earlier end.
        output.insert(output.end(), {before, after, t86, overshoot});
    }
    return kDone;
}

int CSignatureAnalysis::AnalyzeStep(std::vector<float>& output) {
    const std::size_t n = m_curves.A2.size();
    const std::size_t m = m_curves.A4.size();
    // Every sample needs its time and every command value its time.
    if (m < kCommandPointsPerStep || m_curves.A1.size() < n || m_curves.A3.size() < m) {
        return kNotAnalysed;
    }
    // Both divisions round down, so samples may be left over: 100 samples and 14 command points
    // give 28 per step and 3 whole steps, which read samples 0 to 83.
    const std::size_t perStep = kCommandPointsPerStep * n / m;
    m_resultText.clear();
    // Decided once before the loop, so all steps of one result use the same fraction and text
    // format. The setting is not read at all unless the option asks for it.
    const bool at63 =
        m_options.stepResponseSetting &&
        DiagSettings(Diagnostics().context.settingsPath).StepResponseTime() == kStepResponse63;
    const std::size_t steps = m / kCommandPointsPerStep;
    // Fewer samples than steps (none per step) analyse nothing; the steps' samples end inside
    // the record, the samples after the last whole step are not read.
    for (std::size_t k = 0; k * perStep < perStep * steps; ++k) {
        AnalyzeOneStep(k, perStep, at63, output);
        if ((k + 1) * perStep >= n) {
            break;
        }
    }
    return kDone;
}

// Reads the samples of the step without a bounds check. AnalyzeStep guarantees the range:
// samplesPerStep is at least 1, and samplesPerStep times the number of whole steps never exceeds
// the number of positions.
void CSignatureAnalysis::AnalyzeOneStep(std::size_t step, std::size_t samplesPerStep, bool at63,
                                        std::vector<float>& output) {
    const std::vector<float>& times = m_curves.A1;
    const std::vector<float>& positions = m_curves.A2;
    const float start = m_curves.A4[kCommandPointsPerStep * step];
    const float end = m_curves.A4[kCommandPointsPerStep * step + kAfterStepPoint];
    const float commanded = m_curves.A3[kCommandPointsPerStep * step + kAfterStepPoint];
    const float fraction = at63 ? kT63FractionF : kT86FractionF;
    double span = end - start;
    double threshold = start + span * fraction;
    if (m_options.floatStepThreshold) {
        span = static_cast<float>(span);
        threshold = static_cast<float>(threshold);
    }
    const bool rising = end > start;
    const std::size_t first = step * samplesPerStep;
    float extreme = positions[first];
    float responseTime = kNoCrossing;
    bool crossed = false;
    for (std::size_t i = first; i < first + samplesPerStep; ++i) {
        const float u = positions[i];
        extreme = rising ? std::max(extreme, u) : std::min(extreme, u);
        // After the first crossing the loop goes on only to update the extreme; leaving it here
        // would miss an overshoot that comes later.
        if (crossed || !(rising ? u > threshold : u < threshold)) {
            continue;
        }
        crossed = true;
        // Interpolated between the crossing sample and the one before it (the last sample of
        // the step before, for a step's first sample). Without a usable neighbour (the record's
        // first sample, or one at the same position) the crossing sample's own time counts.
        double crossing = static_cast<double>(times[i]) - commanded;
        // With the command at 0.5 s, a threshold of 86 and samples of 80 at 1.0 s and 90 at 1.2 s,
        // the crossing starts as 0.7 s and goes back by (90 - 86) / 10 * 0.2 = 0.08 s to 0.62 s.
        // The test for equal positions keeps the division from being by zero.
        if (i > 0 && positions[i - 1] != u) {
            crossing -= (u - threshold) / (static_cast<double>(u) - positions[i - 1]) *
                        (static_cast<double>(times[i]) - times[i - 1]);
        }
        responseTime = static_cast<float>(crossing);
    }
    // A step without span has no overshoot; the division would give inf or NaN.
    const float overshoot =
        span == 0.0 ? 0.0F : static_cast<float>((extreme - start) * 100.0 / span - 100.0);
    m_resultText += StringPrintf(at63 ? m_options.step63Format : m_options.stepFormat,
                                 static_cast<double>(start), static_cast<double>(end),
                                 static_cast<double>(responseTime), static_cast<double>(overshoot));
    // The same four figures in the same order as AnalyzeStepResponse, so readers of the output
    // need not know which evaluation ran.
    output.insert(output.end(), {start, end, responseTime, overshoot});
}

int CSignatureAnalysis::AnalyzeRamp(std::vector<float>& output) {
    const std::vector<float>& inputUp = m_curves.A1;
    const std::vector<float>& up = m_curves.A2;
    const std::vector<float>& down = m_curves.A4;
    const std::size_t n = up.size();
    if (n < 2 || down.size() != n || inputUp.size() < n) {
        return kNotAnalysed;
    }
    // The direction comes from the input of the first ramp, not from the positions; it decides
    // which ramp is read backwards below and which input array the linearity uses.
    const bool rising = inputUp.back() >= inputUp.front();
    if (!rising && m_curves.A3.size() < n) {
        return kNotAnalysed;  // a falling ramp measures linearity over the ramp back's input
    }
    // The ramps run in opposite directions, so a point is paired with its mirror image: with n =
    // 5, up[1] meets down[3]. The pairing is by index, not by input value, which is why both ramps
    // must have the same number of points. The difference is second ramp minus first in either
    // direction.
    std::vector<double> differences(n);
    for (std::size_t i = 0; i < n; ++i) {
        differences[i] = rising ? static_cast<double>(down[n - 1 - i]) - up[i]
                                : static_cast<double>(down[i]) - up[n - 1 - i];
    }
    const Extremes hysteresis = m_options.floatHysteresisSum ? ExtremesOf<float>(differences)
                                                             : ExtremesOf<double>(differences);
    Extremes linearity;
    ComputeLinearity(rising, linearity.maximum, linearity.minimum, linearity.average);
    m_resultText += StringPrintf(
        "Hystersis & Deadband: \r\n\tMax = %.2f %% \r\n\tMin = %.2f %% \r\n\tAverage = %.2f %% "
        "\r\n",
        static_cast<double>(hysteresis.maximum), static_cast<double>(hysteresis.minimum),
        static_cast<double>(hysteresis.average));
    m_resultText +=
        StringPrintf("Linearity: \r\n\tMax = %.2f %% \r\n\tMin = %.2f %% \r\n\tAverage = %.2f %% \r\n",
               static_cast<double>(linearity.maximum), static_cast<double>(linearity.minimum),
               static_cast<double>(linearity.average));
    output.insert(output.end(), {hysteresis.maximum, hysteresis.minimum, hysteresis.average,
                                 linearity.maximum, linearity.minimum, linearity.average});
    return kDone;
}

// Measures how far the middle curve between the two ramps strays from its own fitted line. It
// checks no sizes itself: AnalyzeRamp has made sure that both ramps have n points and that the
// input array chosen here has at least n.
void CSignatureAnalysis::ComputeLinearity(bool rising, float& maximum, float& minimum,
                                          float& average) const {
    const std::vector<float>& up = m_curves.A2;
    const std::vector<float>& down = m_curves.A4;
    const std::size_t n = up.size();
    // The travel of the first ramp, turned so that it is positive when the position follows the
    // input. It is the 100 % of the deviations and is divided by below, so a ramp without travel
    // reports zeros.
    const float span = rising ? up[n - 1] - up[0] : up[0] - up[n - 1];
    maximum = minimum = average = 0.0F;
    if (span == 0.0F) {
        return;
    }
    // The middle curve point i lies at the input of the first ramp's point i when rising and
    // of the ramp back's point i otherwise; the line is fitted and measured at those inputs
    // (fitting at the first ramp's inputs of a falling ramp would tilt the line the wrong way).
    const std::vector<float>& inputs = rising ? m_curves.A1 : m_curves.A3;
    std::vector<float> middle(n);
    std::vector<CLinearFit::Point> points(n);
    for (std::size_t i = 0; i < n; ++i) {
        middle[i] = rising ? (up[i] + down[n - 1 - i]) / 2.0F : (down[i] + up[n - 1 - i]) / 2.0F;
        points[i] = {inputs[i], middle[i]};
    }
    double slope = 0.0;
    double intercept = 0.0;
    CLinearFit(points, CLinearFit::Mode::Statistics).GetLine(slope, intercept);
    std::vector<double> deviations(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Signed percent of the travel: a middle point 0.5 above the line over a travel of 80
        // gives 0.625 %, one below the line a negative figure.
        deviations[i] = (middle[i] - (intercept + slope * inputs[i])) / span * 100.0;
    }
    const Extremes result = ExtremesOf<double>(deviations);
    maximum = result.maximum;
    minimum = result.minimum;
    average = result.average;
}

int CSignatureAnalysis::AnalyzeSignature(std::vector<float>& output, float low, float high) {
    const DiagCurveSet& c = m_curves;
    // The travel arrays must have exactly the standard number of points, while the pressure arrays
    // may be longer; their surplus is ignored.
    if (c.A2.size() != kStandardPoints || c.A4.size() != kStandardPoints ||
        c.A1.size() < kStandardPoints || c.A3.size() < kStandardPoints) {
        return kNotAnalysed;
    }
    std::vector<CLinearFit::Point> first(kStandardPoints);
    std::vector<CLinearFit::Point> second(kStandardPoints);
    for (std::size_t i = 0; i < kStandardPoints; ++i) {
        // Points are (pressure, travel), so the fitted slope is travel per pressure, as PressureAt
        // expects. The second curve is copied from its last point to its first.
        first[i] = {c.A1[i], c.A2[i]};
        second[i] = {c.A3[kStandardPoints - 1 - i], c.A4[kStandardPoints - 1 - i]};
    }
    ComputeFrictionAndSpringRange(CLinearFit(first, CLinearFit::Mode::Statistics),
                                  CLinearFit(second, CLinearFit::Mode::Statistics), low, high,
                                  output);
    return kDone;
}

int CSignatureAnalysis::AnalyzeExtendedSignature(std::vector<float>& output, float low,
                                                 float high) {
    const DiagCurveSet& c = m_curves;
    std::vector<CLinearFit::Point> first;
    // Arrays of unequal length are tolerated: only indexes present in both are paired.
    const std::size_t n1 = std::min(c.A1.size(), c.A2.size());
    for (std::size_t i = 0; i < n1; ++i) {
        // The stricter limit wins: a range low of 10 drops points below 10, while a range low of 0
        // leaves the fixed 5 in force. The first curve is trimmed only at the bottom and the
        // second, below, only at the top.
        if (c.A2[i] >= kExtLowestTravel && c.A2[i] >= m_rangeLow) {
            first.emplace_back(c.A1[i], c.A2[i]);
        }
    }
    std::vector<CLinearFit::Point> second;
    // The test comes before the decrement, so the unsigned index visits the last pair down to 0
    // and the loop does not start when there are no pairs.
    for (std::size_t i = std::min(c.A3.size(), c.A4.size()); i-- > 0;) {
        if (c.A4[i] <= kExtHighestTravel && c.A4[i] <= m_rangeHigh) {
            second.emplace_back(c.A3[i], c.A4[i]);
        }
    }
    // Tested before any fit is made, since a fit without points would bring up a message to the
    // user.
    if (first.empty() || second.empty()) {
        return kNotAnalysed;
    }
    ComputeFrictionAndSpringRange(CLinearFit(first, CLinearFit::Mode::Direct),
                                  CLinearFit(second, CLinearFit::Mode::Direct), low, high, output);
    return kDone;
}

void CSignatureAnalysis::ComputeFrictionAndSpringRange(const CLinearFit& first,
                                                       const CLinearFit& second, float low,
                                                       float high, std::vector<float>& output) {
    double m1 = 0.0;
    double b1 = 0.0;
    double m2 = 0.0;
    double b2 = 0.0;
    first.GetLine(m1, b1);
    second.GetLine(m2, b2);
    float upper = 0.0F;
    float lower = 0.0F;
    // A flat fitted line meets no travel end; its spring ends stay 0.
    if (m1 != 0.0 && m2 != 0.0) {
        // Each spring end is the mean of the pressures at which the two lines reach 0 and 100 %
        // travel. Lines with slope 10 and intercepts -50 and -30 reach 0 at 5 and 3, and 100 at 15
        // and 13, so the ends are 4 and 14.
        const auto atZero = static_cast<float>(-(b1 / m1 + b2 / m2) / 2.0);
        const auto atFull = static_cast<float>(((100.0 - b1) / m1 + (100.0 - b2) / m2) / 2.0);
        // With falling lines the pressure at zero travel is the higher one, so the ends are sorted
        // by value, not by travel.
        upper = std::max(atZero, atFull);
        lower = std::min(atZero, atFull);
    }
    // The gap between the lines at one travel is twice the friction, which acts against the motion
    // both ways. In the example above the gap is 2 at any travel and the friction 1.
    const auto atHigh = static_cast<float>(
        std::fabs(PressureAt(high, m1, b1, first) - PressureAt(high, m2, b2, second)));
    const auto atLow = static_cast<float>(
        std::fabs(PressureAt(low, m1, b1, first) - PressureAt(low, m2, b2, second)));
    const float maxFriction = std::max(atHigh, atLow) / 2.0F;
    const float minFriction = std::min(atHigh, atLow) / 2.0F;
    // Divided by 4 because this is the mean of two gaps and then half of it.
    const float avgFriction = (atHigh + atLow) / 4.0F;
    // Zero when a line is flat; PercentOf then reports 0 for the three percentages.
    const float range = std::fabs(upper - lower);
    output.insert(output.end(),
                  {upper, lower, maxFriction, PercentOf(maxFriction, range), minFriction,
                   PercentOf(minFriction, range), avgFriction, PercentOf(avgFriction, range)});
}

}  // namespace kv::appkit
