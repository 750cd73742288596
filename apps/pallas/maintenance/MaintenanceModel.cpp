/*
 * Decides what the Maintenance page offers and shows. The menu items follow from a state that
 * CurrentMaintenanceMenuState collects from the shell, the device variables and the trend window.
 * The text functions format device variables as they stand and send nothing; ResetToFactory is the
 * one routine here that sends a command.
 */
#include "maintenance/MaintenanceModel.h"

#include <cstdint>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "positioner/ResetToFactory.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "startup/PallasState.h"
#include "trend/TrendGlobals.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

constexpr int kResetLevel = 3;

}  // namespace

std::vector<PageMenuItem> MaintenanceMenuItems(bool tools, const MaintenanceMenuState& state) {
    // Reset needs both the controls flag and level 3, so it stays grey at level 2 even with the
    // controls on.
    std::vector<PageMenuItem> items{
        {kCmdResetToFactory, "sCL5_22", !state.controlsEnabled || state.userLevel < kResetLevel},
        {kPageMenuSeparator, nullptr},
    };
    if (tools) {
        // Greyed only when both conditions hold: with the controls off and wirelessMode 1 the item
        // can still be chosen.
        items.push_back({kCmdMaintenanceUpdateConfigured, "sMenu_1",
                         !state.controlsEnabled && state.wirelessMode == 0});
        items.push_back({kPageMenuSeparator, nullptr});
    }
    items.push_back({kCmdMaintenanceDetachTrend, "sCL5_28", state.trendDetached});
    items.push_back({kCmdMaintenanceHelp, "sCL5_23"});
    return items;
}

MaintenanceMenuState CurrentMaintenanceMenuState(bool controlsEnabled) {
    return {controlsEnabled, Shell().launch.userLevel, DeviceByte("wireless_mode"),
            kv::appkit::DetachedTrend() != nullptr};
}

bool MaintenanceControlsEnabled(bool on, int userLevel) {
    return on && userLevel >= kControlsLevel;
}

void ResetToFactory() {
    kv::appkit::ResetToFactoryTexts texts{ProgramString("sCL5_81"), ProgramString("sCL5_82"),
                                          kv::devframework::RegisteredApplication().productTitle};
    // The device object shows a failed send itself; the notice follows only a reset it took.
    texts.failed.clear();
    (void)kv::appkit::ResetToFactory(texts, [](int command) {
        // The lock is taken inside the callback, so it covers the send alone and is released when
        // the callback returns.
        const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 1);
        return CHartDevice::GetInstance(true)->SendHartCmd(command, &block) != 0;
    });
}

MaintenanceInfo ReadMaintenanceInfo() {
    // The order must follow MaintenanceInfo, whose members are all strings. The assembly number is
    // formatted as unsigned.
    return {DeviceText("Tag"), DeviceText("Descriptor"), DeviceText("Message"), DeviceText("Date"),
            DeviceText("AssyNumber", "%u")};
}

std::string SignalText() {
    return kv::hartcmds::StringPrintf("%6.2f", DeviceNumber("Signal"));
}

std::string PressureUnitsText() {
    return kv::devframework::FormatUnitsCode(DeviceByte("Pressure Units"));
}

}  // namespace kv::pallas
