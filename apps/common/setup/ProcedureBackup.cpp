#include "setup/ProcedureBackup.h"

#include "datafile/KeyedDataFile.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/Paths.h"
#include "report/ReportFileNames.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

std::string BackupPath(const std::string& tag, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    const std::string name = TimeStampedName(tag, local) + kBackupExtension;
    return (kv::platform::TempFolder() / name).string();
}

BackupOutcome WriteProcedureBackup(const ProcedureBackupHooks& hooks) {
    const std::time_t when = hooks.now ? hooks.now() : std::time(nullptr);
    BackupOutcome outcome;
    outcome.path = BackupPath(hooks.tag ? hooks.tag() : std::string(), when);
    if (hooks.readReportData) {
        hooks.readReportData();
    }
    try {
        if (hooks.writeFile) {
            hooks.writeFile(outcome.path, when);
            outcome.written = true;
        }
    } catch (const CKvHartException& error) {
        kv::devframework::FrameworkLog(kLogError, "Backup not written: %s",
                                       error.GetErrorMessage().c_str());
    } catch (const DataFileWriteError& error) {
        kv::devframework::FrameworkLog(kLogError, "Backup not written: %s", error.what());
    }
    outcome.reported = hooks.createAutoReport && hooks.createAutoReport() != 0;
    return outcome;
}

}  // namespace kv::appkit
