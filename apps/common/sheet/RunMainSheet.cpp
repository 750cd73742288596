#include "sheet/RunMainSheet.h"

#include "kv/platform/Notifier.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"

namespace kv::appkit {

void RunMainSheet(kv::ui::PropertySheet& sheet) {
    // Without the Qt notifier (a test's own notifier) the sheet just runs.
    auto* notifier = dynamic_cast<kv::ui::QtNotifier*>(&kv::platform::GetNotifier());
    if (notifier != nullptr) {
        notifier->SetMainWindow(&sheet);
    }
    sheet.DoModal();
    if (notifier != nullptr) {
        notifier->SetMainWindow(nullptr);
    }
}

}  // namespace kv::appkit
