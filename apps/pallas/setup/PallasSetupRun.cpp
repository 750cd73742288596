/*
 * Connects the set-up, test and maintenance tasks to this program: shell state, report, backup and
 * page callbacks are gathered into one set of hooks, and the tasks then run in a modal progress
 * dialog. A run builds its own device object and tasks, and one request decides both what the
 * tasks do and which of them are listed. The wizard and the diagnostic test go through
 * RunPallasSetup and keep at most the dialog's result, while a maintenance run also returns what
 * became of the tuning.
 */
#include "setup/PallasSetupRun.h"

#include <cstring>

#include "datafile/PallasDataFiles.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/GraphDialogWindows.h"
#include "diagnostics/HartDiagDevice.h"
#include "dialogs/CPIDValuesDlg.h"
#include "helpers/CommandRules.h"
#include "kv/platform/Notifier.h"
#include "report/PallasReport.h"
#include "setup/DeviceObjectSetup.h"
#include "setup/SetupProgressDialog.h"
#include "setup/SetupWizardDialog.h"
#include "startup/PallasState.h"

namespace kv::pallas {

namespace {

constexpr std::uint8_t kSoftMux = 5;

// T sets how many bytes are copied, so callers cast first: to one byte for "DiagTest", to a float
// for "SupplyPres". An unknown name, or a field narrower than T, is left unchanged without a
// message.
template <class T>
void SetBound(const char* name, T value) {
    auto& parameters = Shell().parameters;
    if (void* address = parameters.Address(name);
        address != nullptr && parameters.Width(name) >= sizeof(T)) {
        std::memcpy(address, &value, sizeof(T));
    }
}

kv::appkit::PidValueColumn PidColumn(const PidValues& v) {
    // The dialog's Boost row shows the set's NONLIN1.
    return {v.p, v.i, v.d, v.padj, v.posComp, v.beta, v.deadZone, v.nonlin1};
}

void ShowRunMessage(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, Shell().titleBase, MB_OK);
}

}  // namespace

// The position in this list is the power index the wizard hands to the run, so the order must not
// change. kAdapterPowers in the report keywords holds the same texts in the same order; change
// both together.
const std::vector<std::string> kPallasPowerModes = {
    "Loop Powered - Low(1v)",          "Loop Powered - Medium (1.5v)",
    "Loop Powered - High (2.0v)",      "Loop Powered - Highest (2.5v)",
    "Direct Powered - High Power",     "Direct Powered - Power Saving",
    "Direct Powered - External Battery",
};

// The lambdas read Shell() when they are called, not when they are built, so they see the state at
// that moment of the run. The parent is captured as a bare pointer and must outlive the hooks.
PallasSetupHooks ProgramSetupHooks(QWidget* parent, const PallasSetupPages& pages) {
    PallasSetupHooks hooks;
    hooks.offline = [] { return Shell().offlineMode != 0; };
    hooks.goSetup = pages.goSetup;
    hooks.refreshPages = pages.refreshPages;
    // The report's path is dropped here; the run learns only whether a report was written.
    hooks.createReport = [parent] {
        std::string path;
        return RunPallasAutoReport(parent, path) != 0;
    };
    hooks.saveBackup = [](const std::filesystem::path& path) { return SaveBackupFile(path); };
    hooks.message = ShowRunMessage;
    hooks.errorDialog = ShowRunMessage;
    hooks.setDiagTest = [](int value) { SetBound("DiagTest", static_cast<std::uint8_t>(value)); };
    hooks.setSupplyPressure = [](double value) {
        SetBound("SupplyPres", static_cast<float>(value));
    };
    hooks.softMux = [] {
        const auto& launch = Shell().launch;
        return launch.connectionState == kv::devframework::ConnMux && launch.muxType == kSoftMux;
    };
    hooks.revision = [] { return static_cast<int>(Shell().deviceRevisionCode); };
    // Without an "OptionConfig" value the gate is asked with 0, the same fallback as in
    // ReportCommandAllowed.
    hooks.commandAllowed = [](int command) {
        kv::appkit::DeviceObjectSetup device;
        const auto option = device.GetAt("OptionConfig", 0);
        return kv::devframework::IsCommandAllowed(
            command, static_cast<std::uint8_t>(option.value_or(0)));
    };
    hooks.resetLanguage = [] { PallasOwnState().languageChoice = 0; };
    hooks.showPidValues = pages.showPidValues;
    hooks.showGraph = pages.showGraph;
    hooks.tempFolder = std::filesystem::temp_directory_path();
    return hooks;
}

