#pragma once
// Choosing a device data file and writing its [TYPE] header. The file dialogs start in the
// folder remembered under the product key "DUMP2XR", which a choice updates; a chosen file's
// [DATA] "DeviceType" sets the diagnostics' data-file kind and its folder becomes the current
// data folder. The load's choice that takes only the program's own files, and the save that
// tells a file it could not write. UI thread only.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "report/FileChoice.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {

inline constexpr char kDumpOpenFilter[] = "JVP2XR Dump Files | *.dp1; *.dp2|All Files |*.*||";
inline constexpr char kDumpSaveFilter[] = "JVP2XR Dump Files | *.dp2|All Files |*.*||";
inline constexpr char kDumpDefaultExtension[] = "dmp";

// The data-file kind of a [DATA] "DeviceType": 200 gives 1, 201 gives 2, 202 gives 3, else 0.
int DataFileKind(int deviceType);
// The same, with every type past 201 the newest kind 3 (the second-generation program's rule).
int NewestDataFileKind(int deviceType);

// What differs between the programs' data-file choosers.
struct DumpFileOptions {
    // The product key that remembers the last chosen file.
    const char* folderKey = kv::devframework::kDeviceDataKey;
    const char* openFilter = kDumpOpenFilter;
    const char* saveFilter = kDumpSaveFilter;
    // The extension a name typed without one gets: the filter's own for the table-driven
    // positioners ("dp1"); the older choosers keep "dmp".
    const char* defaultExtension = kDumpDefaultExtension;
    // The diagnostics' data-file kind of the chosen file's [DATA] "DeviceType".
    int (*fileKind)(int deviceType) = &DataFileKind;
    // The chosen file's [DATA] "DeviceType" and folder go to the diagnostics' state.
    bool tellDiagnostics = true;
    // The filters' extensions match in lower and upper case.
    bool extensionsInBothCases = false;
};

// The chosen full path, empty when cancelled.
std::string ChooseDumpFile(bool open, const FileChooser& chooser,
                           const DumpFileOptions& options = {});

// Told when a chosen data file cannot be read; %s is its path.
inline constexpr char kDumpFileNotReadText[] = "Could not read the device data file %s.";

// Shows a data-file message in the program's box.
using DumpFileTeller = std::function<void(const std::string& text)>;

// Lets the user choose a data file to load until one whose [TYPE] "Device" `accepts` takes is
// chosen: a file that cannot be read is told (kDumpFileNotReadText), one of another kind with
// `otherKind`, and the dialog opens again. The path, or empty when cancelled.
std::string ChooseDumpFileToLoad(const FileChooser& chooser, const DumpFileOptions& options,
                                 const std::function<bool(const std::string& device)>& accepts,
                                 const std::string& otherKind, const DumpFileTeller& tell);

struct DumpHeader {
    std::string device;  // "TMR1.0"
    int txRev = 0;
    int hwRev = 0;
    int swRev = 0;
};

// "%02d%02d%04d%02d%02d": month, day, year, hour, minute of `when` (local time).
std::string DumpTimeText(std::time_t when);

// Writes the [TYPE] section into `path` with the time `when`; a header that cannot be written
// raises CKvHartException 10023.
void WriteDumpHeaderTo(const DumpHeader& header, const std::string& path, std::time_t when);

// Writes the [TYPE] section and `writeData` into a temporary file beside `path` (`writeData` gets
// that file's path), which replaces `path` once all is written: a write that fails half way leaves
// an existing file as it was. Throws DataFileWriteError naming `path` when the temporary file
// cannot be made or put in place, and passes on what the writers throw (CKvHartException 10023
// for the header), their messages naming `path` instead of the temporary file.
void WriteWholeDumpFile(const DumpHeader& header, const std::string& path,
                        const std::function<void(const std::string& path)>& writeData);
// The same with the header's time `when` (the time of saving the file's name tells).
void WriteWholeDumpFile(const DumpHeader& header, const std::string& path, std::time_t when,
                        const std::function<void(const std::string& path)>& writeData);

// Lets the user choose the file to save, then writes it whole (WriteWholeDumpFile). A file that
// cannot be written is told naming it and counts as not saved. The path saved, or empty when
// cancelled or not written.
std::string SaveDumpFile(const DumpHeader& header, const FileChooser& chooser,
                         const DumpFileOptions& options,
                         const std::function<void(const std::string& path)>& writeData,
                         const DumpFileTeller& tell);

}  // namespace kv::appkit
