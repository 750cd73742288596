#pragma once
// Orlent JVp4000's device report and Report Setup on the shared report engine and dialog: the
// settings section [JVP4000] (Report, Program; no remembered report path), the interactive
// report always "Temp.rtf" in the temporary folder without a question, keyword names of letters
// and digits, the device reads before the copy without a HART lock (200 with its fix-up, 139 and
// 2 when the gate allows them, 141, 137 and 142 when allowed; nothing offline), and an automatic
// report that fails when the word processor cannot be started. UI thread only.

#include <string>

#include "report/ReportOptions.h"
#include "report/ReportSetupModel.h"

class QWidget;

namespace kv::jvp4000 {

inline constexpr char kJvpReportSection[] = "JVP4000";
inline constexpr char kJvpReportName[] = "Temp.rtf";

// The engine's options; `parent` owns the boxes' windows (may be null).
kv::appkit::ReportOptions JvpReportOptions(QWidget* parent);
kv::appkit::ReportSetupOptions JvpReportSetupOptions();

// The reads before a report (also after a restore): failures are shown by the device object.
void ReadJvpReportData();

// The Monitor's Report and Report Setup commands.
void RunJvpReport(QWidget* parent);
void RunJvpReportSetup(QWidget* parent);
// The set-up runner's report: true when the report was written and its program started;
// `outputPath` is the report file (quoted once the program was started).
bool RunJvpAutoReport(QWidget* parent, std::string& outputPath);

}  // namespace kv::jvp4000
