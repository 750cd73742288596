#pragma once
// Orlent JVP II XR's differences in the shared curve processing, analyses and export of the
// Diagnostic Graph: the loop cut scaled by the pressure unit, the analysis band of extended
// signatures, the interpolated step evaluation with the StepResponseTime setting, no result for
// curves of differing kinds, and the export's converted information columns. UI thread only.

#include <span>

#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/DiagGraphModel.h"

namespace kv::jvp2xr {

// The program's step, ramp and signature evaluation.
kv::appkit::AnalysisOptions SignatureAnalysisOptions();

// The graph model's options of this program (set before the model's Initialise).
kv::appkit::DiagGraphModelOptions GraphModelOptions();

// Whether a signature result (upper and lower spring range first) shows its spring range as not
// available: the rule of the DisplaySigDataNAResult setting in the current pressure unit
// (PresUnits), for a device of generation 4 (the data file's kind) or of firmware 30105 or later;
// `supplyPressure` in the current unit.
bool IsSpringRangeNotAvailable(std::span<const float> result, float supplyPressure);

}  // namespace kv::jvp2xr
