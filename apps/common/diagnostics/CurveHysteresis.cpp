/*
 * Measures how far the two curves of a signature lie apart at equal travel and estimates the
 * values at both ends of travel. The curves are viewed in place and put into ascending travel
 * order first, because the interpolation search depends on it. Each is then compared with the
 * other, and the same pass yields a straight line per curve, whose averaged ends become the lower
 * and upper values.
 */
#include "diagnostics/CurveHysteresis.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace kv::appkit {

namespace {

constexpr float kLowestTravel = 5.0F;
constexpr float kHighestTravel = 95.0F;
constexpr float kFullTravel = 100.0F;

struct Curve {
    std::span<float> values;
    std::span<float> positions;
};

Curve MakeCurve(std::vector<float>& values, std::vector<float>& positions, int count) {
    // A negative count becomes 0 before the cast; cast directly it would turn into a huge unsigned
    // number and select the whole array.
    const std::size_t n =
        std::min({values.size(), positions.size(), static_cast<std::size_t>(std::max(count, 0))});
    return {std::span(values).first(n), std::span(positions).first(n)};
}

void AscendingOrder(Curve& curve) {
    // Direction is judged by the end points alone. Both arrays are reversed together, so value i
    // still belongs to position i.
    if (!curve.positions.empty() && curve.positions.front() > curve.positions.back()) {
        std::reverse(curve.values.begin(), curve.values.end());
        std::reverse(curve.positions.begin(), curve.positions.end());
    }
}

bool InRange(float position) {
    return position >= kLowestTravel && position <= kHighestTravel;
}

// The values at 0 % and 100 % of the line through the first and the last in-range point.
struct LineEnds {
    float atZero;
    float atFull;
};

// Half the largest difference between `curve`'s in-range values and `other` interpolated at
// their positions; also the straight line through the first and last in-range point.
float LargestHalfDifference(const Curve& curve, const Curve& other, std::optional<LineEnds>& line) {
    float largest = 0.0F;
    std::optional<std::size_t> first;
    std::size_t last = 0;
    for (std::size_t i = 0; i < curve.positions.size(); ++i) {
        const float p = curve.positions[i];
        if (!InRange(p)) {
            continue;
        }
        if (!first) {
            first = i;
        }
        last = i;
        // Finds the first position above p, starting at 1 so that k - 1 exists. With positions 10,
        // 20, 30 and p = 20, k becomes 2 and the fraction 0. For p at or beyond the last position,
        // k reaches the size and the point adds no difference.
        std::size_t k = 1;
        while (k < other.positions.size() && !(other.positions[k] > p)) {
            ++k;
        }
        if (k < other.positions.size() && other.positions[k - 1] != other.positions[k]) {
            const float fraction =
                (p - other.positions[k - 1]) / (other.positions[k] - other.positions[k - 1]);
            const float interpolated =
                other.values[k - 1] + (other.values[k] - other.values[k - 1]) * fraction;
            largest = std::max(largest, std::fabs(curve.values[i] - interpolated) / 2.0F);
        }
    }
    // Two in-range points at one position give no line (the slope would be infinite).
    if (first && *first != last && curve.positions[last] != curve.positions[*first]) {
        // Points (10 %, 4) and (90 %, 12) give a slope of 0.1, so 3 at 0 % and 13 at 100 %.
        const float slope = (curve.values[last] - curve.values[*first]) /
                            (curve.positions[last] - curve.positions[*first]);
        const float atZero = curve.values[*first] - slope * curve.positions[*first];
        line = LineEnds{atZero, slope * kFullTravel + atZero};
    }
    return largest;
}

}  // namespace

CurveHysteresis ComputeCurveHysteresis(std::vector<float>& values1, std::vector<float>& positions1,
                                       std::vector<float>& values2, std::vector<float>& positions2,
                                       int count1, int count2) {
    Curve curve1 = MakeCurve(values1, positions1, count1);
    Curve curve2 = MakeCurve(values2, positions2, count2);
    AscendingOrder(curve1);
    AscendingOrder(curve2);
    std::optional<LineEnds> line1;
    std::optional<LineEnds> line2;
    CurveHysteresis result;
    // The curves may be sampled at different positions, so the largest gap can lie at a point of
    // either one. The calls also fill line1 and line2, read below.
    result.hysteresis = std::max(LargestHalfDifference(curve1, curve2, line1),
                                 LargestHalfDifference(curve2, curve1, line2));
    if (line1 && line2) {
        result.lower = (line1->atZero + line2->atZero) / 2.0F;
        result.upper = (line1->atFull + line2->atFull) / 2.0F;
    } else if (line1 || line2) {
        const LineEnds& line = line1 ? *line1 : *line2;
        result.lower = line.atZero;
        result.upper = line.atFull;
    }
    // Values that fall with travel give a higher estimate at 0 % than at 100 %.
    if (result.lower > result.upper) {
        std::swap(result.lower, result.upper);
    }
    return result;
}

}  // namespace kv::appkit
