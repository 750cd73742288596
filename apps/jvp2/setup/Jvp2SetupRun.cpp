/*
 * Runs the shared setup procedures and diagnostic tests on this program's device. Both Run
 * overloads of the runner turn their input into texts and a request and meet in RunJvp2Procedure,
 * which joins the device links, hooks and options and hands them to the shared run. The hooks lead
 * back here: mode changes go through the Monitor's operations, polls send command 251, and
 * recordings are read from device memory into the shared diagnostic curves. Values, firmware
 * number and connection state come from the program's globals, so a run works on the same data as
 * the pages.
 */
#include "setup/Jvp2SetupRun.h"

#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2DiagGraph.h"
#include "hart/TableCommand.h"
#include "hart/WaitWithMessages.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2MonitorModel.h"
#include "settings/CKvHelp.h"
#include "setup/BoundProcedureRun.h"
#include "setup/BoundStoreSetupDevice.h"
#include "setup/Jvp2BackupFile.h"
#include "setup/ProcedureDialogs.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

namespace appkit = kv::appkit;

// These are values of the bound "Mode". The setup code is also handed to the shared tasks as
// setupModeCode, so both sides must keep the same coding.
constexpr int kModeOperating = 3;
constexpr int kModeManual = 4;
constexpr int kModeSetup = 5;
constexpr int kTestProcess = 251;
constexpr auto kPollWait = std::chrono::milliseconds{1000};

// The Calibrate page's tasks are the runner's own task codes.
static_assert(kFindStopsTask == appkit::kProcFindStops && kAutoTuneTask == appkit::kProcAutoTune);

}  // namespace

// The store and the bound values are linked by pointer, not copied: what the shared tasks change
// through them is what the program's own pages read.
appkit::BoundStoreLinks Jvp2DeviceLinks() {
    appkit::BoundStoreLinks links;
    links.store = &Jvp2().parameters;
    links.values = &Jvp2().boundValues;
    links.send = [](int command, CmdCtrlBlock& block) { appkit::SendTableCommand(command, block); };
    links.postProcess = [](int command) { PostProcessCommandData(command); };
    return links;
}

namespace {

// Reads the stored value and sends nothing to the device, so the answer is as fresh as the last
// update of "Mode".
int DeviceMode() {
    return Bound<std::uint8_t>("Mode");
}

MonitorHooks* MonitorOf(const Jvp2ProcedureLinks& links) {
    return links.pages ? links.pages().monitor : nullptr;
}

// Setup mode through the Monitor: from operating mode by way of manual mode.
bool EnterSetupMode(const Jvp2ProcedureLinks& links) {
    // Tested before the Monitor is looked up, so a device already in setup mode succeeds even
    // without a Monitor page.
    if (DeviceMode() == kModeSetup) {
        return true;
    }
    MonitorHooks* monitor = MonitorOf(links);
    if (monitor == nullptr) {
        return false;
    }
    // Only operating mode needs the step through manual. If that step fails, setup mode is not
    // tried and the caller gets false.
    if (DeviceMode() == kModeOperating && !monitor->OnManualMode()) {
        return false;
    }
    return monitor->OnSetupMode();
}

// Back to the mode the run opened in: operating (from setup by way of manual mode), setup, or
// manual for any other.
void RestoreStartingMode(const Jvp2ProcedureLinks& links, int startingMode) {
    MonitorHooks* monitor = MonitorOf(links);
    if (startingMode == kModeSetup) {
        (void)EnterSetupMode(links);
        return;
    }
    // This check can wait until here because EnterSetupMode makes its own for the setup case.
    if (monitor == nullptr) {
        return;
    }
    if (startingMode != kModeOperating) {
        (void)monitor->OnManualMode();
        return;
    }
    // For a run that opened in operating mode (3): a device now in setup (5) goes to manual (4)
    // first and then to operating, while one already in 3 or 4 goes straight to the operating
    // call. If the manual step fails, the function gives up and the device keeps the mode it has.
    if (DeviceMode() != kModeOperating && DeviceMode() != kModeManual && !monitor->OnManualMode()) {
        return;
    }
    (void)monitor->OnOperatingMode();
}

// The tuning's check step in the Diagnostic Graph: slot 0 as step data.
void ShowCheckStep(QWidget* parent) {
    (void)OpenJvp2DiagGraph(parent, appkit::CheckStepGraphRequest(), false);
}

// Both readers write into the one shared curve set of the diagnostics state, so a later reading of
// the same segment replaces the earlier series, while step responses are appended.
appkit::ProcedureCollection Collection() {
    appkit::ProcedureCollection c;
    c.collectStepResponse = [](double start, double end, int duration) {
        const appkit::ResponseFrame step{start, end, static_cast<double>(duration)};
        return CollectRecordedStep(ReadJvp2MemoryBlock, step, appkit::Diagnostics().diagCurves);
    };
    // A segment is read whole in one call.
    c.readMemorySegment = [](int segment, bool /*resume*/) {
        // The test is whether a count came back, not its value: a recording with 0 points is Read,
        // and only a block that could not be read gives Failed.
        return StoreRecordedSegment(ReadJvp2MemoryBlock, segment, appkit::Diagnostics().diagCurves)
                   ? appkit::SegmentRead::Read
                   : appkit::SegmentRead::Failed;
    };
    return c;
}

}  // namespace

