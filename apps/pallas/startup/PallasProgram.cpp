#include "startup/PallasProgram.h"

#include "datafile/PallasDataFileUi.h"
#include "sheet/MainSheet.h"
#include "sheet/PallasSheet.h"
#include "startup/PallasState.h"

namespace kv::pallas {

void PallasProgram::RunSheet() {
    // Offline the device variables come from a device data file, before the sheet is named by
    // them; nothing loaded abandons the start.
    if (Shell().offlineMode != 0 && !LoadOfflineStartFile()) {
        Shell().startAbandoned = true;
        return;
    }
    PallasPages pages;
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreatePallasSheet(pages);
    m_sheet = sheet.get();
    RunMainSheet(*sheet);
}

void PallasProgram::DeviceConnected() {
    (void)ApplyDeviceNames(DeviceMfgId(), m_sheet.data());
}

}  // namespace kv::pallas
