#include "startup/Jvp1Program.h"

#include <memory>

#include "kv/platform/Notifier.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "ui/QtNotifier.h"

namespace kv::jvp {

void Jvp1Program::RunSheet() {
    Jvp1Pages pages;
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp1Sheet(pages);
    if (sheet == nullptr) {
        return;
    }
    // The Monitor page adds the other pages once it has read the device; while the program has
    // no Monitor page of its own they come at once.
    if (pages.Hooks().monitor == nullptr) {
        pages.Routines()->AddPages();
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

}  // namespace kv::jvp
