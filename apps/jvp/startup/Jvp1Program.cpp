#include "startup/Jvp1Program.h"

#include <memory>
#include <optional>

#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "sheet/RunMainSheet.h"

namespace kv::jvp {

namespace {

// The program's pages: the offline start loads a device data file through the file dialog.
class Jvp1ProgramSheetPages final : public Jvp1Pages {
public:
    std::optional<bool> LoadDeviceDataFile() override { return LoadStartDataFile(); }
};

}  // namespace

void Jvp1Program::RunSheet() {
    Jvp1ProgramSheetPages pages;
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
