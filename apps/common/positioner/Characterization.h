#pragma once
// The positioner's setpoint characterization and the signal-to-setpoint conversion the Monitor
// pages show. Pure functions over plain values: the callers read the device variables.
//
// Curves are lists of (x, y) points on the positioner's fixed-point scale, where 16384 stands
// for 100 %. The point (0, 0) is implied; a list ends at its first point whose x is 16384.

#include <array>
#include <cstdint>
#include <span>

namespace kv::appkit {

// 16384 stands for 100 % in curve tables.
constexpr int kCurveFullScale = 16384;
// Bytes of the custom curve: ten (x, y) pairs, x first; byte b is b / 256 of full scale and
// 255 is 100 % and the end of the list.
constexpr int kCustomCurveBytes = 20;
using CustomCurve = std::array<std::uint8_t, kCustomCurveBytes>;

// Maps x (a fraction) through the curve of the characterization code: 0 none, 1, 2, 3, 5 the
// built-in curves, 4 the custom curve, the negative of a code its inverse. A value of 0 or less,
// of 1 or more, code 0, an unknown code or a custom curve without an end point pass unchanged;
// a mapped value lies in 0..1.
float ApplyCharacterization(float x, std::int8_t code, const CustomCurve& custom);

// A built-in curve of the first-generation positioners: sixteen (x, y) byte pairs, x first, in
// 256ths of full scale; the list ends at its first pair whose x is 255 (the pair 255, 255).
constexpr int kByteCurveBytes = 32;
using ByteCurve = std::array<std::uint8_t, kByteCurveBytes>;

// Maps x through byte curves, all in 256ths: codes 1 to builtIn.size() the built-in curves, 4
// the custom curve, the negative of a code its inverse (x and y swapped up to the end pair). As
// ApplyCharacterization, a value of 0 or less, of 1 or more, code 0, an unknown code or a
// custom curve without an end pair pass unchanged; a mapped value lies in 0..1 (not a number
// gives 0).
float ApplyByteCharacterization(float x, std::int8_t code, std::span<const ByteCurve> builtIn,
                                const CustomCurve& custom);

// What the conversion reads of the device's configuration.
struct SignalScaling {
    float lowSignal = 4.0F;   // "Low Signal", mA
    float highSignal = 20.0F; // "High Signal", mA
    std::uint8_t airAction = 1; // "Air Action": 0 inverts the signal
    std::int8_t characterization = 0; // "SP Characterization"
    CustomCurve custom{};      // "Custom"
};

// The setpoint in percent the positioner derives from an input signal in mA, limited to
// -200..200. Equal low and high signals have no span: the setpoint is then 0 %.
float SignalToSetpointPercent(float signalMa, const SignalScaling& scaling);

} // namespace kv::appkit
