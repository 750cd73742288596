#pragma once
// Export of the Diagnostic Graph's curves to a spreadsheet: the CSV text of every curve of the
// three slots, the slots' record parameters and the information or result table, written to a
// fixed file and opened with the desktop's program for it. UI thread only (messages go through
// the notifier).

#include <filesystem>
#include <string>

#include "settings/DesktopOpen.h"

namespace kv::appkit {

class DiagGraphModel;

// The export file of Orlent Pallas: "temp.csv" in the program folder.
std::filesystem::path ProgramFolderExportPath();

// The whole CSV text (lines ended by CR LF); empty when no slot has a curve value.
std::string CurveExportText(DiagGraphModel& model);

enum class CurveExportOutcome { Opened, NoCurves, FileFailed, OpenFailed };

// Writes the text to `path` and opens it. "No curves to export" when there is nothing; the sAP5
// message with the system's reason when the file cannot be written; "Excel not installed
// properly" (caption "Error") when no program could be started for it, the file staying written.
CurveExportOutcome ExportCurves(DiagGraphModel& model, const std::filesystem::path& path,
                                const kv::devframework::OpenFunction& open);

}  // namespace kv::appkit
