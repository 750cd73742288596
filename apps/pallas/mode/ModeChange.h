#pragma once
// The sheet's mode change: refused during a bumpless transfer; otherwise the Change Mode dialog
// offers what the Overview's mode state, the device's mode and the user's level allow, and the
// chosen mode goes to the Overview's mode routine unless the device already reports it
// ("Device Mode", the variable those routines write and poll). Leaving setup first asks
// SetupModeGuard to write or discard pending changes; a change from setup that did not take sets
// the setup controls up again. UI thread only.

#include <functional>

#include "dialogs/ChangeModeModel.h"


namespace kv::pallas {

class SetupModeGuard;

// The Overview page's mode routines and its mode state.
class ModeRoutines {
public:
    virtual ~ModeRoutines() = default;
    virtual int ModeState() = 0;
    virtual void GoManual() = 0;
    virtual void OnGoNormal() = 0;
    virtual void OnGoSetup() = 0;
};

struct ModeChangeHooks {
    // Runs the dialog with the choices; the chosen mode or kv::appkit::kNoMode.
    std::function<int(const kv::appkit::ModeChoices&)> chooseMode;
    // The device's "Device Mode" now.
    std::function<int()> deviceMode;
    int userLevel = 0;
    // Setup chosen while the device is in setup runs the setup routine again (Orlent JVp4000);
    // Orlent Pallas leaves it.
    bool repeatSetup = false;
};

inline constexpr char kBumplessRefusal[] =
    "Changing mode is not allowed when positioner is in Bumpless Transfer mode.\r\n"
    "To cancel Transfer mode, please use [Cancel Transfer] in popup menu.";

void ChangeMode(ModeRoutines& routines, SetupModeGuard& guard, const ModeChangeHooks& hooks);

// "Device Mode" of the device object; kv::appkit::kNoMode when the map has no such variable.
int DeviceModeVariable();

}  // namespace kv::pallas
