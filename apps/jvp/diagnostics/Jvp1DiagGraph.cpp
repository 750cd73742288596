#include "diagnostics/Jvp1DiagGraph.h"

#include "diagnostics/CurveExport.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/Jvp1DiagPick.h"
#include "diagnostics/Jvp1DiagReport.h"

namespace kv::jvp {

namespace ak = kv::appkit;

ak::DiagGraphOptions Jvp1DiagGraphOptions(bool autoReport) {
    SyncDiagnosticsContext();
    ak::DiagGraphOptions options;
    options.exportPath = ak::TempFolderExportPath;
    options.open = ak::SpreadsheetOpener();
    options.printReportId = kPrintReportButton;
    options.runReportId = kRunReportButton;
    options.autoReport = autoReport;
    ak::DiagGraphModelOptions& model = options.modelOptions;
    model.curvesOnlyExport = true;
    model.reportNameFromLegend = true;
    model.actuatorKindFromDevice = false;  // the JVP has no actuator-kind byte
    model.pressureTitle = "sGDLG2";
    model.positionerYTitle = "sDG16";
    model.infoOnly = true;
    model.scaleToCurves = true;
    options.printReport = [autoReport](ak::DiagGraphModel& graphModel, ak::DiagGraphWidget& graph) {
        PrintJvp1DiagReport(graphModel, graph, autoReport);
    };
    return options;
}

ak::GraphDialogSetup Jvp1GraphDialogSetup() {
    ak::GraphDialogSetup setup;
    setup.makeChooser = [](QWidget* parent, std::function<void(int)> showHelp,
                           ak::SigRecordSetServices services) {
        return std::make_unique<CChooseSignatureCurveDlg>(parent, std::move(showHelp),
                                                          std::move(services));
    };
    setup.makeInfo = [](QWidget* parent) { return std::make_unique<CDiagInfoDlg>(parent); };
    setup.pickOptions = PickOptions(false);
    setup.reportRecordOptions = SignatureCurveOptions();
    return setup;
}

int OpenJvp1DiagGraph(QWidget* parent, ak::DiagDevice& device, const ak::DiagGraphRequest& request,
                      bool autoReport) {
    SyncDiagnosticsContext();
    ak::GraphDialogWindows dialogs(parent, device, Jvp1GraphDialogSetup());
    return ak::OpenDiagGraph(parent, device, dialogs, request, Jvp1DiagGraphOptions(autoReport));
}

}  // namespace kv::jvp
