/*
 * Converts a signal percentage to a setpoint percentage without keeping state; the custom points
 * come in with each call. Characterize clamps the input and lets Forward choose the formula by
 * code. For a negative code it searches Forward for the input that yields the given output.
 */
#include "Jvp4000Curves.h"

#include <algorithm>
#include <cmath>

namespace kv::hartsim::jvp4000 {

namespace {

constexpr float kFullScale = 100.0F;
constexpr float kPointScale = 255.0F;
constexpr std::uint8_t kLastPoint = 255;
constexpr float kEqualPercent30 = 30.0F;
constexpr float kEqualPercent50 = 50.0F;
constexpr int kInverseSteps = 40;  // bisection steps: far below a float's resolution of 100 %

enum CurveCode : std::int8_t { Linear, Equal30, Equal50, QuickOpen, Custom, Parabolic };

float EqualPercentage(float x, float rangeability) {
    // Subtracting 1 and dividing by R - 1 pins the ends to 0 and 100. At x = 50 the 1:50 curve
    // gives (7.07 - 1) / 49 * 100, about 12.4.
    return (std::pow(rangeability, x / kFullScale) - 1.0F) / (rangeability - 1.0F) * kFullScale;
}

// Straight lines through (0, 0), the points up to the first x of 255, and (100, 100).
float CustomCurve(float x, const CurvePoints& xs, const CurvePoints& ys) {
    float x0 = 0.0F;
    float y0 = 0.0F;
    for (std::size_t i = 0; i < kCustomPoints; ++i) {
        const float x1 = xs[i] * kFullScale / kPointScale;
        const float y1 = ys[i] * kFullScale / kPointScale;
        if (x <= x1) {
            // Two points with the same x would divide by zero, so the later y is taken.
            return x1 > x0 ? y0 + (x - x0) * (y1 - y0) / (x1 - x0) : y1;
        }
        x0 = x1;
        y0 = y1;
        if (xs[i] == kLastPoint) {
            return y1;
        }
    }
    // Without a point at 255, the last stretch runs to (100, 100).
    return x0 < kFullScale ? y0 + (x - x0) * (kFullScale - y0) / (kFullScale - x0) : y0;
}

float Forward(std::int8_t code, float x, const CurvePoints& xs, const CurvePoints& ys) {
    switch (code) {
        case Equal30:
            return EqualPercentage(x, kEqualPercent30);
        case Equal50:
            return EqualPercentage(x, kEqualPercent50);
        case QuickOpen:  // the mirror image of the 1:50 curve
            return kFullScale - EqualPercentage(kFullScale - x, kEqualPercent50);
        case Custom:
            return CustomCurve(x, xs, ys);
        case Parabolic:
            return x * x / kFullScale;
        default:
            return x;
    }
}

}  // namespace

float Characterize(std::int8_t code, float percent, const CurvePoints& xs, const CurvePoints& ys) {
    const float x = std::clamp(percent, 0.0F, kFullScale);
    if (code >= 0) {
        return Forward(code, x, xs, ys);
    }
    // Every curve rises from 0 to 100, so the inverse is found by bisection.
    const auto forward = static_cast<std::int8_t>(-code);
    float low = 0.0F;
    float high = kFullScale;
    for (int i = 0; i < kInverseSteps; ++i) {
        // Too small a result moves the lower bound up, otherwise the upper bound comes down.
        const float mid = (low + high) / 2.0F;
        (Forward(forward, mid, xs, ys) < x ? low : high) = mid;
    }
    return (low + high) / 2.0F;
}

}  // namespace kv::hartsim::jvp4000
