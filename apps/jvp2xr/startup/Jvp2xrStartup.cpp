/*
 * Supplies the program's own steps to the shared start-up routine. BeginRun has to come first,
 * because it clears the globals that the later steps fill and read. The command line then sets the
 * polling address and retry count, the server options gather settings and bindings, and the
 * outcome of the server start decides the sheet title.
 */
#include "startup/Jvp2xrStartup.h"

#include "cmdline/LaunchParameters.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

namespace df = kv::devframework;

// A multiplexer gets 6 retries and a wireless gateway 20; any other state, offline included, gets
// the modem's 3.
int RetryCountFor(std::int32_t connectionState) {
    switch (connectionState) {
        case df::ConnMux:
            return kMuxRetryCount;
        case df::ConnWirelessGateway:
            return kGatewayRetryCount;
        default:
            return kModemRetryCount;
    }
}

}  // namespace

Jvp2xrStartup::Jvp2xrStartup() : ProgramStartup(kInstanceName, kProgramTitle) {}

kv::appkit::ProgramStartState Jvp2xrStartup::BeginRun() {
    // Comes before the registration and the returned state, so launch, prm and settings are handed
    // on cleared, not with values of an earlier run.
    ResetJvp2xr();
    Jvp2xrGlobals& g = Jvp2xr();
    // The framework's settings, boxes, folders and log work for this program from here on.
    df::RegisterApplication({kProductSection, kProgramTitle, &g.frameworkGlobals, &g.boundValues,
                             CKvLogging::Instance()});
    df::SetProductFolders(kProductFolder, kDataFolder);
    df::SetSettingsPath(df::DefaultSettingsPath());
    return {g.launch, g.prm, g.settings, g.frameworkGlobals};
}

void Jvp2xrStartup::CommandLineRead() {
    Jvp2xrGlobals& g = Jvp2xr();
    *BoundBytes("PollingAddress") = g.launch.pollingAddress;
    g.retryCount = RetryCountFor(g.launch.connectionState);
}

kv::appkit::ServerOptions Jvp2xrStartup::MakeServerOptions() const {
    const Jvp2xrGlobals& g = Jvp2xr();
    kv::appkit::ServerOptions options;
    options.eventLogOn = g.settings.eventLogOn;
    options.deviceCode = kDeviceCode;
    options.settingsPath = df::GetSettingsPath().string();
    options.deviceBindings = DeviceBindings();
    options.muxBindings = MuxBindings();
    kv::appkit::SetLineRetries(options, kMuxRetryCount, kGatewayRetryCount);
    return options;
}

void Jvp2xrStartup::ServerStarted(const kv::appkit::ServerStart& start) {
    Jvp2xrGlobals& g = Jvp2xr();
    // An offline start overrides the connection asked for on the command line, so the title shows
    // what really happened.
    g.sheetTitle = g.baseTitle + kv::appkit::ConnectionText(
                                     start.offline ? df::ConnOffline : g.launch.connectionState);
}

}  // namespace kv::jvp2xr
