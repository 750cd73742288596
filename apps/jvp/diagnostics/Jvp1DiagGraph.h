#pragma once
// Orlent JVP's Diagnostic Graph (dialog 149): the shared graph dialog with this program's rules:
// three slots of two curves scaled to the curves drawn, the pressure axis titled sGDLG2, a chosen
// positioner signature's y axis sDG16, Show Diagnostic Info with the information dialog only
// (signatures and extended signatures), the export of the curves alone to "Temp.csv" in the
// temporary folder opened with the spreadsheet program, Print Report (enabled while the slots'
// kinds agree) and the hidden Run Report of report mode. The Diagnostics page opens it for a test's
// curve and, in report mode, for its Run Report. UI thread only.

#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/GraphDialogWindows.h"

class QWidget;

namespace kv::appkit {
class DiagDevice;
struct DiagGraphRequest;
}  // namespace kv::appkit

namespace kv::jvp {

inline constexpr int kRunReportButton = 1181;
inline constexpr int kPrintReportButton = 1182;

// The graph's options; `autoReport`: report mode.
kv::appkit::DiagGraphOptions Jvp1DiagGraphOptions(bool autoReport);
// The program's chooser, information dialog and record picking behind the graph.
kv::appkit::GraphDialogSetup Jvp1GraphDialogSetup();

// Opens the graph modally over `parent` for the current curve of `request`, reading the
// positioner through `device`; IDCANCEL when it could not open. With `autoReport` the graph runs
// its report by itself and closes.
int OpenJvp1DiagGraph(QWidget* parent, kv::appkit::DiagDevice& device,
                      const kv::appkit::DiagGraphRequest& request, bool autoReport);

}  // namespace kv::jvp
