#include "monitor/LevelModeWrite.h"

#include <optional>

#include "cmdline/LaunchParameters.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "mode/LevelPassword.h"
#include "monitor/LevelValues.h"
#include "sheet/ShellState.h"

namespace kv::level38900 {

namespace level_mode_write {

constexpr int kMwNoSub = -1;
constexpr int kMwCmdWriteMode = 135;
constexpr int kMwCmdWriteSetpoint = 191;
constexpr std::uint8_t kMwInverseBase = 255;
constexpr std::uint8_t kMwAoSelectorSetpoint = 1;

constexpr char kMwNoSetpointScale[] =
    "The setpoint scale is not known (the setpoint limits are equal or not read yet): the local "
    "setpoint was not set to the level.";

}  // namespace level_mode_write

using namespace level_mode_write;

std::uint8_t WriteLevelDeviceMode(std::uint8_t mode) {
    using kv::pallas::DeviceByte;
    // 135 carries the password: a change that no password step came before (the device asks
    // for none) sends the stored one, "0" and "0" when none was entered, instead of failing
    // for want of request bytes.
    if (const CKvHartVariable* password = kv::pallas::DeviceValue("Device Password");
        password != nullptr && !password->IsInitialized()) {
        WriteDevicePasswordElements();
    }
    // The request carries the mode in "Device Mode"; the device's answer puts its mode there. A
    // change that fails leaves the mode the device still has, not the one asked for.
    const std::uint8_t previous = DeviceByte("Device Mode");
    const std::uint8_t previousInverse = DeviceByte("Device InvMode");
    StoreLevelByte("Device Mode", mode);
    StoreLevelByte("Device InvMode", static_cast<std::uint8_t>(kMwInverseBase - mode));
    try {
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(false)->SendHartCmd(kMwCmdWriteMode, &block, kMwNoSub);
    } catch (...) {
        StoreLevelByte("Device Mode", previous);
        StoreLevelByte("Device InvMode", previousInverse);
        throw;
    }
    return DeviceByte("Device Mode");
}

bool WriteLevelTrackingSetpoint() {
    const std::optional<float> setpoint =
        LevelToSetpointNow(static_cast<float>(kv::pallas::DeviceNumber("Position")),
                           kv::pallas::DeviceByte("LC Flags"));
    if (!setpoint) {
        LevelMessageBox(kMwNoSetpointScale, MB_OK | MB_ICONWARNING);
        return false;
    }
    StoreLevelFloat("Change LocalSP", *setpoint);
    StoreLevelFloat("Local Setpoint", *setpoint);
    StoreLevelByte("AO_type_Selector", kMwAoSelectorSetpoint);
    CmdCtrlBlock block(true, 1, 0);
    CHartDevice::GetInstance(false)->SendHartCmd(kMwCmdWriteSetpoint, &block, kMwNoSub);
    return true;
}

void ShowLevelModeChangeFailure(bool general, int status, int rspWord, int command) {
    namespace df = kv::devframework;
    const int state = kv::appkit::Shell().launch.connectionState;
    const bool outside = state == df::ConnAmsSnapOn || state == df::ConnMux ||
                         state == df::ConnPrmPlugIn || state == df::ConnHartServer;
    LevelMessageBox(general && outside
                        ? std::string(kCantChangeModeText)
                        : std::string(CmdCtrlBlock::GetStatusText(status, rspWord, command)),
                    MB_OK | MB_ICONERROR);
}

}  // namespace kv::level38900
