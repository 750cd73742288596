/*
 * Keeps one state object at namespace scope that the functions here fill, read and reset in place.
 * Callers get references, so a change made through one is seen through the others.
 */
#include "diagnostics/DiagnosticsState.h"

#include "settings/ProductSettings.h"

namespace kv::appkit {

namespace {
DiagnosticsState g_diagnostics;
}  // namespace

DiagnosticsState& Diagnostics() {
    return g_diagnostics;
}

void SyncDiagnosticsContext(const ProgramDiagnosticsState& program) {
    DiagnosticsContext& context = g_diagnostics.context;
    context.offline = program.offline;
    context.userLevel = program.userLevel;
    context.firmwareVersion = program.firmwareVersion;
    context.settingsPath = kv::devframework::GetSettingsPath();
    context.appTitle = program.appTitle;
    context.springRangeScale = program.springRangeScale;
    context.springRangeOffset = program.springRangeOffset;
    context.boundTag = program.boundTag;
    // An empty optional cannot clear a signature stored earlier; passing a default
    // OfflineSignature does.
    if (program.offlineSignature) {
        context.offlineSignature = *program.offlineSignature;
    }
    if (program.offlineBaselineSignature) {
        context.offlineBaselineSignature = *program.offlineBaselineSignature;
    }
}

const DiagCurveSet& SlotCurves(int slot) {
    switch (slot) {
        case 1:
            return g_diagnostics.diagSaveCurves;
        case 2:
            return g_diagnostics.diagCompareCurves;
        // Slot 0 and unknown numbers, negative ones too, give the current result.
        default:
            return g_diagnostics.diagCurves;
    }
}

void ResetDiagnostics() {
    // Assigned in place, so references handed out earlier stay valid and now read default values.
    g_diagnostics = DiagnosticsState{};
}

}  // namespace kv::appkit
