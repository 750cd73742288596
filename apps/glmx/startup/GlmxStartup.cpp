/*
 * Takes the program from its arguments to a running sheet: Run prepares the shared Glmx() state,
 * creates and configures the HART server, checks for another instance, opens the transport and
 * calls RunSheet, which a derived class supplies. The steps hand their results on through Glmx()
 * and the server, so their order matters: the parsed launch values steer the line settings, the
 * instance check, the transport and the caption. A step that fails shows an error box, and Run
 * returns 1 without reaching the sheet.
 */
#include "startup/GlmxStartup.h"

#include <filesystem>

#include "cmdline/CAppCommandLineInfo.h"
#include "cmdline/CommandLineInfo.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/platform/Paths.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/SingleInstance.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "settings/ProductSettings.h"
#include "server/ProgramStartup.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

namespace {

namespace df = kv::devframework;

constexpr int kGatewayRetryCount = 50;

// Only these states have a transport; every other one runs offline.
bool HasTransport(std::int32_t state) {
    return state == df::ConnModem || state == df::ConnAmsSnapOn || state == df::ConnMux ||
           state == df::ConnHartServer || state == df::ConnWirelessGateway;
}

}  // namespace

kv::appkit::ServerOptions GlmxServerOptions() {
    kv::appkit::ServerOptions options;
    // No event log; the [HART] timings alone; the HART-IP address as the gateway's first step; a
    // modem port that does not open ends the start.
    options.setEventLog = false;
    options.ownSlaveTimeOut = false;
    options.hartIpModeWithGateway = true;
    options.checkModemPort = true;
    options.deviceCode = kDeviceCode;
    options.hwRev = 0;
    options.txRev = 0;
    options.swRev = 0;
    options.settingsPath = df::GetSettingsPath().string();
    options.deviceBindings = DeviceBindings();
    options.muxBindings = MuxBindings();
    // The modem and the multiplexers keep the server's own count.
    options.modemRetries = 0;
    options.muxRetries = 0;
    options.gatewayRetries = kGatewayRetryCount;
    options.texts.opcDevice = "Could not open GLMX device";
    return options;
}

void ParseGlmxCommandLine(std::span<const std::string> args) {
    df::LaunchParameters& launch = Glmx().launch;
    launch = {};
    // The two defaults below are assigned after `info` is constructed and before the arguments are
    // parsed: a switch can still override them, and whatever the constructor left in these fields
    // is replaced.
    CAppCommandLineInfo info(launch, false, true);
    launch.connectionState = df::kNoConnectionState;
    launch.userLevel = df::kDefaultUserLevel;
    df::ParseCommandLine(args, info);
}

GlmxStartup::GlmxStartup() = default;
GlmxStartup::~GlmxStartup() = default;

int GlmxStartup::Run(std::span<const std::string> args) {
    ResetGlmx();
    GlmxGlobals& g = Glmx();
    // The framework's settings, boxes, folders and log work for this program from here on.
    df::RegisterApplication(
        {kProductSection, kProgramTitle, &g.frameworkGlobals, nullptr, CKvLogging::Instance()});
    df::SetProductFolders(kProductFolder, kDataFolder);
    // Must precede GlmxServerOptions, which copies df::GetSettingsPath() into the options.
    df::SetSettingsPath(df::DefaultSettingsPath());
    g.programFolder = kv::platform::ProgramFolder().string();
    ParseGlmxCommandLine(args);
    *BoundBytes("PollingAddress") = g.launch.pollingAddress;

    const KvComPtr<IKVHartIO> server = CreateServer();
    if (!server) {
        ShowError(kNoServerText);
        return 1;
    }
    // Declared after `server`, so it is destroyed before that pointer lets go; it spans the whole
    // run of the sheet.
    df::HartServerScope scope(server.Get());
    const kv::appkit::ServerOptions options = GlmxServerOptions();
    try {
        kv::appkit::InitializeServer(*server, options, nullptr);
        kv::appkit::ApplyLineSettings(*server, g.launch, options);
    } catch (const KvComError& error) {
        ShowError(error.what());
        return 1;
    }
    // The instance check comes first and short-circuits: a second program leaves without opening
    // the transport. Both calls have already shown their message when they fail.
    if (AnotherInstanceRuns() || !OpenConnection(*server, options)) {
        return 1;
    }
    RunSheet();
    return 0;
}

KvComPtr<IKVHartIO> GlmxStartup::CreateServer() {
    return kv::hartio::CreateHartIO();
}

bool GlmxStartup::AnotherInstanceRuns() {
    // The HART server's connections may run several programs at once.
    if (Glmx().launch.connectionState == df::ConnHartServer) {
        return false;
    }
    m_instance.reset();  // a run before this one on the same object let go of its lock
    // Kept in a member rather than a local, so the lock lasts as long as this object and not just
    // for the check.
    m_instance = std::make_unique<kv::platform::SingleInstance>(
        kv::appkit::InstanceLockName(kInstanceName));
    if (!m_instance->AnotherInstanceRuns()) {
        return false;
    }
    ShowError(kv::appkit::AlreadyRunningText(kProgramTitle));
    return true;
}

bool GlmxStartup::OpenConnection(IKVHartIO& server, const kv::appkit::ServerOptions& options) {
    GlmxGlobals& g = Glmx();
    // A copy, so that g.launch keeps the state the command line gave. A state outside
    // HasTransport's list becomes ConnOffline here, and the caption below is built from this
    // corrected state.
    df::LaunchParameters transport = g.launch;
    if (!HasTransport(transport.connectionState)) {
        transport.connectionState = df::ConnOffline;
    }
    const kv::appkit::ServerStart start =
        kv::appkit::OpenMasterTransport(server, transport, options);
    if (!start.failure.empty()) {
        ShowError(start.failure);
        return false;
    }
    kv::appkit::NoteServerStart(g.frameworkGlobals, g.launch, start);
    g.sheetCaption = g.appTitle + kv::appkit::ConnectionText(transport.connectionState);
    return true;
}

void GlmxStartup::ShowError(const std::string& text) {
    // The text goes in as an argument of "%s", so a percent sign in an error message is not read
    // as a format.
    df::FrameworkLog(kLogError, "%s", text.c_str());
    kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK | MB_ICONERROR);
}

}  // namespace kv::glmx
