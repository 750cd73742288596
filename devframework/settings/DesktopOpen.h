#pragma once
// Opens a file or URL with the desktop's preferred program (the help browser, a report in the
// word processor when no program is configured). Callers that must be tested take the opener as
// a function, with OpenWithDesktop as the default.

#include <functional>
#include <string>

namespace kv::devframework {

// Opens the target and returns whether the opening program could be started.
using OpenFunction = std::function<bool(const std::string& target)>;

// Starts "xdg-open <target>" directly (no shell reads the target) and does not wait for it; a
// started opener is reaped by a later call once it has ended. False, with the reason logged,
// when xdg-open cannot be started. Safe from any thread.
bool OpenWithDesktop(const std::string& target);

}  // namespace kv::devframework
