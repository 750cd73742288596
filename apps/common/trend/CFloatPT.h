#pragma once
// One sample of a trend channel: time in seconds, value in the channel's display unit, and a gap
// mark (nonzero: the line breaks before this point). A channel's points are a std::vector of
// values, so moving the vector hands the points over whole. Trend files store a point as three
// 4-byte little-endian words x, y, gap (TrendArchive).

#include <cstdint>

class CFloatPT {
public:
    CFloatPT() = default;
    CFloatPT(float x, float y, std::int32_t gap) : x(x), y(y), gap(gap) {}

    float x = 0.0f;
    float y = 0.0f;
    std::int32_t gap = 0;

    friend bool operator==(const CFloatPT&, const CFloatPT&) = default;
};
