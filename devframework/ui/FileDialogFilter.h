#pragma once
// File-dialog filters as the programs write them, "Text|pattern|Text|pattern||", turned into a
// QFileDialog name filter ("Text (pattern);;..."). A text that names no pattern in parentheses
// gets its pattern appended, so "ALL Files|*.*" still filters on "*.*". UI thread or any thread.

#include <QString>
#include <string_view>

namespace kv::ui {

QString FileDialogFilter(std::string_view filter);

}  // namespace kv::ui
