/*
 * Runs set-up and calibration tasks of the shared procedure runner against this program. A
 * Calibrate page request enters at Jvp2xrProcedureRunner::Run, becomes a procedure request, and
 * RunJvp2xrProcedure hands it to the runner with a device and a set of hooks. The page and sheet
 * hooks look up their target at the time of the call and do without it when it is absent. The data
 * collection hooks share one collector, made when the hooks are built, and store into the shared
 * diagnostic curves.
 */
#include "setup/Jvp2xrSetupRun.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "diagnostics/Jvp2xrDiagGraph.h"
#include "hart/WaitWithMessages.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "report/Jvp2xrBackupFile.h"
#include "settings/CKvHelp.h"
#include "settings/ProductSettings.h"
#include "setup/BoundProcedureRun.h"
#include "setup/DiagCollection.h"
#include "setup/Jvp2xrSetupDevice.h"
#include "setup/ProcedureDialogs.h"
#include "sheet/Jvp2xrSheetRoutines.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

namespace appkit = kv::appkit;

// Compared with the Monitor's display code, so it must stay equal to kDisplayTransfer in
// MonitorDisplay.h.
constexpr int kTransferShown = 56;

// The Calibrate page's tasks are the runner's own task codes.
static_assert(kFindStopsTask == appkit::kProcFindStops && kAutoTuneTask == appkit::kProcAutoTune);
constexpr std::uint8_t kSoftMux = 5;
constexpr char kSettingsSection[] = "JVP2XR";
// The pending messages are handled during the shortest wait.
constexpr int kPumpMs = 1;

// A [JVP2XR] number as the program reads it: the text up to 128 characters through atoi.
int SettingNumber(const char* key, const char* preset) {
    const std::string text = kv::platform::GetPrivateProfileString(
        kSettingsSection, key, preset, kv::devframework::GetSettingsPath());
    // At most 127 characters are parsed. Text that does not begin with a number gives 0, not the
    // preset.
    return std::atoi(text.substr(0, 127).c_str());
}

bool SoftMux() {
    const auto& launch = Jvp2xr().launch;
    return launch.connectionState == kv::devframework::ConnMux && launch.muxType == kSoftMux;
}

void ShowHelp(int topic) {
    CKvHelp::Instance()->ShowHelp(topic);
}

// The tuning's check step in the Diagnostic Graph: slot 0 as step data.
void ShowCheckStep(QWidget* parent) {
    (void)OpenJvp2xrDiagGraph(parent, appkit::CheckStepGraphRequest(), false);
}

// The lambdas copy `links`, so the hooks remain usable after the caller's object is gone. Both the
// link function and the pointer it returns may be empty, and both are tested.
void AddPageHooks(appkit::ProcedureHooks& hooks, const ProcedurePageLinks& links) {
    const auto monitor = [links]() -> MonitorHooks* {
        return links.pages ? links.pages().monitor : nullptr;
    };
    hooks.goSetup = [monitor] {
        if (MonitorHooks* m = monitor()) {
            m->OnSetupMode();
        }
    };
    hooks.goNormal = [monitor] {
        if (MonitorHooks* m = monitor()) {
            m->OnNormalMode();
        }
    };
    hooks.goManual = [monitor] {
        if (MonitorHooks* m = monitor()) {
            m->OnManualMode();
        }
    };
    hooks.transferShown = [monitor] {
        MonitorHooks* m = monitor();
        return m != nullptr && m->DisplayCode() == kTransferShown;
    };
    const auto routines = [links]() -> Jvp2xrSheetRoutines* {
        return links.routines ? links.routines() : nullptr;
    };
    hooks.saveChanges = [routines] {
        Jvp2xrSheetRoutines* r = routines();
        // Without sheet routines nothing is saved and the answer is 1.
        return r != nullptr ? r->SaveChanges() : 1;
    };
    hooks.skipNextSaveQuestion = [routines] {
        if (Jvp2xrSheetRoutines* r = routines()) {
            r->SkipNextSaveQuestion();
        }
    };
    hooks.updatePagesForMode = [routines] {
        Jvp2xrSheetRoutines* r = routines();
        // The server is fetched for this call and held until the update returns; without a server
        // or routines the pages stay as they are.
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        if (r != nullptr && server) {
            r->UpdatePagesForMode(*server);
        }
    };
    hooks.reloadConfigure = [links] {
        if (ConfigureHooks* c = links.pages ? links.pages().configure : nullptr) {
            c->LoadDeviceValues();
        }
    };
    hooks.reloadTuning = [links] {
        if (CalibrateHooks* c = links.pages ? links.pages().calibrate : nullptr) {
            c->LoadTuningValues();
        }
    };
}

