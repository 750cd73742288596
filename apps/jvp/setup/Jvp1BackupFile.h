#pragma once
// Orlent JVP's automatic backup of the runner's "Create Report & Backup" task: the shared backup
// with the program's device data file (header "JVP1.0" with the device's revisions and the time,
// every [DATA] key of the data file as a save writes it), written as ".dp2" in the temporary
// folder under the safe tag and the zero-padded time after the report's reads of the device,
// then the program's automatic report. UI thread only.

#include <functional>
#include <string>

#include "setup/ProcedureBackup.h"

namespace kv::jvp {

// `readReportData` refreshes the device's values first; `createAutoReport` makes the report (1
// when made). Empty hooks do nothing (no report made).
kv::appkit::ProcedureBackupHooks Jvp1BackupHooks(std::function<void()> readReportData,
                                                 std::function<int()> createAutoReport);

// The device's tag up to its end, trailing blanks removed, as the file name takes it.
std::string Jvp1BackupTag();

}  // namespace kv::jvp
