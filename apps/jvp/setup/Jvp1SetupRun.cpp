/*
 * Runs the shared setup procedures on this program's device: it gathers the options, the hooks and
 * the bound store's links, and hands them to RunBoundProcedure. RunJvp1Procedure is the common
 * path; the Calibrate page's runs and the diagnostic tests reach it through Jvp1ProcedureRunner.
 * Mode changes go through the Monitor's handlers and are judged by the bound "Mode" they leave,
 * apart from the change to Manual, which is judged by its handler's result. The same "Mode" picks
 * the command of the busy probe. The measuring hooks must be added after the others, because the
 * tuning's finish copies the hooks as they then stand.
 */
#include "setup/Jvp1SetupRun.h"

#include <chrono>
#include <limits>

#include "binding/Jvp1Conversions.h"
#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/Jvp1DiagDevice.h"
#include "diagnostics/Jvp1DiagGraph.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "hart/TableCommand.h"
#include "hart/WaitWithMessages.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "settings/CKvHelp.h"
#include "settings/FrameworkLog.h"
#include "setup/BoundProcedureRun.h"
#include "setup/Jvp1AutoTune.h"
#include "setup/Jvp1BackupFile.h"
#include "setup/Jvp1Recordings.h"
#include "setup/ProcedureDialogs.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

namespace appkit = kv::appkit;

constexpr int kProbeManual = 135;
constexpr int kProbeCalibrate = 151;
constexpr int kProbeDiagnostic = 152;
// Decides only whether a busy probe is logged; the verdict itself comes from appkit.
constexpr int kBusyBit = 0x2000;
// Between the start check's probes that a multiplexer refused while busy with the loop.
constexpr auto kMuxBusyPause = std::chrono::milliseconds{1000};

// The Calibrate page's tasks are the runner's own task codes.
static_assert(kFindStopsTask == appkit::kProcFindStops && kAutoTuneTask == appkit::kProcAutoTune);

// The factory values of "Set Air Action and Defaults" besides "ConfigFlags1" and the times.
const std::vector<appkit::FactoryValue>& FactoryValues() {
    static const std::vector<appkit::FactoryValue> values = {
        {"ConfigFlags2", 0},        {"ConfigFlags3", 0},        {"ConfigFlags4", 0x48},
        {"NearPosition", 4.0},      {"PositionErrorBand", 5.0}, {"LowPositionLimit", 0.0},
        {"HighPositionLimit", 0.0}, {"TightShutoff", 2.0},      {"Language", 0},
        {"PresUnits", 6},           {"LowSignal", 4.0},         {"HighSignal", 20.0},
        {"HighPressure", 30.0},     {"LowPressure", 0.0},
    };
    return values;
}
constexpr int kFactoryFlagsAirToOpen = 0;
constexpr int kFactoryFlagsAirToClose = 2;
constexpr double kFactoryTime1 = 10.0;
constexpr double kFactoryTime2 = -1.0;

// Gives the value held in the bound store and sends nothing, so it is as recent as the last answer
// stored there.
int DeviceMode() {
    return BoundValue<std::uint8_t>("Mode");
}

// The pages are asked for at each call, so no Monitor pointer is kept between mode changes. Null
// when there is no pages link or no Monitor.
MonitorHooks* MonitorOf(const Jvp1ProcedureLinks& links) {
    return links.pages ? links.pages().monitor : nullptr;
}

// The mode each task runs in: the air action in Configure, find stops and the tuning in
// Calibrate; the others where they are.
bool EnterTaskMode(const Jvp1ProcedureLinks& links, int code) {
    // A false result means the task's mode was not reached. Tasks without a mode of their own
    // succeed with nothing sent.
    switch (code) {
        case appkit::kProcAirAction:
            return EnterJvp1Mode(links, kModeConfigure);
        case appkit::kProcFindStops:
        case appkit::kProcAutoTune:
            return EnterJvp1Mode(links, kModeCalibrate);
        default:
            return true;
    }
}

}  // namespace

