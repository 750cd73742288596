#pragma once
// For the trend page's tests: Orlent 38900's sheet with the program's trend page, its link and
// pages, and mode routines that always succeed (no Monitor page runs). Made after the
// simulated line has started; torn down sheet first.

#include <functional>
#include <memory>
#include <utility>

#include "LevelLineFixture.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "trend/LevelTrendPage.h"

namespace kv::level38900::test {

struct LevelTrendSheet {
    // `showHelp` receives the help topics the sheet opens.
    explicit LevelTrendSheet(int controllerFlag, std::function<void(int)> showHelp = {})
        : pages(std::make_unique<LevelPages>()),
          link(std::make_unique<LevelSheetLink>(*pages)),
          sheet(std::make_unique<LevelSheet>("Orlent 38900 - ", *pages, *link,
                                             SheetOptionsWith(std::move(showHelp)))) {
        link->Attach(*sheet, modes);
        page = InstallLevelTrendPage(*pages, *sheet);
        sheet->SetControllerFlag(controllerFlag);
    }
    ~LevelTrendSheet() {
        sheet.reset();
        link.reset();
        pages.reset();
    }
    LevelTrendSheet(const LevelTrendSheet&) = delete;
    static kv::appkit::SheetOptions SheetOptionsWith(std::function<void(int)> showHelp) {
        kv::appkit::SheetOptions options;
        options.showHelp = std::move(showHelp);
        return options;
    }
    LevelTrendSheet& operator=(const LevelTrendSheet&) = delete;

    FixedModeFunctions modes;
    std::unique_ptr<LevelPages> pages;
    std::unique_ptr<LevelSheetLink> link;
    std::unique_ptr<LevelSheet> sheet;
    LevelTrendPage* page = nullptr;
};

}  // namespace kv::level38900::test
