#pragma once
// Orlent JVP II XR's memory backup (the Monitor's Backup NVM): the layout marker check and the
// progress dialog around the shared whole-memory backup, 22 memory bytes per read. The device's
// own command table (202 or 206) serves the memory commands, so no other table is selected
// around the backup. The Monitor's command holds the revision byte the header stores and
// resets a guarded device afterwards. UI thread only.

#include <functional>
#include <string>

#include "monitor/Jvp2xrMonitorCommands.h"
#include "report/FileChoice.h"

namespace kv::appkit {
class NvmProgressModel;
}

namespace kv::jvp2xr {

struct NvmBackupLinks {
    kv::appkit::FileChooser chooser;
    // Runs the progress dialog over the model: IDOK once the backup ran, else IDCANCEL.
    std::function<int(kv::appkit::NvmProgressModel&)> runDialog;
    // The file dialog's initial folder and name (with ".nvm"): the program's current data file
    // path, empty for none.
    std::function<std::string()> currentPath;
};

class Jvp2xrNvmBackup final : public NvmBackupActions {
public:
    explicit Jvp2xrNvmBackup(NvmBackupLinks links) : m_links(std::move(links)) {}

    // An identity that cannot be read counts as unmarked: no question and no reset; the backup
    // then fails on it before anything is written.
    bool CheckNvmLayoutMarker() override;
    int RunNvmBackup() override;

private:
    NvmBackupLinks m_links;
};

// The links of the program: the Qt file dialog, the progress dialog over `parent` and the data
// file saved or loaded last as the initial name.
NvmBackupLinks NvmBackupDialogLinks(QWidget* parent);

}  // namespace kv::jvp2xr
