#include "startup/Jvp2xrProgram.h"

#include <memory>

#include "monitor/Jvp2xrMonitorPage.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "sheet/RunMainSheet.h"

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
    kv::appkit::RunMainSheet(*sheet);
}

}  // namespace kv::jvp2xr
