#pragma once
// The numeric routines behind the diagnostic graph and the curve export: pressure conversion,
// the extent of a curve set, the friction and spring-range estimate of a standard signature,
// and the preparation of an extended signature for display (flat points, moving average, loop
// cropping) and for analysis (cropping to the travel range). Pure functions over plain values;
// the extended-signature operations read the [JVP2XR] settings each time they run.
//
// Two arrays read together (x and y of a curve) are used over their common length.

#include <cstddef>
#include <span>
#include <vector>

#include "diagnostics/DiagCurveSet.h"

namespace kv::appkit {

class DiagSettings;

// HART pressure units codes the conversions know.
constexpr int kUnitsPsi = 6;
constexpr int kUnitsBar = 7;
constexpr int kUnitsKpa = 12;

// Where the later graphs' processing differs; the defaults are this graph's.
struct CurveOptions {
    // The loop turn thresholds are 0.005 x this scale (the later graphs scale them by the
    // pressure unit: 1 psi, 0.06895 bar, 6.895 kPa).
    float loopStepScale = 1.0F;
    // The later graphs' turn test: the pressure step before the turn only has to point the
    // same way (not exceed the threshold), and the second curve's step is tested rising.
    bool lenientLoopTurn = false;
    // The spring range is estimated when the lower value passed in is below 0; the later graphs
    // also estimate it when it is 0.
    bool estimateSpringAtZero = false;
    // The later graphs convert with double-precision factors.
    bool doublePressureFactors = false;
};

// One curve: x and y values.
struct CurvePair {
    std::vector<float> x;
    std::vector<float> y;
};

// Extent of a curve set over both curves; all 0 when the first curve has no point.
struct CurveBounds {
    float minX = 0.0F;
    float maxX = 0.0F;
    float minY = 0.0F;
    float maxY = 0.0F;
};

// What the display preparation needs of a graph slot.
struct SlotRecordInfo {
    int firmwareVersion = 0;
    float rangeLow = 0.0F;
    float rangeHigh = 0.0F;
};

// The value converted between psi, bar and kPa; 0 for any other pair of codes.
float ConvertPressure(float value, int fromUnits, int toUnits, const CurveOptions& options = {});
// Converts both arrays in place; any pair outside the table changes nothing.
void ConvertPressureArrays(std::vector<float>& a, std::vector<float>& b, int fromUnits, int toUnits,
                           const CurveOptions& options = {});

CurveBounds CurveExtent(const DiagCurveSet& curves);

// Friction from the nine pressures of each half of a standard signature, and the spring range
// estimated from them when `lower` passed in asks for it. Fewer than nine values in either
// half leave all three values as passed in.
void EstimateFrictionAndSpringRange(std::span<const float> firstHalf,
                                    std::span<const float> secondHalf, float& friction,
                                    float& lower, float& upper, const CurveOptions& options = {});

// Drops the points whose x differs by no more than 0.005 from the x before them in the input.
void RemoveFlatPoints(std::vector<float>& x, std::vector<float>& y);

// Moving average of `window` values inside a margin of span / 2 values at each end, which
// stay as they are.
void MovingAverage(std::vector<float>& values, int window, int span);

// The points of both curves that lie inside the travel range less the threshold band.
// Firmware below 30105: the outputs are copies of the inputs.
void ProcessSignature(const CurvePair& in1, CurvePair& out1, const CurvePair& in2, CurvePair& out2,
                      int firmwareVersion, float low, float high, const DiagSettings& settings);
// The points of both curves inside the travel range less the threshold band, whatever the
// firmware (the later graphs' analysis band): a point stays when low < y < high, y - low >= w and
// high - y >= w, with w = |high - low| x ThresholdPercentage x 0.01 in single precision. The
// outputs are emptied first; the inputs may be the outputs.
void SelectAnalysisBand(const CurvePair& in1, CurvePair& out1, const CurvePair& in2,
                        CurvePair& out2, float low, float high, const DiagSettings& settings);
// The loop-end scan: per curve, the points from the last one inside the band at the curve's
// starting end down to the first. Firmware below 30105: the outputs stay empty.
void ProcessSignature2(const CurvePair& in1, CurvePair& out1, const CurvePair& in2, CurvePair& out2,
                       int firmwareVersion, float low, float high, const DiagSettings& settings);

// Drop the points before the loop turn of the first and of the second curve; a turn is taken
// only at an index below `limit`, never at 0 or 1.
void CropLoopStart1(std::vector<float>& x, std::vector<float>& y, std::size_t limit,
                    const CurveOptions& options = {});
void CropLoopStart2(std::vector<float>& x, std::vector<float>& y, std::size_t limit,
                    const CurveOptions& options = {});

void CropExtLoop(DiagCurveSet& curves, int firmwareVersion, float low, float high,
                 const DiagSettings& settings, const CurveOptions& options = {});

// The later graphs' scale of the loop-turn threshold by the current pressure unit: 1 for psi and
// any other code, 0.06895 for bar, 6.895 for kPa.
float LoopStepScale(int pressureUnits);

// The display preparation of an extended signature in a graph slot's display copy.
void SmoothExtendedSignature(DiagCurveSet& plot, const SlotRecordInfo& slot,
                             const DiagSettings& settings, const CurveOptions& options = {});

// The narrowest plausible spring range: 5 psi in the display unit (0.34475 bar, 34.475 kPa; 5
// for any other code).
float MinSpringRange(int pressureUnits);
// Spring-range based values are not shown when the range is implausible: narrower than
// `minRange`, an upper end above a known supply pressure (above 0.01), or a negative lower end.
bool SpringRangeNotAvailable(float lower, float upper, float supply, float minRange = 5.0F);

// The later programs' gate of the not-available rule: a device of generation 4 or more (the
// data-file kind), or firmware 30105 or more.
bool SpringRangeRuleApplies(int deviceGeneration, int firmwareNumber);

// Whether a signature result's spring range is shown as not available: the result's first two
// values are the upper and lower spring ends. `gateOpen` says whether the device's generation
// or firmware has the rule.
bool IsSpringRangeNotAvailable(std::span<const float> result, float supplyPressure,
                               int pressureUnits, bool gateOpen, const DiagSettings& settings);

}  // namespace kv::appkit
