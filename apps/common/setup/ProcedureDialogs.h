#pragma once
// The table-driven positioner programs' procedure runs in the Setup Progress dialog: the run
// itself (the dialog modal over the program's task set, reachable meanwhile by the Monitor's
// mode check, which posts its Cancel All), and the runner's own dialogs (the PID Values dialog
// of a tuning, the Error dialog of a failed find stops) owned by the runner window while it runs.
// UI thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/CPIDValuesDlg.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/ProcedureBackup.h"
#include "setup/RunningProcedure.h"

class QWidget;

namespace kv::appkit {

struct DiagGraphRequest;

// The modal window on top (the runner while it runs), else `fallback`.
QWidget* ProcedureOwner(QWidget* fallback);

// Runs `tasks` over `rows` modally in the Setup Progress dialog; while it is open `openRun`
// points to it (its Cancel posts Cancel All) and afterwards to what it held before. The run's
// result (IDOK when it ended well) and how it ended.
TaskRun RunProcedureDialog(SetupTaskSet& tasks, const SetupTexts& texts,
                           const std::vector<SetupTask>& rows, QWidget* parent, int helpContext,
                           RunningProcedure*& openRun);

// The PID Values dialog before and after a tuning, owned by `owner`.
void ShowProcedurePidValues(QWidget* owner, const ProcedurePid& before, const ProcedurePid& after,
                            PidValuesOptions options = {});

// The "Create Report & Backup" task's hook: the backup of `backupHooks` (given the report to
// make) with the automatic report `createAutoReport` over the run's window (else `parent`); empty
// `createAutoReport`: no report is made. Whether the file was written and the report made.
std::function<std::pair<bool, bool>()> ProcedureBackupTask(
    QWidget* parent, std::function<int(QWidget* owner)> createAutoReport,
    std::function<ProcedureBackupHooks(std::function<int()> report)> backupHooks);

// The Diagnostic Graph's request for a tuning's check step: slot 0 as step data, with the step's
// axis titles.
DiagGraphRequest CheckStepGraphRequest();

// The Error dialog without parent; true when it ended with "More Info".
bool ShowProcedureError(const std::string& text);

// The runner's dialogs in `hooks`: messages with OK over the program's `title`, the Error dialog,
// the program's `showHelp` and the PID Values dialog (its Boost row only `withBoost`) over the
// run's window, else `parent`.
void SetProcedureDialogs(ProcedureHooks& hooks, QWidget* parent, const char* title,
                         std::function<void(int topic)> showHelp, bool withBoost = true);

// The reloads of the Configure and Calibrate (tuning) pages after a run changed the device:
// each page of `pages()` that is open takes the device's values again; a missing link or page
// is skipped.
template <class Pages>
void SetPageReloads(ProcedureHooks& hooks, const std::function<Pages()>& pages) {
    const auto reload = [pages](auto page) {
        return [pages, page] {
            if (auto* open = pages ? pages().*page : nullptr) {
                open->LoadDeviceValues();
            }
        };
    };
    hooks.reloadConfigure = reload(&Pages::configure);
    hooks.reloadTuning = reload(&Pages::calibrate);
}

}  // namespace kv::appkit
