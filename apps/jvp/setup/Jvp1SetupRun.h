#pragma once
// Orlent JVP's procedure runs in the Setup Progress dialog: the shared procedure tasks with the
// program's options and hooks. Each task enters its mode through the Monitor's mode handlers
// (the air action Configure, find stops and the tuning Calibrate, each from Manual; a failed
// change ends the row "Failed Mode Change"); the air action writes the JVP's factory values
// (bit 1 of "ConfigFlags1" set is air to close; the signal values in Calibrate mode, where the
// run leaves the device); find stops first offers to clear a set Find Stops Failed flag (136,
// then Manual and 138), runs 180 and is judged by that flag again (the Error dialog, help 204);
// the tuning is 189 at once, completed at the first idle probe. The busy probe at most every 5 s,
// only while a task runs, is 151 in Calibrate mode, 152 in Diagnostic mode, else 135, without an
// error box, with a debug line per busy or lost probe; Cancel sends 253 up to ten times (sWAIT1
// after); the run ends by returning the device to the mode it started in. On the OPC server
// connection the Monitor's polls stay off while a run is open. A failed run shows its result row
// red with " - Failed" after the completion text. The Calibrate page's Find Stops and Auto Tune and
// the Diagnostics page's tests run here. UI thread only.

#include <functional>
#include <string>

#include "calibrate/Jvp1CalibrateCommands.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/BoundStoreSetupDevice.h"
#include "sheet/Jvp1PageHooks.h"

class QWidget;

namespace kv::appkit {
struct DiagTestRequest;
}

namespace kv::jvp {

inline constexpr int kFindStopsMoreInfoHelp = 204;
inline constexpr char kFailedModeChange[] = "Failed Mode Change";
inline constexpr char kPositionerSignatureName[] = "Positioner Signature";
inline constexpr char kProbeNotStarted[] = "***Timer - could not start\r\n";
inline constexpr char kProbeBusy[] = "***Timer - busy %04X\r\n";

// The program's links to its pages and services; a missing link is skipped.
struct Jvp1ProcedureLinks {
    std::function<Jvp1PageSet()> pages;
    // The Monitor's poll timer on (true) or off.
    std::function<void(bool running)> pollTimer;
    // The report's reads of the device before the backup, and the automatic report with its
    // parent (1 when it was made); empty: no report is made and the task fails.
    std::function<void()> readReportData;
    std::function<int(QWidget* parent)> createAutoReport;
    // The wait cursor on or off.
    std::function<void(bool on)> waitCursor;
};

kv::appkit::ProcedureOptions Jvp1ProcedureOptions();
// The hooks of the shared tasks for this program; `parent` owns the message boxes and dialogs.
kv::appkit::ProcedureHooks Jvp1ProcedureHooks(QWidget* parent, const Jvp1ProcedureLinks& links);
// The program's bound variables and table commands as the tasks use them.
kv::appkit::BoundStoreLinks Jvp1DeviceLinks();
// The measuring tasks read from the data buffer and the end of the automatic tuning, the JVP's
// own way, over `device` (which must outlive the run). Call it once the hooks are complete: the
// tuning's end keeps a copy of them.
void UseJvp1MeasuringTasks(kv::appkit::SetupDevice& device, kv::appkit::ProcedureOptions& options,
                           kv::appkit::ProcedureHooks& hooks);

// The busy probe's command for the device's mode: 151 in Calibrate, 152 in Diagnostic, else 135.
int BusyProbeCommand(int mode);
// The probe on the bound "Mode", without an error box; the busy and lost probes are logged.
kv::appkit::SetupTaskSet::Poll Jvp1BusyProbe();
// The same probe as a check of a tuning's start (CheckTuningStartByProbe): asked again a second
// later, the window's messages handled meanwhile, while a multiplexer refuses it busy; logged.
kv::appkit::SetupTaskSet::Poll Jvp1StartCheck();

// The device's modes as the runner enters them through the Monitor's handlers: Manual (the
// handler's result), Normal (by way of Manual unless in Manual or Normal), Configure, Calibrate
// and Diagnostic (nothing when already in it; by way of Manual unless in Manual). True when the
// device is in the mode afterwards.
bool EnterJvp1Mode(const Jvp1ProcedureLinks& links, int mode);
// Back to `startingMode` (3 to 7; any other: Manual).
void ReturnJvp1ToMode(const Jvp1ProcedureLinks& links, int startingMode);

// Runs `request` modally in the Setup Progress dialog; its result (IDOK when the run ended well)
// and how it ended.
kv::appkit::TaskRun RunJvp1Procedure(QWidget* parent, const Jvp1ProcedureLinks& links,
                                     const kv::appkit::SetupTexts& texts,
                                     const kv::appkit::ProcedureRequest& request);

// The runner of the Calibrate page's procedures and of the Diagnostics page's tests.
class Jvp1ProcedureRunner final : public Jvp1CalibrateRunner {
public:
    Jvp1ProcedureRunner(std::function<QWidget*()> parent, Jvp1ProcedureLinks links)
        : m_parent(std::move(parent)), m_links(std::move(links)) {}
    kv::appkit::TaskRun Run(const Jvp1CalibrateRun& run) override;
    // A Diagnostics page's test; true when it ended well.
    bool RunTest(const kv::appkit::DiagTestRequest& test);

private:
    std::function<QWidget*()> m_parent;
    Jvp1ProcedureLinks m_links;
};

}  // namespace kv::jvp
