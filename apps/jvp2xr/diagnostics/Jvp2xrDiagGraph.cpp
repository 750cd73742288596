#include "diagnostics/Jvp2xrDiagGraph.h"

#include "diagnostics/CurveExport.h"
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

void PrintGraphReport(ak::DiagGraphModel& model, ak::DiagGraphWidget& graph, bool autoReport) {
    ak::DiagGraphReportOwner owner(model, {Bound<std::uint8_t>("PresUnits"), autoReport},
                                   [&graph] { (void)ak::CaptureGraphToClipboard(graph); });
    ak::DiagReportPrintOptions print;
    print.wordPad.caption = kProgramTitle;
    (void)ak::PrintDiagReport(owner, print);
}

}  // namespace

ak::DiagGraphOptions Jvp2xrDiagGraphOptions(bool autoReport) {
    ak::DiagGraphOptions options;
    options.exportPath = ak::TempFolderExportPath;
    options.open = ak::SpreadsheetOpener();
    options.helpContext = kDiagnosticGraphHelp;
    options.showHelp = ShowGraphHelp;
    options.printReportId = kPrintReportButton;
    options.runReportId = kRunReportButton;
    options.autoReport = autoReport;
    options.modelOptions = GraphModelOptions();
    options.printReport = [autoReport](ak::DiagGraphModel& model, ak::DiagGraphWidget& graph) {
        PrintGraphReport(model, graph, autoReport);
    };
    return options;
}

ak::GraphDialogSetup Jvp2xrGraphDialogSetup() {
    ak::GraphDialogSetup setup;
    setup.showHelp = ShowGraphHelp;
    setup.makeChooser = [](QWidget* parent, std::function<void(int)> showHelp,
                           ak::SigRecordSetServices services) {
        return std::make_unique<CChooseSignatureCurveDlg>(parent, std::move(showHelp),
                                                          std::move(services));
    };
    setup.makeInfo = [](QWidget* parent) { return std::make_unique<CDiagInfoDlg>(parent); };
    setup.makeResult = [](const ak::DiagAnalysis& analysis, QWidget* parent) {
        return std::make_unique<CDiagnosticsResultDlg>(static_cast<ak::DiagDataKind>(analysis.kind),
                                                       analysis.results[0], analysis.results[1],
                                                       analysis.results[2], parent);
    };
    setup.pickOptions = PickOptions(false);
    // Run Report takes every signature record's own times, friction and spring range.
    setup.reportRecordOptions = SignatureCurveOptions();
    setup.reportRecordOptions.dgnValuesOfCurrentOnly = false;
    return setup;
}

int OpenJvp2xrDiagGraph(QWidget* parent, const ak::DiagGraphRequest& request, bool autoReport) {
    SyncDiagnosticsContext();
    Jvp2xrDiagDevice device;
    ak::GraphDialogWindows dialogs(parent, device, Jvp2xrGraphDialogSetup());
    return ak::OpenDiagGraph(parent, device, dialogs, request, Jvp2xrDiagGraphOptions(autoReport));
}

}  // namespace kv::jvp2xr
