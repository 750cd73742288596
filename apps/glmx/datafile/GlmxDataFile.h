#pragma once
// Orlent GLMX's device data file (".dp1", [TYPE] "LEV1.0"): the file dialogs under the product
// key DUMP2GLMX, the save of the bound values, the load (only GLMX files; online with the
// connected transmitter's identity kept and a warning for other revisions), the restore that
// writes the loaded values into the transmitter through the pages' own writes between the mode
// commands, and the Monitor's Save GLMX Data and Restore GLMX Data over them. Every write of the
// restore is looked at: the commands not taken are named in one message at its end, and the
// pages then show what the transmitter holds. Every message goes through the platform notifier;
// a file that cannot be written or read is told naming it, and nothing of the program's values
// changes. UI thread.

#include <functional>
#include <string>

#include "datafile/DumpFile.h"
#include "report/FileChoice.h"
#include "sheet/GlmxPageHooks.h"

namespace kv::glmx {

inline constexpr char kDataFileDevice[] = "LEV1.0";
inline constexpr char kDumpFileKey[] = "DUMP2GLMX";
inline constexpr char kDumpFileFilter[] = "GLMX Dump Files | *.dp1|All Files |*.*||";
inline constexpr char kDumpFileExtension[] = "dp1";
inline constexpr char kRestoreNeedsPagesText[] =
    "Restoring GLMX data needs the Configuration, Configuration Data Base, Calibration and "
    "Calibration Parameters pages; nothing was written.";

struct GlmxDataFileHooks {
    kv::appkit::FileChooser chooser;
    // The wait cursor while a file is written or restored; may be empty.
    std::function<void(bool on)> waitCursor;
    // The pages whose writes the restore runs; a page not built yet is null.
    std::function<GlmxPageSet()> pages;
    // The Monitor's readings, level units and level scale after a restore; may be empty.
    std::function<void()> refreshMonitor;
};

// The chooser's options: key DUMP2GLMX, the ".dp1" filter and extension.
kv::appkit::DumpFileOptions GlmxDumpFileOptions();
// The [TYPE] section for the transmitter the bound values describe.
kv::appkit::DumpHeader GlmxDataFileHeader();

// True when a file was written; cancelled or not written (told) gives false.
bool SaveDeviceDataFile(const GlmxDataFileHooks& hooks);
// Chooses a GLMX data file (another kind is refused with sAP9 and the dialog opens again) and
// reads it into the program's values; true when one was read, false when cancelled. Online,
// other hardware or transmitter revisions are told (sAP10) and the connected transmitter's
// identity and revisions stay.
bool LoadDeviceDataFile(const GlmxDataFileHooks& hooks);
// The restore: the mode read (160), Manual (163) and Configuration (165) with their pauses, the
// configuration pages' loads and writes, the controller's writes (185, 187, 189) when it is
// present, Manual and Calibration (167), the calibration pages' loads and writes, Manual, and
// back to Operating (161), Configuration or Calibration as the transmitter was (any other mode
// ends in Manual). A mode the transmitter did not take skips the writes that need it. True when
// the transmitter took everything. Nothing is sent without the four value pages, or when the
// mode read is not answered. A failed server call is thrown as KvComError.
bool WriteDeviceDataToDevice(const GlmxDataFileHooks& hooks);

// The Monitor's Save GLMX Data: sCL102, then the save.
void OnSaveGlmxData(const GlmxDataFileHooks& hooks);
// The Monitor's Restore GLMX Data: sCL103, the load, the restore.
void OnRestoreGlmxData(const GlmxDataFileHooks& hooks);

// The offline start's loader: the same load, its file dialog over the Monitor page.
class GlmxStartFileLoader final : public GlmxDataFileLoader {
public:
    explicit GlmxStartFileLoader(kv::appkit::FileChooser chooser);
    bool LoadDeviceDataFile() override;

private:
    GlmxDataFileHooks m_hooks;
};

}  // namespace kv::glmx
