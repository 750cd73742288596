#pragma once
// Orlent JVP2's automatic backup of the runner's "Create Report & Backup" task: the shared backup
// with the program's device data file (header "JVP2.0", the data file's [DATA] keys, nothing
// after DeadZone below firmware 10201), written as ".dp2" in the temporary folder under the safe
// tag and the zero-padded time, then the program's automatic report. UI thread only.

#include <functional>

#include "setup/ProcedureBackup.h"

namespace kv::jvp2 {

// `readReportData` refreshes the device's values first; `createAutoReport` makes the report (1
// when made). Empty hooks do nothing (no report made).
kv::appkit::ProcedureBackupHooks Jvp2BackupHooks(std::function<void()> readReportData,
                                                 std::function<int()> createAutoReport);

// The device's tag up to its end as the file name takes it.
std::string Jvp2BackupTag();

}  // namespace kv::jvp2
