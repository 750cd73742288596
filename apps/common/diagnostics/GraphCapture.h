#pragma once
// The picture of the diagnostic graph for the report: the graph drawn on white, the windows given
// a second to draw it, then the graph control's own picture (not its dialog's) put on the
// clipboard at its size. UI thread only.

#include <functional>

namespace kv::appkit {

class DiagGraphWidget;

// False when the graph gave no picture. `wait` lets the windows draw for the time (default:
// WaitWithMessages).
bool CaptureGraphToClipboard(DiagGraphWidget& graph,
                             const std::function<void(int milliseconds)>& wait = {});

}  // namespace kv::appkit
