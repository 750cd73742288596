#pragma once
// "Capture to Clipboard": puts the picture of a window on the clipboard, optionally scaled
// (factor 1.0 keeps its size). Used by the trend page, the diagnostic graph and the lever and
// characterization dialogs. UI thread only.

class QWidget;

namespace kv::ui {

// Grabs `window` (the top-level window when given a child) and puts its image on the clipboard.
// False when there is nothing to grab (an empty window or a factor that is not positive).
bool CopyWindowToClipboard(QWidget& window, double scale = 1.0);

}  // namespace kv::ui
