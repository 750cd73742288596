#include "helpers/RoundToDecimals.h"

#include <cmath>
#include <iterator>

namespace kv::devframework {

namespace {

struct DecimalScale {
    double up;    // brings the kept decimals in front of the point
    double back;  // and returns them behind it
};

constexpr DecimalScale kScales[] = {{1.0, 1.0}, {10.0, 0.1}, {100.0, 0.01}, {1000.0, 0.001}};

}  // namespace

double RoundToDecimals(float value, int decimals) {
    if (decimals < 0 || decimals >= static_cast<int>(std::size(kScales))) {
        return value;
    }
    const DecimalScale& scale = kScales[decimals];
    // Rounding the magnitude and restoring the sign rounds negative halves away from zero too;
    // std::trunc keeps values beyond the integer range defined.
    const double magnitude = std::trunc(std::fabs(double{value}) * scale.up + 0.5) * scale.back;
    return std::copysign(magnitude, double{value});
}

}  // namespace kv::devframework
