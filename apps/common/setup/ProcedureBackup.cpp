#include "setup/ProcedureBackup.h"

#include <filesystem>
#include <system_error>

#include "datafile/DumpFile.h"
#include "datafile/KeyedDataFile.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Paths.h"
#include "report/ReportFileNames.h"
#include "report/ReportOutputFile.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

bool WriteBackupFile(const ProcedureBackupHooks& hooks, const std::string& path, std::time_t when) {
    if (!hooks.header || !hooks.writeKeys) {
        return false;
    }
    // Made first as this user's own regular file: a link or another user's file at the name is
    // refused. The whole file then takes its place.
    ReportOutputFile made;
    if (!made.Create(path) || !made.Close()) {
        kv::devframework::FrameworkLog(kLogError, "Backup not written: %s",
                                       made.ErrorText().c_str());
        return false;
    }
    try {
        WriteWholeDumpFile(hooks.header(), path, when, hooks.writeKeys);
        return true;
    } catch (const CKvHartException& error) {
        kv::devframework::FrameworkLog(kLogError, "Backup not written: %s",
                                       error.GetErrorMessage().c_str());
    } catch (const DataFileWriteError& error) {
        kv::devframework::FrameworkLog(kLogError, "Backup not written: %s", error.what());
    }
    // No empty file is left to pass for a backup.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

}  // namespace

std::string BackupPath(const std::string& tag, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    const std::string name = TimeStampedName(tag, local) + kBackupExtension;
    return (kv::platform::TempFolder() / name).string();
}

BackupOutcome WriteProcedureBackup(const ProcedureBackupHooks& hooks) {
    const std::time_t when = hooks.now ? hooks.now() : std::time(nullptr);
    // The device's values first: the file is named after the tag the read gave. Reads that
    // broke off leave values not read: neither the file nor the report is made from them.
    bool read = true;
    try {
        if (hooks.readReportData) {
            hooks.readReportData();
        }
    } catch (const KvComError& error) {
        kv::devframework::FrameworkLog(kLogError, "Backup not written: %s", error.what());
        read = false;
    }
    BackupOutcome outcome;
    outcome.path = BackupPath(hooks.tag ? hooks.tag() : std::string(), when);
    if (!read) {
        // The report would show the values from before the reads just as the file would: it is
        // not made either, so the row fails.
        return outcome;
    }
    outcome.written = WriteBackupFile(hooks, outcome.path, when);
    outcome.reported = hooks.createAutoReport && hooks.createAutoReport() != 0;
    return outcome;
}

}  // namespace kv::appkit
