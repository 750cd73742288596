#pragma once
// Saving and loading Orlent JVP II XR's device data file: the file dialogs, the [TYPE] header
// and its checks, the [DATA] keys (Jvp2xrDataKeys) and the derived values after a load. Every
// message goes through the platform notifier; a file that cannot be written is reported naming
// it and counts as not saved. UI thread.

#include <functional>
#include <string>

#include "report/FileChoice.h"

namespace kv::jvp2xr {

inline constexpr char kDataFileDevice[] = "JVP2A.0";
inline constexpr char kOlderDataFileDevice[] = "JVP2.0";

struct DataFileHooks {
    kv::appkit::FileChooser chooser;
    // The wait cursor while a file is written; may be empty.
    std::function<void(bool on)> waitCursor;
    // The device report's data (option configuration and the three signature records) read
    // before a save; empty: the records keep what they hold.
    std::function<void()> readReportData;
};

// 1 written, 0 cancelled or not written (reported).
int SaveDeviceDataFile(const DataFileHooks& hooks);
// 1 loaded, 0 cancelled. With `startup` and a file named by "-o" that file is read without a
// dialog and without the [TYPE] check.
int LoadDeviceDataFile(const DataFileHooks& hooks, bool startup);

}  // namespace kv::jvp2xr
