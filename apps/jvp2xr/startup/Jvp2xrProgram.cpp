#include "startup/Jvp2xrProgram.h"

#include <memory>

#include "kv/platform/Notifier.h"
#include "monitor/Jvp2xrMonitorPage.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "ui/QtNotifier.h"

namespace kv::jvp2xr {

void Jvp2xrProgram::RunSheet() {
    Jvp2xrPages pages;
    auto* monitor = new Jvp2xrMonitorPage(pages);
    pages.UseMonitorPage(monitor, monitor,
                         [monitor](QMenu& menu) { monitor->BuildMonitorMenu(menu, true); });
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp2xrSheet(pages);
    if (sheet == nullptr) {
        return;
    }
    // The Monitor page adds the other pages once it has read the device.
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
