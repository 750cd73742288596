/*
 * Hands a file or URL to the desktop's opener program as a detached process, and turns a failed
 * start into a log line and a false return.
 */
#include "settings/DesktopOpen.h"

#include "kv/platform/Process.h"
#include "settings/FrameworkLog.h"

namespace kv::devframework {

namespace {

constexpr const char* kDesktopOpener = "xdg-open";

}  // namespace

bool OpenWithDesktop(const std::string& target) {
    std::string error;
    if (!kv::platform::StartDetached({kDesktopOpener, target}, &error)) {
        FrameworkLog(kLogError, "Could not start %s for %s: %s", kDesktopOpener, target.c_str(),
                     error.c_str());
        return false;
    }
    // True means only that the opener started; whether it then showed the target is not known
    // here.
    return true;
}

}  // namespace kv::devframework
