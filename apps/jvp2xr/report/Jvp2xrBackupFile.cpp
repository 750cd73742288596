/*
 * Supplies the shared procedure backup with this program's data reads, tag, file header and key
 * writer, while the clock and the report maker come from the caller's hooks.
 */
#include "report/Jvp2xrBackupFile.h"

#include "datafile/DumpFile.h"
#include "datafile/Jvp2xrDataFiles.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "report/CRtfReport.h"
#include "report/Jvp2xrReport.h"
#include "setup/ProcedureBackup.h"
#include "ui/QtNotifier.h"

namespace kv::jvp2xr {

BackupHooks Jvp2xrBackupHooks(QWidget* parent) {
    BackupHooks hooks;
    hooks.now = [] { return std::time(nullptr); };
    // `parent` is held as a plain pointer, so its widget must still exist when this hook runs.
    hooks.createAutoReport = [parent] {
        kv::appkit::CRtfReport report(Jvp2xrReportOptions(parent));
        return report.CreateAutoReport(kv::ui::QtNotifier::WindowToken(parent));
    };
    return hooks;
}

BackupOutcome WriteBackupFile(const BackupHooks& hooks) {
    kv::appkit::ProcedureBackupHooks backup;
    // Empty caller hooks are passed on empty; no default is filled in here.
    backup.now = hooks.now;
    backup.readReportData = ReadReportData;
    backup.tag = ReportDeviceTag;
    backup.header = DataFileHeader;
    backup.writeKeys = [](const std::string& path) {
        WriteDeviceDataKeys(path, LongTagKey::LeftOut);
    };
    backup.createAutoReport = hooks.createAutoReport;
    return kv::appkit::WriteProcedureBackup(backup);
}

}  // namespace kv::jvp2xr
