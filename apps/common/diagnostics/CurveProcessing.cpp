/*
 * Converts pressures, measures curve extents, estimates friction and spring range, and prepares
 * extended signatures for display or analysis. Display preparation runs as a chain: flat points
 * are dropped, the arrays are averaged, then a scan from the curve's end finds how far its
 * starting band reaches, and that length limits where a loop turn may be cut off. Analysis instead
 * keeps the points well inside the travel range. State is held in the arrays passed in, and x is
 * treated as pressure and y as travel in the loop tests.
 */
#include "diagnostics/CurveProcessing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "diagnostics/DiagSettings.h"

namespace kv::appkit {

namespace {

struct PressureFactor {
    int from;
    int to;
    double factor;
};

// Each direction has its own rounded factor, so converting there and back need not restore the
// exact value: 0.06895 x 14.503263 is only about 1.
constexpr std::array kPressureFactors{
    PressureFactor{kUnitsPsi, kUnitsBar, 0.06895},    PressureFactor{kUnitsPsi, kUnitsKpa, 6.895},
    PressureFactor{kUnitsBar, kUnitsPsi, 14.503263},  PressureFactor{kUnitsBar, kUnitsKpa, 100.0},
    PressureFactor{kUnitsKpa, kUnitsPsi, 0.14503263}, PressureFactor{kUnitsKpa, kUnitsBar, 0.01},
};

// The factor of a pair, 1 for equal codes; none for a pair outside the table.
std::optional<double> PressureFactorOf(int from, int to) {
    if (from == to) {
        return 1.0;
    }
    for (const PressureFactor& entry : kPressureFactors) {
        if (entry.from == from && entry.to == to) {
            return entry.factor;
        }
    }
    return std::nullopt;
}

// The two paths round at different moments: the double path rounds once, after multiplying, while
// the other rounds the factor to float first. Results can differ in the last digits.
float Scale(float value, double factor, const CurveOptions& options) {
    if (options.doublePressureFactors) {
        return static_cast<float>(static_cast<double>(value) * factor);
    }
    return value * static_cast<float>(factor);
}

std::size_t CommonLength(const std::vector<float>& a, const std::vector<float>& b) {
    return std::min(a.size(), b.size());
}

void Widen(CurveBounds& bounds, float x, float y) {
    bounds.minX = std::min(bounds.minX, x);
    bounds.maxX = std::max(bounds.maxX, x);
    bounds.minY = std::min(bounds.minY, y);
    bounds.maxY = std::max(bounds.maxY, y);
}

// Neighbours further apart than this count as a move in pressure or travel.
constexpr float kFlatStep = 0.005F;
// Nine pressures per half of a standard signature.
// The moving average's margin as the graph runs it.
constexpr int kSmoothingSpan = 6;

// The threshold band at each end of the travel range.
float BandWidth(float low, float high, const DiagSettings& settings) {
    // A range of 0 to 100 with a percentage of 5 gives a band of 5.
    return static_cast<float>(std::fabs(high - low) * settings.ThresholdPercentage() * 0.01);
}

void AppendInRange(const CurvePair& in, CurvePair& out, float low, float high, float band) {
    const std::size_t n = CommonLength(in.x, in.y);
    for (std::size_t i = 0; i < n; ++i) {
        const float y = in.y[i];
        // The strict comparisons matter when the band is 0: points exactly on a range limit are
        // still dropped. With range 0 to 100 and band 5, travel 5 and 95 stay and 4.9 goes.
        if (low < y && y < high && y - low >= band && high - y >= band) {
            out.x.push_back(in.x[i]);
            out.y.push_back(y);
        }
    }
}

// Copies the points from the last one in the starting band back to index 0, in reverse order. For
// a rising curve with y = 0, 3, 2, 8, 50, low 0 and band 5, the scan stops at index 2 and appends
// 2, 3, 0. The count is thus the stopping index plus 1, which CropExtLoop uses as its limit. Equal
// end values give no direction and append nothing.
void AppendLoopEnd(const CurvePair& in, CurvePair& out, float low, float high, float band) {
    const std::size_t n = CommonLength(in.x, in.y);
    if (n == 0) {
        return;
    }
    const float first = in.y[0];
    const float last = in.y[n - 1];
    if (first == last) {
        return;
    }
    const bool rising = first < last;
    for (std::size_t i = n; i-- > 0;) {
        const bool found = rising ? in.y[i] < low + band : in.y[i] > high - band;
        if (found) {
            for (std::size_t j = i + 1; j-- > 0;) {
                out.x.push_back(in.x[j]);
                out.y.push_back(in.y[j]);
            }
            return;
        }
    }
}

enum class Stroke { First, Second };

// A turn is a point where travel steps back against the curve's overall direction while pressure
// falls (first stroke) or rises (second stroke). It reads x[i - 2], so i must be at least 2. On a
// rising first curve, pressures 10.0, 9.9, 9.8 with travel going from 3.0 to 2.9 make a turn;
// pressures 9.9, 9.9, 9.8 do so only under lenientLoopTurn, because the earlier step is 0.
bool IsLoopTurn(const std::vector<float>& x, const std::vector<float>& y, std::size_t i,
                bool rising, Stroke stroke, const CurveOptions& options) {
    // The scaled threshold serves both the pressure and the travel test; a scale of 0.06895 makes
    // it 0.00034475.
    const float e = kFlatStep * options.loopStepScale;
    const float step = x[i - 1] - x[i];        // pressure change into point i, reversed
    const float before = x[i - 2] - x[i - 1];  // the same one point earlier
    bool pressure = false;
    if (stroke == Stroke::First) {
        pressure = step > e && (options.lenientLoopTurn ? before >= 0.0F : before > e);
    } else if (options.lenientLoopTurn) {
        pressure = -step > e && before <= 0.0F;
    } else {
        pressure = step < -e && before < -e;
    }
    const float travel = y[i - 1] - y[i];
    return pressure && (rising ? travel > e : travel < -e);
}

void CropLoopStart(std::vector<float>& x, std::vector<float>& y, std::size_t limit, Stroke stroke,
                   const CurveOptions& options) {
    const std::size_t n = CommonLength(x, y);
    if (n < 3) {
        return;  // the scan stops above index 1, so shorter curves have no turn
    }
    const bool rising = y[0] < y[n - 1];
    // Scanning from the end makes the last turn below the limit win. Reaching index 1 means none
    // was found and the curve stays whole; otherwise point i becomes the new first point.
    std::size_t i = n - 1;
    while (i > 1 && !(i < limit && IsLoopTurn(x, y, i, rising, stroke, options))) {
        --i;
    }
    if (i == 1) {
        return;
    }
    const auto cut = static_cast<std::ptrdiff_t>(i);
    x.erase(x.begin(), x.begin() + cut);
    y.erase(y.begin(), y.begin() + cut);
}

}  // namespace

float ConvertPressure(float value, int fromUnits, int toUnits, const CurveOptions& options) {
    const std::optional<double> factor = PressureFactorOf(fromUnits, toUnits);
    return factor ? Scale(value, *factor, options) : 0.0F;
}

void ConvertPressureArrays(std::vector<float>& a, std::vector<float>& b, int fromUnits, int toUnits,
                           const CurveOptions& options) {
    // The factor is looked up once before any value changes, so either both arrays are converted
    // or neither is.
    const std::optional<double> factor = PressureFactorOf(fromUnits, toUnits);
    if (!factor) {
        return;
    }
    for (std::vector<float>* values : {&a, &b}) {
        for (float& value : *values) {
            value = Scale(value, *factor, options);
        }
    }
}

CurveBounds CurveExtent(const DiagCurveSet& curves) {
    const std::size_t first = CommonLength(curves.A1, curves.A2);
    if (first == 0) {
        return {};
    }
    // Starting from a real point rather than from 0 keeps 0 out of the extent when no curve value
    // reaches it.
    CurveBounds bounds{curves.A1[0], curves.A1[0], curves.A2[0], curves.A2[0]};
    for (std::size_t k = 0; k < first; ++k) {
        Widen(bounds, curves.A1[k], curves.A2[k]);
    }
    const std::size_t second = CommonLength(curves.A3, curves.A4);
    for (std::size_t k = 0; k < second; ++k) {
        Widen(bounds, curves.A3[k], curves.A4[k]);
    }
    return bounds;
}

void EstimateFrictionAndSpringRange(std::span<const float> firstHalf,
                                    std::span<const float> secondHalf, float& friction,
                                    float& lower, float& upper, const CurveOptions& options) {
    if (firstHalf.size() < kStandardPoints || secondHalf.size() < kStandardPoints) {
        return;
    }
    float largest = 0.0F;
    for (std::size_t i = 0; i < kStandardPoints; ++i) {
        largest = std::max(largest, std::fabs(firstHalf[i] - secondHalf[i]));
    }
    // Values are paired by index, so both halves must list the same travel points in the same
    // order. Friction is written even when the caller's spring range is kept below.
    friction = largest * 0.5F;
    const bool estimate = options.estimateSpringAtZero ? lower <= 0.0F : lower < 0.0F;
    if (!estimate) {
        return;
    }
    // Each spring end is the mean of the two halves at one outer point, widened by a tenth of the
    // distance between them. Means of 4 and 12 give a margin of 0.8, so 3.2 and 12.8; sorting them
    // first makes the order of the halves' values irrelevant.
    const float a = (firstHalf[0] + secondHalf[0]) * 0.5F;
    const float b = (firstHalf[kStandardPoints - 1] + secondHalf[kStandardPoints - 1]) * 0.5F;
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    const float margin = (hi - lo) * 0.1F;
    lower = lo - margin;
    upper = hi + margin;
}

void RemoveFlatPoints(std::vector<float>& x, std::vector<float>& y) {
    const std::size_t n = CommonLength(x, y);
    if (n == 0) {
        x.clear();
        y.clear();
        return;
    }
    // Each point is compared with its input neighbour, not with the last point kept.
    const std::vector<float> input(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    // The first point always stays. Because neighbours in the input are compared, a slow drift
    // such as 1.000, 1.004, 1.008 loses both later points. Writing y in place works since kept
    // never exceeds j, so y[j] is still unchanged when read.
    std::size_t kept = 1;
    for (std::size_t j = 1; j < n; ++j) {
        if (input[j] > input[j - 1] + kFlatStep || input[j] < input[j - 1] - kFlatStep) {
            x[kept] = input[j];
            y[kept] = y[j];
            ++kept;
        }
    }
    x.resize(kept);
    y.resize(kept);
}

void MovingAverage(std::vector<float>& values, int window, int span) {
    const auto n = static_cast<long>(values.size());
    const long half = span / 2;
    // Places the window inside the span. With span 6, window 3 gives offset 2 and averages i - 1
    // to i + 1; window 4 gives offset 1 and covers i - 2 to i + 1.
    const long offset = (span - window + 1) / 2;
    // Window 8 with span 6 still gets offset 0, because integer division drops the fraction, and
    // is refused by the upper-end test. The last test requires at least one value between the
    // margins, so 7 values for span 6.
    if (window < 1 || offset < 0 || offset + window - 1 > 2 * half || half >= n - half) {
        return;
    }
    // Averages must read the unsmoothed values; without the copy, earlier results would feed into
    // later ones.
    const std::vector<float> input = values;
    for (long i = half; i < n - half; ++i) {
        long double sum = 0.0L;
        for (long k = 0; k < window; ++k) {
            sum += input[static_cast<std::size_t>(i - half + offset + k)];
        }
        values[static_cast<std::size_t>(i)] = static_cast<float>(sum / window);
    }
}

void ProcessSignature(const CurvePair& in1, CurvePair& out1, const CurvePair& in2, CurvePair& out2,
                      int firmwareVersion, float low, float high, const DiagSettings& settings) {
    if (firmwareVersion < kExtSignatureFirmware) {
        const CurvePair first = in1;  // the outputs may be the inputs
        const CurvePair second = in2;
        out1 = first;
        out2 = second;
        return;
    }
    SelectAnalysisBand(in1, out1, in2, out2, low, high, settings);
}

void SelectAnalysisBand(const CurvePair& in1, CurvePair& out1, const CurvePair& in2,
                        CurvePair& out2, float low, float high, const DiagSettings& settings) {
    // Both inputs are copied before either output is emptied, since an output may be the same
    // object as an input.
    const CurvePair first = in1;
    const CurvePair second = in2;
    const float band = BandWidth(low, high, settings);
    out1 = {};
    out2 = {};
    AppendInRange(first, out1, low, high, band);
    AppendInRange(second, out2, low, high, band);
}

void ProcessSignature2(const CurvePair& in1, CurvePair& out1, const CurvePair& in2, CurvePair& out2,
                       int firmwareVersion, float low, float high, const DiagSettings& settings) {
    const CurvePair first = in1;
    const CurvePair second = in2;
    out1 = {};
    out2 = {};
    // Unlike ProcessSignature, older firmware gets empty outputs here. CropExtLoop then passes a
    // limit of 0 and nothing is cropped.
    if (firmwareVersion < kExtSignatureFirmware) {
        return;
    }
    const float band = BandWidth(low, high, settings);
    AppendLoopEnd(first, out1, low, high, band);
    AppendLoopEnd(second, out2, low, high, band);
}

void CropLoopStart1(std::vector<float>& x, std::vector<float>& y, std::size_t limit,
                    const CurveOptions& options) {
    CropLoopStart(x, y, limit, Stroke::First, options);
}

void CropLoopStart2(std::vector<float>& x, std::vector<float>& y, std::size_t limit,
                    const CurveOptions& options) {
    CropLoopStart(x, y, limit, Stroke::Second, options);
}

void CropExtLoop(DiagCurveSet& curves, int firmwareVersion, float low, float high,
                 const DiagSettings& settings, const CurveOptions& options) {
    if (!settings.CropExtLoop()) {
        return;
    }
    CurvePair scan1;
    CurvePair scan2;
    // Only the lengths of the scans are used. A scan of 3 points gives limit 3, so the turn can
    // lie at index 2 at most, within the starting band's reach.
    ProcessSignature2({curves.A1, curves.A2}, scan1, {curves.A3, curves.A4}, scan2, firmwareVersion,
                      low, high, settings);
    CropLoopStart1(curves.A1, curves.A2, scan1.x.size(), options);
    CropLoopStart2(curves.A3, curves.A4, scan2.x.size(), options);
}

void SmoothExtendedSignature(DiagCurveSet& plot, const SlotRecordInfo& slot,
                             const DiagSettings& settings, const CurveOptions& options) {
    if (!settings.Smooth()) {
        return;
    }
    const int window = settings.AveragingSize();
    if (slot.firmwareVersion < kExtSignatureFirmware) {
        return;
    }
    // Flat points go first because this also cuts x and y to one length. The averaging below
    // treats each array alone, and equal lengths make it cover the same indexes, so the pairs
    // still match. Cropping comes last and looks for turns in the averaged values.
    RemoveFlatPoints(plot.A1, plot.A2);
    RemoveFlatPoints(plot.A3, plot.A4);
    for (std::vector<float>* values : {&plot.A1, &plot.A2, &plot.A3, &plot.A4}) {
        MovingAverage(*values, window, kSmoothingSpan);
    }
    CropExtLoop(plot, slot.firmwareVersion, slot.rangeLow, slot.rangeHigh, settings, options);
}

float LoopStepScale(int pressureUnits) {
    constexpr float kBarPerPsi = 0.06895F;
    constexpr float kKpaPerPsi = 6.895F;
    return pressureUnits == kUnitsBar ? kBarPerPsi : pressureUnits == kUnitsKpa ? kKpaPerPsi : 1.0F;
}

bool SpringRangeRuleApplies(int deviceGeneration, int firmwareNumber) {
    constexpr int kNewestGeneration = 4;
    // Either condition is enough, so a generation 4 device passes whatever its firmware number.
    return deviceGeneration >= kNewestGeneration || firmwareNumber >= kExtSignatureFirmware;
}

float MinSpringRange(int pressureUnits) {
    constexpr float kMinSpringRangePsi = 5.0F;
    // The limits match the conversion table: 5 x 0.06895 = 0.34475 and 5 x 6.895 = 34.475.
    constexpr float kMinSpringRangeBar = 0.34475F;
    constexpr float kMinSpringRangeKpa = 34.475F;
    return pressureUnits == kUnitsBar   ? kMinSpringRangeBar
           : pressureUnits == kUnitsKpa ? kMinSpringRangeKpa
                                        : kMinSpringRangePsi;
}

bool SpringRangeNotAvailable(float lower, float upper, float supply, float minRange) {
    constexpr float kSupplyKnown = 0.01F;
    // A supply of 0.01 or less counts as unknown and skips the upper-end test. With a minimum of
    // 5, a range of 3 to 15 is available at supply 20 but not at supply 12.
    return std::fabs(upper - lower) < minRange || (supply > kSupplyKnown && upper > supply) ||
           lower < 0.0F;
}

bool IsSpringRangeNotAvailable(std::span<const float> result, float supplyPressure,
                               int pressureUnits, bool gateOpen, const DiagSettings& settings) {
    constexpr std::size_t kSpringEnds = 2;
    // False means the values may be shown, so a result too short to hold both ends is not reported
    // as unavailable.
    if (result.size() < kSpringEnds || !gateOpen || !settings.DisplaySigDataNAResult()) {
        return false;
    }
    // The result holds the upper end first, while the rule takes the lower end first, hence the
    // swapped indexes.
    return SpringRangeNotAvailable(result[1], result[0], supplyPressure,
                                   MinSpringRange(pressureUnits));
}

}  // namespace kv::appkit
