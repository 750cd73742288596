#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit {

namespace {
DiagnosticsState g_diagnostics;
}  // namespace

DiagnosticsState& Diagnostics() {
    return g_diagnostics;
}

const DiagCurveSet& SlotCurves(int slot) {
    switch (slot) {
        case 1:
            return g_diagnostics.diagSaveCurves;
        case 2:
            return g_diagnostics.diagCompareCurves;
        default:
            return g_diagnostics.diagCurves;
    }
}

void ResetDiagnostics() {
    g_diagnostics = DiagnosticsState{};
}

}  // namespace kv::appkit
