#pragma once
// Orlent JVP's device data file (".dp1", [TYPE] "JVP1.0"): the file dialogs under the product
// key DUMP1, the save of the whole device (ReadReportData, a service of the device report) as
// the bound values hold it, the load (only JVP files, the others refused with sAP9 and the
// dialog again; online with a warning for other revisions and the connected device's identity
// and revisions kept), and the restore that writes the loaded values into the positioner
// between its mode commands and its pauses, back to the mode it was in. Every command of the
// restore is looked at: those not taken are named in one box at its end. Every message goes
// through the platform notifier; a file that cannot be written or read is told naming it.
// UI thread.

#include <functional>
#include <string>

#include "datafile/DumpFile.h"
#include "report/FileChoice.h"

namespace kv::jvp {

inline constexpr char kDataFileDevice[] = "JVP1.0";
inline constexpr char kDumpFileFilter[] = "JVP Dump Files | *.dp1|All Files |*.*||";
inline constexpr char kDumpFileExtension[] = "dp1";
inline constexpr char kRestoreNotTakenText[] = "The JVP did not carry out these commands:";
// A file holding a value the JVP cannot have: the file, the key, the value.
inline constexpr char kDamagedDataFileText[] =
    "The file %s is damaged: its key %s holds \"%s\", which no JVP has. Nothing was loaded "
    "from it.";

struct Jvp1DataFileHooks {
    kv::appkit::FileChooser chooser;
    // The wait cursor while a file is written or restored; may be empty.
    std::function<void(bool on)> waitCursor;
    // The device report's read of the whole device into the bound values before a save
    // (identity, variables, status, configuration, tuning, controller, signatures, raw data);
    // empty while the program has no device report: the save writes the bound values.
    std::function<void()> readReportData;
};

// The chooser's options: key DUMP1, the ".dp1" filter and extension, the diagnostics' file
// kind of the chosen file's [DATA] "DeviceType" (200: 1, 201: 2, any other: 3).
kv::appkit::DumpFileOptions Jvp1DumpFileOptions();
// The [TYPE] section for the device the bound values describe.
kv::appkit::DumpHeader Jvp1DataFileHeader();

// True when a file was written; cancelled, or not written (told), gives false. The pages'
// error times, dead zone (from hardware revision 4) and rate limit go into the device's counts
// first and stay there; a count whose page value is still the one it gave keeps its value.
bool SaveDeviceDataFile(const Jvp1DataFileHooks& hooks);
// The [DATA] keys as a save writes them into `path`: the pages' error times, dead zone and rate
// limit in the device's counts first. Throws kv::appkit::DataFileWriteError for a key the file
// refuses.
void WriteJvp1DeviceData(const std::string& path);
// Chooses a JVP data file and reads it into the program's values; true when one was read,
// false when cancelled. A damaged file (a value no JVP has) is told, nothing of it is read, and
// the dialog opens again. Position and signal units become percent and milliamperes, the derived
// values follow (191, 218, 210, 212, 216).
bool LoadDeviceDataFile(const Jvp1DataFileHooks& hooks);
// The restore: the mode read (249), Manual (135) unless in it, Configure (150), the
// configuration (165, 175, 172, 179), Manual, Calibrate (151), the ranges and tuning (181, 173,
// 182), Manual, the controller (176, 177, 174), each with the positioner's pauses, then back to
// Operating (153), Calibrate (151) or Configure (150) as it was (any other mode stays in
// Manual). The identity and the diagnostic values are not written. True when the positioner
// took everything; otherwise one box names the commands it did not take, after the way back.
// Nothing is sent when the mode read is not answered. A failed server call is thrown as
// KvComError after the way back.
bool WriteDeviceDataToDevice(const Jvp1DataFileHooks& hooks);

}  // namespace kv::jvp
