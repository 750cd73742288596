#include "helpers/RoundToDecimals.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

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
    // Adding a half and cutting toward zero, for negative values too: -2.345 with 2 decimals
    // gives -2.34, the way the suite's values have always been shown. std::trunc keeps values
    // beyond the integer range defined.
    return std::trunc(double{value} * scale.up + 0.5) * scale.back;
}

std::int16_t SaturateToInt16(double whole) {
    if (std::isnan(whole)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int16_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::clamp(whole, kLowest, kHighest));
}

}  // namespace kv::devframework
