/*
 * Collects the switches and settings by which this program's curve processing and analyses differ
 * from the shared defaults. GraphModelOptions contains SignatureAnalysisOptions, so the graph and
 * a caller that only analyses follow the same evaluation rules.
 */
#include "diagnostics/Jvp2xrDiagProcessing.h"

#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "helpers/Jvp2xrBound.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace ak = kv::appkit;

ak::AnalysisOptions SignatureAnalysisOptions() {
    // The step evaluation reads the settings file the context names.
    SyncDiagnosticsContext();
    ak::AnalysisOptions options;
    // Takes four floating-point values in this order: step start, step end, T86 and overshoot.
    // %-7.3f fills seven characters from the left, so 1.5 prints as 1.500 and two blanks before
    // the unit; %% prints one percent sign.
    options.stepFormat =
        "Step %0.1f to %0.1f\r\nT86 = %-7.3f sec.\r\nOvershoot = %-7.3f %%\r\n\r\n";
    options.interpolatedStep = true;
    options.stepResponseSetting = true;
    return options;
}

ak::DiagGraphModelOptions GraphModelOptions() {
    ak::DiagGraphModelOptions options;
    options.curves.lenientLoopTurn = true;
    options.curves.estimateSpringAtZero = true;
    options.curves.doublePressureFactors = true;
    options.loopStepByPressureUnit = true;
    // This call also synchronises the diagnostics' context, so building the options changes shared
    // state.
    options.analysis = SignatureAnalysisOptions();
    options.analysisBand = true;
    options.kindsMustAgree = true;
    options.convertedExportInfo = true;
    options.convertCurrentExtendedOnly = true;
    options.cutFilledStrokesOnly = true;
    options.chooserLegend = true;
    return options;
}

bool IsSpringRangeNotAvailable(std::span<const float> result, float supplyPressure) {
    const bool gate = ak::SpringRangeRuleApplies(static_cast<int>(ak::Diagnostics().dgnFileKind),
                                                 Jvp2xr().firmwareNumber);
    return ak::IsSpringRangeNotAvailable(result, supplyPressure, BoundByte("PresUnits"), gate,
                                         ak::DiagSettings(kv::devframework::GetSettingsPath()));
}

}  // namespace kv::jvp2xr
