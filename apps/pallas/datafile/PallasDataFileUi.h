#pragma once
// The device data files' hooks as the program's windows fill them: Qt file dialogs over the
// page, the sheet's status row and lamp, the Overview's refresh timer. UI thread only.

#include "datafile/PallasDataFiles.h"
#include "datafile/PallasNvmBackup.h"

class QWidget;

namespace kv::appkit {
class SheetHost;
}

namespace kv::pallas {

class OverviewPage;

// `sheet` may be null (no status row to serve); the page must outlive the hooks.
DataFileHooks OverviewDataFileHooks(OverviewPage& page, kv::appkit::SheetHost* sheet);

// Runs the Overview's Save PALLAS Data, Restore PALLAS Data or Backup NVM command; a failure
// that escapes the routine is reported here (the framework's boundary), so it never leaves the
// menu's slot.
void RunDataFileCommand(int id, OverviewPage& page, kv::appkit::SheetHost* sheet);

// The memory backup's file dialog and progress dialog over `parent`.
NvmBackupHooks NvmBackupDialogHooks(QWidget* parent);

// The offline start's load (the file of "-o" or one chosen in a dialog); false when nothing was
// loaded and the start is abandoned.
bool LoadOfflineStartFile();

}  // namespace kv::pallas
