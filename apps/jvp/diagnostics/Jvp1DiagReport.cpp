/*
 * Sets the texts and rules of the printed report and passes them with the graph to the shared
 * report printer.
 */
#include "diagnostics/Jvp1DiagReport.h"

#include <cstdint>

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/GraphCapture.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/TestResultTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace ak = kv::appkit;

ak::DiagReportOptions ReportWriterOptions() {
    ak::DiagReportOptions options;
    // Keyed by the number of the data kind, so a kind is found by its enum value and not by its
    // place in this list. Each text carries its own leading tab.
    options.typeTexts = {
        {static_cast<int>(ak::DiagDataKind::StandardSignature), "\tStd. Actuator Sig."},
        {static_cast<int>(ak::DiagDataKind::StepTest), "\tStep Response"},
        {static_cast<int>(ak::DiagDataKind::RampTest), "\tPositioner Sig."},
        {static_cast<int>(ak::DiagDataKind::ExtendedSignature), "\tExtended Act. Sig."}};
    return options;
}

ak::TestResultTextOptions ReportTextOptions(bool autoReport) {
    ak::TestResultTextOptions texts;
    // Read when the options are built, so each report takes the pressure unit held at that time.
    texts.pressureUnits = BoundValue<std::uint8_t>("PresUnits");
    texts.autoReport = autoReport;
    texts.programSettings = false;
    // Taken from the information dialog's options, so that the report and the dialog treat this
    // line alike.
    texts.noPercentLine = InfoOptions().noPercentLine;
    texts.extendedSignatureLines = true;
    texts.signatureLinesOnly = true;
    texts.estimateRule = ak::SigEstimateRule::OfflineOrReport;
    return texts;
}

void PrintJvp1DiagReport(ak::DiagGraphModel& model, ak::DiagGraphWidget& graph, bool autoReport) {
    ak::DiagReportPrintOptions print;
    print.writer = ReportWriterOptions();
    print.wordPad.caption = kProgramTitle;
    (void)ak::PrintGraphReport(model, graph, ReportTextOptions(autoReport), print);
}

}  // namespace kv::jvp
