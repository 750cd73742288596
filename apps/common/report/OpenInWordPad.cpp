/*
 * Passes a finished report to the given program, or to the desktop's opener when the program path
 * is empty, and turns the result into a WordPadOutcome. Both failure outcomes show a box before
 * returning.
 */
#include "report/OpenInWordPad.h"

#include "kv/platform/Notifier.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

constexpr const char* kNoProgram =
    "Printing program not found.\r\nSelect 'Other' and browse to path";
constexpr const char* kStartFailed = "Unknown Error!";

}  // namespace

WordPadOutcome OpenInWordPad(const std::string& program, const std::string& file,
                             const WordPadOptions& options) {
    auto& notifier = kv::platform::GetNotifier();
    if (program.empty()) {
        if (options.openWithDesktop && options.openWithDesktop(file)) {
            return WordPadOutcome::OpenedWithDesktop;
        }
        notifier.MessageBox(kNoProgram, options.caption, MB_OK, options.owner);
        return WordPadOutcome::NotFound;
    }
    // A missing start function and any outcome but Started end in the same log entry and box; the
    // desktop is not tried as a fallback for a registered program.
    if (options.start && options.start({program, file}) == StartOutcome::Started) {
        return WordPadOutcome::Started;
    }
    kv::devframework::FrameworkLog(kLogError, "Could not start %s for %s", program.c_str(),
                                   file.c_str());
    notifier.MessageBox(kStartFailed, options.caption, MB_OK | MB_ICONERROR, options.owner);
    return WordPadOutcome::StartFailed;
}

}  // namespace kv::appkit
