/*
 * Forwards the steps of a data-file restore to the pages of the running sheet. Each method names a
 * page and the interface it needs, and OnPage makes the call if both are there. Nothing is cached:
 * sheet and page are looked up on every call, so a page replaced between two steps is picked up by
 * the next one.
 */
#include "sheet/LevelDataFileLink.h"

#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"

namespace kv::level38900 {

namespace {

// The interface of a page of the running sheet; null without a sheet or when the page has none.
template <class Hooks>
Hooks* RunningPage(LevelPage which) {
    return g_pBaseSheet != nullptr ? g_pBaseSheet->Pages().Find<Hooks>(which) : nullptr;
}

// Calls at once and at most once. An exception from the page is not caught here, so a
// CKvHartException reaches the restore and ends its writing.
template <class Hooks, class Call>
void OnPage(LevelPage which, Call call) {
    if (Hooks* hooks = RunningPage<Hooks>(which)) {
        call(*hooks);
    }
}

}  // namespace

// Uses the setup-mode interface, while the write below uses the restore one; a page may implement
// either without the other.
void LevelDataFileLink::BasicDiscardChanges() {
    OnPage<BasicSetupModeHooks>(LevelPage::BasicSetup, [](auto& page) { page.DiscardChanges(); });
}

void LevelDataFileLink::BasicWriteRestoredValues() {
    OnPage<BasicSetupRestoreHooks>(LevelPage::BasicSetup,
                                   [](auto& page) { page.WriteRestoredValues(); });
}

void LevelDataFileLink::AdvancedWriteRestoredConfig() {
    OnPage<AdvancedSetupRestoreHooks>(LevelPage::AdvancedSetup,
                                      [](auto& page) { page.WriteRestoredConfig(); });
}

void LevelDataFileLink::FaultsRewriteUserFaults() {
    OnPage<UserFaultRestoreHooks>(LevelPage::Status, [](auto& page) { page.RewriteUserFaults(); });
}

void LevelDataFileLink::ControllerWriteRestoredValues(std::uint8_t localSpUnits) {
    OnPage<ControllerSetupRestoreHooks>(
        LevelPage::ControllerSetup, [localSpUnits](auto& page) { page.WriteRestoredValues(localSpUnits); });
}

// Activating depends on the page being there; the first-page flag is set whenever a sheet exists.
void LevelDataFileLink::ShowAdvancedSetupThenFirstPage() {
    if (g_pBaseSheet == nullptr) {
        return;
    }
    if (kv::ui::PropertyPage* advanced = g_pBaseSheet->Pages().Page(LevelPage::AdvancedSetup)) {
        g_pBaseSheet->SetActivePage(advanced);
    }
    g_pBaseSheet->SetResetToFirstPage(true);
}

void LevelDataFileLink::ApplyRestoredControllerStatus() {
    OnPage<AdvancedSetupRestoreHooks>(LevelPage::AdvancedSetup,
                                      [](auto& page) { page.ApplyRestoredControllerStatus(); });
}

void LevelDataFileLink::AdvancedShowDeviceValues() {
    OnPage<AdvancedSetupModeHooks>(LevelPage::AdvancedSetup,
                                   [](auto& page) { page.ShowDeviceValues(); });
}

// Asks the Controller Setup slot only; the Controller Monitor, which answers the same interface,
// is not refreshed by this call.
void LevelDataFileLink::ControllerShowDeviceValues() {
    OnPage<ControllerSetupModeHooks>(LevelPage::ControllerSetup,
                                     [](auto& page) { page.ShowDeviceValues(); });
}

}  // namespace kv::level38900
