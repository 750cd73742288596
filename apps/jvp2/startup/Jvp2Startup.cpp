#include "startup/Jvp2Startup.h"

#include "cmdline/DeviceCommandLine.h"
#include "connections/CHartConnection.h"
#include "connections/CreateMuxHandler.h"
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

Jvp2Startup::Jvp2Startup() = default;
Jvp2Startup::~Jvp2Startup() = default;

int Jvp2Startup::Run(std::span<const std::string> args) {
    ResetJvp2();
    Jvp2Globals& g = Jvp2();
    RegisterJvp2Application();
    df::SetSettingsPath(df::DefaultSettingsPath());
    g.settings = kv::appkit::ReadStartupSettings(df::GetSettingsPath(), false);
    df::ParseDeviceCommandLine(args, g.launch, g.prm);
    *BoundBytes("PollingAddress") = g.launch.pollingAddress;
    if (g.launch.offlineFileRequested != 0 && g.launch.offlineFileName.empty()) {
        g.launch.offlineFileRequested = 0;  // -o without a file: as if it had not been given
    }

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
    // The modem and the PRM host keep the server's own count.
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
    const kv::appkit::ServerStart start = kv::appkit::PrepareHartServer(
        server, g.launch, MakeServerOptions(), isPlugIn ? &plugIn : nullptr);
    if (!start.failure.empty()) {
        ShowError(start.failure);
        return false;
    }
    g.frameworkGlobals.ConnectionState = g.launch.connectionState;
    g.frameworkGlobals.MuxType = g.launch.muxType;
    g.frameworkGlobals.Offline = start.offline ? 1 : 0;
    g.appTitleText = g.titlePrefix + (start.offline ? kv::appkit::ConnectionText(df::ConnOffline)
                                      : isPlugIn  ? kPlugInTitleSuffix
                                                  : kv::appkit::ConnectionText(g.launch.connectionState));
    return true;
}

void Jvp2Startup::ShowError(const std::string& text) {
    df::FrameworkLog(kLogError, "%s", text.c_str());
    kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK | MB_ICONERROR);
}

}  // namespace kv::jvp2