// The recorded data of the device into slot 0, through the program's server and bound variables.
appkit::ProcedureCollection Collection() {
    // The order of the members matters: they are destroyed in reverse, so the collector goes
    // before the server it was given by reference.
    struct Collector {
        KvComPtr<IKVHartIO> server;
        std::unique_ptr<appkit::DiagCollector> collector;
    };
    // Shared by the lambdas below, which keep the server and collector alive until the last of
    // them is destroyed. A unique_ptr captured directly would make the lambdas uncopyable, which
    // std::function does not accept.
    auto held = std::make_shared<Collector>();
    held->server = kv::devframework::ProcessHartIO();
    if (!held->server) {
        // With no server the collection has none of its functions set, so a user must test them
        // before calling.
        return {};
    }
    // A snapshot taken while the hooks are built; a later change of the pressure slope or offset
    // does not reach these settings.
    appkit::CollectionSettings settings;
    settings.firmware = Jvp2xr().firmwareNumber;
    settings.softMux = SoftMux();
    settings.startupRetryCount = Jvp2xr().retryCount;
    settings.pressureSlope = Monitor().pressureSlope;
    settings.pressureOffset = Monitor().pressureOffset;
    settings.caption = kProgramTitle;
    held->collector =
        std::make_unique<appkit::DiagCollector>(*held->server, Jvp2xr().parameters, settings);
    appkit::ProcedureCollection c;
    c.resetDiagBuffer = [held] { held->collector->ResetDiagBuffer(); };
    c.readDiagBuffer = [held](appkit::DiagWords& words) {
        return held->collector->ReadDiagBuffer(words) != 0;
    };
    c.readSignatureSamples = [held](appkit::DiagWords& words, bool& complete) {
        return held->collector->ReadSignatureSamples(words, complete) != 0;
    };
    c.collectStepResponse = [held](double start, double end, int duration) {
        const appkit::RecordedStep step{start, end, static_cast<double>(duration)};
        // Success is 0 here, while the two read calls above report it as nonzero; the hooks turn
        // both into true.
        return held->collector->CollectStepResponse(step, appkit::Diagnostics().diagCurves) == 0;
    };
    c.storeSignatureSegment = [held](const appkit::DiagWords& words, int segment) {
        (void)held->collector->StoreSignatureSegment(words, segment,
                                                     appkit::Diagnostics().diagCurves);
    };
    c.storeJmzSegment = [held](int segment) {
        (void)held->collector->StoreJmzSegment(segment, appkit::Diagnostics().diagCurves);
    };
    return c;
}

}  // namespace

appkit::ProcedureHooks Jvp2xrProcedureHooks(QWidget* parent, const ProcedurePageLinks& links) {
    appkit::ProcedureHooks hooks;
    hooks.offline = [] { return IsOffline(); };
    hooks.softMux = SoftMux;
    hooks.firmware = [] { return static_cast<int>(Jvp2xr().firmwareNumber); };
    hooks.commandSupported = [](int command) { return IsCommandSupported(command) != 0; };
    AddPageHooks(hooks, links);
    // Only stores the percentage in the Monitor's state; nothing is sent to the device at this
    // point.
    hooks.setManualSetpoint = [](double percent) {
        Monitor().setpointPercent = static_cast<float>(percent);
    };
    hooks.deadZonePercent = [] { return Jvp2xr().frameworkGlobals.DeadZonePercent; };
    hooks.bringToFront = [](bool pump) {
        // There may be no modal window, in which case nothing is raised, but the messages are
        // still pumped when asked for.
        if (QWidget* runner = QApplication::activeModalWidget(); runner != nullptr) {
            runner->raise();
            runner->activateWindow();
        }
        if (pump) {
            appkit::WaitWithMessages(kPumpMs);
        }
    };
    appkit::SetProcedureDialogs(hooks, parent, kProgramTitle, ShowHelp);
    // The owner window is worked out when the graph opens, not when the hooks are built, so it can
    // follow the windows open by then. The backup hook does the same.
    hooks.showGraph = [parent] { ShowCheckStep(appkit::ProcedureOwner(parent)); };
    hooks.writeBackup = [parent] {
        const BackupOutcome outcome =
            WriteBackupFile(Jvp2xrBackupHooks(appkit::ProcedureOwner(parent)));
        return std::pair{outcome.written, outcome.reported};
    };
    // Read from the settings at the time of the call, so an edited value counts without rebuilding
    // the hooks. A missing PARAM3 counts as 1, a missing CollectStep1 as 0.
    hooks.param3Setting = [] { return SettingNumber("PARAM3", "1"); };
    hooks.collectStep1 = [] { return SettingNumber("CollectStep1", "0"); };
    // Runs now, not on first use: if there is no server at this moment, these hooks stay without a
    // collection.
    hooks.collection = Collection();
    return hooks;
}

appkit::TaskRun RunJvp2xrProcedure(QWidget* parent, const ProcedurePageLinks& links,
                                   const appkit::SetupTexts& texts,
                                   const appkit::ProcedureRequest& request) {
    // Local to this call and passed by reference, so the runner must be done with it before this
    // function returns.
    Jvp2xrSetupDevice device;
    appkit::BoundProcedureRun run;
    run.hooks = Jvp2xrProcedureHooks(parent, links);
    run.help = kProcedureRunnerHelp;
    // Points into the Monitor's state, so the runner and the Monitor see the same running
    // procedure.
    run.openRun = &Monitor().runningProcedure;
    return appkit::RunBoundProcedure(parent, device, std::move(run), texts, request);
}

// The page's task code is passed on untranslated, which relies on the static_assert above. The
// caption serves as both the first and the last text.
appkit::TaskRun Jvp2xrProcedureRunner::Run(int task, const CalibrateRun& run) {
    return RunJvp2xrProcedure(m_parent, m_links, {run.caption, run.done, run.failed, run.caption},
                              appkit::ProcedureRequestOf(task, run.supplyPressure));
}

}  // namespace kv::jvp2xr