appkit::BoundStoreLinks Jvp1DeviceLinks() {
    appkit::BoundStoreLinks links;
    // The links point to the program's global parameter store and do not own it.
    links.store = &Jvp1().parameters;
    links.send = [](int command, CmdCtrlBlock& block) { appkit::SendTableCommand(command, block); };
    links.postProcess = [](int command) { (void)PostProcessCommandData(command); };
    return links;
}

// Call this once the other hooks are filled. Jvp1FinishAutoTune copies `hooks`, so the step read
// must be set on the line before it, and a hook set later would not reach the tuning's finish.
// `device` is held by reference and must outlive the hooks.
void UseJvp1MeasuringTasks(appkit::SetupDevice& device, appkit::ProcedureOptions& options,
                           appkit::ProcedureHooks& hooks) {
    UseJvp1Measurements(options, hooks);
    hooks.finishAutoTune = Jvp1FinishAutoTune(device, hooks);
}

appkit::ProcedureOptions Jvp1ProcedureOptions() {
    using Options = appkit::ProcedureOptions;
    Options o;
    o.findStopsHelp = kFindStopsMoreInfoHelp;
    o.stopBeforeTask = false;
    o.statusBeforeResult = false;
    o.findStopsCheck = Options::FindStopsCheck::StopsFlag;
    o.clearStopsFlagFirst = true;
    o.tuneStart = Options::TuneStart::Direct;
    // The tuning's result code is always "Damping".
    o.betaResultFirmware = std::numeric_limits<int>::max();
    o.abort = Options::Abort::RepeatStop;
    o.timesEveryTick = true;
    o.setupModeCode = kModeConfigure;
    o.airBitMeansClose = true;
    o.factoryValues = FactoryValues();
    o.factoryFlagsAirToOpen = kFactoryFlagsAirToOpen;
    o.factoryFlagsAirToClose = kFactoryFlagsAirToClose;
    o.factoryTime1 = kFactoryTime1;
    o.factoryTime2 = kFactoryTime2;
    o.modeChangeFailedText = kFailedModeChange;
    o.earlyCancelCancelsAll = true;
    // The busy probe is a mode command: after a task that ended at once (a tag written in
    // Normal mode) or a ramp's last step it would put the valve in Manual.
    o.watchOnlyRunningTasks = true;
    return o;
}

// The probe is a mode command itself, so in Calibrate and Diagnostic it is the one that belongs to
// that mode. Every other mode, Normal and Configure included, gets 135.
int BusyProbeCommand(int mode) {
    return mode == kModeCalibrate    ? kProbeCalibrate
           : mode == kModeDiagnostic ? kProbeDiagnostic
                                     : kProbeManual;
}

namespace {

// The busy probe for the device's mode, without an error box.
CmdCtrlBlock SendBusyProbe() {
    CmdCtrlBlock block(1, 0);
    appkit::SendTableCommand(BusyProbeCommand(DeviceMode()), block);
    return block;
}

// The probe's verdict `poll` on `block`, the busy and lost probes logged.
appkit::SetupTaskSet::Poll Logged(const CmdCtrlBlock& block, appkit::SetupTaskSet::Poll poll) {
    using Poll = appkit::SetupTaskSet::Poll;
    // A lost probe is logged in any case, a busy one only when the response word has the busy bit:
    // 0x2000 is logged, while a Busy verdict reached without that bit is not.
    if (poll == Poll::Lost) {
        kv::devframework::FrameworkLog(kLogInfo, "%s", kProbeNotStarted);
    } else if (poll == Poll::Busy && (block.m_RspWord & kBusyBit) != 0) {
        kv::devframework::FrameworkLog(kLogInfo, kProbeBusy,
                                       static_cast<unsigned>(block.m_RspWord & 0xFFFF));
    }
    return poll;
}

}  // namespace

