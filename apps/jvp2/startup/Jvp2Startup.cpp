#include "startup/Jvp2Startup.h"

#include "cmdline/LaunchParameters.h"
#include "connections/CHartConnection.h"
#include "connections/CreateMuxHandler.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

namespace df = kv::devframework;

// The table the server starts with: revisions 1.2.4, or 1.1.1 for the PRM host's plug-in. The
// Monitor selects the connected device's own table once it has read its revisions.
constexpr std::uint8_t kStartTxRev = 2;
constexpr std::uint8_t kStartSwRev = 4;
// The PRM host's caption ends in two blanks here.
constexpr char kPlugInTitleSuffix[] = " PRM PLUG-IN Orlent  ";

}  // namespace

std::unique_ptr<CHartConnection> CreateJvp2MuxHandler(int muxType) {
    return CreateMuxHandler(muxType, MuxHandlerMapping{.softMuxAsMtlAms = true});
}

Jvp2Startup::Jvp2Startup() : ProgramStartup(kInstanceName, kProgramTitle) {}

kv::appkit::ProgramStartState Jvp2Startup::BeginRun() {
    ResetJvp2();
    Jvp2Globals& g = Jvp2();
    RegisterJvp2Application();
    df::SetSettingsPath(df::DefaultSettingsPath());
    return {g.launch, g.prm, g.settings, g.frameworkGlobals};
}

void Jvp2Startup::CommandLineRead() {
    Jvp2Globals& g = Jvp2();
    *BoundBytes("PollingAddress") = g.launch.pollingAddress;
    if (g.launch.offlineFileRequested != 0 && g.launch.offlineFileName.empty()) {
        g.launch.offlineFileRequested = 0;  // -o without a file: as if it had not been given
    }
}

kv::appkit::ServerOptions Jvp2Startup::MakeServerOptions() const {
    const Jvp2Globals& g = Jvp2();
    kv::appkit::ServerOptions options;
    options.eventLogOn = g.settings.eventLogOn;
    options.deviceCode = kDeviceCode;
    if (g.launch.connectionState != df::ConnPrmPlugIn) {
        options.txRev = kStartTxRev;
        options.swRev = kStartSwRev;
    }
    options.settingsPath = df::GetSettingsPath().string();
    options.deviceBindings = DeviceBindings();
    options.muxBindings = MuxBindings();
    // [HART] STO reaches the server through the line timings alone.
    options.ownSlaveTimeOut = false;
    options.createMuxHandler = CreateJvp2MuxHandler;
    kv::appkit::SetLineRetries(options, kMuxRetryCount, kGatewayRetryCount);
    return options;
}

void Jvp2Startup::ServerStarted(const kv::appkit::ServerStart& start) {
    Jvp2Globals& g = Jvp2();
    const std::int32_t state = g.launch.connectionState;
    g.appTitleText = g.titlePrefix + (start.offline              ? kv::appkit::ConnectionText(df::ConnOffline)
                                      : state == df::ConnPrmPlugIn ? kPlugInTitleSuffix
                                                                   : kv::appkit::ConnectionText(state));
}

}  // namespace kv::jvp2
