#pragma once
// Orlent JVP's diagnostic report: the shared report writer with this program's type texts
// ("\tStd. Actuator Sig.", "\tStep Response", "\tPositioner Sig.", "\tExtended Act. Sig.") and
// result lines: the six lines of the information dialog for each signature and extended
// signature (friction and spring range of its hysteresis, no response times), none for steps and
// positioner signatures. Offline or in report mode the current signature's friction and spring
// range are estimated from its pressures, a chosen signature's always. Print Report writes
// "Temp.rtf" in the temporary folder and opens it in WordPad. UI thread only.

namespace kv::appkit {
class DiagGraphModel;
class DiagGraphWidget;
struct DiagReportOptions;
struct TestResultTextOptions;
}  // namespace kv::appkit

namespace kv::jvp {

kv::appkit::DiagReportOptions ReportWriterOptions();
// `autoReport`: the graph runs its report by itself.
kv::appkit::TestResultTextOptions ReportTextOptions(bool autoReport);

// Print Report of the graph: the report of the curves shown, the graph's page from a grab of it.
void PrintJvp1DiagReport(kv::appkit::DiagGraphModel& model, kv::appkit::DiagGraphWidget& graph,
                         bool autoReport);

}  // namespace kv::jvp