appkit::SetupTaskSet::Poll Jvp1BusyProbe() {
    // Tells BusyProbeOf whether a multiplexer is in between, since the verdict on the same status
    // and response word may depend on it.
    const bool multiplexer = Jvp1().frameworkGlobals.ConnectionState == kv::devframework::ConnMux;
    const CmdCtrlBlock block = SendBusyProbe();
    return Logged(block, appkit::BusyProbeOf(block.m_Status, block.m_RspWord, multiplexer));
}

appkit::SetupTaskSet::Poll Jvp1StartCheck() {
    // The shared check gets the probe, the pause and the log as callbacks. The pause is 1000 ms
    // and goes through WaitWithMessages.
    return appkit::CheckTuningStartByProbe(
        SendBusyProbe, [] { appkit::WaitWithMessages(static_cast<int>(kMuxBusyPause.count())); },
        [](const CmdCtrlBlock& block, appkit::SetupTaskSet::Poll poll) {
            (void)Logged(block, poll);
        });
}

// Brings the device to `mode` and tells whether it got there. Changes between two modes other than
// Manual pass through Manual: from Diagnostic to Calibrate, OnSetManualMode comes first and
// OnSetCalibrateMode second. If the second step fails, the device may be left in Manual.
bool EnterJvp1Mode(const Jvp1ProcedureLinks& links, int mode) {
    MonitorHooks* monitor = MonitorOf(links);
    // Without a Monitor nothing can be switched, so this succeeds only if the device is in the
    // mode already.
    if (monitor == nullptr) {
        return DeviceMode() == mode;
    }
    const auto manual = [monitor] { return monitor->OnSetManualMode() != 0; };
    // The handler is called even when "Mode" already says Manual, unlike the Configure, Calibrate
    // and Diagnostic cases below.
    if (mode == kModeManual) {
        return manual();
    }
    if (mode == kModeOperating) {
        // From Normal or Manual the change is direct; from another mode Manual must be reached
        // first, or Normal is not tried.
        if (DeviceMode() != kModeOperating && DeviceMode() != kModeManual && !manual()) {
            return false;
        }
        monitor->OnSetNormalMode();
        return DeviceMode() == kModeOperating;
    }
    // Already there: no handler is called.
    if (DeviceMode() == mode) {
        return true;
    }
    if (DeviceMode() != kModeManual && !manual()) {
        return false;
    }
    switch (mode) {
        case kModeConfigure:
            monitor->OnSetConfigureMode();
            break;
        case kModeCalibrate:
            monitor->OnSetCalibrateMode();
            break;
        case kModeDiagnostic:
            monitor->OnSetDiagnosticMode();
            break;
        default:
            return false;
    }
    // The handler leaves the device's answer in "Mode": a change it did not make is no success.
    return DeviceMode() == mode;
}

void ReturnJvp1ToMode(const Jvp1ProcedureLinks& links, int startingMode) {
    // Relies on kModeOperating being the lowest mode code and kModeDiagnostic the highest. A
    // starting mode outside that range ends in Manual, and a failed return is not reported.
    const bool known = startingMode >= kModeOperating && startingMode <= kModeDiagnostic;
    (void)EnterJvp1Mode(links, known ? startingMode : kModeManual);
}

