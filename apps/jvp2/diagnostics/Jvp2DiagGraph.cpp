/*
 * Opens the diagnostic graph and assembles the options for its curve analysis, its report text and
 * its report writer. The opening function creates the device and the dialogs, then hands them with
 * the options to the shared graph. Printing is passed along as a callback that builds its own
 * options when it runs.
 */
#include "diagnostics/Jvp2DiagGraph.h"

#include "diagnostics/GraphCapture.h"
#include "diagnostics/Jvp2DiagDevice.h"
#include "diagnostics/Jvp2DiagDialogs.h"
#include "diagnostics/TestResultTexts.h"
#include "helpers/Jvp2Bound.h"

namespace kv::jvp2 {

namespace ak = kv::appkit;

namespace {

// The text options are built at each print, so the report uses the pressure unit bound at that
// moment.
void PrintGraphReport(ak::DiagGraphModel& model, ak::DiagGraphWidget& graph, bool autoReport) {
    ak::DiagReportPrintOptions print;
    print.writer = ReportWriterOptions();
    print.wordPad.caption = kProgramTitle;
    (void)ak::PrintGraphReport(model, graph, ReportTextOptions(autoReport), print);
}

}  // namespace

ak::TestResultTextOptions ReportTextOptions(bool autoReport) {
    ak::TestResultTextOptions texts;
    texts.pressureUnits = Bound<std::uint8_t>("PresUnits");
    texts.autoReport = autoReport;
    texts.programSettings = false;
    // Taken from the information dialog's options so that both follow one rule for the percent
    // line; the call also refreshes the diagnostics' context.
    texts.noPercentLine = InfoOptions().noPercentLine;
    texts.extendedSignatureLines = true;
    texts.estimateRule = ak::SigEstimateRule::OfflineOrReport;
    return texts;
}

ak::AnalysisOptions SignatureAnalysisOptions() {
    ak::AnalysisOptions options;
    // Takes four floating-point values in this order: step start, step end, T86, overshoot. With
    // 10, 20, 1.5 and 2.25 the first line is "Step 10.0 to 20.0"; the other two figures are
    // left-aligned in seven places.
    options.stepFormat =
        "Step %0.1f to %0.1f\r\nT86 = %-7.3f sec.\r\nOvershoot = %-7.3f %%\r\n\r\n";
    options.interpolatedStep = true;
    options.floatStepThreshold = true;
    options.floatHysteresisSum = true;
    options.appendResults = true;
    return options;
}

ak::DiagReportOptions ReportWriterOptions() {
    ak::DiagReportOptions options;
    options.typeTexts = {{1, "\tStd. Actuator Sig."},
                         {2, "\tStep Test"},
                         {3, "\tPositioner Sig."},
                         {6, "\tExtended Act. Sig."}};
    options.curveNameIndent = " ";
    return options;
}

ak::DiagGraphOptions Jvp2DiagGraphOptions(bool autoReport) {
    SyncDiagnosticsContext();
    ak::DiagGraphOptions options = ak::ProgramDiagGraphOptions(
        {kPrintReportButton, kRunReportButton}, autoReport, PrintGraphReport);
    options.modelOptions.analysis = SignatureAnalysisOptions();
    options.modelOptions.kindsMustAgree = true;
    options.modelOptions.kindsDisagreeText = kKindsDisagreeText;
    return options;
}

ak::GraphDialogSetup Jvp2GraphDialogSetup() {
    return ak::ProgramGraphDialogSetup<CChooseSignatureCurveDlg, CDiagInfoDlg,
                                       CDiagnosticsResultDlg>(PickOptions(false),
                                                              SignatureCurveOptions());
}

int OpenJvp2DiagGraph(QWidget* parent, const ak::DiagGraphRequest& request, bool autoReport) {
    SyncDiagnosticsContext();
    // The dialogs are built on the device, so it is declared first and, being destroyed last,
    // outlives them.
    Jvp2DiagDevice device;
    ak::GraphDialogWindows dialogs(parent, device, Jvp2GraphDialogSetup());
    return ak::OpenDiagGraph(parent, device, dialogs, request, Jvp2DiagGraphOptions(autoReport));
}

}  // namespace kv::jvp2
