#include "startup/JvpStartup.h"

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "settings/ProductSettings.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000 {

kv::appkit::ServerOptions JvpStartup::MakeServerOptions() {
    kv::appkit::ServerOptions options = PallasStartup::MakeServerOptions();
    options.modemRetries = 0;
    options.prmRetries = kPrmRetries;
    options.minSlaveTimeOut = kMinSlaveTimeOut;
    options.maxSlaveTimeOut = kMaxSlaveTimeOut;
    return options;
}

bool JvpStartup::IsServedDevice(std::uint8_t mfgId, std::uint8_t deviceType) const {
    return mfgId == kJvpMfgId && deviceType == kJvpDeviceType;
}

std::string JvpStartup::InstanceName() const {
    return "orlent-jvp4000";
}

std::string JvpStartup::ProductSection() const {
    return kJvpSection;
}

std::string JvpStartup::ProductTitle() const {
    return kJvpTitle;
}

std::string JvpStartup::DeviceName() const {
    return "JVp4000";
}

kv::pallas::StartupSettings JvpStartup::ReadSettings() const {
    return kv::pallas::ReadStartupSettings(kv::devframework::GetSettingsPath(), false);
}

void JvpStartup::LeaveProgram(IKVHartIO* server) {
    if (server != nullptr) {
        // Gives the server time to finish its last exchange before the port goes.
        kv::platform::Sleep(kExitWaitMs);
        // The program ends either way; a port that will not close is closed by the process end.
        (void)server->CloseComPort();
    }
    kv::platform::Sleep(kExitWaitMs);
}

}  // namespace kv::jvp4000
