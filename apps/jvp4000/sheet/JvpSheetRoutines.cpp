/*
 * Passes the sheet's actions on to one setup guard and the editing pages, and sets the device mode
 * for an offline start from a data file. The mode change, the save questions and the switching of
 * the controls share that guard. Update Configured Data takes two calls in order:
 * ReadConfiguredData has the pages read the device, and AfterConfiguredData then reloads the
 * fields.
 */
#include "sheet/JvpSheetRoutines.h"

#include <cstdint>
#include <string>
#include <utility>

#include "dialogs/ChangeModeModel.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace ak = kv::appkit;

// The monitor and the pages are held by reference, so both must outlive this object.
JvpSheetRoutines::JvpSheetRoutines(kv::pallas::ModeRoutines& monitor, JvpEditPages& pages,
                                   kv::pallas::ModeChangeHooks hooks,
                                   std::function<void()> sendWriteProtectRead)
    : m_monitor(monitor),
      m_pages(pages),
      m_hooks(std::move(hooks)),
      // The positioner's editing controls come on whatever its write protection says; command
      // 15 is still sent so that the pages reload what it reports.
      m_guard(pages, [send = std::move(sendWriteProtectRead)] {
          send();
          return false;
      }) {
    // Choosing Setup while in setup runs the Monitor's setup command again.
    m_hooks.repeatSetup = true;
}

void JvpSheetRoutines::OnChangeMode() {
    kv::pallas::ChangeMode(m_monitor, m_guard, m_hooks);
}

int JvpSheetRoutines::SaveChanges() {
    return m_guard.LeaveSetupMode();
}

int JvpSheetRoutines::ConfirmSaveChanges() {
    return m_guard.ConfirmSaveChanges(kConfirmSaveQuestion);
}

void JvpSheetRoutines::SkipNextSavePrompt() {
    m_guard.SkipNextSaveQuestion();
}

int JvpSheetRoutines::EnablePageControls() {
    m_guard.ReadWriteProtect();
    return 1;
}

int JvpSheetRoutines::DisablePageControls() {
    return m_guard.DisablePageControls();
}

void JvpSheetRoutines::ReadConfiguredData() {
    m_pages.ReadAllConfigure();
}

void JvpSheetRoutines::ReloadEditPages() {
    m_pages.RefreshMaintenanceInfo();
    m_pages.RefreshConfigureTab();
}

// Outside setup mode the Calibrate page's enabling is left as it stands; nothing is switched off
// here.
void JvpSheetRoutines::AfterConfiguredData() {
    ReloadEditPages();
    if (m_hooks.deviceMode() == ak::kModeSetup) {
        m_pages.EnableMaintenance(true);
    }
    m_pages.FocusConfigure();
}

// No value and true both let the start go on, but only true touches "Device Mode"; false returns
// before the variable is looked up.
bool LoadOfflineStartFile(const std::function<std::optional<bool>()>& load) {
    const std::optional<bool> loaded = load();
    if (!loaded.has_value()) {
        return true;
    }
    if (!*loaded) {
        return false;
    }
    CKvHartVariable* mode = kv::devframework::FindDeviceVariable("Device Mode", true);
    mode->SetValue(static_cast<std::uint8_t>(ak::kModeManual));
    mode->SetInitialized(true);
    return true;
}

}  // namespace kv::jvp4000
