/*
 * Carries a program's bound device, hooks and options into one modal run of the setup procedures,
 * and turns the choices of the pages and the wizard into the request that such a run takes. The
 * request builders fill only the fields their source offers and leave the rest at the defaults of
 * ProcedureRequest. RunBoundProcedure then joins the request, the texts and the device, and
 * everything it builds lives on its stack until the dialog has returned.
 */
#include "setup/BoundProcedureRun.h"

#include "diagnostics/DiagnosticsHost.h"
#include "report/SwitchScope.h"
#include "settings/CKvHelp.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/ProcedureDialogs.h"
#include "setup/SetupProgressDialog.h"

namespace kv::appkit {

namespace {

constexpr int kAirActionBit = 0x02;  // "ConfigFlags1"
constexpr int kRadioAirToOpen = 0;
constexpr int kRadioAirToClose = 1;

}  // namespace

TaskRun RunBoundProcedure(QWidget* parent, SetupDevice& device, BoundProcedureRun run,
                          const SetupTexts& texts, const ProcedureRequest& request) {
    // The Monitor's polls stay off while the run talks to the device, and come back however the
    // run ends.
    const SwitchScope paused(run.pausePolls, false);
    // Stands in for the caller's pointer when there is none, so that the dialog has a place to
    // refer to in either case.
    RunningProcedure* unreached = nullptr;
    RunningProcedure*& openRun = run.openRun != nullptr ? *run.openRun : unreached;
    // Only the hooks and options are moved out of `run` here; its ramp name and help topic are
    // still read below.
    BoundProcedureTasks tasks(device, std::move(run.hooks), request, std::move(run.options));
    return RunProcedureDialog(tasks, texts, ProcedureTaskList(request, run.rampName), parent,
                              run.help.value_or(kNoSetupProgressHelp), openRun);
}

ProcedureRequest ProcedureRequestOf(int calibrateTask, double supplyPressure) {
    ProcedureRequest request;
    request.findStops = calibrateTask == kProcFindStops;
    request.autoTune = calibrateTask == kProcAutoTune;
    request.supplyPressure = supplyPressure;
    return request;
}

ProcedureRequest ProcedureRequestOf(const PositionerWizardValues& values, double supplyPressure) {
    ProcedureRequest request;
    request.setTag = values.setTag;
    request.tag = values.tag;
    request.descriptor = values.descriptor;
    request.message = values.message;
    request.airAction = values.setAirAction;
    request.airToOpen = 1 - values.airAction;
    request.defaults = values.resetToDefaults;
    request.findStops = values.calibrateTravel;
    request.autoTune = values.autoTune;
    request.supplyPressure = supplyPressure;
    request.reportAndBackup = values.reportAndBackup;
    return request;
}

std::pair<SetupTexts, ProcedureRequest> DiagTestRunOf(const DiagTestRequest& test) {
    auto run = DiagTestProcedure(test);
    SetupTexts& texts = run.first;
    if (texts.failed.empty()) {
        texts.failed = texts.done + kProcedureFailedSuffix;
    }
    return run;
}

int AirActionRadioOf(SetupDevice& device, bool bitMeansClose) {
    // With bitMeansClose true, flags 0x02 give radio 1 and flags 0x00 give radio 0; with it false
    // the two results swap.
    const bool bit = (static_cast<int>(device.Get("ConfigFlags1")) & kAirActionBit) != 0;
    return bit == bitMeansClose ? kRadioAirToClose : kRadioAirToOpen;
}

std::optional<PositionerWizardValues> RunBoundSetupWizard(BoundStoreLinks links,
                                                          PositionerWizardOptions options,
                                                          const std::string& unitName,
                                                          bool unitShown, QWidget* parent) {
    // Both links are emptied before the move into the device, which takes over whatever `links`
    // holds then.
    links.send = nullptr;
    links.postProcess = nullptr;
    BoundStoreSetupDevice device(std::move(links));
    return RunSetupWizard(
        device, std::move(options), unitName,
        [](int topic) { CKvHelp::Instance()->ShowHelp(topic); }, unitShown, parent);
}

}  // namespace kv::appkit
