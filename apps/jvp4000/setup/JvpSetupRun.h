#pragma once
// Orlent JVp4000's set-up runs: the run request its three callers fill (the Monitor's Setup
// Wizard, the Calibrate page's Find Stops and Auto Tune, the Diagnostics page's tests), the
// rows it gives, and the entry points that run it in the Setup Progress dialog over the
// program's pages. The one runner that is open can be cancelled from the Monitor's mode poll.
// UI thread only.

#include <optional>
#include <string>
#include <vector>

#include "calibrate/JvpTaskRunner.h"
#include "diagnostics/DiagnosticsHost.h"
#include "setup/SetupRunner.h"

class QWidget;

namespace kv::jvp4000 {

class JvpPages;

// Task codes of the JVp4000 runner.
inline constexpr int kJvpTaskTag = 1;
inline constexpr int kJvpTaskReset = 2;
inline constexpr int kJvpTaskFindStops = 4;
inline constexpr int kJvpTaskAutoTune = 5;
inline constexpr int kJvpTaskSignature = 6;  // standard signature and response test
inline constexpr int kJvpTaskStepTest = 7;
inline constexpr int kJvpTaskRampTest = 8;
inline constexpr int kJvpTaskExtendedSignature = 9;
inline constexpr int kJvpTaskJmzTest = 11;
inline constexpr int kJvpTaskReportAndBackup = 12;

// What a run does, filled by its caller. A run holds at most 7 tasks; a request for more
// runs nothing and fails.
struct JvpSetupRequest {
    std::string title;    // the dialog's caption
    std::string heading;  // the text over the rows
    std::string done;     // the closing row of a run that ended well
    std::string failed;   // the closing row of a run that failed or was cancelled

    bool setTag = false;  // task 1, the texts upper-cased and blank-padded
    std::string tag, descriptor, message;
    bool reset = false;                     // task 2
    bool resetToDefaults = false;           // task 2 writes the defaults, else "Set Air Action"
    bool findStops = false;                 // task 4
    bool autoTune = false;                  // task 5
    double supplyPressure = 30.0;           // for task 5
    // Task 5 of the Calibrate page: slot 0's set as the page read it (PallasSetupRequest).
    bool tuningReadByPage = false;
    std::optional<kv::pallas::TuningSnapshot> deviceTuning;
    bool reportAndBackup = false;           // task 12
    bool standardSignature = false;         // task 6
    bool responseTest = false;              // task 6 again
    int speedLevel = 3;                     // written before task 6
    bool stepTest = false;                  // task 7
    bool rampTest = false;                  // task 8
    double rampStart = 0.0, rampEnd = 0.0;  // mA, either order
    double rampPoints = 0.0;                // sample points of the ramp
    bool extendedSignature = false;         // task 9
    bool jmzTest = false;                   // task 11
};

// The rows of a request in their execution order.
std::vector<kv::appkit::SetupTask> JvpTaskList(const JvpSetupRequest& request);

// Runs the request modally in the Setup Progress dialog over the program's pages (the
// Monitor's mode routines, the sheet's save question and page reloads); IDOK when the run
// ended well, else IDCANCEL.
int RunJvpSetup(QWidget* parent, JvpPages& pages, const JvpSetupRequest& request);

// A test of the Diagnostics page as a run of its one task; true when it ended well, its
// measured data left in the diagnostics' curves.
JvpSetupRequest JvpDiagTestRequest(const kv::appkit::DiagTestRequest& test);
bool RunJvpDiagTest(QWidget* parent, JvpPages& pages, const kv::appkit::DiagTestRequest& test);

// The Calibrate page's Find Stops or Auto Tune as a run of its one task.
JvpSetupRequest CalibrateSetupRequest(const SetupTaskRequest& request);

// The Calibrate page's runner (Find Stops and Auto Tune) over the same entry point.
class JvpSetupTaskRunner final : public JvpTaskRunner {
public:
    JvpSetupTaskRunner(QWidget* parent, JvpPages& pages) : m_parent(parent), m_pages(pages) {}
    kv::pallas::TaskRun RunSetupTask(const SetupTaskRequest& request) override;

private:
    QWidget* m_parent;
    JvpPages& m_pages;
};

// The runner dialog that is open now, for the Monitor's mode poll: whether there is one, and
// its Cancel All.
bool JvpRunnerOpen();
void CancelOpenJvpRun();

}  // namespace kv::jvp4000
