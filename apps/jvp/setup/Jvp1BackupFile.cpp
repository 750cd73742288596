/*
 * Names a backup after the bound tag and fills the shared backup's hooks with this program's
 * header, data keys and the two callbacks passed in.
 */
#include "setup/Jvp1BackupFile.h"

#include "datafile/BoundDataKeys.h"
#include "datafile/Jvp1DataFile.h"
#include "datafile/Jvp1DataKeys.h"

namespace kv::jvp {

std::string Jvp1BackupTag() {
    std::string text = kv::appkit::BoundFieldText(Jvp1BoundSlot("Tag"));
    // With only blanks, find_last_not_of gives npos and npos + 1 wraps to 0, so the whole text
    // goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

kv::appkit::ProcedureBackupHooks Jvp1BackupHooks(std::function<void()> readReportData,
                                                 std::function<int()> createAutoReport) {
    kv::appkit::ProcedureBackupHooks hooks;
    hooks.readReportData = std::move(readReportData);
    hooks.tag = Jvp1BackupTag;
    hooks.header = Jvp1DataFileHeader;
    hooks.writeKeys = WriteJvp1DeviceData;
    hooks.createAutoReport = std::move(createAutoReport);
    return hooks;
}

}  // namespace kv::jvp
