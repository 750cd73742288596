#include "startup/PallasProgram.h"

#include "kv/platform/Notifier.h"
#include "sheet/MainSheet.h"
#include "sheet/PallasSheet.h"
#include "ui/QtNotifier.h"

namespace kv::pallas {

void PallasProgram::RunSheet() {
    PallasPages pages;
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreatePallasSheet(pages);
    auto* notifier = dynamic_cast<kv::ui::QtNotifier*>(&kv::platform::GetNotifier());
    if (notifier != nullptr) {
        notifier->SetMainWindow(sheet.get());
    }
    sheet->DoModal();
    if (notifier != nullptr) {
        notifier->SetMainWindow(nullptr);
    }
}

}  // namespace kv::pallas
