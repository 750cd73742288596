#include "startup/LevelProgram.h"

#include <utility>

#include "monitor/LevelMonitorPage.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "startup/PallasGlobals.h"
#include "startup/PallasProgram.h"
#include "trend/LevelTrendPage.h"

namespace kv::level38900 {

void LevelProgram::RunSheet() {
    LevelPages pages;
    LevelSheetLink link(pages);
    auto* monitor = new LevelMonitorPage(link);
    pages.Install(LevelPage::Monitor, monitor);
    kv::appkit::SheetOptions options = LevelSheetOptions();
    options.confirmExit = [&link] { return link.ConfirmExit(); };
    LevelSheet sheet(kv::pallas::Pallas().sheetTitle, pages, link, std::move(options));
    link.Attach(sheet, monitor->Model());
    InstallLevelTrendPage(pages, sheet);
    if (sheet.OfflineLoadFailed()) {
        kv::pallas::Pallas().startAbandoned = true;
        return;
    }
    sheet.SetControllerFlag(ControllerFlag());
    kv::pallas::RunMainSheet(sheet);
}

}  // namespace kv::level38900
