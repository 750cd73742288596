#pragma once
// Orlent JVP II XR's procedure runs: the hooks of the shared procedure tasks over the program's
// pages (the Monitor's mode commands, the sheet's save step and page reloads), dialogs (message
// box, Error dialog, PID Values, Diagnostic Graph) and settings, the Setup Progress dialog with
// its help topic, and the Calibrate page's Find Stops and Auto Tune as runs of their one task.
// While a run is open the Monitor's mode check reaches it: a failure in setup mode posts its
// Cancel All. UI thread only.

#include <functional>

#include "calibrate/Jvp2xrCalibrateCommands.h"
#include "setup/BoundProcedureTasks.h"
#include "sheet/Jvp2xrPageHooks.h"

class QWidget;

namespace kv::jvp2xr {

class Jvp2xrSheetRoutines;

inline constexpr int kProcedureRunnerHelp = 102;

// The program's links to its pages; a missing page is skipped.
struct ProcedurePageLinks {
    std::function<Jvp2xrPageSet()> pages;
    std::function<Jvp2xrSheetRoutines*()> routines;
};

// The hooks of the shared tasks for this program; `parent` owns the message boxes and dialogs.
kv::appkit::ProcedureHooks Jvp2xrProcedureHooks(QWidget* parent, const ProcedurePageLinks& links);

// Runs `request` modally in the Setup Progress dialog; its result (IDOK when the run ended well)
// and how it ended.
kv::appkit::TaskRun RunJvp2xrProcedure(QWidget* parent, const ProcedurePageLinks& links,
                                       const kv::appkit::SetupTexts& texts,
                                       const kv::appkit::ProcedureRequest& request);

class Jvp2xrProcedureRunner final : public CalibrateProcedureRunner {
public:
    Jvp2xrProcedureRunner(QWidget* parent, ProcedurePageLinks links)
        : m_parent(parent), m_links(std::move(links)) {}
    kv::appkit::TaskRun Run(int task, const CalibrateRun& run) override;

private:
    QWidget* m_parent;
    ProcedurePageLinks m_links;
};

}  // namespace kv::jvp2xr
