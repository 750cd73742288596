/*
 * Takes a device program from its command line to its main sheet, calling the derived program's
 * hooks between fixed steps. The settings and the command line both come before the
 * single-instance check, which needs the multiple-instance switch from one and the connection
 * state from the other. The steps share what they learn through the references in
 * ProgramStartState. The instance lock belongs to the object, not to Run, so it is still held
 * after Run returns.
 */
#include "server/ProgramStartup.h"

#include <cstdlib>

#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/DeviceCommandLine.h"
#include "cmdline/LaunchParameters.h"
#include "helpers/ApplicationGlobals.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/SingleInstance.h"
#include "settings/FrameworkLog.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {

namespace program_startup {

// getenv gives null for an unset variable, and a std::string must not be built from null.
std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace program_startup

using program_startup::EnvText;

std::string AlreadyRunningText(const std::string& programTitle) {
    return programTitle + " is already open.";
}

std::string InstanceLockName(const std::string& programName) {
    std::string display = EnvText("DISPLAY");
    if (display.empty()) {
        display = EnvText("WAYLAND_DISPLAY");
    }
    // ":0" and ":0.0" are one display: the screen number after the last ':' is left out.
    const std::size_t colon = display.rfind(':');
    if (colon != std::string::npos) {
        // The search starts at the colon, so dots in a host name stay: "host.lan:0.1" becomes
        // "host.lan:0". A name without a colon, such as "wayland-0", is kept whole.
        const std::size_t dot = display.find('.', colon);
        if (dot != std::string::npos) {
            display.erase(dot);
        }
    }
    return display.empty() ? programName : programName + "@" + display;
}

namespace {

namespace df = kv::devframework;

constexpr char kNoServer[] = "The HART I/O server could not be created.";

}  // namespace

void NoteServerStart(df::ApplicationGlobals& globals, const df::LaunchParameters& launch,
                     const ServerStart& start) {
    globals.ConnectionState = launch.connectionState;
    globals.MuxType = launch.muxType;
    globals.Offline = start.offline ? 1 : 0;
}

ProgramStartup::ProgramStartup(std::string instanceName, std::string programTitle)
    : m_instanceName(std::move(instanceName)), m_programTitle(std::move(programTitle)) {}

ProgramStartup::~ProgramStartup() = default;

int ProgramStartup::Run(std::span<const std::string> args) {
    // The members are references, so the steps below write into the program's own objects although
    // the state is const.
    const ProgramStartState state = BeginRun();
    state.settings = ReadStartupSettings(df::GetSettingsPath(), SettingsKeys());
    df::ParseDeviceCommandLine(args, state.launch, state.prm);
    CommandLineRead();
    if (RefusedAsSecondInstance(state)) {
        return 1;
    }

    // Declared before the scope so that it is destroyed after it: this reference holds the server
    // until the scope has ended.
    const KvComPtr<IKVHartIO> server = CreateServer();
    if (!server) {
        ShowError(kNoServer);
        return 1;
    }
    df::HartServerScope scope(server.Get());
    const bool isPlugIn = state.launch.connectionState == df::ConnPrmPlugIn;
    if (isPlugIn) {
        // The PRM host keeps the server object after the program ends.
        server->AddRef();
    }
    const PlugInIdentity plugIn = PlugInFor(state.prm);
    const ServerStart start =
        PrepareHartServer(*server, state.launch, MakeServerOptions(), isPlugIn ? &plugIn : nullptr);
    if (!start.failure.empty()) {
        ShowError(start.failure);
        return 1;
    }
    // Comes before the hook, so ServerStarted already finds the framework's globals set.
    NoteServerStart(state.frameworkGlobals, state.launch, start);
    ServerStarted(start);
    RunSheet();
    return 0;
}

KvComPtr<IKVHartIO> ProgramStartup::CreateServer() {
    return kv::hartio::CreateHartIO();
}

// The HART server's own connections may run several programs at once.
bool ProgramStartup::RefusedAsSecondInstance(const ProgramStartState& state) {
    // These runs return before a lock is made, so they take none themselves.
    if (state.launch.connectionState == df::ConnHartServer ||
        state.settings.multipleInstanceAllowed != 0) {
        return false;
    }
    m_instance.reset();  // a run before this one on the same object let go of its lock
    m_instance = std::make_unique<kv::platform::SingleInstance>(InstanceLockName(m_instanceName));
    if (m_instance->AnotherInstanceRuns()) {
        ShowError(AlreadyRunningText(m_programTitle));
        return true;
    }
    return false;
}

void ProgramStartup::ShowError(const std::string& text) const {
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    df::FrameworkLog(kLogError, "%s", text.c_str());
    kv::platform::GetNotifier().MessageBox(text, m_programTitle, MB_OK | MB_ICONERROR);
}

}  // namespace kv::appkit
