#pragma once
// The figures of merit of one diagnostic result: T86 and overshoot of every step of a step
// test; hysteresis with dead band and linearity of a ramp test; spring range and friction of a
// standard or extended actuator signature. Works on its own copy of the four arrays (taken from
// the current result at construction; a caller may replace them). UI thread (a fit without
// points tells the user).

#include <cstddef>
#include <string>
#include <vector>

#include "diagnostics/DiagCurveSet.h"

namespace kv::appkit {

class CLinearFit;

// Where the later graphs' analyses differ; the defaults are this graph's.
struct AnalysisOptions {
    // Result text of one step; the later graphs write "%-7.3f" figures.
    const char* stepFormat =
        "Step %0.1f to %0.1f\r\nT86 = %0.1f sec.\r\nOvershoot = %0.1f %%\r\n\r\n";
    // The step's span and threshold rounded to floats before they are compared and used.
    bool floatStepThreshold = false;
    // The hysteresis sum kept in a float.
    bool floatHysteresisSum = false;
    // The output array is appended to instead of emptied first.
    bool appendResults = false;
    // The later programs' step evaluation: the crossing time interpolated between the crossing
    // sample and the one before it, and only the command's whole steps walked.
    bool interpolatedStep = false;
    // [JVP2XR] StepResponseTime read at every step evaluation: 63 measures the 63 % point and
    // writes step63Format; any other value the 86 % point.
    bool stepResponseSetting = false;
    const char* step63Format =
        "Step %0.1f to %0.1f\r\nT63 = %-7.3f sec.\r\nOvershoot = %-7.3f %%\r\n\r\n";
};

class CSignatureAnalysis {
public:
    static constexpr int kDone = 0;
    static constexpr int kNotAnalysed = 1;

    // Copies the arrays of the current result (Diagnostics().diagCurves).
    explicit CSignatureAnalysis(int kind, AnalysisOptions options = {});
    virtual ~CSignatureAnalysis() = default;

    void SetCurves(const DiagCurveSet& curves) { m_curves = curves; }
    const DiagCurveSet& Curves() const { return m_curves; }
    void SetRange(float low, float high);

    // 0 when the analysis ran; 1 when the data do not fit the kind or the kind is not 1, 2, 3
    // or 6 (the output then stays empty). `low` and `high` are used by the signatures.
    int Analyze(std::vector<float>& output, float low, float high);

    // The step and ramp tests' text; empty after the other kinds.
    const std::string& ResultText() const { return m_resultText; }

private:
    int AnalyzeStepResponse(std::vector<float>& output);
    // The later programs' step evaluation (interpolatedStep).
    int AnalyzeStep(std::vector<float>& output);
    void AnalyzeOneStep(std::size_t step, std::size_t samplesPerStep, bool at63,
                        std::vector<float>& output);
    int AnalyzeRamp(std::vector<float>& output);
    int AnalyzeSignature(std::vector<float>& output, float low, float high);
    int AnalyzeExtendedSignature(std::vector<float>& output, float low, float high);
    void ComputeLinearity(bool rising, float& maximum, float& minimum, float& average) const;
    static void ComputeFrictionAndSpringRange(const CLinearFit& first, const CLinearFit& second,
                                              float low, float high, std::vector<float>& output);

    std::string m_resultText;
    DiagCurveSet m_curves;
    int m_kind;
    float m_rangeLow = 0.0F;
    float m_rangeHigh = 0.0F;
    AnalysisOptions m_options;
};

}  // namespace kv::appkit
