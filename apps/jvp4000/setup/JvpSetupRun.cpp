/*
 * Turns a request for set-up work into one modal run. A request is filled from what the Calibrate
 * or Diagnostics page asks for, the two hook builders tie the tasks to the pages, and RunDialog
 * shows the rows while the tasks work. Device, tasks and dialog live only as long as the call and
 * are made in that order, as each is handed to the next. While the dialog is open g_openRunner
 * points to it, which is how DropTopmost and CancelOpenJvpRun reach a run they did not start.
 */
#include "setup/JvpSetupRun.h"

#include <QPointer>
#include <cstring>

#include "datafile/JvpDataFiles.h"
#include "diagnostics/JvpDiagGraph.h"
#include "dialogs/ErrorWithHelp.h"
#include "dialogs/JvpDialogHelp.h"
#include "kv/platform/Notifier.h"
#include "report/JvpReport.h"
#include "settings/ApplicationRegistry.h"
#include "settings/CKvHelp.h"
#include "setup/DeviceObjectSetup.h"
#include "setup/JvpSetupTasks.h"
#include "setup/PallasSetupRun.h"
#include "setup/SetupProgressDialog.h"
#include "sheet/JvpSheet.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000 {

namespace {

namespace df = kv::devframework;

constexpr int kFindStopsHelp = 2;
constexpr int kTransferShown = 56;
constexpr std::uint8_t kSoftMux = 5;

// The runner dialog that is open now (one at a time: it is modal).
QPointer<kv::appkit::SetupProgressDialog> g_openRunner;

void RunBox(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, df::RegisteredApplication().productTitle, MB_OK);
}

bool PrmPlugIn() {
    return kv::appkit::Shell().launch.connectionState == df::ConnPrmPlugIn;
}

bool SoftMux() {
    const auto& launch = kv::appkit::Shell().launch;
    return launch.connectionState == df::ConnMux && launch.muxType == kSoftMux;
}

// Writes one byte straight into the memory bound to the name. A name without an address is passed
// over silently, and a wider variable would have only its first byte changed.
void SetBoundByte(const char* name, std::uint8_t value) {
    auto& parameters = kv::appkit::Shell().parameters;
    if (void* address = parameters.Address(name); address != nullptr) {
        std::memcpy(address, &value, sizeof value);
    }
}

// The PRM host's runner stays on top of its window, except while the Monitor's mode change
// asks its questions.
void DropTopmost() {
    if (g_openRunner && PrmPlugIn()) {
        g_openRunner->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        // Qt hides a window when its flags change, so the runner has to be shown again or it would
        // vanish in the middle of the run.
        g_openRunner->show();
    }
}

// The hooks keep bare pointers to the Monitor's mode routines and the sheet's routines. Either may
// be null, and its hook then does nothing; otherwise both must outlive the run.
kv::pallas::PallasSetupHooks ProgramHooks(QWidget* parent, JvpPages& pages) {
    kv::pallas::ModeRoutines* monitor = pages.MonitorModes();
    JvpSheetRoutines* routines = pages.Routines();
    kv::pallas::PallasSetupPages shared;
    shared.goSetup = [monitor] {
        // Comes before the mode change, whose questions could otherwise open underneath the
        // runner.
        DropTopmost();
        if (monitor != nullptr) {
            monitor->OnGoSetup();
        }
    };
    shared.refreshPages = [routines] {
        if (routines != nullptr) {
            routines->ReloadEditPages();
        }
    };
    shared.showPidValues = [parent](const kv::pallas::PidValues& before,
                                    const kv::pallas::PidValues& after) {
        kv::appkit::PidValuesOptions options;
        options.helpTopic = kPidValuesHelp;
        options.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
        kv::pallas::ShowPidValuesDialog(parent, before, after, options);
    };
    shared.showGraph = [parent] { kv::pallas::ShowResponseGraph(parent, JvpDiagGraphOptions()); };

    kv::pallas::PallasSetupHooks hooks = kv::pallas::ProgramSetupHooks(parent, shared);
    hooks.message = RunBox;
    hooks.errorDialog = [parent](const std::string& text) {
        kv::appkit::ShowErrorWithHelp(parent, text, kFindStopsHelp);
    };
    hooks.createReport = [parent] {
        // Only success counts for the task; the path is dropped when the hook returns.
        std::string path;
        return RunJvpAutoReport(parent, path);
    };
    hooks.saveBackup = SaveBackupDataFile;
    hooks.resetLanguage = [] { SetBoundByte("Language", 0); };
    hooks.writeLongTag = false;
    hooks.openStopMessage = kJvpOpenStopMessage;
    // Every device keeps its samples; at most 8 marks before the end's.
    hooks.responseOptions.lastRevisionWithSamples = 0;
    hooks.responseOptions.walkMarks = 8;
    hooks.responseOptions.totalMarks = 9;
    // Decided once, when the hooks are built, so a run keeps the choice it opened with.
    hooks.responseOptions.dropRepeatedBlocks = SoftMux();
    return hooks;
}

