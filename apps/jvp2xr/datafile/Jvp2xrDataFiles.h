#pragma once
// Saving and loading Orlent JVP II XR's device data file: the file dialogs, the [TYPE] header
// and its checks, the [DATA] keys (Jvp2xrDataKeys) and the derived values after a load; and the
// restore that writes loaded values back into the device through the Configure and Calibrate
// pages' own write paths. Every message goes through the platform notifier; a file that cannot
// be written is reported naming it and counts as not saved. UI thread.

#include <functional>
#include <string>

#include "datafile/DataFileSteps.h"
#include "datafile/DumpFile.h"
#include "report/FileChoice.h"

namespace kv::jvp2xr {

inline constexpr char kDataFileDevice[] = "JVP2A.0";
inline constexpr char kOlderDataFileDevice[] = "JVP2.0";
// Told when the restore did not write every value: the pages then show the device's values.
inline constexpr const char* kRestoreIncompleteText = kv::appkit::kRestoreIncompleteText;

struct DataFileHooks {
    kv::appkit::FileChooser chooser;
    // The wait cursor while a file is written; may be empty.
    std::function<void(bool on)> waitCursor;
    // The device report's data (option configuration and the three signature records) read
    // before a save; empty: the records keep what they hold.
    std::function<void()> readReportData;
};

// The [TYPE] section of this program's data file for the device the bound values describe.
kv::appkit::DumpHeader DataFileHeader();

// 1 written, 0 cancelled or not written (reported).
int SaveDeviceDataFile(const DataFileHooks& hooks);
// 1 loaded, 0 cancelled or refused: a file that is not whole (CheckDeviceDataKeys) is refused
// with a message naming the file, its missing keys and bad values, and nothing is loaded. With
// `startup` and a file named by "-o" that file is read without a dialog and without the [TYPE]
// check.
// Online, the connected device's identity (type, ID, manufacturer, revisions, firmware number,
// polling address) stays as the device gave it: the file's would address and describe another
// device.
int LoadDeviceDataFile(const DataFileHooks& hooks, bool startup);
// Writes the loaded values to the device: 249, 135 to setup unless the device is there (then
// 249 until it is, as the Monitor's setup change waits), the Configure page's writes, the Calibrate page's 173, and 135 back to the mode it was in, which
// is sent even after a failed write (the device must not stay in setup). True when the device
// took everything; otherwise the user is told (kRestoreIncompleteText) and the device's values
// are read back into the bound values. A server failure is thrown after the mode went back.
bool RestoreDeviceData(const DataFileHooks& hooks);
// The device data file saved or loaded last in this run; empty before.
const std::string& CurrentDataFilePath();

}  // namespace kv::jvp2xr
