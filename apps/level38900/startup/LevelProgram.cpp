#include "startup/LevelProgram.h"

#include <string>

#include "kv/platform/Notifier.h"
#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "startup/PallasGlobals.h"
#include "startup/PallasProgram.h"

namespace kv::level38900 {

namespace {

// The sheet's commands whose windows are not built yet say so.
class LevelPendingParts final : public LevelSheetHooks {
public:
    void ChangeMode() override { Tell("Change Mode"); }
    void Report() override { Tell("The report"); }
    void ReportSetup() override { Tell("Report Setup"); }
    void DetachTrend() override { Tell("The detached trend"); }
    TrendPageHooks* DetachedTrendPage() override { return nullptr; }
    void DestroyDetachedTrend() override {}

private:
    static void Tell(const std::string& what) {
        kv::platform::GetNotifier().MessageBox(what + " is not available yet", kLevelTitle,
                                               MB_OK | MB_ICONINFORMATION);
    }
};

}  // namespace

void LevelProgram::RunSheet() {
    LevelPages pages;
    LevelPendingParts parts;
    LevelSheet sheet(kv::pallas::Pallas().sheetTitle, pages, parts, LevelSheetOptions());
    if (sheet.OfflineLoadFailed()) {
        kv::pallas::Pallas().startAbandoned = true;
        return;
    }
    sheet.SetControllerFlag(ControllerFlag());
    kv::pallas::RunMainSheet(sheet);
}

}  // namespace kv::level38900
