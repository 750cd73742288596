#pragma once
// Saving and loading Orlent JVP2's device data file (".dp1"): the file dialogs, the [TYPE]
// header and its checks, the [DATA] keys (Jvp2DataKeys) and the derived values after a load;
// the restore that writes loaded values back into the device through the Configure and
// Calibrate pages' own writes, on pages without windows that the main sheet gives; and the
// Monitor's Save JVP Data and Restore JVP Data over them. Every message goes through the
// platform notifier; a file that cannot be written is reported naming it and counts as not
// saved. UI thread.

#include <functional>
#include <memory>
#include <string>

#include "datafile/DumpFile.h"
#include "report/FileChoice.h"
#include "sheet/Jvp2PageHooks.h"

namespace kv::jvp2 {

inline constexpr char kDataFileDevice[] = "JVP2.0";
inline constexpr char kDumpFileFilter[] = "JVP2 Dump Files | *.dp1|All Files |*.*||";
inline constexpr char kDumpFileExtension[] = "dp1";
// Saving and restoring device data files need kDataFileLevel (monitor/Jvp2MonitorDisplay.h).
inline constexpr char kRestoreQuestion[] =
    "This operation will restore configuration data to device. \r\n\r\nDo you want to continue? "
    "\r\n";
inline constexpr char kRestoreNotAvailableText[] =
    "Restoring device data needs the Configure and Calibrate pages, which are not available yet.";
inline constexpr char kStartFileMissingText[] = "Could not open the device data file %s.";

struct Jvp2DataFileHooks {
    kv::appkit::FileChooser chooser;
    // The wait cursor while a file is written or restored; may be empty.
    std::function<void(bool on)> waitCursor;
    // The device report's data (diagnostic data, switches, option bytes and the three signature
    // records) read before a save; empty: the records keep what they hold.
    std::function<void()> readReportData;
    // A Configure or Calibrate page without a window over the bound values, for the restore's
    // writes; null (or empty) while the program has no such page.
    std::function<std::unique_ptr<EditPageHooks>(Jvp2Page page)> windowlessPage;
};

// The Monitor's part of Save and Restore JVP Data: its sheet's save of setup-mode changes and
// its refresh of the pages after a restore.
struct Jvp2DataFileMonitor {
    // 1 when the pages' changes are saved or there are none (run only in setup mode).
    std::function<int()> saveChanges;
    // After the report's data is read again: the sheet's pages and the edit pages' entries.
    std::function<void()> refreshAfterRestore;
};

// The data-file chooser's options of this program: folder key "DUMP2", the ".dp1" filter and
// extension, the diagnostics' file generation by its [DATA] "DeviceType".
kv::appkit::DumpFileOptions Jvp2DumpFileOptions();
// The [TYPE] section of this program's data file for the device the bound values describe.
kv::appkit::DumpHeader Jvp2DataFileHeader();
// Whether the user's access level allows saving and restoring data files.
bool DataFilesAllowed();

// 1 written, 0 cancelled or not written (reported).
int SaveDeviceDataFile(const Jvp2DataFileHooks& hooks);
// 1 loaded, 0 cancelled. With `offlineStart` and a file named by "-o" that file is read without
// a dialog and without the [TYPE] check (a file that is not there is told, then the dialog
// opens). Online, the connected device's identity (manufacturer, type, ID, revisions, polling
// address, firmware number) stays as the device gave it.
int LoadDeviceDataFile(const Jvp2DataFileHooks& hooks, bool offlineStart);
// Writes the loaded values to the device: 249; unless the device is in setup, 135 (from
// operating) and 150, then 249 until the device is in setup; the Configure page's writes and
// the Calibrate page's tuning; then 135 and, from operating, 153 back, which is sent even after
// a failed write. True when the device took everything; otherwise the user is told
// (kRestoreIncompleteText). Nothing is sent while the pages do not exist, or when the mode
// read is not answered. A server failure is thrown after the mode went back.
bool RestoreDeviceData(const Jvp2DataFileHooks& hooks);

// The Monitor's Save JVP Data: setup-mode changes saved first, `sAP1`, the save, `sAP1a`.
void OnSaveJvpData(const Jvp2DataFileHooks& hooks, const Jvp2DataFileMonitor& monitor);
// The Monitor's Restore JVP Data: the question, `sAP4`, the load, the restore, the report's reads,
// the refresh. The pages are refreshed whatever the restore or the reads end in: reads that break
// off (KvComError) are told here; a failure of the restore is thrown after the refresh.
void OnRestoreJvpData(const Jvp2DataFileHooks& hooks, const Jvp2DataFileMonitor& monitor);

}  // namespace kv::jvp2
