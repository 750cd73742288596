#pragma once
// The main sheet's device routines of Orlent JVp4000, apart from its widgets: the mode button's
// mode change, the save questions before leaving setup mode (SaveChanges) and before a device
// data file is saved (ConfirmSaveChanges), the editing controls of the Configure, Calibrate and
// Check pages, the steps of Update Configured Data, and the device data file of an offline
// start. The Monitor page's mode routines and the editing pages are reached through interfaces
// that the pages implement and tests fake. UI thread only.

#include <functional>
#include <optional>

#include "mode/ModeChange.h"
#include "mode/SetupModeGuard.h"
#include "sheet/PallasModePages.h"

namespace kv::jvp4000 {

// The Configure, Calibrate and Check pages as the sheet uses them: the setup guard's view
// (its "Maintenance" is the Calibrate page) and the Configure page's part in Update Configured
// Data.
class JvpEditPages : public kv::pallas::HookedModePages {
public:
    // Reads all of the Configure page's data from the device.
    virtual void ReadAllConfigure() = 0;
    // Gives the Configure page's first field the focus when the page's window exists.
    virtual void FocusConfigure() = 0;
};

inline constexpr char kConfirmSaveQuestion[] =
    "The configuration data has been changed.\r\n"
    "Do you want to save your changes?";

class JvpSheetRoutines {
public:
    // `hooks` run the Change Mode dialog and read "Device Mode"; `sendWriteProtectRead` sends
    // command 15 before the controls come on.
    JvpSheetRoutines(kv::pallas::ModeRoutines& monitor, JvpEditPages& pages,
                     kv::pallas::ModeChangeHooks hooks, std::function<void()> sendWriteProtectRead);

    // The mode button.
    void OnChangeMode();
    // 1 when the device may leave setup mode (changes written or discarded), 0 to stay.
    int SaveChanges();
    // Before "Save JVP Data" in setup mode: 1 to go on, 0 to stop.
    int ConfirmSaveChanges();
    // The next save question is skipped once and taken as No (the set-up runner).
    void SkipNextSavePrompt();
    // Command 15, then every editing control on and the fields reloaded.
    int EnablePageControls();
    int DisablePageControls();
    // Update Configured Data: the read, then the fields after the sheet's page refresh.
    void ReadConfiguredData();
    void AfterConfiguredData();
    // The Calibrate and Configure pages reload their fields from the variables.
    void ReloadEditPages();

private:
    kv::pallas::ModeRoutines& m_monitor;
    JvpEditPages& m_pages;
    kv::pallas::ModeChangeHooks m_hooks;
    kv::pallas::SetupModeGuard m_guard;
};

// The offline start's device data file: `load` reads it (the -o file or the user's choice) and
// tells whether it did. Loaded: "Device Mode" becomes Manual (1), marked initialised, and the
// start goes on (true). Not loaded: false, the sheet is never run. Without a loader
// (std::nullopt) the sheet starts without data.
bool LoadOfflineStartFile(const std::function<std::optional<bool>()>& load);

}  // namespace kv::jvp4000
