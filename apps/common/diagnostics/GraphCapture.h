#pragma once
// The picture of the diagnostic graph for the report: the graph drawn on white, the windows given
// a second to draw it, then the graph control's own picture (not its dialog's) put on the
// clipboard at its size; and the graph's report printed with that picture. UI thread only.

#include <functional>

#include "report/PrintDiagReport.h"

namespace kv::appkit {

class DiagGraphWidget;

// False when the graph gave no picture. `wait` lets the windows draw for the time (default:
// WaitWithMessages).
bool CaptureGraphToClipboard(DiagGraphWidget& graph,
                             const std::function<void(int milliseconds)>& wait = {});

class DiagGraphModel;
struct TestResultTextOptions;

// The Diagnostic Graph's Print Report: `model`'s report with `texts`' result lines, the graph's
// picture captured for it, printed as `print` says.
PrintReportOutcome PrintGraphReport(DiagGraphModel& model, DiagGraphWidget& graph,
                                    const TestResultTextOptions& texts,
                                    const DiagReportPrintOptions& print);

}  // namespace kv::appkit
