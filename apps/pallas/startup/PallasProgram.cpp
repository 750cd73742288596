#include "startup/PallasProgram.h"

#include "datafile/PallasDataFileUi.h"
#include "kv/platform/Notifier.h"
#include "sheet/MainSheet.h"
#include "sheet/PallasSheet.h"
#include "startup/PallasGlobals.h"
#include "ui/QtNotifier.h"

namespace kv::pallas {

void RunMainSheet(kv::ui::PropertySheet& sheet) {
    auto* notifier = dynamic_cast<kv::ui::QtNotifier*>(&kv::platform::GetNotifier());
    if (notifier != nullptr) {
        notifier->SetMainWindow(&sheet);
    }
    sheet.DoModal();
    if (notifier != nullptr) {
        notifier->SetMainWindow(nullptr);
    }
}

void PallasProgram::RunSheet() {
    // Offline the device variables come from a device data file, before the sheet is named by
    // them; nothing loaded abandons the start.
    if (Pallas().offlineMode != 0 && !LoadOfflineStartFile()) {
        Pallas().startAbandoned = true;
        return;
    }
    PallasPages pages;
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreatePallasSheet(pages);
    RunMainSheet(*sheet);
}

}  // namespace kv::pallas
