/*
 * Formats printf-style lines and passes them to the log writer of the registered application. The
 * writer is looked up on each call, so a line logged before registration is dropped.
 */
#include "settings/FrameworkLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "settings/ApplicationRegistry.h"

namespace kv::devframework {

bool FrameworkLogs(int level) {
    const CKvLogging* log = RegisteredApplication().log;
    return log != nullptr && log->Logs(level);
}

void FrameworkLog(int level, const char* format, ...) {
    CKvLogging* log = RegisteredApplication().log;
    if (log == nullptr || !log->Logs(level)) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list count;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // real formatting.
    va_copy(count, args);
    const int length = std::vsnprintf(nullptr, 0, format, count);
    va_end(count);
    // The measured length leaves out the terminator: "abc" gives 3 and needs 4 bytes. An empty or
    // failed format leaves one zero byte, an empty line.
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size(), format, args);
    }
    va_end(args);
    // Passed through "%s" so that a percent sign in the finished text is not read as a format
    // again.
    log->Log(level, "%s", text.data());
}

}  // namespace kv::devframework
