#include "diagnostics/Jvp2DiagGraph.h"

#include "diagnostics/CurveExport.h"
#include "diagnostics/DiagGraphReportOwner.h"
#include "diagnostics/GraphCapture.h"
#include "diagnostics/Jvp2DiagDevice.h"
#include "diagnostics/Jvp2DiagDialogs.h"
#include "helpers/Jvp2Bound.h"
#include "report/PrintDiagReport.h"

namespace kv::jvp2 {

namespace ak = kv::appkit;

namespace {

void PrintGraphReport(ak::DiagGraphModel& model, ak::DiagGraphWidget& graph, bool autoReport) {
    ak::DiagGraphReportOwner owner(model, ReportTextOptions(autoReport),
                                   [&graph] { (void)ak::CaptureGraphToClipboard(graph); });
    ak::DiagReportPrintOptions print;
    print.writer = ReportWriterOptions();
    print.wordPad.caption = kProgramTitle;
    (void)ak::PrintDiagReport(owner, print);
}

}  // namespace

ak::TestResultTextOptions ReportTextOptions(bool autoReport) {
    ak::TestResultTextOptions texts;
    texts.pressureUnits = Bound<std::uint8_t>("PresUnits");
    texts.autoReport = autoReport;
    texts.programSettings = false;
    texts.noPercentLine = InfoOptions().noPercentLine;
    texts.extendedSignatureLines = true;
    texts.estimateRule = ak::SigEstimateRule::OfflineOrReport;
    return texts;
}

ak::AnalysisOptions SignatureAnalysisOptions() {
    ak::AnalysisOptions options;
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
    ak::DiagGraphOptions options;
    options.exportPath = ak::TempFolderExportPath;
    options.open = ak::SpreadsheetOpener();
    options.printReportId = kPrintReportButton;
    options.runReportId = kRunReportButton;
    options.autoReport = autoReport;
    options.modelOptions.analysis = SignatureAnalysisOptions();
    options.modelOptions.kindsMustAgree = true;
    options.modelOptions.kindsDisagreeText = kKindsDisagreeText;
    options.modelOptions.curvesOnlyExport = true;
    options.modelOptions.reportNameFromLegend = true;
    options.modelOptions.actuatorKindFromDevice = false;  // one OptionConfig byte
    options.printReport = [autoReport](ak::DiagGraphModel& model, ak::DiagGraphWidget& graph) {
        PrintGraphReport(model, graph, autoReport);
    };
    return options;
}

ak::GraphDialogSetup Jvp2GraphDialogSetup() {
    ak::GraphDialogSetup setup;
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
    setup.reportRecordOptions = SignatureCurveOptions();
    return setup;
}

int OpenJvp2DiagGraph(QWidget* parent, const ak::DiagGraphRequest& request, bool autoReport) {
    SyncDiagnosticsContext();
    Jvp2DiagDevice device;
    ak::GraphDialogWindows dialogs(parent, device, Jvp2GraphDialogSetup());
    return ak::OpenDiagGraph(parent, device, dialogs, request, Jvp2DiagGraphOptions(autoReport));
}

}  // namespace kv::jvp2
