/*
 * Maps a fraction through a curve of (x, y) points and turns a current signal into a setpoint
 * percentage. Both curve functions work alike: inputs that need no mapping return at once, the
 * code's magnitude picks a table, a negative code swaps its axes, and Interpolate walks it. They
 * differ in scale, 16384 for the fixed-point tables and 256 for the byte tables, and the
 * CurveScale passed along must match the table. An empty table means that no curve applies, and
 * the input is returned as it came.
 */
#include "positioner/Characterization.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

namespace kv::appkit {

namespace {

struct CurvePoint {
    int x;
    int y;
};

constexpr int kBuiltInPoints = 16;
using BuiltInCurve = std::array<CurvePoint, kBuiltInPoints>;

constexpr BuiltInCurve kCurve1 = {{{2300, 346}, {4200, 786}, {5800, 1318}, {7150, 1928},
                                   {8350, 2633}, {9400, 3411}, {10360, 4288}, {11250, 5273},
                                   {12050, 6328}, {12800, 7489}, {13470, 8691}, {14120, 10028},
                                   {14720, 11433}, {15270, 12885}, {15800, 14449},
                                   {16384, 16384}}};
constexpr BuiltInCurve kCurve2 = {{{2700, 303}, {4750, 705}, {6400, 1207}, {7770, 1803},
                                   {8950, 2400}, {10000, 3306}, {10950, 4233}, {11770, 5221},
                                   {12530, 6327}, {13220, 7520}, {13860, 8817}, {14450, 10201},
                                   {15000, 11679}, {15520, 13268}, {16000, 14919},
                                   {16384, 16384}}};
constexpr BuiltInCurve kCurve3 = {{{384, 1465}, {864, 3116}, {1384, 4705}, {1934, 6183},
                                   {2524, 7567}, {3164, 8864}, {3854, 10057}, {4614, 11163},
                                   {5434, 12151}, {6384, 13078}, {7434, 13885}, {8614, 14581},
                                   {9984, 15177}, {11634, 15679}, {13684, 16081},
                                   {16384, 16384}}};
constexpr BuiltInCurve kCurve5 = {{{2458, 983}, {4915, 1966}, {7117, 2949}, {8724, 3932},
                                   {9981, 4915}, {11012, 5898}, {11869, 6881}, {12593, 7864},
                                   {13206, 8847}, {13718, 9830}, {14156, 10813}, {14944, 12780},
                                   {15335, 13763}, {15729, 14746}, {16122, 15729},
                                   {16384, 16384}}};

constexpr int kCustomCode = 4;
constexpr std::uint8_t kCustomEnd = 255;
constexpr int kByteScale = 256;

// The scale of a curve family: full scale and the x of the end point.
struct CurveScale {
    int fullScale;
    int endX;
};
// In the byte scale the end point's x, 255, lies one short of full scale, 256; in the fixed-point
// scale the two are equal.
constexpr CurveScale kFixedPointScale{kCurveFullScale, kCurveFullScale};
constexpr CurveScale kByteCurveScale{kByteScale, kCustomEnd};

bool HasCustomEnd(const CustomCurve& custom) {
    // Steps by two because only the x bytes mark the end; a y of 255 does not count.
    for (int i = 0; i < kCustomCurveBytes; i += 2) {
        if (custom[i] == kCustomEnd) {
            return true;
        }
    }
    return false;
}

// Each byte step is 64 units: 128 gives 8192 and 254 gives 16256. 255 would give 16320, so it is
// lifted to the full 16384.
int CustomByteToScale(std::uint8_t b) {
    return b == kCustomEnd ? kCurveFullScale : b * (kCurveFullScale / 256);
}

// The working table of a code's magnitude; empty when the code selects no curve.
std::vector<CurvePoint> SelectCurve(int magnitude, const CustomCurve& custom) {
    const BuiltInCurve* builtIn = nullptr;
    switch (magnitude) {
    case 1: builtIn = &kCurve1; break;
    case 2: builtIn = &kCurve2; break;
    case 3: builtIn = &kCurve3; break;
    case 5: builtIn = &kCurve5; break;
    case kCustomCode: {
        if (!HasCustomEnd(custom)) {
            return {};
        }
        std::vector<CurvePoint> table;
        // Pairs behind the end pair are copied too. They do no harm, as Interpolate and
        // InvertCurve both stop at the end x.
        for (int i = 0; i < kCustomCurveBytes; i += 2) {
            table.push_back({CustomByteToScale(custom[i]), CustomByteToScale(custom[i + 1])});
        }
        return table;
    }
    default: return {};
    }
    return {builtIn->begin(), builtIn->end()};
}

// The byte pairs of a curve as points, up to and with the end pair; empty without one.
std::vector<CurvePoint> BytePoints(std::span<const std::uint8_t> bytes) {
    std::vector<CurvePoint> table;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        table.push_back({bytes[i], bytes[i + 1]});
        if (bytes[i] == kCustomEnd) {
            return table;
        }
    }
    return {};
}

// The inverse curve: x and y swapped up to the end point, which stays (end, end).
std::vector<CurvePoint> InvertCurve(std::span<const CurvePoint> table, int endX) {
    std::vector<CurvePoint> inverse;
    for (const CurvePoint& p : table) {
        if (p.x == endX) {
            break;
        }
        inverse.push_back({p.y, p.x});
    }
    inverse.push_back({endX, endX});
    return inverse;
}

// Worked on curve 1: x = 0.2 gives t = 3276.8, between (2300, 346) and (4200, 786). The result is
// 440 * 976.8 / 1900 + 346 = 572.2, or about 0.035 of full scale. The table must not be empty,
// since its first point is read at once.
float Interpolate(float x, std::span<const CurvePoint> table, CurveScale scale) {
    const float t = x * static_cast<float>(scale.fullScale);
    const CurvePoint first = table.front();
    if (t <= static_cast<float>(first.x) || table.size() == 1) {
        // The straight line through the origin and the first point; a first point at x 0
        // cannot be reached here, since x is above 0. A list that is only its end pair (255
        // of 256 short of full scale) has no second point to walk to.
        return x * static_cast<float>(first.y) / static_cast<float>(first.x);
    }
    std::size_t k = 1;
    // Stops at the first point not left of t, at the end point or at the last entry. In byte
    // tables t can pass the end: x = 0.998 gives 255.5, and the last segment is then extended
    // beyond 255.
    while (k < table.size() - 1 && static_cast<float>(table[k].x) < t &&
           table[k].x != scale.endX) {
        ++k;
    }
    const CurvePoint prev = table[k - 1];
    const CurvePoint next = table[k];
    // Two points with the same x would divide by zero below; the earlier one's y is taken.
    if (next.x == prev.x) {
        return static_cast<float>(prev.y) / static_cast<float>(scale.fullScale);
    }
    const float dy = static_cast<float>(next.y - prev.y);
    const float dx = static_cast<float>(next.x - prev.x);
    return (dy * (t - static_cast<float>(prev.x)) / dx + static_cast<float>(prev.y)) /
           static_cast<float>(scale.fullScale);
}

bool PassesUnchanged(float x, std::int8_t code) {
    // Written as a negated comparison so that a NaN, which compares false, also counts as
    // unchanged and never reaches a table.
    return !(x > 0.0F) || x >= 1.0F || code == 0;
}

int Magnitude(std::int8_t code) {
    // Widened to int before negation, as 128, the magnitude of -128, does not fit in the code's
    // own type.
    return code < 0 ? -static_cast<int>(code) : code;
}

// Through the table, or its inverse for a negative code; not a number gives 0.
float MapThrough(float x, std::int8_t code, std::vector<CurvePoint> table, CurveScale scale) {
    if (code < 0) {
        table = InvertCurve(table, scale.endX);
    }
    const float y = Interpolate(x, table, scale);
    // Extending the last segment can lead past full scale, so the result is cut to 0..1. NaN is
    // tested first because clamp would let it through.
    return std::isnan(y) ? 0.0F : std::clamp(y, 0.0F, 1.0F);
}

} // namespace

