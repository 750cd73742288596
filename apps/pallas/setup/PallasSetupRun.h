#pragma once
// Orlent Pallas's set-up runs in their windows: the Setup Progress dialog over the program's
// tasks and devices, the Setup Wizard from the Overview page, and the Maintenance page's Find
// Stops and AutoTune. What the pages do for a run (setup mode, their refresh) comes in as hooks.
// UI thread only.

#include <functional>
#include <optional>
#include <string>

#include "diagnostics/CDiagGraphDlg.h"
#include "dialogs/CPIDValuesDlg.h"
#include "maintenance/PositionerProcedures.h"
#include "setup/PallasSetupTasks.h"

class QWidget;

namespace kv::pallas {

// The Setup Wizard's power mode list, by "adapter_power".
extern const std::vector<std::string> kPallasPowerModes;

struct PallasSetupPages {
    // The Overview's setup-mode command.
    std::function<void()> goSetup;
    // The Configure page's current tab and the Maintenance page's identification fields.
    std::function<void()> refreshPages;
    // After a Setup Wizard run: the sheet's pages and every Configure panel, inside the
    // Configure page's long-operation frame.
    std::function<void()> refreshAfterWizard;
    // AutoTune's PID Values dialog (values before and after) and its diagnostic graph of the
    // measured response; nothing shown without them.
    std::function<void(const PidValues& before, const PidValues& after)> showPidValues;
    std::function<void()> showGraph;
};

// The PID Values dialog with the values before and after an AutoTune, modal over `parent`.
// `options` carry the program's help topic.
void ShowPidValuesDialog(QWidget* parent, const PidValues& before, const PidValues& after,
                         const kv::appkit::PidValuesOptions& options = {});
// The Diagnostic Graph of the response AutoTune measured (the diagnostics' current curves),
// time over position, modal over `parent`; `options` carry the program's help and export file.
void ShowResponseGraph(QWidget* parent, const kv::appkit::DiagGraphOptions& options = {});

// The program's side of the tasks: its offline state, boxes, report, backup, bound parameters,
// line and identity.
PallasSetupHooks ProgramSetupHooks(QWidget* parent, const PallasSetupPages& pages);

// Runs the request in the Setup Progress dialog; IDOK when every task finished well.
int RunPallasSetup(QWidget* parent, const PallasSetupRequest& request,
                   const kv::appkit::SetupTexts& texts, const PallasSetupPages& pages);

// The Overview's "Setup Wizard": the wizard, then on Apply the runner with the wizard's texts
// and the refresh afterwards.
void RunPallasSetupWizard(QWidget* parent, const PallasSetupPages& pages);

// A test of the Diagnostics page in the runner, with its caption and texts: true when it
// ended well, its measured data left in the diagnostics' curves.
bool RunPallasDiagTest(QWidget* parent, const PallasSetupPages& pages,
                       const kv::appkit::DiagTestRequest& test);

// The Maintenance page's runner of one task (Find Stops 4 or AutoTune 5); AutoTune gets slot 0's
// set as the page read it from the device just before (none: the read was lost).
TaskRun RunMaintenanceTask(QWidget* parent, const PallasSetupPages& pages, int task,
                           const std::string& caption, const std::string& done,
                           const std::string& failed, double supplyPressure,
                           const std::optional<TuningSnapshot>& deviceTuning);

}  // namespace kv::pallas
