/*
 * Builds the options and dialog setup that fit the shared Diagnostic Graph to this program, and
 * opens it. The options carry the buttons, printing, help and model rules, while the setup carries
 * the chooser, information and result dialogs. OpenJvp2xrDiagGraph joins both over a device object
 * that exists only for the duration of the call.
 */
#include "diagnostics/Jvp2xrDiagGraph.h"

#include "diagnostics/DiagGraphReportOwner.h"
#include "diagnostics/GraphCapture.h"
#include "diagnostics/Jvp2xrDiagDevice.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/Jvp2xrDiagProcessing.h"
#include "helpers/Jvp2xrBound.h"
#include "report/PrintDiagReport.h"
#include "settings/CKvHelp.h"

namespace kv::jvp2xr {

namespace ak = kv::appkit;

namespace {

void ShowGraphHelp(int context) {
    CKvHelp::Instance()->ShowHelp(context);
}

// The pressure unit is read from the bound PresUnits when the report is printed, not when the
// options are built.
void PrintGraphReport(ak::DiagGraphModel& model, ak::DiagGraphWidget& graph, bool autoReport) {
    ak::DiagReportPrintOptions print;
    print.wordPad.caption = kProgramTitle;
    (void)ak::PrintGraphReport(model, graph, {Bound<std::uint8_t>("PresUnits"), autoReport}, print);
}

}  // namespace

ak::DiagGraphOptions Jvp2xrDiagGraphOptions(bool autoReport) {
    ak::DiagGraphOptions options = ak::ProgramDiagGraphOptions(
        {kPrintReportButton, kRunReportButton}, autoReport, PrintGraphReport);
    options.helpContext = kDiagnosticGraphHelp;
    options.showHelp = ShowGraphHelp;
    // The program's processing and analyses in place of the later graphs' model rules.
    options.modelOptions = GraphModelOptions();
    return options;
}

ak::GraphDialogSetup Jvp2xrGraphDialogSetup() {
    // Run Report takes every signature record's own times, friction and spring range.
    ak::SigRecordSetOptions reportRecords = SignatureCurveOptions();
    reportRecords.dgnValuesOfCurrentOnly = false;
    ak::GraphDialogSetup setup =
        ak::ProgramGraphDialogSetup<CChooseSignatureCurveDlg, CDiagInfoDlg, CDiagnosticsResultDlg>(
            PickOptions(false), std::move(reportRecords));
    setup.showHelp = ShowGraphHelp;
    return setup;
}

int OpenJvp2xrDiagGraph(QWidget* parent, const ak::DiagGraphRequest& request, bool autoReport) {
    SyncDiagnosticsContext();
    Jvp2xrDiagDevice device;
    // The device and the dialogs are locals, so nothing may keep a reference to them once the
    // modal call below has returned.
    ak::GraphDialogWindows dialogs(parent, device, Jvp2xrGraphDialogSetup());
    return ak::OpenDiagGraph(parent, device, dialogs, request, Jvp2xrDiagGraphOptions(autoReport));
}

}  // namespace kv::jvp2xr
