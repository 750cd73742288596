#pragma once
// Orlent Pallas's device data files: the save of the adapter's configuration, the load of a file
// into the device variables (also at an offline start), and the restore that writes a loaded
// file back to the adapter in a fixed command order. The window parts the routines touch (file
// dialogs, the status row, the Overview's refresh timer, the Configure page's burst writes) are
// hooks, so the routines run without a display. UI thread only; the HART traffic runs on the
// caller's thread under the application's HART lock.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "datafile/DumpFile.h"
#include "report/FileChoice.h"

class CKvDbException;

namespace kv::pallas {

inline constexpr char kPallasDumpDevice[] = "TMR1.0";
inline constexpr char kSaveFailure[] = "Failure during save glmx data:\n%s";
inline constexpr char kLoadFailure[] = "Failure during load variables:\n%s";
inline constexpr char kRestoreQuestion[] =
    "This operation will restore configuration data to device. \r\n"
    "\r\nDo you want to continue? \r\n";
inline constexpr char kLancetRestoreNote[] =
    "Restoring LANCET memory from a file will take about 20 Seconds.";
inline constexpr char kSyncStatusText[] = "Synchronizing with device";
inline constexpr auto kEventWriteWait = std::chrono::milliseconds{4000};
inline constexpr int kEventWriteFailures = 12;
inline constexpr int kRestoreLongTagCount = 32;

struct DataFileHooks {
    kv::appkit::FileChooser chooser = [](const kv::appkit::FileChoice&) {
        return std::optional<std::string>();
    };
    // The long operation's frame: the Overview's refresh timer and the sheet's status row.
    std::function<void()> stopRefresh = [] {};
    std::function<void()> startRefresh = [] {};
    std::function<std::string()> statusText = [] { return std::string(); };
    std::function<void(const std::string&)> setStatusText = [](const std::string&) {};
    // True: the lamp turns yellow and blinks; false: off.
    std::function<void(bool)> busyLamp = [](bool) {};
    // The lamp switched between the restore's steps.
    std::function<void(bool)> lamp = [](bool) {};
    std::function<void()> pump = [] {};
    // The pages show the device information again (the sheet's and the Configure page's).
    std::function<void()> refreshPages = [] {};
    // The Configure page writes the burst settings table to the adapter; empty until that page
    // connects it.
    std::function<void()> writeBurstSettings;
    // The waits of the event writes; the platform clock's sleep when empty.
    std::function<void(std::chrono::milliseconds)> wait;
    // The server's tries per command; the process server's SetRetryCount when empty.
    std::function<void(int)> setRetryCount;
};

// The server's tries per command that the start-up set for the connection: 50 for a
// WirelessHART gateway, else 6.
int StartupRetryCount();

// The [TYPE] header of the positioner family's data files: "TMR1.0" and the device's
// transmitter, hardware and software revisions.
kv::appkit::DumpHeader PositionerDumpHeader();
// The file a load reads: the start file of "-o" when `useStartFile` and one was named, else the
// one chosen; empty when cancelled. While online, a file of another hardware or transmitter
// revision is warned about (sAP10) and read all the same.
std::string ChooseLoadPath(bool useStartFile, const kv::appkit::FileChooser& chooser);
// Writes the positioner family's header and `writeData` (given the path to write) into `path`
// whole: a save that fails half way leaves an existing file as it was. A file that cannot be
// written raises CKvHartException 10023 "Could not open the file %s for output" naming `path`;
// the writers' own exceptions pass on naming `path`.
void WritePositionerDataFile(const std::string& path,
                             const std::function<void(const std::string& written)>& writeData);
// Logs a save or load failure (`format` takes the error's text) and shows it with the error
// icon unless it was shown already; the error is marked shown.
void ReportDataFileFailure(const char* format, CKvDbException& error);

// Asks for the file and saves the header and the variables; 1 saved, 0 cancelled or failed
// (told to the user).
int SavePallasData(const DataFileHooks& hooks);
// The set-up runner's backup: the header and the variables into a new file at `path`; the
// error's text when it failed (logged, not shown). `write` writes the file the chooser names
// (a program's own data file; Orlent Pallas's by default) and throws CKvDbException on failure.
using DataFileWriter = std::function<bool(const kv::appkit::FileChooser&)>;
std::optional<std::string> SaveBackupFile(const std::filesystem::path& path,
                                          const DataFileWriter& write = {});
// "Save PALLAS Data": the notice, the save, then the saved box.
void OnSavePallasData(const DataFileHooks& hooks);
// Loads the start file of "-o" when `useStartFile` and one was named, else a chosen file;
// 1 loaded, 0 cancelled or failed (told to the user). The whole file is checked first: a file
// cut short or with a bad value (and, `forRestore`, one without a value the restore writes) is
// refused and every variable keeps its value; online, the adapter's identity stays the
// connected one's.
int LoadPallasData(bool useStartFile, const DataFileHooks& hooks, bool forRestore = false);
// Writes the loaded configuration to the adapter; a failed command ends it with "CMD%d: %s".
void RestorePallasData(const DataFileHooks& hooks);
// "Restore PALLAS Data": the two questions, the load, then the restore inside the long
// operation's frame.
void OnRestorePallasData(const DataFileHooks& hooks);

}  // namespace kv::pallas
