#include "startup/Jvp2xrProgram.h"

#include <memory>

#include "kv/platform/Notifier.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "ui/QtNotifier.h"

namespace kv::jvp2xr {

void Jvp2xrProgram::RunSheet() {
    Jvp2xrPages pages;
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp2xrSheet(pages);
    if (sheet == nullptr) {
        return;
    }
    // The Monitor page adds the other pages once it has read the device; while the program has
    // no Monitor page of its own they come at once.
    if (pages.Hooks().monitor == nullptr) {
        sheet->AddRemainingPages();
    }
    // The sheet owns the program's message boxes while it runs.
    auto* notifier = dynamic_cast<kv::ui::QtNotifier*>(&kv::platform::GetNotifier());
    if (notifier != nullptr) {
        notifier->SetMainWindow(sheet.get());
    }
    sheet->DoModal();
    if (notifier != nullptr) {
        notifier->SetMainWindow(nullptr);
    }
}

}  // namespace kv::jvp2xr
