/*
 * Builds synthetic diagnostic data for a valve described by its spring range, friction and lag. A
 * step is handed to RecordStep, while the two sweeps produce a header of pair count and test
 * number, followed by alternating position and pressure words. Sweeps and signature share one
 * pressure model, a linear spring with half the friction added or subtracted by direction. Nothing
 * is kept between calls, so equal arguments give equal sweeps and signatures.
 */
#include "Jvp2XrRecordings.h"

#include <algorithm>
#include <cmath>

#include "StepRecording.h"

namespace kv::hartsim::jvp2xr {

namespace {

constexpr std::size_t kMaxSamples = 400;
constexpr std::size_t kMaxPairs = 500;
constexpr float kMinSpeed = 0.25F;  // %/s
constexpr unsigned kJmzSamplesPerSecond = 4;
constexpr float kSlipPercent = 0.8F;  // the JMZ valve jumps when it lags this far behind
constexpr double kFullPercent = 100.0;
constexpr std::size_t kSignaturePoints = 9;
constexpr double kByteSteps = 256.0;

std::int16_t Raw(double percent) {
    return static_cast<std::int16_t>(
        std::lround(std::clamp(percent, 0.0, kFullPercent) * kRawPerPercent));
}

std::int16_t Counts(double psi) {
    return static_cast<std::int16_t>(std::lround(std::max(psi, 0.0) * kCountsPerPsi));
}

// The actuator pressure that holds the valve at `percent`, moving in `direction`.
double Pressure(const Valve& v, double percent, int direction) {
    const double spring = v.lowerSpring + (v.upperSpring - v.lowerSpring) * percent / kFullPercent;
    // Opening and closing curves lie exactly `friction` apart, half on each side of the spring
    // line.
    return spring + direction * v.friction / 2.0;
}

Words PairsHeader(std::size_t pairs, std::uint8_t test) {
    return {static_cast<std::int16_t>(pairs), static_cast<std::int16_t>(test)};
}

}  // namespace

Words StepRecording(const Valve& valve, float start, float end, unsigned seconds,
                    unsigned samplesPerSecond) {
    // Zero seconds still gives one sample; 60 s at 10 per second is cut from 600 to 400.
    const std::size_t count =
        std::clamp<std::size_t>(std::size_t{seconds} * samplesPerSecond, 1, kMaxSamples);
    // Unlike Raw, this leaves the scaled value unrounded.
    const auto raw = [](float percent) {
        return std::clamp(static_cast<double>(percent), 0.0, kFullPercent) * kRawPerPercent;
    };
    const auto words = RecordStep({raw(start), raw(end), seconds, count, valve.lagSeconds});
    return {words.begin(), words.end()};
}

Words SweepRecording(const Valve& valve, std::uint8_t test, float from, float to, float speed,
                     unsigned samplesPerSecond) {
    // The speed floor keeps a zero speed from dividing by zero: a full 100 % stroke then takes 400
    // s.
    const double seconds = std::fabs(to - from) / std::max(speed, kMinSpeed);
    // At least two pairs, because the loop divides by `pairs - 1`. At the upper limit the points
    // spread out, but the last one still lands on `to`.
    const std::size_t pairs = std::clamp<std::size_t>(
        static_cast<std::size_t>(seconds * samplesPerSecond) + 1, 2, kMaxPairs);
    const int direction = to >= from ? 1 : -1;
    Words words = PairsHeader(pairs, test);
    for (std::size_t i = 0; i < pairs; ++i) {
        const double percent = from + (to - from) * static_cast<double>(i) / (pairs - 1);
        words.push_back(Raw(percent));
        words.push_back(Counts(Pressure(valve, percent, direction)));
    }
    return words;
}

Words JmzRecording(const Valve& valve, float from, float to, float speed) {
    const double seconds = std::fabs(to - from) / std::max(speed, kMinSpeed);
    const std::size_t half = std::clamp<std::size_t>(
        static_cast<std::size_t>(seconds * kJmzSamplesPerSecond) + 1, 2, kMaxPairs / 2);
    Words words = PairsHeader(2 * half, 5);
    double position = from;
    for (std::size_t i = 0; i < 2 * half; ++i) {
        const bool back = i >= half;
        // The way back mirrors the index, so the turning point appears twice: with `half` 3,
        // `along` runs 0, 0.5, 1, 1, 0.5, 0.
        const double along = static_cast<double>(back ? 2 * half - 1 - i : i) / (half - 1);
        const double commanded = from + (to - from) * along;
        // The valve holds until the command has moved far enough to break it free.
        if (std::fabs(commanded - position) >= kSlipPercent || i == half - 1 || i == 2 * half - 1) {
            position = commanded;
        }
        const int direction = (to >= from) != back ? 1 : -1;
        words.push_back(Raw(position));
        // Pressure follows the command, not the held position, so it keeps changing while the
        // valve sticks.
        words.push_back(Counts(Pressure(valve, commanded, direction)));
    }
    return words;
}

std::array<std::uint8_t, kSignatureBytes> StandardSignature(const Valve& valve) {
    std::array<std::uint8_t, kSignatureBytes> bytes{};
    const double span = valve.upperSpring - valve.lowerSpring;
    for (std::size_t i = 0; i < kSignatureBytes; ++i) {
        const bool closing = i >= kSignaturePoints;
        // Both halves run upwards from 10 to 90 %, the closing one too.
        const double percent = 10.0 * static_cast<double>(i % kSignaturePoints + 1);
        const double above = Pressure(valve, percent, closing ? -1 : 1) - valve.lowerSpring;
        // With springs 20 to 60 and friction 4, the 50 % point gives 22 / 40 * 256, stored as 141,
        // when opening and 115 when closing. An empty or reversed span gives zeros.
        const double scaled = span > 0.0 ? above / span * kByteSteps : 0.0;
        bytes[i] = static_cast<std::uint8_t>(std::clamp(std::lround(scaled), 0L, 255L));
    }
    return bytes;
}

}  // namespace kv::hartsim::jvp2xr
