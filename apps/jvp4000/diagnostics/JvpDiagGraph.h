#pragma once
// Orlent JVp4000's Diagnostic Graph: the shared dialog with F1 opening the program's help at
// context 43 (handled there, never passed on) and the curve export to "Temp.csv" in the
// temporary folder. UI thread only.

#include <filesystem>

#include "diagnostics/CDiagGraphDlg.h"

namespace kv::jvp4000 {

inline constexpr char kJvpExportName[] = "Temp.csv";

// "Temp.csv" in the temporary folder; a new export replaces the file.
std::filesystem::path JvpExportPath();

kv::appkit::DiagGraphOptions JvpDiagGraphOptions();

}  // namespace kv::jvp4000
