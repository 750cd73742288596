#include "report/Jvp2xrBackupFile.h"

#include "datafile/DumpFile.h"
#include "datafile/Jvp2xrDataFiles.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/Paths.h"
#include "report/CRtfReport.h"
#include "report/Jvp2xrReport.h"
#include "report/ReportFileNames.h"
#include "settings/FrameworkLog.h"
#include "ui/QtNotifier.h"

namespace kv::jvp2xr {

namespace backup_file {

std::string BackupPath(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    const std::string name =
        kv::appkit::TimeStampedName(ReportDeviceTag(), local) + kBackupExtension;
    return (kv::platform::TempFolder() / name).string();
}

// The [TYPE] and [DATA] keys, each replacing its key of a file of the same name.
bool WriteFile(const std::string& path, std::time_t when) {
    try {
        kv::appkit::WriteDumpHeaderTo(DataFileHeader(), path, when);
        WriteDeviceDataKeys(path, LongTagKey::LeftOut);
        return true;
    } catch (const CKvHartException& error) {
        kv::devframework::FrameworkLog(kLogError, "Backup not written: %s",
                                       error.GetErrorMessage().c_str());
    } catch (const kv::appkit::DataFileWriteError& error) {
        kv::devframework::FrameworkLog(kLogError, "Backup not written: %s", error.what());
    }
    return false;
}

}  // namespace backup_file

BackupHooks Jvp2xrBackupHooks(QWidget* parent) {
    BackupHooks hooks;
    hooks.now = [] { return std::time(nullptr); };
    hooks.createAutoReport = [parent] {
        kv::appkit::CRtfReport report(Jvp2xrReportOptions(parent));
        return report.CreateAutoReport(kv::ui::QtNotifier::WindowToken(parent));
    };
    return hooks;
}

BackupOutcome WriteBackupFile(const BackupHooks& hooks) {
    const std::time_t when = hooks.now ? hooks.now() : std::time(nullptr);
    BackupOutcome outcome;
    outcome.path = backup_file::BackupPath(when);
    ReadReportData();
    outcome.written = backup_file::WriteFile(outcome.path, when);
    outcome.reported = hooks.createAutoReport && hooks.createAutoReport() != 0;
    return outcome;
}

}  // namespace kv::jvp2xr
