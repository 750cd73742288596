#pragma once
// The curves of one diagnostic record and the kinds of diagnostic data. A1 and A2 are the x and
// y values of the first curve, A3 and A4 those of the second; for a signature x is actuator
// pressure and y travel in percent, one curve per half of the signature. Plain values.

#include <cstddef>
#include <vector>

namespace kv::appkit {

// Points of each half of a standard signature (the nine bytes of each half).
inline constexpr std::size_t kStandardPoints = 9;

struct DiagCurveSet {
    std::vector<float> A1;
    std::vector<float> A2;
    std::vector<float> A3;
    std::vector<float> A4;

    bool operator==(const DiagCurveSet&) const = default;
};

// Kinds of diagnostic data, with the numbers the files and the pages keep.
enum class DiagDataKind : int {
    None = 0,
    StandardSignature = 1,
    StepTest = 2,
    RampTest = 3,
    ExtendedSignature = 6,
    GraphOnly = 9,
};

// From this firmware number on, extended signatures are processed for display, their speeds are
// in "%/s" and the not-available rule of the result grid applies.
constexpr int kExtSignatureFirmware = 30105;

}  // namespace kv::appkit
