#pragma once
// What the simulated JVP II XR records when a test runs (command 190), as the words 193 and 176
// hand out, and the valve signature its standard signature leaves for 192. Positions are raw
// words of 163.84 per % (16384 = 100 %), pressures counts of 0.004 psi.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::hartsim::jvp2xr {

using Words = std::vector<std::int16_t>;

constexpr double kRawPerPercent = 163.84;
constexpr double kCountsPerPsi = 250.0;
constexpr std::size_t kSignatureBytes = 18;

// The valve's pressure behaviour: the spring range it strokes over and its friction (psi).
struct Valve {
    float lowerSpring = 6.0F;
    float upperSpring = 18.0F;
    float friction = 1.5F;
    double lagSeconds = 0.5;  // first-order time constant of the position
};

// A step from `start` to `end` (%): words 0 and 1 the raw start and end, word 2 the recording
// time (s), word 3 the sample count, then the samples: nine at the start, then the response.
Words StepRecording(const Valve& valve, float start, float end, unsigned seconds,
                    unsigned samplesPerSecond);

// A signature sweep from `from` to `to` (%) at `speed` %/s: two header words (the pair count
// and `test`), then (position, pressure) pairs; the pressure leads an opening stroke by half
// the friction and trails a closing one by as much.
Words SweepRecording(const Valve& valve, std::uint8_t test, float from, float to, float speed,
                     unsigned samplesPerSecond);

// The JMZ test: the pressure ramps from `from` to `to` and back at `speed` %/s while the valve
// sticks and slips in jumps; header and pairs as a sweep.
Words JmzRecording(const Valve& valve, float from, float to, float speed);

// The standard signature as 192 reads it: the pressure at 10, 20 .. 90 % opening, then closing,
// each byte 256ths of the spring range above its lower end.
std::array<std::uint8_t, kSignatureBytes> StandardSignature(const Valve& valve);

}  // namespace kv::hartsim::jvp2xr
