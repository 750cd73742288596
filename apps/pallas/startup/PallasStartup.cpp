/*
 * Takes the program from its command line to its running sheet. Run prepares the shared shell
 * state, the settings and the single-instance lock, creates the server and passes it to
 * RunWithServer, which opens the transport and lets RunDeviceAndSheet set up the device and run
 * the sheet. Shell() carries the results from step to step, so the order matters. Errors found
 * before the device work go through ShowError; those thrown by the device work or the sheet end in
 * ToldIfFailed. Either way Run returns 1.
 */
#include "startup/PallasStartup.h"

#include <memory>

#include "cmdline/DeviceCommandLine.h"
#include "connections/MuxParameters.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/CHartIoLink.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/SingleInstance.h"
#include "server/DeviceBindings.h"
#include "server/ProgramStartup.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "settings/ProductSettings.h"
#include "sheet/MainSheet.h"
#include "sheet/StartupReads.h"
#include "startup/PallasState.h"

namespace kv::pallas {

namespace {

namespace df = kv::devframework;

constexpr char kCaption[] = "Orlent Pallas";
constexpr char kWrongDevice[] = "Connected to wrong device!";
constexpr char kMissingMap[] = "Missing the command file";
constexpr char kUnknownError[] = "Unknown error!";

// A wrong device, for example, reads "Failure during Connect:" with "Connected to wrong device!"
// on the next line.
std::string FailureText(const std::string& message) {
    return "Failure during Connect:\n" + message;
}

}  // namespace

PallasStartup::PallasStartup() = default;
PallasStartup::~PallasStartup() = default;

int PallasStartup::Run(std::span<const std::string> args) {
    ResetShell();
    ResetPallasState();
    InstallApplicationLock();
    ShellState& g = Shell();
    // The name and title base must be set before StartServer, which appends the connection text to
    // the title base.
    g.deviceName = DeviceName();
    g.titleBase = TitleBase(g.deviceName);
    // The framework's settings, boxes, help and log work for this program from here on; the
    // sheet names the device in the title once it is known.
    df::RegisterApplication({ProductSection(), ProductTitle(), &g.frameworkGlobals, &g.boundValues,
                             CKvLogging::Instance()});
    df::SetProductFolders(ProductFolder(), DataFolderName());
    // The path must be set before ReadSettings, which reads the file that GetSettingsPath names.
    df::SetSettingsPath(df::DefaultSettingsPath());
    g.settings = ReadSettings();
    // Fills the launch parameters that the instance check below and StartServer decide by.
    df::ParseDeviceCommandLine(args, g.launch, g.prm, OfflineSwitchSetsState());

    // The HART server's own connections may run several programs at once.
    if (g.launch.connectionState != df::ConnHartServer && g.settings.multipleInstanceAllowed == 0) {
        // Assigning alone would build the new lock while the old one is still held, and the new
        // one could then take the old for another running program.
        m_instance.reset();  // a run before this one on the same object let go of its lock
        m_instance = std::make_unique<kv::platform::SingleInstance>(
            kv::appkit::InstanceLockName(InstanceName()));
        if (m_instance->AnotherInstanceRuns()) {
            ShowError(kv::appkit::AlreadyRunningText(ProductTitle()));
            // LeaveProgram runs on every return path from here on, with null as long as there is
            // no server.
            LeaveProgram(nullptr);
            return 1;
        }
    }

    KvComPtr<IKVHartIO> server = CreateServer();
    if (!server) {
        ShowError(FailureText("The HART I/O server could not be created."));
        LeaveProgram(nullptr);
        return 1;
    }
    // RunWithServer has ended its server scope by the time LeaveProgram runs; the server itself is
    // still alive through the pointer held here.
    const int result = RunWithServer(server);
    LeaveProgram(server.Get());
    return result;
}

int PallasStartup::RunWithServer(const KvComPtr<IKVHartIO>& server) {
    df::HartServerScope scope(server.Get());
    if (Shell().launch.connectionState == df::ConnPrmPlugIn) {
        // The PRM host keeps the server object after the program ends.
        server->AddRef();
    }
    // SetUpDevice asks the same question and creates the object only when the answer is false, so
    // an override must give one answer for the whole run.
    if (DeviceBeforeTransport()) {
        CreateDeviceObject();
    }
    if (!StartServer(*server)) {
        return 1;
    }
    return RunDeviceAndSheet() ? 0 : 1;
}

KvComPtr<IKVHartIO> PallasStartup::CreateServer() {
    return kv::hartio::CreateHartIO();
}

kv::appkit::ServerOptions PallasStartup::MakeServerOptions() {
    ShellState& g = Shell();
    kv::appkit::ServerOptions options;
    options.eventLogOn = g.settings.eventLogOn;
    options.settingsPath = df::GetSettingsPath().string();
    options.deviceBindings = kv::appkit::Device202Bindings(g.boundValues, g.parameters);
    const auto shared = df::MuxParameterFields(df::SharedMuxParameters());
    const auto own = g.muxRecord.Bindings();
    // The multiplexer record's fields live in two places, the framework's shared parameters and
    // the shell's own store. Both lists are passed on with the order of the record's names.
    options.muxBindings = df::BindingsByName(df::MuxRecordOrder(), {shared, own});
    return options;
}

bool PallasStartup::IsServedDevice(std::uint8_t mfgId, std::uint8_t deviceType) const {
    // Maker and type must match as a pair: 101 with 205 and 224 with 172 are served, 101 with 172
    // is refused.
    return (mfgId == kPallasMfgId && deviceType == kPallasDeviceType) ||
           (mfgId == kLancetMfgId && deviceType == kLancetDeviceType);
}

void PallasStartup::InstallApplicationLock() {
    kv::appkit::InstallHartLock();
}

std::string PallasStartup::ProductSection() const {
    return "PALLAS";
}

std::string PallasStartup::ProductTitle() const {
    return kCaption;
}

std::string PallasStartup::DeviceName() const {
    return "Pallas";
}

StartupSettings PallasStartup::ReadSettings() const {
    return ReadStartupSettings(df::GetSettingsPath());
}

void PallasStartup::LeaveProgram(IKVHartIO* /*server*/) {}

std::string PallasStartup::InstanceName() const {
    return "orlent-pallas";
}

bool PallasStartup::StartServer(IKVHartIO& server) {
    ShellState& g = Shell();
    const kv::appkit::PlugInIdentity plugIn = kv::appkit::PlugInFor(g.prm);
    const bool isPlugIn = g.launch.connectionState == df::ConnPrmPlugIn;
    // The plug-in identity is passed only for a start from the PRM host; other starts pass null.
    const kv::appkit::ServerStart start = kv::appkit::PrepareHartServer(
        server, g.launch, MakeServerOptions(), isPlugIn ? &plugIn : nullptr);
    if (!start.failure.empty()) {
        ShowError(start.failure);
        return false;
    }
    // The offline state is taken from the result of the server's start, so it is known only from
    // here on. RunDeviceAndSheet and SetUpDevice branch on it.
    g.offlineMode = start.offline ? 1 : 0;
    // The framework gets the connection state as launched even when the start is offline, with the
    // Offline flag beside it. Only the sheet title replaces the connection with the offline text.
    g.frameworkGlobals.ConnectionState = g.launch.connectionState;
    g.frameworkGlobals.MuxType = g.launch.muxType;
    g.frameworkGlobals.Offline = g.offlineMode;
    g.sheetTitle = g.titleBase + ConnectionText(start.offline ? df::ConnOffline
                                                              : g.launch.connectionState);
    return true;
}

void PallasStartup::CreateDeviceObject() {
    CHartDevice* device = CHartDevice::GetInstance(true);
    if (!m_definitionFolder.empty()) {
        // An empty folder leaves the device's own default in place.
        device->SetDefinitionFolder(m_definitionFolder);
    }
    if (DeviceBeforeTransport()) {
        device->SetShowErrors(false);
    }
    device->SetIoLink(new CHartIoLink());
}

// Three cases meet here. Offline, the device is marked offline and only the map is loaded. Online
// with connectNow, it connects, loads the map and reads. Online without connectNow, it only loads
// the map, and ConnectOnShownWindow does the rest later.
void PallasStartup::SetUpDevice(bool connectNow) {
    const ShellState& g = Shell();
    if (!DeviceBeforeTransport()) {
        CreateDeviceObject();
    }
    CHartDevice* device = CHartDevice::GetInstance(false);
    if (g.offlineMode != 0) {
        device->SetOffline(true);
    } else if (connectNow) {
        ConnectDevice(*device);
    }
    // Both identities are served by the command map of the program's own device.
    if (device->LoadCmdMapFor(MapMfgId(), MapDeviceType(), 0, true) != 0) {
        throw CKvDbException(kAppErrorCode, "%s", kMissingMap);
    }
    // The read comes after the map is loaded because it fills the map's variables.
    if (g.offlineMode == 0 && connectNow) {
        ReadDeviceAtStart(*device);
    }
}

void PallasStartup::ConnectDevice(CHartDevice& device) {
    std::int16_t error = 0;
    std::int16_t status = 0;
    device.Connect(&error, &status, false);
    // A failed connect leaves no identity, which no served device has.
    if (error != 0 || !IsServedDevice(device.GetManufacturerId(), device.GetDeviceType())) {
        throw CKvDbException(kAppErrorCode, "%s", kWrongDevice);
    }
}

// Relies on SetUpDevice(false) having created the device and loaded the map. Exceptions stop here:
// the caller gets false, and m_connectFailed carries the failure on to RunDeviceAndSheet.
bool PallasStartup::ConnectOnShownWindow() {
    const bool connected = ToldIfFailed([this] {
        CHartDevice& device = *CHartDevice::GetInstance(false);
        ConnectDevice(device);
        ReadDeviceAtStart(device);
        DeviceConnected();
    });
    if (!connected) {
        // The sheet then ends without a question; the program ends as a failed start does.
        m_connectFailed = true;
        kv::platform::GetNotifier().RequestClose(kv::appkit::MainSheet::kConnectFailed);
    }
    return connected;
}

void PallasStartup::ReadDeviceAtStart(CHartDevice& device) {
    device.UpdateIdentityVariables();
}

std::string PallasStartup::UnknownErrorText() const {
    return kUnknownError;
}

bool PallasStartup::RunDeviceAndSheet() {
    // Online, a program with its real sheet connects on its shown window: the modem settles
    // while the window says that it is connecting.
    const bool onWindow = Shell().offlineMode == 0 && ConnectsOnShownWindow();
    // Cleared first so that a failure from an earlier run on the same object does not decide this
    // one.
    m_connectFailed = false;
    const bool ran = ToldIfFailed([&] {
        SetUpDevice(!onWindow);
        if (onWindow) {
            // Must be registered before RunSheet, since the sheet's first page reads call it while
            // RunSheet is still running.
            kv::appkit::SetStartupConnection([this] { return ConnectOnShownWindow(); });
        }
        RunSheet();
    });
    // A sheet that ended before its first page read leaves no connection behind.
    kv::appkit::SetStartupConnection({});
    // RunSheet can return normally after a failed connection, because ConnectOnShownWindow has
    // already caught the error. The flag is therefore needed beside `ran` to get exit code 1.
    return ran && !m_connectFailed;
}

// The one place where exceptions from the start-up and the sheet become a log entry and a box. The
// order of the handlers matters: the device's own errors carry a text for the user, while others
// show UnknownErrorText.
bool PallasStartup::ToldIfFailed(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (CKvDbException& error) {
        const std::string text = FailureText(error.GetErrorMessage());
        df::FrameworkLog(kLogError, "%s", text.c_str());
        // An error already shown elsewhere is still logged, but gets no second box.
        if (!error.IsReported()) {
            ShowBox(text);
        }
        // Marks the error as told, for code that may still look at it.
        error.SetReported(true);
    } catch (const std::exception& error) {
        const std::string text = UnknownErrorText();
        // The exception's own text goes to the log only; the user sees the general text.
        df::FrameworkLog(kLogError, "%s %s", text.c_str(), error.what());
        ShowBox(text);
    } catch (...) {
        const std::string text = UnknownErrorText();
        df::FrameworkLog(kLogError, "%s", text.c_str());
        ShowBox(text);
    }
    return false;
}

void PallasStartup::ShowError(const std::string& text) {
    df::FrameworkLog(kLogError, "%s", text.c_str());
    ShowBox(text);
}

// Does not log, so callers write their log entry first.
void PallasStartup::ShowBox(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, ProductTitle(), MB_OK | MB_ICONERROR);
}

}  // namespace kv::pallas
