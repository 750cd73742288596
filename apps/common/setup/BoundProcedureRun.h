#pragma once
// One run of the table-driven positioner programs' procedure tasks in the Setup Progress dialog,
// and what the programs hand to it: the shared tasks over the program's device with its hooks
// and options, the rows of the request, the dialog's help and the pointer through which the
// Monitor reaches the open run, and the Monitor's polls paused while the run talks to the device.
// Also the requests of the Calibrate page's tasks, of a Diagnostics page's test and of the Setup
// Wizard's choices, and the wizard itself over the bound variables. UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "setup/BoundProcedureTasks.h"
#include "setup/BoundStoreSetupDevice.h"
#include "setup/PositionerWizardModel.h"

class QWidget;

namespace kv::appkit {

class RunningProcedure;
struct DiagTestRequest;

// Where the programs' runs differ besides their device.
struct BoundProcedureRun {
    ProcedureHooks hooks;
    ProcedureOptions options;
    // The name of the ramp's row.
    const char* rampName = kRampTestName;
    // F1's help topic in the dialog; none: no F1 help.
    std::optional<int> help;
    // Points to the open run while the dialog is open (the Monitor's mode check cancels it);
    // null: nothing outside reaches it.
    RunningProcedure** openRun = nullptr;
    // The Monitor's polls off (false) for the run and back on (true) after it; empty: they go on.
    std::function<void(bool running)> pausePolls;
};

// Runs `request` over `device` (which must outlive the call) modally in the Setup Progress
// dialog over `parent`; its result (IDOK when the run ended well) and how it ended.
TaskRun RunBoundProcedure(QWidget* parent, SetupDevice& device, BoundProcedureRun run,
                          const SetupTexts& texts, const ProcedureRequest& request);

// The Calibrate page's run of its one task (kProcFindStops or kProcAutoTune) with the supply
// pressure the tuning takes.
ProcedureRequest ProcedureRequestOf(int calibrateTask,
                                    double supplyPressure = kDefaultSupplyPressure);
// The wizard's choices as the runner's request: air to open is 1 - the radio index.
ProcedureRequest ProcedureRequestOf(const PositionerWizardValues& values,
                                    double supplyPressure = kDefaultSupplyPressure);
// A Diagnostics page's test as DiagTestProcedure gives it, a failed run ending with the
// completion text and " - Failed" where the page gave no text of its own.
std::pair<SetupTexts, ProcedureRequest> DiagTestRunOf(const DiagTestRequest& test);

// The air-action radio of the device's "ConfigFlags1": its bit 1 means air to close
// (`bitMeansClose`) or air to open.
int AirActionRadioOf(SetupDevice& device, bool bitMeansClose);
// The Setup Wizard modally over `parent` on the program's bound variables, which it only reads
// (nothing is sent), with the framework's help; the values on Apply, none on Cancel.
std::optional<PositionerWizardValues> RunBoundSetupWizard(BoundStoreLinks links,
                                                          PositionerWizardOptions options,
                                                          const std::string& unitName,
                                                          bool unitShown, QWidget* parent);

}  // namespace kv::appkit
