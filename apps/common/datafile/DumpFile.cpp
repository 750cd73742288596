/*
 * Lets the user pick a device data file and writes one with its [TYPE] header, whole or not at
 * all. A load loops through ChooseDumpFile until the chosen file can be read and its "Device" is
 * accepted. A save goes from ChooseDumpFile to WriteWholeDumpFile, which has the header and then
 * the caller's data written to a temporary file before Commit. The chooser also updates the
 * remembered product setting and the shared diagnostics state, so choosing a file has effects even
 * when nothing is loaded or saved.
 */
#include "datafile/DumpFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "datafile/CDeviceBackup.h"
#include "datafile/FileReplacement.h"
#include "datafile/KeyedDataFile.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {

namespace {

constexpr int kJvp10DeviceType = 200;
constexpr int kJvp20DeviceType = 201;
constexpr int kJvp2A0DeviceType = 202;
constexpr char kHeaderSection[] = "TYPE";
constexpr char kDataSectionName[] = "DATA";

// Each call updates one key of the file at `path`. The exception text carries that path, which
// WriteWholeDumpFile looks for when it puts the user's file name into messages.
void WriteKey(const char* key, const std::string& value, const std::string& path) {
    if (!kv::platform::WritePrivateProfileString(kHeaderSection, key, value.c_str(), path)) {
        CKvHartException error(kDataFileOpenError);
        error.Format("Could not open the file %s for output", path.c_str());
        throw error;
    }
}

// A file the profile functions can read: one that is missing, or a folder, would read as empty.
bool Readable(const std::string& path) {
    // With an error code the test answers false instead of throwing when the path cannot be
    // examined.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const std::ifstream file(path);
    return file.good();
}

}  // namespace

int DataFileKind(int deviceType) {
    switch (deviceType) {
        case kJvp10DeviceType:
            return 1;
        case kJvp20DeviceType:
            return 2;
        case kJvp2A0DeviceType:
            return 3;
        default:
            return 0;
    }
}

// Anything but 200 and 201 gives 3, also the 0 that stands for a file without a "DeviceType".
int NewestDataFileKind(int deviceType) {
    return deviceType == kJvp10DeviceType || deviceType == kJvp20DeviceType
               ? DataFileKind(deviceType)
               : DataFileKind(kJvp2A0DeviceType);
}

std::string ChooseDumpFile(bool open, const FileChooser& chooser, const DumpFileOptions& options) {
    FileChoice choice;
    choice.mode = open ? FileChoice::Mode::Open : FileChoice::Mode::Save;
    choice.folder = kv::devframework::GetProductFolder(options.folderKey);
    choice.defaultExtension = options.defaultExtension;
    choice.filter = open ? options.openFilter : options.saveFilter;
    choice.promptOverwrite = true;
    choice.extensionsInBothCases = options.extensionsInBothCases;
    const std::optional<std::string> path = chooser(choice);
    // An empty path counts as cancelled, and neither the setting nor the diagnostics are touched.
    if (!path || path->empty()) {
        return {};
    }
    // A settings file that cannot be written only loses the remembered folder.
    (void)kv::devframework::WriteProductSetting(options.folderKey, *path);
    if (!options.tellDiagnostics) {
        return *path;
    }
    DiagnosticsState& diagnostics = Diagnostics();
    diagnostics.context.lastDataFolder = std::filesystem::path(*path).parent_path().string();
    // The kind comes from what the file holds now. On a save that is before the new content is
    // written, so a new file gives fileKind(0).
    const int deviceType =
        kv::platform::GetPrivateProfileInt(kDataSectionName, "DeviceType", 0, *path);
    diagnostics.dgnFileKind = static_cast<DgnFileKind>(options.fileKind(deviceType));
    return *path;
}

std::string ChooseDumpFileToLoad(const FileChooser& chooser, const DumpFileOptions& options,
                                 const std::function<bool(const std::string& device)>& accepts,
                                 const std::string& otherKind, const DumpFileTeller& tell) {
    for (;;) {
        // The choice is already remembered and told to the diagnostics here, also for a file
        // refused below.
        const std::string path = ChooseDumpFile(true, chooser, options);
        if (path.empty()) {
            return {};
        }
        // This comes before the device check, or a missing file would be told as one of another
        // kind.
        if (!Readable(path)) {
            tell(kv::hartcmds::StringPrintf(kDumpFileNotReadText, path.c_str()));
            continue;
        }
        if (accepts(kv::platform::GetPrivateProfileString(kHeaderSection, "Device", "", path))) {
            return path;
        }
        tell(otherKind);
    }
}

// 5 March 2024, 14:07 gives "030520241407": tm_mon counts from 0 and tm_year from 1900.
std::string DumpTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

void WriteWholeDumpFile(const DumpHeader& header, const std::string& path,
                        const std::function<void(const std::string& path)>& writeData) {
    WriteWholeDumpFile(header, path, std::time(nullptr), writeData);
}

void WriteWholeDumpFile(const DumpHeader& header, const std::string& path, std::time_t when,
                        const std::function<void(const std::string& path)>& writeData) {
    // Made outside the try block because its own error already names the target. When a writer
    // throws, its destructor removes the temporary file.
    FileReplacement file(path);
    const std::string written = file.Temporary().string();
    try {
        WriteDumpHeaderTo(header, written, when);
        writeData(written);
    } catch (CKvDbException& error) {
        // The user chose `path`; the temporary file beside it is no name of theirs.
        std::string message = error.GetErrorMessage();
        // For "/d/a.dp2" a message naming "/d/.a.dp2.k3x9q0" comes out naming "/d/a.dp2". The
        // search goes on behind the inserted path, so replaced text is not searched again.
        for (std::size_t at = message.find(written); at != std::string::npos;
             at = message.find(written, at + path.size())) {
            message.replace(at, written.size(), path);
        }
        // The message goes through "%s" because a percent sign in a file name would otherwise be
        // taken as a format directive.
        error.Format("%s", message.c_str());
        throw;
    } catch (const DataFileWriteError&) {
        throw DataFileWriteError(path);
    }
    // Reached only when both writers returned; until here the target keeps its old content.
    file.Commit();
}

std::string SaveDumpFile(const DumpHeader& header, const FileChooser& chooser,
                         const DumpFileOptions& options,
                         const std::function<void(const std::string& path)>& writeData,
                         const DumpFileTeller& tell) {
    // Declared outside the try block so that the handlers can name the chosen file.
    std::string path;
    try {
        path = ChooseDumpFile(false, chooser, options);
        if (path.empty()) {
            return {};
        }
        WriteWholeDumpFile(header, path, writeData);
        return path;
    } catch (const CKvHartException&) {
        tell(DataFileWriteError(path).what());
    } catch (const DataFileWriteError&) {
        tell(DataFileWriteError(path).what());
    }
    return {};
}

// The keys are written one by one, so a failure leaves the earlier ones in the file.
// WriteWholeDumpFile therefore passes its temporary file.
void WriteDumpHeaderTo(const DumpHeader& header, const std::string& path, std::time_t when) {
    WriteKey("Device", header.device, path);
    WriteKey("TXRev", std::to_string(header.txRev), path);
    WriteKey("HWRev", std::to_string(header.hwRev), path);
    WriteKey("SWRev", std::to_string(header.swRev), path);
    WriteKey("Time", DumpTimeText(when), path);
}

}  // namespace kv::appkit
