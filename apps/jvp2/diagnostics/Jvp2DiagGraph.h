#pragma once
// Orlent JVP2's Diagnostic Graph: the shared graph dialog with this program's rules (three
// slots, the export of the curves alone to "Temp.csv" in the temporary folder opened with the
// spreadsheet program, Print Report's "Temp.rtf" opened in WordPad and the hidden Run Report,
// the program's step and positioner-signature evaluation, a message when the curves' kinds
// differ) over its own diagnostic dialogs and bound variables. The Diagnostics page opens it for
// a test's curve and, in report mode, for its Diagnostic Report. UI thread only.

#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/GraphDialogWindows.h"

class QWidget;

namespace kv::appkit {
struct DiagReportOptions;
struct TestResultTextOptions;
}

namespace kv::jvp2 {

inline constexpr int kRunReportButton = 1264;
inline constexpr int kPrintReportButton = 1265;
inline constexpr char kKindsDisagreeText[] =
    "Could not show diagnostics information. The curves must be the same type.";

// The program's step and positioner-signature evaluation: T86 at a threshold rounded to a float,
// "%-7.3f" figures, the hysteresis summed in a float, results appended to the caller's array.
kv::appkit::AnalysisOptions SignatureAnalysisOptions();
// The report's type texts: "\tStd. Actuator Sig.", "\tStep Test", "\tPositioner Sig." and
// "\tExtended Act. Sig.".
kv::appkit::DiagReportOptions ReportWriterOptions();
// The report's test result lines in the program's pressure unit: offline or in report mode
// (`autoReport`) the current signature's friction and spring range are estimated from its
// pressures, a comparison signature's always, and an estimated signature has no response times.
kv::appkit::TestResultTextOptions ReportTextOptions(bool autoReport);
// The graph's options; `autoReport`: report mode.
kv::appkit::DiagGraphOptions Jvp2DiagGraphOptions(bool autoReport);
// The program's chooser, information and result dialogs and record picking behind the graph.
kv::appkit::GraphDialogSetup Jvp2GraphDialogSetup();

// Opens the graph modally over `parent` for the current curve of `request`; IDCANCEL when it
// could not open. With `autoReport` the graph runs its report by itself and closes.
int OpenJvp2DiagGraph(QWidget* parent, const kv::appkit::DiagGraphRequest& request,
                      bool autoReport);

}  // namespace kv::jvp2
