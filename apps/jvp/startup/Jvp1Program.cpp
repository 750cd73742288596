#include "startup/Jvp1Program.h"

#include <memory>

#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "sheet/RunMainSheet.h"

namespace kv::jvp {

void Jvp1Program::RunSheet() {
    Jvp1Pages pages;
    InstallJvp1MonitorPage(pages);
    InstallJvp1Pages(pages);
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp1Sheet(pages);
    if (sheet == nullptr) {
        return;
    }
    // The Monitor page adds the other pages once it has read the device; while the program has
    // no Monitor page of its own they come at once.
    if (pages.Hooks().monitor == nullptr) {
        pages.Routines()->AddPages();
    }
    kv::appkit::RunMainSheet(*sheet);
}

}  // namespace kv::jvp
