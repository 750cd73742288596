#include "startup/JvpStartup.h"

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"

namespace kv::jvp4000 {

JvpStartup::JvpStartup()
    : ProductStartup({kJvpMfgId, kJvpDeviceType, kJvpSection, kJvpTitle, "JVp4000", "JVp4000",
                      "orlent-jvp4000"}) {}

kv::appkit::ServerOptions JvpStartup::MakeServerOptions() {
    kv::appkit::ServerOptions options = PallasStartup::MakeServerOptions();
    options.modemRetries = 0;
    options.prmRetries = kPrmRetries;
    options.minSlaveTimeOut = kMinSlaveTimeOut;
    options.maxSlaveTimeOut = kMaxSlaveTimeOut;
    return options;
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
