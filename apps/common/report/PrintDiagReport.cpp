/*
 * Writes the diagnostic report to a file and then hands that file to the word processor. The file
 * is created, filled and closed before the program is looked up, so the program opens a finished
 * file. A failure up to that point is logged, shown in a box and returned as its own outcome.
 */
#include "report/PrintDiagReport.h"

#include "diagnostics/DiagnosticDataFile.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "report/FindWordProcessor.h"
#include "report/ReportOutputFile.h"
#include "report/SwitchScope.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

constexpr const char* kFileFailed = "Could not open temporary print file:\r\n";
constexpr const char* kReportFailed = "Report failed";

void Tell(const std::string& text, const WordPadOptions& options) {
    kv::platform::GetNotifier().MessageBox(text, options.caption, MB_OK, options.owner);
}

// The chain stops at the first step that fails, and a 0 from Write counts as failure. Close comes
// last and belongs to the result, because some write errors only show when the file is closed.
bool WriteWholeReport(DiagReportOwner& owner, ReportOutputFile& file,
                      const DiagReportOptions& options) {
    CDiagReportWriter writer(owner, file, options);
    return writer.WriteRtfHeader() && writer.Write(file, 0) != 0 && writer.WriteRtfEnd() &&
           file.Close();
}

}  // namespace

PrintReportOutcome PrintDiagReport(DiagReportOwner& owner, const DiagReportPrintOptions& options) {
    // Both scopes are locals of the whole command, so every return undoes them, the cursor first
    // and then the button. They also span the message boxes below.
    const SwitchScope button(options.enablePrint, false);
    const SwitchScope busy(options.writer.showBusy, true);
    const std::filesystem::path path = options.reportPath.empty()
                                           ? kv::platform::TempFolder() / kDiagReportName
                                           : options.reportPath;
    ReportOutputFile file;
    if (!file.Create(path)) {
        kv::devframework::FrameworkLog(kLogError, "%s", file.ErrorText().c_str());
        // The box carries only the cause number; the system's own text went to the log above.
        Tell(kFileFailed + std::to_string(FileClassCause(file.ErrorCode())), options.wordPad);
        return PrintReportOutcome::FileFailed;
    }
    if (!WriteWholeReport(owner, file, options.writer)) {
        kv::devframework::FrameworkLog(kLogError, "%s", file.ErrorText().c_str());
        (void)file.Close();  // the write already failed; the file stays for a look
        Tell(kReportFailed, options.wordPad);
        return PrintReportOutcome::ReportFailed;
    }
    const std::string program =
        options.findWordPad ? options.findWordPad() : FindWordProcessor(kWordPadProgram);
    switch (OpenInWordPad(program, path.string(), options.wordPad)) {
        case WordPadOutcome::Started:
        case WordPadOutcome::OpenedWithDesktop:
            return PrintReportOutcome::Opened;
        case WordPadOutcome::NotFound:
            return PrintReportOutcome::NoProgram;
        // Leaves the switch for the return below it.
        case WordPadOutcome::StartFailed:
            break;
    }
    return PrintReportOutcome::StartFailed;
}

}  // namespace kv::appkit
