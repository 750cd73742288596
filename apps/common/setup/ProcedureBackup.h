#pragma once
// The automatic backup of the set-up runner's "Create Report & Backup" task, shared by the
// table-driven positioner programs: the device's data read again and written without a question
// into a device data file (".dp2") in the temporary folder, named after the safe tag the read gave
// and the zero-padded time of saving; then the automatic device report. The file's name can be
// foreseen, so it is made only as this user's own regular file (never through a link planted
// there, nor into another user's file) and written whole: a write that fails leaves no half file.
// What the file holds and how the report is made are the program's. A file that could not be
// written is logged and told in the outcome, so the task does not end "Finished" for a lost
// backup. When the device's reads break off, neither the file nor the report is made. UI thread
// only.

#include <ctime>
#include <functional>
#include <string>

namespace kv::appkit {

struct DumpHeader;

inline constexpr char kBackupExtension[] = ".dp2";

struct ProcedureBackupHooks {
    std::function<std::time_t()> now;  // the time of saving; empty: the clock
    // The device's values; a KvComError from it leaves the file unwritten.
    std::function<void()> readReportData;
    std::function<std::string()> tag;  // the device's tag as the file name takes it
    // The file's [TYPE] header and its keys, both after the read; `writeKeys` writes into the
    // path it is given and throws CKvHartException or DataFileWriteError when the file refuses
    // them. Either empty: no file is written.
    std::function<DumpHeader()> header;
    std::function<void(const std::string& path)> writeKeys;
    std::function<int()> createAutoReport;  // 1 when the report was made; empty: none made
};

struct BackupOutcome {
    bool written = false;   // the whole file was written
    bool reported = false;  // the automatic report was made
    std::string path;       // the backup file
};

// The backup's path in the temporary folder for `tag` at `when`.
std::string BackupPath(const std::string& tag, std::time_t when);

BackupOutcome WriteProcedureBackup(const ProcedureBackupHooks& hooks);

}  // namespace kv::appkit
