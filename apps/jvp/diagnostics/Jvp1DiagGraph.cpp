/*
 * Builds the graph window's options and helper dialogs from the shared defaults with this
 * program's titles and rules laid over them, and opens the window with both.
 */
#include "diagnostics/Jvp1DiagGraph.h"

#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/Jvp1DiagPick.h"
#include "diagnostics/Jvp1DiagReport.h"

namespace kv::jvp {

namespace ak = kv::appkit;

ak::DiagGraphOptions Jvp1DiagGraphOptions(bool autoReport) {
    SyncDiagnosticsContext();
    ak::DiagGraphOptions options = ak::ProgramDiagGraphOptions(
        {kPrintReportButton, kRunReportButton}, autoReport, PrintJvp1DiagReport);
    // A reference into `options`, so the settings below replace the shared defaults in the object
    // that is returned.
    ak::DiagGraphModelOptions& model = options.modelOptions;
    model.pressureTitle = "sGDLG2";
    model.positionerYTitle = "sDG16";
    model.infoOnly = true;
    model.scaleToCurves = true;
    return options;
}

ak::GraphDialogSetup Jvp1GraphDialogSetup() {
    // Picks one record at a time; false switches multiple choice off.
    return ak::ProgramGraphDialogSetup<CChooseSignatureCurveDlg, CDiagInfoDlg>(
        PickOptions(false), SignatureCurveOptions());
}

int OpenJvp1DiagGraph(QWidget* parent, ak::DiagDevice& device, const ak::DiagGraphRequest& request,
                      bool autoReport) {
    SyncDiagnosticsContext();
    // Lives on this stack frame while the graph uses it, which is enough because the graph is
    // modal and returns only once closed.
    ak::GraphDialogWindows dialogs(parent, device, Jvp1GraphDialogSetup());
    return ak::OpenDiagGraph(parent, device, dialogs, request, Jvp1DiagGraphOptions(autoReport));
}

}  // namespace kv::jvp