appkit::ProcedureOptions Jvp2ProcedureOptions() {
    appkit::ProcedureOptions o;
    o.findStopsHelp = kFindStopsMoreInfoHelp;
    o.stopBeforeTask = false;
    // Goes with the readers that Collection() supplies: the recordings come from the positioner's
    // memory.
    o.recording = appkit::ProcedureOptions::Recording::DeviceMemory;
    o.statusBeforeResult = false;
    o.findStopsCheck = appkit::ProcedureOptions::FindStopsCheck::FaultCode4;
    o.tuneStart = appkit::ProcedureOptions::TuneStart::HeldInSetup;
    o.betaResultFirmware = kBetaResultFirmware;
    o.abort = appkit::ProcedureOptions::Abort::RepeatStop;
    o.rampNames = {nullptr, "ManualSig", "Pos"};
    o.limitRampSetpoint = false;
    o.timesEveryTick = true;
    o.setupModeCode = kModeSetup;
    return o;
}

namespace {

// A second's wait, then 251 without an error box.
CmdCtrlBlock SendTestProcess() {
    // The wait comes before the command, so callers need no pause of their own between polls. The
    // block is returned whole because the verdict needs both its status and its response word.
    appkit::WaitWithMessages(static_cast<int>(kPollWait.count()));
    CmdCtrlBlock block(1, 0);
    appkit::SendTableCommand(kTestProcess, block);
    return block;
}

}  // namespace

appkit::SetupTaskSet::Poll Jvp2PollProcess() {
    const CmdCtrlBlock block = SendTestProcess();
    return appkit::BusyProbeOf(block.m_Status, block.m_RspWord,
                               Jvp2().launch.connectionState == kv::devframework::ConnMux);
}

appkit::SetupTaskSet::Poll Jvp2StartCheck() {
    // Each poll waits its second first: no pause between two.
    return appkit::CheckTuningStartByProbe(SendTestProcess, {});
}

appkit::ProcedureHooks Jvp2ProcedureHooks(QWidget* parent, const Jvp2ProcedureLinks& links) {
    appkit::ProcedureHooks hooks;
    hooks.offline = [] { return IsOffline(); };
    hooks.firmware = [] { return static_cast<int>(Jvp2().firmwareNumber); };
    // The links are captured by value, so the hooks stay valid after the caller's object is gone.
    // The parent is captured as a bare pointer and must outlive them.
    hooks.enterSetupMode = [links] { return EnterSetupMode(links); };
    hooks.restoreStartingMode = [links](int mode) { RestoreStartingMode(links, mode); };
    hooks.pollDevice = Jvp2PollProcess;
    hooks.checkStart = Jvp2StartCheck;
    appkit::SetPageReloads(hooks, links.pages);
    hooks.deadZonePercent = [] { return Jvp2().frameworkGlobals.DeadZonePercent; };
    // One value sets both position times, narrowed from double to float.
    hooks.setPositionTimes = [](double seconds) {
        Jvp2().positionTime1Sec = static_cast<float>(seconds);
        Jvp2().positionTime2Sec = static_cast<float>(seconds);
    };
    appkit::SetProcedureDialogs(
        hooks, parent, kProgramTitle, [](int topic) { CKvHelp::Instance()->ShowHelp(topic); },
        false);
    hooks.showGraph = [parent] { ShowCheckStep(appkit::ProcedureOwner(parent)); };
    hooks.collection = Collection();
    // The read function is copied when the hooks are built, but the report function arrives only
    // when the backup hooks are asked for. It is the one the shared task passes in, not
    // links.createAutoReport itself.
    hooks.writeBackup = appkit::ProcedureBackupTask(
        parent, links.createAutoReport, [read = links.readReportData](std::function<int()> report) {
            return Jvp2BackupHooks(read, std::move(report));
        });
    return hooks;
}

appkit::TaskRun RunJvp2Procedure(QWidget* parent, const Jvp2ProcedureLinks& links,
                                 const appkit::SetupTexts& texts,
                                 const appkit::ProcedureRequest& request) {
    // The device is a local of this function, so it lives until the run has returned and must not
    // be kept beyond that.
    appkit::BoundStoreSetupDevice device(Jvp2DeviceLinks());
    appkit::BoundProcedureRun run;
    run.hooks = Jvp2ProcedureHooks(parent, links);
    run.options = Jvp2ProcedureOptions();
    run.rampName = kPositionerSignatureName;
    run.openRun = &Jvp2Monitor().setupProgress;
    // On the OPC server connection the Monitor's polls stay off while the run talks to the
    // device.
    if (Jvp2().launch.connectionState == kv::devframework::ConnAmsSnapOn) {
        // With no refreshTimer link this copies an empty function, and on other connections
        // pausePolls is left as the run was created.
        run.pausePolls = links.refreshTimer;
    }
    return appkit::RunBoundProcedure(parent, device, std::move(run), texts, request);
}

appkit::TaskRun Jvp2ProcedureRunner::Run(const Jvp2CalibrateRun& run) {
    // The parent is asked for at each run, not stored, so the dialog gets the window current at
    // that moment, or null when no function was given.
    return RunJvp2Procedure(m_parent ? m_parent() : nullptr, m_links,
                            appkit::ProcedureRunTexts(run.title, run.heading, run.completion),
                            appkit::ProcedureRequestOf(run.task, run.supplyPressure));
}

bool Jvp2ProcedureRunner::Run(const appkit::DiagTestRequest& test) {
    // A test reports only success or not: a result other than IDOK becomes false, and how the run
    // ended is dropped.
    const auto [texts, request] = appkit::DiagTestRunOf(test);
    return RunJvp2Procedure(m_parent ? m_parent() : nullptr, m_links, texts, request).result ==
           IDOK;
}

}  // namespace kv::jvp2
