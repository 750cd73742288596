#include "startup/Jvp2Startup.h"

#include "cmdline/DeviceCommandLine.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/SingleInstance.h"
#include "settings/FrameworkLog.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

namespace df = kv::devframework;

constexpr char kNoServer[] = "The HART I/O server could not be created.";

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

Jvp2Startup::Jvp2Startup() = default;
Jvp2Startup::~Jvp2Startup() = default;

int Jvp2Startup::Run(std::span<const std::string> args) {
    ResetJvp2();
    Jvp2Globals& g = Jvp2();
    RegisterJvp2Application();
    df::SetSettingsPath(df::DefaultSettingsPath());
    g.settings = kv::appkit::ReadStartupSettings(df::GetSettingsPath(), false);
    df::ParseDeviceCommandLine(args, g.launch, g.prm);

    // The HART server's own connections may run several programs at once.
    if (g.launch.connectionState != df::ConnHartServer && g.settings.multipleInstanceAllowed == 0) {
        m_instance.reset();  // a run before this one on the same object let go of its lock
        m_instance = std::make_unique<kv::platform::SingleInstance>(kInstanceName);
        if (m_instance->AnotherInstanceRuns()) {
            ShowError(kAlreadyRunning);
            return 1;
        }
    }

    const KvComPtr<IKVHartIO> server = CreateServer();
    if (!server) {
        ShowError(kNoServer);
        return 1;
    }
    df::HartServerScope scope(server.Get());
    if (g.launch.connectionState == df::ConnPrmPlugIn) {
        // The PRM host keeps the server object after the program ends.
        server->AddRef();
    }
    if (!StartServer(*server)) {
        return 1;
    }
    RunSheet();
    return 0;
}

KvComPtr<IKVHartIO> Jvp2Startup::CreateServer() {
    return kv::hartio::CreateHartIO();
}

kv::appkit::ServerOptions Jvp2Startup::MakeServerOptions() const {
    const Jvp2Globals& g = Jvp2();
    kv::appkit::ServerOptions options;
    options.eventLogOn = g.settings.eventLogOn;
    options.deviceCode = kDeviceCode;
    options.settingsPath = df::GetSettingsPath().string();
    options.modemRetries = 0;
    options.prmRetries = 0;
    options.muxRetries = kMuxRetryCount;
    options.gatewayRetries = kGatewayRetryCount;
    return options;
}

bool Jvp2Startup::StartServer(IKVHartIO& server) {
    Jvp2Globals& g = Jvp2();
    const kv::appkit::PlugInIdentity plugIn = kv::appkit::PlugInFor(g.prm);
    const bool isPlugIn = g.launch.connectionState == df::ConnPrmPlugIn;
    g.retryCount = RetryCountFor(g.launch.connectionState);
    const kv::appkit::ServerStart start = kv::appkit::PrepareHartServer(
        server, g.launch, MakeServerOptions(), isPlugIn ? &plugIn : nullptr);
    if (!start.failure.empty()) {
        ShowError(start.failure);
        return false;
    }
    g.frameworkGlobals.ConnectionState = g.launch.connectionState;
    g.frameworkGlobals.MuxType = g.launch.muxType;
    g.frameworkGlobals.Offline = start.offline ? 1 : 0;
    g.appTitleText = g.titlePrefix + kv::appkit::ConnectionText(
                                         start.offline ? df::ConnOffline : g.launch.connectionState);
    return true;
}

void Jvp2Startup::ShowError(const std::string& text) {
    df::FrameworkLog(kLogError, "%s", text.c_str());
    kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK | MB_ICONERROR);
}

}  // namespace kv::jvp2