JvpSetupHooks ProgramJvpHooks(JvpPages& pages) {
    kv::pallas::ModeRoutines* monitor = pages.MonitorModes();
    JvpSheetRoutines* routines = pages.Routines();
    JvpSetupHooks hooks;
    // Without a Monitor page these three stay empty, as the next three do without sheet routines.
    // Calling an empty std::function throws, so the users of these hooks must test them first.
    if (monitor != nullptr) {
        hooks.goNormal = [monitor] { monitor->OnGoNormal(); };
        hooks.goManual = [monitor] { monitor->GoManual(); };
        hooks.transferRunning = [monitor] { return monitor->ModeState() == kTransferShown; };
    }
    if (routines != nullptr) {
        hooks.saveChanges = [routines] { return routines->SaveChanges(); };
        hooks.enablePageControls = [routines] { routines->EnablePageControls(); };
        hooks.skipNextSavePrompt = [routines] { routines->SkipNextSavePrompt(); };
    }
    hooks.keepStatus = KeepStatusBytes;
    return hooks;
}

// The dialog over the tasks of the request; its result and how the run ended.
kv::appkit::TaskRun RunDialog(QWidget* parent, JvpSetupTasks& tasks,
                              const JvpSetupRequest& request) {
    // The rows come from the same request the tasks were built from. They must match, since a
    // row's code is what StartTask switches on.
    kv::appkit::SetupProgressDialog dialog(
        tasks, {request.title, request.done, request.failed, request.heading}, JvpTaskList(request),
        parent, kSetupProgressHelp);
    if (PrmPlugIn()) {
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    // DoModal runs its own event loop and returns only when the dialog closes. The pointer is set
    // before it and cleared after it, so JvpRunnerOpen answers true just for that time.
    g_openRunner = &dialog;
    const int result = dialog.DoModal();
    g_openRunner = nullptr;
    return {result, dialog.Runner().RunEnd(), tasks.TuningSent(), tasks.TuningPutBack()};
}

}  // namespace

// Building the tasks reads "Device Mode", so the mode the run returns to is the one from before
// the dialog opens.
int RunJvpSetup(QWidget* parent, JvpPages& pages, const JvpSetupRequest& request) {
    kv::appkit::DeviceObjectSetup device;
    JvpSetupTasks tasks(device, ProgramHooks(parent, pages), ProgramJvpHooks(pages), request);
    return RunDialog(parent, tasks, request).result;
}

JvpSetupRequest JvpDiagTestRequest(const kv::appkit::DiagTestRequest& test) {
    using kv::appkit::DiagTestTask;
    JvpSetupRequest request;
    request.title = test.caption;
    request.heading = test.caption;
    request.done = test.completeText;
    request.failed = test.failedText;
    request.standardSignature = test.task == DiagTestTask::StandardSignature;
    request.responseTest = test.task == DiagTestTask::ResponseTest;
    request.stepTest = test.task == DiagTestTask::StepResponse;
    request.rampTest = test.task == DiagTestTask::RampTest;
    // The other tests keep the request's default level: a step test that comes with speedLevel 1
    // still leaves 3 here.
    if (request.standardSignature || request.responseTest) {
        request.speedLevel = test.speedLevel;
    }
    // A ramp from 4 to 20 with a rampLength of 100 gives rampStart 4, rampEnd 20 and rampPoints
    // 100. For the other tests all three stay 0.
    if (request.rampTest) {
        request.rampStart = test.start;
        request.rampEnd = test.end;
        request.rampPoints = test.rampLength;
    }
    return request;
}

bool RunJvpDiagTest(QWidget* parent, JvpPages& pages, const kv::appkit::DiagTestRequest& test) {
    return RunJvpSetup(parent, pages, JvpDiagTestRequest(test)) == IDOK;
}

JvpSetupRequest CalibrateSetupRequest(const SetupTaskRequest& request) {
    JvpSetupRequest run;
    run.title = request.caption;
    run.heading = request.caption;
    run.done = request.done;
    run.failed = request.failed;
    // A task code other than these two leaves both flags false, which makes a request without a
    // task.
    run.findStops = request.task == kJvpTaskFindStops;
    run.autoTune = request.task == kJvpTaskAutoTune;
    run.supplyPressure = request.supplyPressure;
    // Only Auto Tune is marked as having its tuning read by the page. Find Stops carries
    // deviceTuning along with the mark off.
    run.tuningReadByPage = run.autoTune;
    run.deviceTuning = request.deviceTuning;
    return run;
}

// Works as RunJvpSetup does but returns the whole TaskRun: besides the dialog's result, how the
// run ended and whether tuning was sent and put back.
kv::pallas::TaskRun JvpSetupTaskRunner::RunSetupTask(const SetupTaskRequest& request) {
    const JvpSetupRequest run = CalibrateSetupRequest(request);
    kv::appkit::DeviceObjectSetup device;
    JvpSetupTasks tasks(device, ProgramHooks(m_parent, m_pages), ProgramJvpHooks(m_pages), run);
    return RunDialog(m_parent, tasks, run);
}

bool JvpRunnerOpen() {
    return !g_openRunner.isNull();
}

void CancelOpenJvpRun() {
    if (g_openRunner.isNull()) {
        return;
    }
    // Posted, as the mode poll may run inside a tick's wait.
    QPointer<kv::appkit::SetupProgressDialog> dialog = g_openRunner;
    // The dialog is also the context object of the call, so Qt drops the queued call if the dialog
    // is destroyed first.
    QMetaObject::invokeMethod(
        dialog.data(),
        [dialog] {
            // The dialog may have closed between the posting and this moment, so the guarded copy
            // is tested again.
            if (!dialog.isNull()) {
                dialog->Runner().CancelAll();
                dialog->ShowRows();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace kv::jvp4000
