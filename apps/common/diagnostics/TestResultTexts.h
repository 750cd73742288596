#pragma once
// The "Test Result" lines of the diagnostic report, per graph slot: the signature lines of the
// Diagnostic Information table when a slot holds a signature's record values, otherwise the
// lines of the slots' analyses (steps, hysteresis and linearity, spring range and friction).
// UI thread only (reads the graph model and the settings).

#include "report/CDiagReportWriter.h"

namespace kv::appkit {

class DiagGraphModel;

// Which signature slots take friction and spring range estimated from their curves' pressures
// in place of the values they carry.
enum class SigEstimateRule {
    // Slot 0 only in the automatic report and only when it carries no friction; a comparison
    // slot when it carries no friction. An estimated slot keeps its response times.
    WithoutFriction,
    // Slot 0 when the application is offline or the graph is in report mode; a comparison slot
    // always. An estimated slot has no response times.
    OfflineOrReport,
};

struct TestResultTextOptions {
    int pressureUnits = 0;    // the application's pressure unit code (PresUnits)
    bool autoReport = false;  // the graph runs its report by itself
    // The settings StepResponseTime and DisplaySigDataNAResult apply; a program without them
    // writes T86 lines and shows every spring range.
    bool programSettings = true;
    // A spring range of no width: the text in place of the friction percentage.
    const char* noPercentLine = "N/A";
    // An extended signature counts as a signature: its lines are the signature lines with its
    // speed, no response times, and friction and spring range from its curves' hysteresis (else
    // it adds no lines beside signatures, and the analysis' spring range and friction lines
    // alone).
    bool extendedSignatureLines = false;
    // Only signatures (and extended signatures with extendedSignatureLines) give lines: a
    // program whose report analyses no steps or positioner signatures.
    bool signatureLinesOnly = false;
    SigEstimateRule estimateRule = SigEstimateRule::WithoutFriction;
};

// Empties the three lists, then fills them from the model's slots. Estimates and conversions are
// made on copies: the slots and their curves stay as they are, so a second report gives the same
// lines. The pressure unit's text becomes the model's unit text when signature lines are made.
void BuildTestResultTexts(DiagGraphModel& model, const TestResultTextOptions& options,
                          TestResultTexts& texts);

}  // namespace kv::appkit
