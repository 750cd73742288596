/*
 * Turns two end values into an ordered, finite range and derives positions and ticks from it. The
 * ends are settled on construction and the methods here only read them, so these can be called in
 * any order. Ticks and LabelDecimals both build on MajorStep, so labels fit the ticks only when
 * both get the same maximum.
 */
#include "ui/ScaleRange.h"

#include <algorithm>
#include <cmath>

namespace kv::ui {

namespace {

constexpr int kMaxDecimals = 6;
// Rounding slack when stepping through ticks, as a share of one step.
constexpr double kStepSlack = 1e-9;
// Bounds the tick loop whatever the range, so a pathological range cannot hang the paint.
constexpr std::size_t kMaxTicks = 500;

// A step of 20 has mantissa 2 and splits into 4 parts of 5; a step of 50 splits into 5 parts of
// 10. Rounding the mantissa absorbs the error of log10 and pow.
int MinorDivisions(double step) {
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    return std::lround(mantissa) == 2 ? 4 : 5;
}

}  // namespace

ScaleRange::ScaleRange(double end1, double end2) {
    if (std::isfinite(end1) && std::isfinite(end2) && std::isfinite(end2 - end1)) {
        m_low = std::min(end1, end2);
        m_high = std::max(end1, end2);
    }
}

double ScaleRange::Clamp(double value) const {
    return std::clamp(value, m_low, m_high);
}

double ScaleRange::FractionOf(double value) const {
    const double span = m_high - m_low;
    // The negated comparison also catches NaN. A non-finite value gives 0, even positive infinity.
    if (!(span > 0.0) || !std::isfinite(value)) {
        return 0.0;
    }
    return (Clamp(value) - m_low) / span;
}

double ScaleRange::ValueAt(double fraction) const {
    return m_low + std::clamp(fraction, 0.0, 1.0) * (m_high - m_low);
}

double ScaleRange::MajorStep(int maxMajorTicks) const {
    const double span = m_high - m_low;
    if (!(span > 0.0) || !std::isfinite(span)) {
        return 1.0;
    }
    // The raw step is rounded up to the next 1, 2 or 5 times a power of ten: 0..100 with a maximum
    // of 8 gives 12.5, magnitude 10, and so 20.
    const double rough = span / std::max(1, maxMajorTicks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * magnitude >= rough) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

std::vector<ScaleRange::Tick> ScaleRange::Ticks(int maxMajorTicks) const {
    const double step = MajorStep(maxMajorTicks);
    if (!(m_high > m_low)) {
        return {{m_low, true}};
    }
    const double minorStep = step / MinorDivisions(step);
    const double slack = minorStep * kStepSlack;
    std::vector<Tick> ticks;
    const double first = std::ceil((m_low - slack) / minorStep);
    for (double n = first; ticks.size() < kMaxTicks; n += 1.0) {
        // Multiplying the counter, rather than adding up steps, keeps rounding errors from piling
        // up.
        const double value = n * minorStep;
        if (value > m_high + slack) {
            break;
        }
        const double inSteps = value / step;
        const bool major = std::abs(inSteps - std::round(inSteps)) < 1e-6;
        // An exact zero reads better than -0 or 1e-17.
        ticks.push_back({std::abs(value) < slack ? 0.0 : value, major});
    }
    return ticks;
}

int ScaleRange::LabelDecimals(int maxMajorTicks) const {
    const double step = MajorStep(maxMajorTicks);
    // A step of 0.05 gives 1.3 and so 2 decimals; the small subtraction keeps 0.1 at 1 decimal
    // should its logarithm come out a hair off.
    const int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return std::clamp(decimals, 0, kMaxDecimals);
}

}  // namespace kv::ui
