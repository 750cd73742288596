/*
 * Builds the words of a recorded step from its shape: four header words, then samples computed
 * from an exponential approach to the end value.
 */
#include "StepRecording.h"

#include <cmath>

namespace kv::hartsim {

namespace {

constexpr std::size_t kLeadSamples = 9;

std::uint16_t Word(double raw) {
    return static_cast<std::uint16_t>(std::lround(raw));
}

}  // namespace

std::vector<std::uint16_t> RecordStep(const StepShape& step) {
    std::vector<std::uint16_t> words{Word(step.first), Word(step.last),
                                     static_cast<std::uint16_t>(step.seconds),
                                     static_cast<std::uint16_t>(step.samples)};
    const double period =
        step.samples == 0 ? 0.0
                          : static_cast<double>(step.seconds) / static_cast<double>(step.samples);
    for (std::size_t s = 0; s < step.samples; ++s) {
        // Keeps the unsigned subtraction from wrapping. Sample 9 also gets t = 0, so the curve
        // first moves at sample 10.
        const double t = s < kLeadSamples ? 0.0 : static_cast<double>(s - kLeadSamples) * period;
        words.push_back(
            Word(step.first + (step.last - step.first) * (1.0 - std::exp(-t / step.lagSeconds))));
    }
    return words;
}

}  // namespace kv::hartsim
