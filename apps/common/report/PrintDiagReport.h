#pragma once
// "Print Report" of a Diagnostic Graph dialog: the diagnostic report written to "Temp.rtf" in the
// temporary folder and opened in the word processor, with the command's messages. The dialog
// hands in its report owner and its Print Report button, which stays disabled until the command
// has ended on every path. UI thread only.

#include <filesystem>
#include <functional>
#include <string>

#include "report/CDiagReportWriter.h"
#include "report/OpenInWordPad.h"

namespace kv::appkit {

inline constexpr const char* kDiagReportName = "Temp.rtf";

struct DiagReportPrintOptions {
    DiagReportOptions writer;  // its wait cursor is the command's too
    WordPadOptions wordPad;    // its caption is the command's boxes'
    // The program registered for WordPad (FindWordProcessor(kWordPadProgram) when empty).
    std::function<std::string()> findWordPad;
    // The report file (kDiagReportName in the temporary folder when empty).
    std::filesystem::path reportPath;
    std::function<void(bool enabled)> enablePrint;  // the Print Report button
};

enum class PrintReportOutcome { Opened, FileFailed, ReportFailed, NoProgram, StartFailed };

// Disables Print Report and shows the wait cursor; creates the report file ("Could not open
// temporary print file:\r\n" and the file class's cause number when it cannot); writes header,
// report and end ("Report failed" when the file refuses bytes or cannot be finished); opens it
// with OpenInWordPad. Print Report is enabled again and the wait cursor ends on every path.
PrintReportOutcome PrintDiagReport(DiagReportOwner& owner, const DiagReportPrintOptions& options);

}  // namespace kv::appkit
