#pragma once
// Export of the Diagnostic Graph's curves to a spreadsheet: the CSV text of every curve of the
// three slots, the slots' record parameters and the information or result table, written to a
// fixed file and opened with the desktop's program for it. UI thread only (messages go through
// the notifier).

#include <filesystem>
#include <string>

#include "report/ProgramStarter.h"
#include "settings/DesktopOpen.h"

namespace kv::appkit {

class DiagGraphModel;

// The export file of Orlent Pallas: "temp.csv" in the program folder.
std::filesystem::path ProgramFolderExportPath();
// The export file of the later graphs: "Temp.csv" in the temporary folder.
std::filesystem::path TempFolderExportPath();

// The later graphs' opener: the program registered for "Excel.exe" (FindWordProcessor) started
// with the file as its one argument; when none is registered, the desktop's program for the file.
// False when no program could be started.
kv::devframework::OpenFunction SpreadsheetOpener(
    ProgramStarter start = SpawnProgram,
    kv::devframework::OpenFunction desktop = kv::devframework::OpenWithDesktop);

// The whole CSV text (lines ended by CR LF); empty when no slot has a curve value. Without a
// result (the model's kindsMustAgree and slots of differing kinds) the text ends with the data.
std::string CurveExportText(DiagGraphModel& model);

enum class CurveExportOutcome { Opened, NoCurves, FileFailed, NoResult, OpenFailed };

// Writes the text to `path` and opens it. "No curves to export" when there is nothing; the sAP5
// message with the system's reason when the file cannot be written; without a result the file
// keeps the curves and nothing is opened (NoResult, no message); "Excel not installed properly"
// when no program could be started for it, the file staying written. The model's options choose
// the result table's rules.
CurveExportOutcome ExportCurves(DiagGraphModel& model, const std::filesystem::path& path,
                                const kv::devframework::OpenFunction& open);

}  // namespace kv::appkit
