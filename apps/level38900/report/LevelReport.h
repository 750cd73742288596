#pragma once
// Orlent 38900's device report and Report Setup on the shared report engine and dialog: the
// settings section "38900" (Report, Program), no save question (the report is "Temp" with the
// template file's extension in the temporary folder, ".rtf" without one, never written through a
// link or into another user's file), the read of command 2 alone before the copy (its failure
// logged and shown, the report goes on), keyword names of letters and digits of at most 64
// characters with the 38900's keyword values, two tries at the output file. UI thread only.

#include <string>

#include "report/ReportOptions.h"
#include "report/ReportSetupModel.h"

class QWidget;

namespace kv::level38900 {

inline constexpr char kReportSection[] = "38900";
inline constexpr int kReportSetupHelpTopic = 74;
inline constexpr int kReportCommand = 2;

// The output-file message after the tries failed.
std::string ReportOutputFailureText(const std::string& outputPath);

// Command 2, quiet and throwing; a failure is logged at ERROR with the status text and shown.
void ReadLevelReportData();

// The engine's options; `parent` owns the boxes' windows (may be null).
kv::appkit::ReportOptions LevelReportOptions(QWidget* parent);
kv::appkit::ReportSetupOptions LevelReportSetupOptions();

// The sheet's Report and Report Setup commands.
void RunLevelReport(QWidget* parent);
void RunLevelReportSetup(QWidget* parent);

}  // namespace kv::level38900
