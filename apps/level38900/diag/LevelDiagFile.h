#pragma once
// The transmitter's diagnostic data files ("WLQ1.0", ".dgn"): opening one for a save or a load
// through the shared diagnostic file routine with the transmitter's header, messages and
// folder key, appending the AO1 sweep as a "SWEEP   " record, and the picker's rules for
// reading records back. UI thread: it asks the user through the chooser and the notifier.

#include <cstddef>
#include <string>
#include <string_view>

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/PickDiagDataModel.h"

namespace kv::appkit {
class DgnFile;
}

namespace kv::level38900 {

inline constexpr const char* kSweepRecordKind = "SWEEP   ";
inline constexpr const char* kSweepKindFilter = "SWEEP";
inline constexpr const char* kNoSelectionMade = "No Selection made";
inline constexpr const char* kPickDiagDataTitle = "Pick Diagnostic Data";
// The picker reads a record header line into 127 characters.
inline constexpr std::size_t kPickLineLength = 127;

// Lets the user choose a file and opens it for appending (`write`) or reading; 1 when `file` is
// open, 0 when cancelled or refused (the user was told why). `deviceTag` is "Tag" without its
// trailing blanks, `deviceId` "DeviceID". `fileTag` receives the tag of an existing file.
int SaveDiagnosticData(kv::appkit::DgnFile& file, bool write, kv::appkit::DgnFileChooser& chooser,
                       std::string& path, std::string& fileTag, std::string_view deviceTag,
                       long deviceId);

// The record header line of `kind` at the local time, appended at the end of the file.
[[nodiscard]] bool WriteDiagRecordHeader(kv::appkit::DgnFile& file, std::string_view kind);

// The process-wide sweep series as a record's four series, and back.
kv::appkit::DiagCurveSet SweepSeries();
void SetSweepSeries(const kv::appkit::DiagCurveSet& series);

// Appends a "SWEEP   " record of the sweep series to an open file; false when writing failed.
[[nodiscard]] bool AppendSweepRecord(kv::appkit::DgnFile& file);

// The Pick Diagnostic Data dialog's options for the transmitter's files: the list box of whole
// header lines, a line once per kind it matches, the transmitter's message and reading rules.
kv::appkit::PickDiagDataOptions LevelPickOptions();

}  // namespace kv::level38900