// The hooks capture `links` by value, so they do not depend on the caller's object, but `parent`
// is a plain pointer that must outlive them. The measuring hooks are not set here;
// UseJvp1MeasuringTasks adds them.
appkit::ProcedureHooks Jvp1ProcedureHooks(QWidget* parent, const Jvp1ProcedureLinks& links) {
    appkit::ProcedureHooks hooks;
    hooks.offline = [] { return IsOffline(); };
    hooks.enterTaskMode = [links](int code) { return EnterTaskMode(links, code); };
    hooks.enterManualMode = [links] { return EnterJvp1Mode(links, kModeManual); };
    // Same change as enterManualMode, but for callers that go on whatever the outcome.
    hooks.goManual = [links] { (void)EnterJvp1Mode(links, kModeManual); };
    hooks.waitCursor = links.waitCursor;
    hooks.beforeFactorySignals = [links] { (void)EnterJvp1Mode(links, kModeCalibrate); };
    hooks.restoreStartingMode = [links](int mode) { ReturnJvp1ToMode(links, mode); };
    hooks.pollDevice = Jvp1BusyProbe;
    hooks.checkStart = Jvp1StartCheck;
    appkit::SetPageReloads(hooks, links.pages);
    hooks.deadZonePercent = [] { return Jvp1().derived.g_DeadZonePercent; };
    hooks.setFactoryTimes = [](double time1, double time2) {
        Jvp1().derived.g_PositionTime1Sec = static_cast<float>(time1);
        Jvp1().derived.g_PositionTime2Sec = static_cast<float>(time2);
    };
    hooks.ask = [](const std::string& text) {
        // Only OK counts as yes; closing or cancelling the box is a no.
        return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OKCANCEL) == IDOK;
    };
    appkit::SetProcedureDialogs(
        hooks, parent, kProgramTitle, [](int topic) { CKvHelp::Instance()->ShowHelp(topic); },
        false);
    hooks.showGraph = [parent] {
        // The diagnostic device lives just for this call.
        Jvp1DiagDevice device;
        (void)OpenJvp1DiagGraph(appkit::ProcedureOwner(parent), device,
                                appkit::CheckStepGraphRequest(), false);
    };
    // The callback that reads the report data is copied into the task, while the report callback
    // is handed in for each backup.
    hooks.writeBackup = appkit::ProcedureBackupTask(
        parent, links.createAutoReport, [read = links.readReportData](std::function<int()> report) {
            return Jvp1BackupHooks(read, std::move(report));
        });
    return hooks;
}

appkit::TaskRun RunJvp1Procedure(QWidget* parent, const Jvp1ProcedureLinks& links,
                                 const appkit::SetupTexts& texts,
                                 const appkit::ProcedureRequest& request) {
    // The device lives on this stack frame and the finishAutoTune hook refers to it, so the hooks
    // must not be used after this function returns.
    appkit::BoundStoreSetupDevice device(Jvp1DeviceLinks());
    appkit::BoundProcedureRun run;
    run.options = Jvp1ProcedureOptions();
    run.hooks = Jvp1ProcedureHooks(parent, links);
    // Must follow the two assignments above: it changes fields of both, and an assignment after it
    // would undo them.
    UseJvp1MeasuringTasks(device, run.options, run.hooks);
    run.rampName = kPositionerSignatureName;
    // No open-run pointer: the Monitor of this program cancels no run. On the OPC server
    // connection the Monitor's polls stay off while the run talks to the device.
    if (Jvp1().frameworkGlobals.ConnectionState == kv::devframework::ConnAmsSnapOn) {
        // On other connections pausePolls stays as it was built.
        run.pausePolls = links.pollTimer;
    }
    return appkit::RunBoundProcedure(parent, device, std::move(run), texts, request);
}

appkit::TaskRun Jvp1ProcedureRunner::Run(const Jvp1CalibrateRun& run) {
    // The parent is asked for at each run, and a missing callback gives a run without a parent.
    // The run's caption serves for both of the first two texts.
    return RunJvp1Procedure(m_parent ? m_parent() : nullptr, m_links,
                            appkit::ProcedureRunTexts(run.caption, run.caption, run.completion),
                            appkit::ProcedureRequestOf(run.task));
}

bool Jvp1ProcedureRunner::RunTest(const appkit::DiagTestRequest& test) {
    // Both parts are copies, so the changes below do not reach `test`.
    auto [texts, request] = appkit::DiagTestRunOf(test);
    if (request.stepTest) {
        // The JVP's page has no direction or step size: its step test is one step from the
        // start to the end.
        request.roundTrip = false;
        request.stepOrPoints = 0.0;
    }
    // True only for a run that ended with IDOK; any other result gives false, with no reason
    // passed on.
    return RunJvp1Procedure(m_parent ? m_parent() : nullptr, m_links, texts, request).result ==
           IDOK;
}

}  // namespace kv::jvp
