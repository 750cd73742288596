#pragma once
// The Error dialog of the procedure runners with its help: a task's failure in the framework's
// Error dialog ("OK", "More Info") and, when the user asks for "More Info" or leaves with Esc,
// the program's help at the given topic. UI thread.

#include <functional>
#include <string>

class QWidget;

namespace kv::appkit {

// Orlent JVP II XR's help topic of a failed find stops.
inline constexpr int kFindStopsErrorHelp = 59;

// Shows `text` in the Error dialog owned by `parent` (none: a window of its own, as the JVP II XR
// runner opens it); on "More Info" (IDCANCEL) the help at `topic` through `showHelp`, by default
// the program's help. Returns the dialog's result.
int ShowErrorWithHelp(QWidget* parent, const std::string& text, int topic,
                      const std::function<void(int)>& showHelp = {});

}  // namespace kv::appkit
