#pragma once
// Orlent JVP's device report and Report Setup on the shared report engine and dialog: settings
// section [JVP] (Report, Program, each read with 300 characters; TEMPLATE1 remembers the folder
// of the last template browsed), the question before the interactive report, "Temp.rtf" in the
// temporary folder (never written through a link or into another user's file), keyword names of
// letters and digits within 66 characters with the JVP's keywords, and the report program started
// with the report as its one argument. The report sends no HART command; ReadReportData reads
// what the report, the device data file and the runner's backup hold. UI thread only.

#include <cstddef>
#include <cstdint>

#include "report/ReportOptions.h"
#include "report/ReportSetupModel.h"

class QWidget;

namespace kv::jvp {

inline constexpr char kReportSection[] = "JVP";
inline constexpr char kReportName[] = "Temp.rtf";
inline constexpr std::size_t kReportSettingCapacity = 300;
inline constexpr std::size_t kKeywordNameLimit = 63;
// "$$", the name and its index in brackets.
inline constexpr std::size_t kKeywordLengthLimit = 66;

// The reads before a report, a device data file's save and the runner's backup, in this order:
// 0 (and its conversion), 2, 3, 12, 13, 16, 136, 249, 137, 139, 210 to 213, 216, 217, 191 to 194,
// 221, 214, 218 to 220, 141, then the conversions of 191, 218, 210, 212 and 216. The program's
// polling address setting becomes the bound "PollingAddress" first; the server keeps sending the
// identity read to the address it connected at, so a stored address the device never took
// misdirects nothing. A reply's outcome is not judged: a command not answered leaves its values.
// But a device that stops answering (a line that vanished looks alike) ends the reads: as many
// unanswered commands in a row as the Monitor takes for a lost device (LostDeviceLimit), or any
// at the end, throw KvComError after the conversions, so that a save or a backup writes nothing
// of the values held from before; a failed server call ends the reads and is thrown as well.
// Nothing is sent offline.
void ReadReportData();

// The engine's options.
kv::appkit::ReportOptions Jvp1ReportOptions();
kv::appkit::ReportSetupOptions Jvp1ReportSetupOptions();

// The sheet's Report (32780) and Report Setup (32900) commands.
void RunJvp1Report(QWidget* parent);
void RunJvp1ReportSetup(QWidget* parent);
// The runner's report: named after the tag and the time, no question; 1 when the report was
// written and its program started, else 0 (the failure told).
int CreateJvp1AutoReport(std::uintptr_t owner);

}  // namespace kv::jvp
