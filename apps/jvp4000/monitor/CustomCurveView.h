#pragma once
// The custom characterization read by the console's 211, shown read-only in the curve editor
// plug-in (libCurveForge.so from the program folder). UI thread only.

class QWidget;

namespace kv::jvp4000 {

// Interleaves the ten bytes of "Charact Xpoint" and "Charact Ypoint" into the bound "Custom"
// (x0, y0, x1, y1, ...). Variables with fewer than ten elements are a short reply.
void TakeCustomCurveFromReply();

// TakeCustomCurveFromReply, then the editor over `parent`, read-only, closed again. Nothing
// when the plug-in is missing or lacks its export (logged).
void ShowCustomCurveReadOnly(QWidget* parent);

}  // namespace kv::jvp4000
