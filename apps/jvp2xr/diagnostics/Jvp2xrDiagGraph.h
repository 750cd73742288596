#pragma once
// Orlent JVP II XR's Diagnostic Graph: the shared graph dialog with this program's rules (help
// 48, the export to "Temp.csv" in the temporary folder opened with the spreadsheet program,
// Print Report's "Temp.rtf" opened in the word processor and the hidden Run Report, the
// program's processing and analyses) over its own diagnostic dialogs and bound variables. The
// Diagnostics page opens it for a test's curve, its Run Report and the procedure runner in
// automatic-report mode. UI thread only.

#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/GraphDialogWindows.h"

class QWidget;

namespace kv::jvp2xr {

inline constexpr int kDiagnosticGraphHelp = 48;
inline constexpr int kPrintReportButton = 1297;
inline constexpr int kRunReportButton = 1298;
// The graph's options; `autoReport`: automatic-report mode.
kv::appkit::DiagGraphOptions Jvp2xrDiagGraphOptions(bool autoReport);
// The program's chooser, information and result dialogs and record picking behind the graph.
kv::appkit::GraphDialogSetup Jvp2xrGraphDialogSetup();

// Opens the graph modally over `parent` for the current curve of `request`; IDCANCEL when it
// could not open.
int OpenJvp2xrDiagGraph(QWidget* parent, const kv::appkit::DiagGraphRequest& request,
                        bool autoReport);

}  // namespace kv::jvp2xr
