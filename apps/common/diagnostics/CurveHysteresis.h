#pragma once
// The hysteresis of a valve signature (half the largest value difference between its opening
// and closing curve at equal travel) and the estimates of its values at 0 % and 100 % travel
// (the spring range). Pure; used by the curve export.

#include <vector>

namespace kv::appkit {

struct CurveHysteresis {
    float hysteresis = 0.0F;
    float lower = 0.0F;
    float upper = 0.0F;
};

// `count1` and `count2` are the curves' point counts, each cut to its shorter array. A curve
// whose positions run downwards is reversed in place (both of its arrays).
CurveHysteresis ComputeCurveHysteresis(std::vector<float>& values1, std::vector<float>& positions1,
                                       std::vector<float>& values2, std::vector<float>& positions2,
                                       int count1, int count2);

}  // namespace kv::appkit
