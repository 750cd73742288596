/*
 * Adapts the inherited product start-up to one transmitter: its identity goes to the base
 * constructor, its limits into the server options, and its own reads into the connection step.
 * ReadDeviceAtStart requests the values that ControllerFlag looks up later, so the flag is
 * meaningful only after that read. Both test the same revision limit, so a status that was not
 * requested is not used either.
 */
#include "startup/LevelStartup.h"

#include "device/CHartDevice.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "workers/HartCmdPasses.h"

namespace kv::level38900 {

namespace {

// A missing variable gives 0; for SWRev that counts as below revision 3, so the controller status
// is neither requested nor used.
std::uint8_t LevelByte(const char* name) {
    const CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false);
    return variable != nullptr ? variable->Value(std::uint8_t{}) : 0;
}

}  // namespace

LevelStartup::LevelStartup()
    : ProductStartup({kLevelMfgId, kLevelDeviceType, kLevelSection, kLevelTitle, kLevelDeviceName,
                      "38900", "orlent-38900"}) {}

std::uint8_t LevelStartup::ControllerFlag() const {
    if (LevelByte("SWRev") < kControllerSwRev) {
        return 0;
    }
    return LevelByte("controller status");
}

kv::appkit::ServerOptions LevelStartup::MakeServerOptions() {
    // Start from the inherited options: a field not set below keeps its value from there.
    kv::appkit::ServerOptions options = PallasStartup::MakeServerOptions();
    options.deviceCode = 0;
    options.hwRev = 1;
    options.txRev = 1;
    options.swRev = 1;
    options.deviceBindings.clear();
    options.modemRetries = 0;
    options.prmRetries = 0;
    options.muxRetries = kLevelMuxRetries;
    options.gatewayRetries = kLevelGatewayRetries;
    options.minSlaveTimeOut = kLevelMinSlaveTimeOut;
    options.maxSlaveTimeOut = kLevelMaxSlaveTimeOut;
    options.texts.opcDevice = "Could not open GLMX device";
    return options;
}

void LevelStartup::ReadDeviceAtStart(CHartDevice& device) {
    // Wait for each answer and show a failed one; a failure throws and ends the start.
    CmdCtrlBlock block(true, 1, 1);
    device.SendHartCmd(0, &block);
    device.UpdateIdentityVariables();
    if (LevelByte("SWRev") >= kControllerSwRev) {
        device.SendHartCmd(kControllerCmd, &block, kControllerSubCmd);
    }
}

}  // namespace kv::level38900
