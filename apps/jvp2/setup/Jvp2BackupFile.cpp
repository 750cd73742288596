/*
 * Supplies the program's side of the shared backup: the tag for the file name, the data file's
 * header and keys, and the caller's functions for refreshing the values and making the report.
 */
#include "setup/Jvp2BackupFile.h"

#include <algorithm>

#include "datafile/DumpFile.h"
#include "datafile/Jvp2DataFiles.h"
#include "datafile/Jvp2DataKeys.h"

namespace kv::jvp2 {

std::string Jvp2BackupTag() {
    const std::span<std::uint8_t> tag = Jvp2BoundSlot("Tag");
    std::string text(tag.begin(), std::find(tag.begin(), tag.end(), std::uint8_t{0}));
    // For a blank or empty tag find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

kv::appkit::ProcedureBackupHooks Jvp2BackupHooks(std::function<void()> readReportData,
                                                 std::function<int()> createAutoReport) {
    kv::appkit::ProcedureBackupHooks hooks;
    hooks.readReportData = std::move(readReportData);
    hooks.tag = Jvp2BackupTag;
    hooks.header = Jvp2DataFileHeader;
    hooks.writeKeys = [](const std::string& path) { WriteJvp2DataKeys(path); };
    hooks.createAutoReport = std::move(createAutoReport);
    return hooks;
}

}  // namespace kv::jvp2
