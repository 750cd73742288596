#pragma once
// A file dialog as the report code asks for it, so that models choose files through a function
// that tests replace. The filter is written as the file dialogs of the original design wrote it
// ("Name (*.x)|*.x|...||").

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kv::appkit {

struct FileChoice {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    std::string folder;            // where the dialog starts
    std::string fileName;          // initial name ("*.rtf" for an open dialog)
    std::string defaultExtension;  // without the dot
    std::string filter;
    bool promptOverwrite = false;
    // The filter's extensions match in lower and upper case.
    bool extensionsInBothCases = false;
};

// The chosen full path, or nothing when the user cancelled.
using FileChooser = std::function<std::optional<std::string>(const FileChoice& choice)>;

// File dialogs of Qt over `parent`, run through the modal-dialog seam. UI thread only.
FileChooser QtFileChooser(QWidget* parent);

}  // namespace kv::appkit
