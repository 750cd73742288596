#pragma once
// Orlent JVP2's procedure runs: the shared procedure tasks with the program's options (mode
// changes through the Monitor's mode operations in the program's coding 3 operating, 4 manual,
// 5 setup; the watch's 251 a second after its wait, the device busy by response code 32 or, on a
// multiplexer, by the server's -8; the completion checks per task; the recordings read from the
// positioner's memory) and hooks over the program's pages and dialogs, the Setup Progress dialog
// without F1 help, and the Calibrate page's Find Stops and Auto Tune and the Diagnostics page's
// tests as runs. On the OPC server connection the Monitor's refresh timer stays off while a run
// is open. A failed run shows its result row red with "Failed" after the completion text.
// UI thread only.

#include <functional>
#include <optional>

#include "calibrate/Jvp2CalibrateCommands.h"
#include "diagnostics/LinkedDiagnosticsHost.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/BoundStoreSetupDevice.h"
#include "setup/Jvp2Recordings.h"
#include "sheet/Jvp2PageHooks.h"

class QWidget;

namespace kv::jvp2 {

inline constexpr int kFindStopsMoreInfoHelp = 41;
inline constexpr char kPositionerSignatureName[] = "Positioner Signature";
// The firmware from which the tuning reports its result in "Beta".
inline constexpr int kBetaResultFirmware = 10202;

// The program's links to its pages; a missing link is skipped.
struct Jvp2ProcedureLinks {
    std::function<Jvp2PageSet()> pages;
    // The Monitor's refresh timer on (true) or off.
    std::function<void(bool running)> refreshTimer;
    // The report's reads of the device before the backup, and the automatic report with its
    // parent (1 when it was made); empty: no report is made and the task fails.
    std::function<void()> readReportData;
    std::function<int(QWidget* parent)> createAutoReport;
};

kv::appkit::ProcedureOptions Jvp2ProcedureOptions();
// The hooks of the shared tasks for this program; `parent` owns the message boxes and dialogs.
kv::appkit::ProcedureHooks Jvp2ProcedureHooks(QWidget* parent, const Jvp2ProcedureLinks& links);

// The program's bound variables and table commands as the tasks use them.
kv::appkit::BoundStoreLinks Jvp2DeviceLinks();

// The watch's poll: a second's wait, then 251 without an error box, judged by the shared busy
// verdict (a multiplexer connection's -8 is busy).
kv::appkit::SetupTaskSet::Poll Jvp2PollProcess();
// The same poll as a check of a tuning's start (CheckTuningStartByProbe): asked again, after its
// own second's wait, while a multiplexer refuses it busy.
kv::appkit::SetupTaskSet::Poll Jvp2StartCheck();

// Runs `request` modally in the Setup Progress dialog; its result (IDOK when the run ended well)
// and how it ended.
kv::appkit::TaskRun RunJvp2Procedure(QWidget* parent, const Jvp2ProcedureLinks& links,
                                     const kv::appkit::SetupTexts& texts,
                                     const kv::appkit::ProcedureRequest& request);

// The runner of the Calibrate page's procedures and of the Diagnostics page's tests.
class Jvp2ProcedureRunner final : public Jvp2CalibrateRunner, public kv::appkit::DiagTestRunner {
public:
    Jvp2ProcedureRunner(std::function<QWidget*()> parent, Jvp2ProcedureLinks links)
        : m_parent(std::move(parent)), m_links(std::move(links)) {}
    kv::appkit::TaskRun Run(const Jvp2CalibrateRun& run) override;
    bool Run(const kv::appkit::DiagTestRequest& request) override;

private:
    std::function<QWidget*()> m_parent;
    Jvp2ProcedureLinks m_links;
};

}  // namespace kv::jvp2
