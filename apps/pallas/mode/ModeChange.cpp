/*
 * Takes the user from the mode dialog to the matching mode routine. ChangeMode refuses during a
 * bumpless transfer, asks the hooks for a choice and compares it with the device's current mode.
 * On the way from setup to normal, SetupModeGuard must agree before the routine runs.
 */
#include "mode/ModeChange.h"

#include <cstdint>

#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "mode/SetupModeGuard.h"
#include "settings/ApplicationRegistry.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace ak = kv::appkit;

void ChangeMode(ModeRoutines& routines, SetupModeGuard& guard, const ModeChangeHooks& hooks) {
    if (routines.ModeState() == ak::kModeStateBumpless) {
        kv::platform::GetNotifier().MessageBox(
            kBumplessRefusal, kv::devframework::RegisteredApplication().productTitle, MB_OK);
        return;
    }
    const int chosen = hooks.chooseMode(
        ak::InitialModeChoices(routines.ModeState(), hooks.deviceMode(), hooks.userLevel));
    // Read again after the dialog, since the mode may have changed while it was open.
    const int current = hooks.deviceMode();
    switch (chosen) {
        case ak::kModeManual:
            // A bumpless transfer may have begun while the dialog was open; GoManual then runs
            // even if the device already reports manual.
            if (current != ak::kModeManual || routines.ModeState() == ak::kModeStateBumpless) {
                routines.GoManual();
            }
            break;
        case ak::kModeNormal: {
            if (current == ak::kModeNormal) {
                break;
            }
            const bool fromSetup = current == ak::kModeSetup;
            // On success this also turns the page controls off, which is why a change that did not
            // take must restore them below.
            if (fromSetup && guard.LeaveSetupMode() != 1) {
                break;
            }
            routines.OnGoNormal();
            // Still in setup: the change did not take, so the setup controls come back.
            if (fromSetup && hooks.deviceMode() == ak::kModeSetup &&
                routines.ModeState() != ak::kModeStateBumpless) {
                guard.ReadWriteProtect();
            }
            break;
        }
        case ak::kModeSetup:
            if (current != ak::kModeSetup || hooks.repeatSetup) {
                routines.OnGoSetup();
            }
            break;
        default:  // cancelled or nothing chosen
            break;
    }
}

int DeviceModeVariable() {
    const CKvHartVariable* mode = kv::devframework::FindDeviceVariable("Device Mode", false);
    return mode != nullptr ? mode->Value(std::uint8_t{}) : ak::kNoMode;
}

}  // namespace kv::pallas