float ApplyCharacterization(float x, std::int8_t code, const CustomCurve& custom) {
    if (PassesUnchanged(x, code)) {
        return x;
    }
    std::vector<CurvePoint> table = SelectCurve(Magnitude(code), custom);
    if (table.empty()) {
        return x;
    }
    return MapThrough(x, code, std::move(table), kFixedPointScale);
}

float ApplyByteCharacterization(float x, std::int8_t code, std::span<const ByteCurve> builtIn,
                                const CustomCurve& custom) {
    if (PassesUnchanged(x, code)) {
        return x;
    }
    const int magnitude = Magnitude(code);
    std::vector<CurvePoint> table;
    // Tested before the built-in range, so code 4 means the custom curve even when four or more
    // built-in curves are given.
    if (magnitude == kCustomCode) {
        table = BytePoints(custom);
    } else if (magnitude >= 1 && magnitude <= static_cast<int>(builtIn.size())) {
        // Codes count from 1 and the span from 0: code 1 reads builtIn[0].
        table = BytePoints(builtIn[static_cast<std::size_t>(magnitude - 1)]);
    }
    if (table.empty()) {
        return x;
    }
    return MapThrough(x, code, std::move(table), kByteCurveScale);
}

// With 4 to 20 mA, 8 mA gives 4 / 16 = 0.25. An air action of 0 makes that 0.75 before the curve
// is applied, so the curve sees the inverted fraction.
float SignalToSetpointPercent(float signalMa, const SignalScaling& scaling) {
    const float span = scaling.highSignal - scaling.lowSignal;
    if (span == 0.0F) {
        return 0.0F;
    }
    float f = (signalMa - scaling.lowSignal) / span;
    if (scaling.airAction == 0) {
        f = 1.0F - f;
    }
    const float percent = ApplyCharacterization(f, scaling.characterization, scaling.custom) * 100.0F;
    // Signals outside the span skip the curve and can leave 0..100: 2 mA gives -12.5 %, while 40
    // mA gives 225 % and is cut to 200 %.
    return std::clamp(percent, -200.0F, 200.0F);
}

} // namespace kv::appkit
