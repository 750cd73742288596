/*
 * Takes the program from a clean state to its running sheet: settings, HART server, command line,
 * instance check, connection, then RunSheet. The stages share the Jvp1() globals, and later ones
 * read what earlier ones put there, so their order matters. A stage that reports failure has shown
 * its message, and Run ends with 1 without opening the sheet.
 */
#include "startup/Jvp1Startup.h"

#include <cstdlib>

#include "binding/Jvp1Conversions.h"
#include "cmdline/CAppCommandLineInfo.h"
#include "cmdline/CommandLineInfo.h"
#include "io/CInitKvHartComm.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "server/StartupSettings.h"
#include "kv/platform/SingleInstance.h"
#include "server/HartServerSetup.h"
#include "server/ProgramStartup.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

namespace df = kv::devframework;

constexpr char kInstanceSection[] = "Multiple Instance";
constexpr char kInstanceKey[] = "MultipleInstanceAllowed";

}  // namespace

Jvp1Startup::Jvp1Startup() = default;
// Defined where SingleInstance is a complete type, which the unique_ptr in m_instance needs to
// delete it.
Jvp1Startup::~Jvp1Startup() = default;

// Call it after SetSettingsPath, since the settings path is copied into the options here. The same
// options later serve both InitializeServer and OpenMasterTransport.
kv::appkit::ServerOptions Jvp1Startup::ServerOptions() {
    kv::appkit::ServerOptions options;
    options.setEventLog = false;
    options.deviceCode = kDeviceCode;
    options.hwRev = kStartHwRev;
    options.txRev = kStartTxRev;
    options.swRev = kStartSwRev;
    options.deviceBindings = DeviceBindings();
    options.muxBindings = MuxBindings();
    kv::appkit::SetLineRetries(options, kMuxRetryCount, kGatewayRetryCount);
    options.checkModemPort = true;
    options.hartIpModeWithGateway = true;
    options.texts.opcServer = "Could not open JVP device";
    options.texts.opcDevice = "Could not open JVP device";
    options.settingsPath = df::GetSettingsPath().string();
    // [HART] STO reaches the server through the [HART] timings of the start-up alone.
    options.ownSlaveTimeOut = false;
    return options;
}

int Jvp1Startup::Run(std::span<const std::string> args) {
    // Comes first because the registration below hands out pointers into this state and the later
    // steps fill it.
    ResetJvp1();
    Jvp1Globals& g = Jvp1();
    // The framework's settings, boxes, folders and log work for this program from here on.
    df::RegisterApplication({kProductSection, kProgramTitle, &g.frameworkGlobals, &g.boundValues,
                             CKvLogging::Instance()});
    df::SetProductFolders(kProductFolder, kDataFolder, kReportTemplateKey);
    df::SetSettingsPath(df::DefaultSettingsPath());

    const KvComPtr<IKVHartIO> server = CreateServer();
    if (!server) {
        ShowError(kNoServer);
        return 1;
    }
    // Declared after `server`, so it ends before that pointer is released, and it spans the whole
    // run of the sheet.
    df::HartServerScope scope(server.Get());
    const kv::appkit::ServerOptions options = ServerOptions();
    if (!PrepareServer(*server, options)) {
        return 1;
    }
    g.appTitle = kv::appkit::TitleBase(kProductName);
    g.multipleInstanceAllowed =
        kv::appkit::ReadSwitch(kInstanceSection, kInstanceKey, df::GetSettingsPath());

    // Parsing fills g.launch, which the polling address, the instance check and the connection all
    // read afterwards.
    CAppCommandLineInfo commandLine(g.launch);
    df::ParseCommandLine(args, commandLine);
    *BoundBytes("PollingAddress") = g.launch.pollingAddress;

    // The instance check stands first, so a refused second program never opens the transport.
    if (RefusedAsSecondInstance() || !OpenConnection(*server, options)) {
        return 1;
    }
    RunSheet();
    // RunSheet reports nothing back, so 0 also covers a sheet that was given up, such as an
    // offline start without a data file.
    return 0;
}

KvComPtr<IKVHartIO> Jvp1Startup::CreateServer() {
    return kv::hartio::CreateHartIO();
}

// Initialize, the device-200 tables with the bindings, then the [HART] timings; a failed
// timing is left to the server's defaults, as the holder is told not to rethrow.
bool Jvp1Startup::PrepareServer(IKVHartIO& server, const kv::appkit::ServerOptions& options) {
    try {
        // Only a KvComError becomes a message and false; other exceptions pass through to the
        // caller of Run.
        kv::appkit::InitializeServer(server, options, nullptr);
    } catch (const KvComError& error) {
        ShowError(error.what());
        return false;
    }
    CInitKvHartComm timings(&server, df::GetSettingsPath().string());
    timings.ApplyHartTimings(false);
    return true;
}

// The HART server's own connections may run several programs at once.
bool Jvp1Startup::RefusedAsSecondInstance() {
    const Jvp1Globals& g = Jvp1();
    // A run let through here creates no lock of its own.
    if (g.launch.connectionState == df::ConnHartServer || g.multipleInstanceAllowed != 0) {
        return false;
    }
    // make_unique builds the new object before the assignment frees the old one, so without this
    // reset the new lock would meet the one this object still holds.
    m_instance.reset();  // a run before this one on the same object let go of its lock
    m_instance = std::make_unique<kv::platform::SingleInstance>(
        kv::appkit::InstanceLockName(kInstanceName));
    if (m_instance->AnotherInstanceRuns()) {
        ShowError(kv::appkit::AlreadyRunningText(kProgramTitle));
        return true;
    }
    return false;
}

bool Jvp1Startup::OpenConnection(IKVHartIO& server, const kv::appkit::ServerOptions& options) {
    Jvp1Globals& g = Jvp1();
    const kv::appkit::ServerStart start =
        kv::appkit::OpenMasterTransport(server, g.launch, options);
    // A non-empty text is the failure signal; the globals and the caption are then left untouched.
    if (!start.failure.empty()) {
        ShowError(start.failure);
        return false;
    }
    kv::appkit::NoteServerStart(g.frameworkGlobals, g.launch, start);
    // The caption follows how the start ended, not only what was asked for: an offline start gets
    // the offline text whatever connectionState holds.
    g.sheetCaption = g.appTitle + kv::appkit::ConnectionText(start.offline
                                                                 ? df::ConnOffline
                                                                 : g.launch.connectionState);
    return true;
}

void Jvp1Startup::ShowError(const std::string& text) {
    // Logged before the box, which waits for the user. The text goes in as an argument to "%s", so
    // a percent sign in it is not read as a format.
    df::FrameworkLog(kLogError, "%s", text.c_str());
    kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK | MB_ICONERROR);
}

}  // namespace kv::jvp