void ShowPidValuesDialog(QWidget* parent, const PidValues& before, const PidValues& after,
                         const kv::appkit::PidValuesOptions& options) {
    kv::appkit::CPIDValuesDlg dialog(parent, options);
    dialog.previous = PidColumn(before);
    dialog.next = PidColumn(after);
    dialog.DoModal();
}

// The device and the dialogs are locals, which works because the graph is modal: they are needed
// only until OpenDiagGraph returns.
void ShowResponseGraph(QWidget* parent, const kv::appkit::DiagGraphOptions& options) {
    kv::appkit::HartDiagDevice device;
    kv::appkit::GraphDialogWindows dialogs(parent, device);
    kv::appkit::DiagGraphRequest request;
    request.kind = static_cast<int>(kv::appkit::DiagDataKind::StepTest);
    request.xTitle = kv::appkit::DiagLibraryText("sDG17");
    request.yTitle = kv::appkit::DiagLibraryText("sDG16");
    kv::appkit::OpenDiagGraph(parent, device, dialogs, request, options);
}

namespace {

// The tasks belong to the caller and their tuning flags are read after the dialog has closed. The
// request must be the one they were built from, or the listed tasks would not match them.
TaskRun RunDialog(QWidget* parent, PallasSetupTasks& tasks, const PallasSetupRequest& request,
                  const kv::appkit::SetupTexts& texts) {
    kv::appkit::SetupProgressDialog dialog(tasks, texts, PallasTaskList(request), parent);
    const int result = dialog.DoModal();
    return {result, dialog.Runner().RunEnd(), tasks.TuningSent(), tasks.TuningPutBack()};
}

}  // namespace

int RunPallasSetup(QWidget* parent, const PallasSetupRequest& request,
                   const kv::appkit::SetupTexts& texts, const PallasSetupPages& pages) {
    kv::appkit::DeviceObjectSetup device;
    PallasSetupTasks tasks(device, ProgramSetupHooks(parent, pages), request);
    return RunDialog(parent, tasks, request, texts).result;
}

void RunPallasSetupWizard(QWidget* parent, const PallasSetupPages& pages) {
    kv::appkit::DeviceObjectSetup device;
    kv::appkit::SetupWizardModel model(device, Shell().titleBase);
    kv::appkit::SetupWizardDialog wizard(model, kPallasPowerModes, parent);
    const std::optional<kv::appkit::WizardEntries> entries = wizard.DoModal();
    // No entries means the wizard was not applied, so neither the run nor the refresh takes place.
    if (!entries) {
        return;
    }
    PallasSetupRequest request;
    request.setTag = entries->setTag;
    request.tag = entries->tag;
    request.longTag = entries->longTag;
    request.descriptor = entries->descriptor;
    request.message = entries->message;
    request.powerMode = entries->powerMode;
    request.adapterPower = entries->powerIndex;
    request.join = entries->join;
    request.networkId = entries->networkId;
    request.joinKeys = entries->keys;
    request.reportAndBackup = entries->reportAndBackup;
    RunPallasSetup(parent, request,
                   {"Setup Wizard", "Setup Wizard Complete", "Setup Wizard Failed or Cancelled",
                    "Setup Wizard Progress"},
                   pages);
    // The run's result is not looked at, so the refresh also follows a failed or cancelled run.
    // The test is needed because calling an empty std::function throws.
    if (pages.refreshAfterWizard) {
        pages.refreshAfterWizard();
    }
}

bool RunPallasDiagTest(QWidget* parent, const PallasSetupPages& pages,
                       const kv::appkit::DiagTestRequest& test) {
    return RunPallasSetup(parent, DiagTestSetupRequest(test),
                          {test.caption, test.completeText, test.failedText, test.caption},
                          pages) == IDOK;
}

TaskRun RunMaintenanceTask(QWidget* parent, const PallasSetupPages& pages, int task,
                           const std::string& caption, const std::string& done,
                           const std::string& failed, double supplyPressure,
                           const std::optional<TuningSnapshot>& deviceTuning) {
    PallasSetupRequest request;
    request.findStops = task == kTaskFindStops;
    request.autoTune = task == kTaskAutoTune;
    request.supplyPressure = supplyPressure;
    // Set for AutoTune even when deviceTuning is empty, so a page read that was lost can be told
    // from a run for which no page read the set.
    request.tuningReadByPage = request.autoTune;
    request.deviceTuning = deviceTuning;
    kv::appkit::DeviceObjectSetup device;
    PallasSetupTasks tasks(device, ProgramSetupHooks(parent, pages), request);
    return RunDialog(parent, tasks, request, {caption, done, failed, caption});
}

}  // namespace kv::pallas
