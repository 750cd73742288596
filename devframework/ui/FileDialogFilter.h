#pragma once
// File-dialog filters as the programs write them, "Text|pattern|Text|pattern||", turned into a
// QFileDialog name filter ("Text (pattern);;..."). A text that names no pattern in parentheses
// gets its pattern appended, so "ALL Files|*.*" still filters on "*.*". UI thread or any thread.

#include <QString>
#include <string_view>

namespace kv::ui {

// `bothCases`: each "*.ext" pattern also matches "*.EXT" and "*.ext" (the names a Windows
// dialog would match without regard to case; mixed-case names are not matched).
QString FileDialogFilter(std::string_view filter, bool bothCases = false);

}  // namespace kv::ui
