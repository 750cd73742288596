#pragma once
// Orlent JVP II XR's device report and Report Setup on the shared report engine and dialog: the
// settings section [JVP2XR] (Report, Program, SavedReportPath, each read with 300 characters),
// the interactive report's question about the report path, keyword names of letters and digits,
// the program's reads before the copy without a HART lock (ReadReportData), and an automatic
// report that fails when the word processor does not start. UI thread only.

#include <cstdint>
#include <string>

#include "report/BoundDeviceReport.h"
#include "report/ReportOptions.h"
#include "report/ReportSetupModel.h"

class QWidget;

namespace kv::jvp2xr {

inline constexpr char kReportSection[] = "JVP2XR";
inline constexpr std::size_t kReportSettingCapacity = 300;

// The values the periodic polling does not keep fresh, read before a report, a data-file save or
// restore and the automatic backup: 200 (with its fix-up); 191, 139, 2, 141, 137 and 142 as the
// command rules allow; then, when 192 is allowed, the baseline, saved and current signatures
// (curves 2, 1, 0) into the report's records with "Speed" kept. Nothing offline. Replies are not
// judged (a failed command leaves its values). A failed server call (KvComError) ends the reads
// and reaches the caller: the data file's save and the backup then write nothing; the report
// tells it and goes on with the values held.
void ReadReportData();

// "Tag" as held (blanks included), which names the automatic report and backup.
std::string ReportDeviceTag();

// What the report keywords read of the program.
kv::appkit::BoundReportSource Jvp2xrReportSource();

// The engine's options; `parent` owns the boxes' windows (may be null).
kv::appkit::ReportOptions Jvp2xrReportOptions(QWidget* parent);
kv::appkit::ReportSetupOptions Jvp2xrReportSetupOptions();

// The Monitor's Report and Report Setup commands.
void RunJvp2xrReport(QWidget* parent);
void RunJvp2xrReportSetup(QWidget* parent);

}  // namespace kv::jvp2xr
