#pragma once
// The automatic backup of the set-up runner's "Create Report & Backup" task: the device's data
// read again (ReadReportData) and written without a question into a device data file (".dp2",
// the Monitor's keys without the long tag) in the temporary folder, named after the safe tag and
// the zero-padded time of saving; then the automatic device report. A file that could not be
// written is logged and told in the outcome, so the task does not end "Finished" for a lost
// backup. UI thread only.

#include <ctime>
#include <functional>
#include <string>

#include "setup/ProcedureBackup.h"

class QWidget;

namespace kv::jvp2xr {

using kv::appkit::BackupOutcome;
using kv::appkit::kBackupExtension;

struct BackupHooks {
    std::function<std::time_t()> now;       // the time of saving; empty: the clock
    std::function<int()> createAutoReport;  // 1 when the report was made; empty: none made
};

// The program's hooks: the clock and the automatic report with `parent` owning its boxes.
BackupHooks Jvp2xrBackupHooks(QWidget* parent);

BackupOutcome WriteBackupFile(const BackupHooks& hooks);

}  // namespace kv::jvp2xr
