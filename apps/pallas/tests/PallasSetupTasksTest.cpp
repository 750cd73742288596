// Orlent Pallas's set-up tasks on a recording device: the task list's order and captions, the
// AutoTune result codes (texts, beta and damping put back, the PID values handed on), its tuned
// values not read or not written back, AutoTune offline, the backup file's name, a failed abort's
// message.

#include "setup/PallasSetupTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "MapSetupDevice.h"
#include "StoppedTuningBoxes.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::pallas {
namespace pallas_setup_tasks_test {

using kv::appkit::SetupRunner;

// Records what the tasks send (post-processing as "post" and the command), answers a slot read
// before the tuning with `slotZero` (the device's own set) and one after it with the tuned result
// code in beta, and the response read with `samples` once.
class TasksRecordingDevice final : public kv::appkit::test::MapSetupDevice {
public:
    TasksRecordingDevice() {
        values = {{"PIDData BETA", 3}, {"Damping", 1.5}};
        arrays = {{"CurrentStatus", {0, 0, 0, 0, 0, 0}}};
    }
    int SendCanned(const char* name) override {
        sent.push_back(name);
        return name == refusedCanned ? 0 : 1;
    }
    void PostProcess(int command) override { sent.push_back("post " + std::to_string(command)); }

    int tunedBeta = 0;
    int setpointWritten = 1;  // 155's status
    int tuneStarted = 1;      // 189's status
    // Slot 0 as the device holds it before its tuning (none: as the variables hold it), and the
    // status of 216 before the tuning.
    std::map<std::string, double> slotZero;
    int slotZeroRead = 1;
    int pidRead = 1;     // 216's status after the tuning
    int pidWritten = 1;  // 173's status
    int abortStatus = 1;
    int statusRead = 1;  // what the read of the result status (136) returns
    std::string refusedCanned;  // the canned command the device refuses
    bool samplesRead = false;
    std::vector<double> samples{0, 100, 10, 10, 0, 0, 0, 0, 50, 100, 100, 100, 100, 100};

protected:
    int Answer(int command) override {
        switch (command) {
            case 155:
                return setpointWritten;
            case 189:
                tuning = tuning || tuneStarted == 1;
                return tuneStarted;
            case 216:
                return ReadSlot();
            case 173:
                return pidWritten;
            case 193:
                ReadSamples();
                return 1;
            case 253:
                return abortStatus;
            case 136:
                return statusRead;
            default:
                return 1;
        }
    }

private:
    int ReadSlot() {
        if (!tuning) {
            if (slotZeroRead == 1) {
                for (const auto& [name, value] : slotZero) {
                    values[name] = value;
                }
            }
            return slotZeroRead;
        }
        if (pidRead == 1) {
            values["PIDData BETA"] = tunedBeta;
            values["Damping"] = 0.0;
        }
        return pidRead;
    }
    void ReadSamples() {
        const bool first = !samplesRead;
        samplesRead = true;
        values["Number Of Samples"] = first ? static_cast<double>(samples.size()) : 0.0;
        arrays["Diagnostic Data"] = first ? samples : std::vector<double>{};
    }

    bool tuning = false;  // 189 answered: slot 0 holds the tuning's result
};

class PallasSetupTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        m_hooks.offline = [this] { return offline; };
        m_hooks.message = [this](const std::string& text) { messages.push_back(text); };
        m_hooks.showPidValues = [this](const PidValues& before, const PidValues& after) {
            shown.push_back(before);
            shown.push_back(after);
        };
        m_hooks.showGraph = [this] { ++graphs; };
        m_hooks.revision = [] { return 30105; };
    }

    // AutoTune alone on its runner, started.
    struct AutoTuneRun {
        explicit AutoTuneRun(PallasSetupTasksTest& test)
            : tasks(test.m_device, test.m_hooks, Request()), runner(tasks, test.m_timer, {}) {
            runner.AddTask("AutoTune", kTaskAutoTune);
            EXPECT_TRUE(runner.Start());
        }
        static PallasSetupRequest Request() {
            PallasSetupRequest request;
            request.autoTune = true;
            return request;
        }
        PallasSetupTasks tasks;
        SetupRunner runner;
    };

    // AutoTune alone: the start, then the watch finding the device idle while the row runs (the
    // valve still, the tuning done).
    void RunAutoTune() {
        AutoTuneRun run(*this);
        PallasSetupTasks& tasks = run.tasks;
        SetupRunner& runner = run.runner;
        runner.OnTimer();  // the task's start: setup mode and the 50 % set point
        for (int watch = 0; watch < 2 && runner.Running(); ++watch) {
            tasks.ReadResultStatus();  // as the runner's watch does before each judgement
            tasks.EvaluateResult(runner, 0, kTaskAutoTune);
        }
        row = runner.Rows()[0];
        end = runner.RunEnd();
    }

    TasksRecordingDevice m_device;
    kv::appkit::test::RecordingSetupTimer m_timer;
    PallasSetupHooks m_hooks;
    bool offline = false;
    std::vector<std::string> messages;
    std::vector<PidValues> shown;
    int graphs = 0;
    kv::appkit::SetupRow row;
    kv::appkit::TaskEnd end = kv::appkit::TaskEnd::Failed;
};

TEST_F(PallasSetupTasksTest, EveryTaskInItsOrderWithItsCaption) {
    PallasSetupRequest all;
    all.setTag = all.powerMode = all.join = all.reset = all.findStops = all.autoTune = true;
    all.reportAndBackup = all.standardSignature = all.responseTest = all.stepTest = true;
    all.rampTest = all.extendedSignature = all.jmzTest = true;
    std::vector<std::pair<std::string, int>> rows;
    for (const auto& task : PallasTaskList(all)) {
        rows.emplace_back(task.name, task.code);
    }
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{
                        {"Set Tag and Descriptor", 1},
                        {"Configure Power Mode", 12},
                        {"Join Device to Network", 13},
                        {"Set Air Action", 2},
                        {"Find Stops", 4},
                        {"AutoTune", 5},
                        {"Create Report & Backup", 14},
                        {"Standard Actuator Signature", 6},
                        {"Response Test", 6},
                        {"Step Response Test", 7},
                        {"Ramp Test", 8},
                        {"Extended Actuator Signature", 9},
                        {"JMZ Test", 11},
                    }));
    all.resetToDefaults = true;
    EXPECT_EQ(PallasTaskList(all)[3].name, "Reset Configuration to Defaults");
    EXPECT_TRUE(PallasTaskList({}).empty());
}

struct TuneCase {
    const char* name;
    int beta;
    const char* symbol;  // nullptr: success
};

const TuneCase kTuneCases[]{
    {"Success", 3, nullptr},      {"NineIsStillSuccess", 9, nullptr},
    {"TooSlow", 45, "sCL2_16"},   {"TooFast", 46, "sCL2_17"},
    {"NotFarEnough", 55, "sCL2_12"}, {"NotSettled", 66, "sCL2_13"},
    {"LowSupply", 77, "sCL2_14"}, {"OtherCode", 12, nullptr},
};

TEST_F(PallasSetupTasksTest, AutoTuneResultCodes) {
    for (const TuneCase& c : kTuneCases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        m_device.tunedBeta = c.beta;
        messages.clear();
        shown.clear();
        graphs = 0;
        RunAutoTune();
        const bool failed = c.beta >= 10;
        if (!failed) {
            EXPECT_EQ(row.colour, kv::appkit::kLampGreen);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(graphs, 1);
            ASSERT_EQ(shown.size(), 2U);
            EXPECT_EQ(shown[0].beta, 3);
            EXPECT_EQ(shown[1].beta, c.beta);
            continue;
        }
        EXPECT_EQ(row.colour, kv::appkit::kLampRed);
        EXPECT_EQ(row.status, kv::appkit::kTaskFailed);
        const std::string text = c.symbol != nullptr ? std::string(kv::rc::ProgramText(c.symbol)) : " ";
        EXPECT_EQ(messages, (std::vector<std::string>{std::string(kv::rc::ProgramText("sCL2_15")) + text}));
        // Beta and damping are put back before 173 writes the slot.
        EXPECT_DOUBLE_EQ(m_device.values["PIDData BETA"], 3.0);
        EXPECT_DOUBLE_EQ(m_device.values["Damping"], 1.5);
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(PallasSetupTasksTest, AutoTuneSendsItsPhasesInOrder) {
    m_device.tunedBeta = 2;
    RunAutoTune();
    // Slot 0 read before the tuning (what a stop puts back), then once at its end and written
    // back.
    const std::vector<std::string> want{
        "155", "Read PID Slot 0", "216",      "post 216", "189", "Read PID Slot 0",
        "216", "post 216",        "post 173", "173",      "193", "193"};
    std::vector<std::string> commands;
    for (const std::string& s : m_device.sent) {
        if (s != "136" && s != "251") {
            commands.push_back(s);
        }
    }
    EXPECT_EQ(commands, want);
    EXPECT_DOUBLE_EQ(m_device.values["Setpoint Value"], 50.0);
    EXPECT_DOUBLE_EQ(m_device.values["Setpoint Type"], 1.0);
    // The response read filled the curves for the graph.
    EXPECT_EQ(kv::appkit::Diagnostics().diagCurves.A2.size(), 10U);
}

TEST_F(PallasSetupTasksTest, AutoTuneOfflineGoesStraightToThePidValues) {
    offline = true;
    m_device.tunedBeta = 2;
    RunAutoTune();
    EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "193"), 0);
    EXPECT_EQ(graphs, 0);
    EXPECT_EQ(shown.size(), 2U);
    EXPECT_EQ(row.colour, kv::appkit::kLampGreen);
}

// The tuning was read, judged and written back; only its check step could not be read: the
// tuning stands (the row finishes, nothing is put back, the PID values are shown), and the box
// says that it was not checked.
TEST_F(PallasSetupTasksTest, AutoTuneWhoseCheckStepIsNotReadKeepsTheTuning) {
    m_device.tunedBeta = 2;
    m_device.samples = {1, 2, 3};
    RunAutoTune();
    EXPECT_EQ(row.colour, kv::appkit::kLampGreen);
    EXPECT_EQ(row.status, kv::appkit::kTaskFinished);
    EXPECT_EQ(messages, (std::vector<std::string>{std::string(kv::appkit::kNoDataFound) + "\r\n" +
                                                  kTunedNotChecked}));
    EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "173"), 1)
        << "the tuned set written back once, nothing put back over it";
    EXPECT_DOUBLE_EQ(m_device.values["PIDData BETA"], 2.0);
    EXPECT_EQ(graphs, 0);
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[1].beta, 2);
}

TEST_F(PallasSetupTasksTest, BackupNameIsSafeAndZeroPadded) {
    const std::filesystem::path path =
        PallasSetupTasks::BackupPath("/tmp/x", "../a b/c");
    EXPECT_EQ(path.parent_path(), std::filesystem::path("/tmp/x"));
    const std::string name = path.filename().string();
    EXPECT_EQ(name.substr(0, 8), "___a_b_c");
    EXPECT_EQ(name.size(), 8U + 14U + 4U) << name;
    EXPECT_EQ(path.extension(), ".dp2");
}

TEST_F(PallasSetupTasksTest, AnAbortThatNeverGetsThroughSaysSo) {
    m_device.abortStatus = -3;
    PallasSetupTasks tasks(m_device, m_hooks, {});
    SetupRunner runner(tasks, m_timer, {});
    tasks.AbortProcedure(runner, kTaskFindStops);
    EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "253"), 10);
    EXPECT_EQ(messages, (std::vector<std::string>{std::string(kv::rc::ProgramText("sWAIT1"))}));
}

// Where the run's set from before the tuning comes from.
enum class SetBefore {
    OwnRead,       // a run of its own: slot 0 read by the task after its set point, before 189
    OwnReadLost,   // that read lost: nothing is known to put back, and the run tells it
    PageRead,      // slot 0 as the page read it from the device just before the run
    PageReadLost,  // the page's read was lost: nothing is put back, and the page tells it
};

struct StoppedTuneCase {
    const char* name;
    SetBefore set;
    int abortStatus;  // 253's
    double busy;      // "Busy Flag" after 251
    int pidWritten;   // 173's status
    kv::appkit::TaskEnd end;
    const char* status;
    bool putBack;         // 173 after 253, the set from before the tuning
    const char* message;  // the one box: sCL2_15 and this reason, or sWAIT1; none: no box
};

// Slot 0 as the device holds it before the tuning, unlike the variables.
const TuningSnapshot kDeviceSlot{{"PIDData P", 100}, {"PIDData BETA", -2}, {"Damping", -5}};

using kv::appkit::test::kWait1;

// Cancel Current Task while the device tunes: once the device confirms the stop, slot 0 as the
// device held it before the tuning goes back (173, checked): the page's read, or in a run of its
// own the task's read before its 189, never an edit in the variables. A stop it does not confirm
// puts nothing back under a tuning that may still run; with the read lost nothing is known to put
// back, and the engineer is told: by the run of its own, or by the page after its run. The run's
// end tells the page which it was.
TEST_F(PallasSetupTasksTest, AStoppedTuningPutsTheValuesFromBeforeItBack) {
    using kv::appkit::TaskEnd;
    using enum SetBefore;
    const StoppedTuneCase cases[] = {
        {"Stopped", OwnRead, 1, 0, 1, TaskEnd::Cancelled, kv::appkit::kTaskCanceled, true, nullptr},
        {"StoppedOwnReadLost", OwnReadLost, 1, 0, 1, TaskEnd::Cancelled, kv::appkit::kTaskCanceled,
         false, kTuningNotPutBack},
        {"StoppedPageRead", PageRead, 1, 0, 1, TaskEnd::Cancelled, kv::appkit::kTaskCanceled, true,
         nullptr},
        {"StoppedPageReadLost", PageReadLost, 1, 0, 1, TaskEnd::Cancelled,
         kv::appkit::kTaskCanceled, false, nullptr},
        {"PutBackRefused", OwnRead, 1, 0, 0, TaskEnd::EndLost, kv::appkit::kTaskFailed, true,
         kv::appkit::kTunedValuesNotWritten},
        {"PageReadPutBackRefused", PageRead, 1, 0, 0, TaskEnd::EndLost, kv::appkit::kTaskFailed,
         true, kv::appkit::kTunedValuesNotWritten},
        {"StopUnanswered", OwnRead, -3, 0, 1, TaskEnd::NotStopped, kv::appkit::kTaskCanceled, false,
         kWait1},
        {"StopRefused", OwnRead, 0, 0, 1, TaskEnd::NotStopped, kv::appkit::kTaskCanceled, false,
         kWait1},
        {"StaysBusy", OwnRead, 1, 1, 1, TaskEnd::NotStopped, kv::appkit::kTaskCanceled, false,
         kWait1},
        {"PageReadStaysBusy", PageRead, 1, 1, 1, TaskEnd::NotStopped, kv::appkit::kTaskCanceled,
         false, kWait1},
    };
    for (const StoppedTuneCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        m_device.abortStatus = c.abortStatus;
        m_device.pidWritten = c.pidWritten;
        m_device.slotZero = kDeviceSlot;
        m_device.slotZeroRead = c.set == OwnReadLost ? -3 : 1;
        // The variables hold an edit the device never took.
        m_device.values["PIDData P"] = 77;
        messages.clear();
        PallasSetupRequest request;
        request.autoTune = true;
        request.tuningReadByPage = c.set == PageRead || c.set == PageReadLost;
        if (c.set == PageRead) {
            request.deviceTuning = kDeviceSlot;
        }
        PallasSetupTasks tasks(m_device, m_hooks, request);
        SetupRunner runner(tasks, m_timer, {});
        runner.AddTask("AutoTune", kTaskAutoTune);
        ASSERT_TRUE(runner.Start());
        runner.OnTimer();  // the task's start: the 50 % set point
        tasks.ReadResultStatus();
        tasks.EvaluateResult(runner, 0, kTaskAutoTune);  // the valve still: 189
        ASSERT_EQ(tasks.AutoTunePhase(), kAutoTuneTuning);
        // What the tuning may leave in slot 0 and a read of it may bring into the variables, and
        // an edit made while it runs.
        m_device.values["PIDData BETA"] = 99;
        m_device.values["Damping"] = 0;
        m_device.values["PIDData P"] = 77;
        m_device.values["Busy Flag"] = c.busy;
        m_device.sent.clear();
        runner.CancelCurrentTask();
        EXPECT_EQ(runner.Rows()[0].status, c.status);
        EXPECT_EQ(runner.RunEnd(), c.end);
        const auto stop = std::find(m_device.sent.begin(), m_device.sent.end(), "253");
        ASSERT_NE(stop, m_device.sent.end());
        EXPECT_EQ(std::count(stop, m_device.sent.end(), "173"), c.putBack ? 1 : 0);
        EXPECT_EQ(tasks.TuningPutBack(), c.putBack);
        if (c.putBack) {
            EXPECT_DOUBLE_EQ(m_device.values["PIDData P"], 100.0) << "the device's, not the edit";
            EXPECT_DOUBLE_EQ(m_device.values["PIDData BETA"], -2.0);
            EXPECT_DOUBLE_EQ(m_device.values["Damping"], -5.0);
        } else if (c.end == TaskEnd::NotStopped) {
            EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "253"), 10);
        }
        EXPECT_EQ(messages, kv::appkit::test::StoppedTuningBoxes(c.message));
    }
}

struct FailedTuneCase {
    const char* name;
    int slotZeroRead;  // 216's status before the tuning
    double betaAfter;  // what the write-back leaves in beta
    std::vector<const char*> reasons;
};

// A run of its own whose tuning ends with a result code: slot 0 as the task read it before its
// 189 goes back with the write-back (never an edit in the variables). With that read lost nothing
// is known to put back: the result code stays, and the engineer is told so after the failure.
TEST_F(PallasSetupTasksTest, AFailedTuningPutsBackTheSetReadBeforeIt) {
    const std::string failure =
        kv::appkit::TuneFailedText(std::string(kv::rc::ProgramText("sCL2_16")));
    const FailedTuneCase cases[] = {
        {"SetRead", 1, -2.0, {}},
        {"SetReadLost", -3, 45.0, {kTuningNotPutBack}},
    };
    for (const FailedTuneCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        m_device.tunedBeta = 45;
        m_device.slotZero = kDeviceSlot;
        m_device.slotZeroRead = c.slotZeroRead;
        m_device.values["PIDData P"] = 77;
        messages.clear();
        RunAutoTune();
        EXPECT_EQ(row.status, kv::appkit::kTaskFailed);
        std::vector<std::string> told{failure};
        for (const char* reason : c.reasons) {
            told.push_back(kv::appkit::TuneFailedText(reason));
        }
        EXPECT_EQ(messages, told);
        EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "173"), 1);
        EXPECT_DOUBLE_EQ(m_device.values["PIDData BETA"], c.betaAfter);
        if (c.slotZeroRead == 1) {
            EXPECT_DOUBLE_EQ(m_device.values["PIDData P"], 100.0) << "the device's, not the edit";
        }
    }
}

struct TuneSentCase {
    const char* name;
    int setpointWritten;  // 155's status
    int tuneStarted;      // 189's status
    double mode;          // "Device Mode" (no way into setup mode from another)
    bool cancel;          // Cancel Current Task while the valve stabilises
    double busy;          // "Busy Flag" as the start's checks (251) read it
    bool sent;            // 189 on the wire
    bool tuningSent;
};

// Whether a tuning may have begun, as the page that puts a set back after the run must know: 189
// answered, or unanswered or answered busy with the device then seen tuning, may have reached
// the device; one it refused, one after which the device was idle at every check, and a run
// that ended before 189 (a refused set point, no setup mode, a cancel while the valve
// stabilises), began nothing.
TEST_F(PallasSetupTasksTest, ATuningCountsAsSentOnceA189WentOut) {
    constexpr int kUnanswered = -3;
    constexpr int kRefused = 0;
    const TuneSentCase cases[] = {
        {"Answered", 1, 1, kModeSetup, false, 0, true, true},
        {"UnansweredThenTuning", 1, kUnanswered, kModeSetup, false, 1, true, true},
        {"UnansweredThenIdle", 1, kUnanswered, kModeSetup, false, 0, true, false},
        {"BusyThenTuning", 1, kv::appkit::kSendBusy, kModeSetup, false, 1, true, true},
        {"BusyThenIdle", 1, kv::appkit::kSendBusy, kModeSetup, false, 0, true, false},
        {"Refused", 1, kRefused, kModeSetup, false, 0, true, false},
        {"SetpointRefused", kRefused, 1, kModeSetup, false, 0, false, false},
        {"NoSetupMode", 1, 1, kModeNormal, false, 0, false, false},
        {"CancelledWhileStabilising", 1, 1, kModeSetup, true, 0, false, false},
    };
    for (const TuneSentCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        m_device.setpointWritten = c.setpointWritten;
        m_device.tuneStarted = c.tuneStarted;
        m_device.values["Device Mode"] = c.mode;
        m_device.values["Busy Flag"] = c.busy;
        AutoTuneRun run(*this);
        run.runner.OnTimer();  // the task's start: setup mode and the 50 % set point
        if (c.cancel) {
            run.runner.CancelCurrentTask();
        } else if (run.runner.Rows()[0].colour != kv::appkit::kLampRed) {
            run.tasks.ReadResultStatus();
            run.tasks.EvaluateResult(run.runner, 0, kTaskAutoTune);  // the valve still: 189
        }
        EXPECT_EQ(
            std::find(m_device.sent.begin(), m_device.sent.end(), "189") != m_device.sent.end(),
            c.sent);
        EXPECT_EQ(run.tasks.TuningSent(), c.tuningSent);
    }
}

struct ResultReadCase {
    const char* name;
    int code;
    int statusRead;
    bool passes;
};

// A task whose result status could not be read has failed: the bits left from an earlier read
// say nothing about this run. Find Stops then cancels the rest without claiming the stops failed.
TEST_F(PallasSetupTasksTest, AResultStatusNotReadFailsTheTask) {
    const ResultReadCase cases[] = {
        {"FindStopsRead", kTaskFindStops, 1, true},
        {"FindStopsLost", kTaskFindStops, -2, false},
        {"SignatureRead", kTaskSignature, 1, true},
        {"SignatureRefused", kTaskSignature, 0, false},
        {"StepTestRead", kTaskStepTest, 1, true},
        {"StepTestLost", kTaskStepTest, -3, false},
        {"ExtendedSignatureRead", kTaskExtendedSignature, 1, true},
        {"ExtendedSignatureLost", kTaskExtendedSignature, -2, false},
    };
    for (const ResultReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        m_device.statusRead = c.statusRead;
        int stopsFailedDialogs = 0;
        m_hooks.errorDialog = [&stopsFailedDialogs](const std::string&) { ++stopsFailedDialogs; };
        PallasSetupTasks tasks(m_device, m_hooks, {});
        SetupRunner runner(tasks, m_timer, {});
        runner.AddTask("Task", c.code);
        runner.AddTask("Next", kTaskJmzTest);
        ASSERT_TRUE(runner.Start());
        tasks.ReadResultStatus();
        tasks.EvaluateResult(runner, 0, c.code);
        EXPECT_EQ(runner.Rows()[0].colour,
                  c.passes ? kv::appkit::kLampGreen : kv::appkit::kLampRed);
        EXPECT_EQ(stopsFailedDialogs, 0);
        if (c.code == kTaskFindStops) {
            EXPECT_EQ(runner.Rows()[1].status == kv::appkit::kTaskCanceled, !c.passes);
        }
    }
}

// A canned command the device refuses fails its task like any other refused write or read.
TEST_F(PallasSetupTasksTest, ARefusedCannedCommandFailsItsTask) {
    {
        SCOPED_TRACE("Reset refused the position control limits");
        m_device.refusedCanned = "Write Position Control Limits";
        PallasSetupRequest request;
        request.reset = true;
        request.resetToDefaults = true;
        PallasSetupTasks tasks(m_device, m_hooks, request);
        SetupRunner runner(tasks, m_timer, {});
        runner.AddTask("Reset", kTaskReset);
        ASSERT_TRUE(runner.Start());
        tasks.StartTask(runner, 0, kTaskReset);
        EXPECT_EQ(runner.Rows()[0].status, kv::appkit::kTaskFailed);
    }
    {
        SCOPED_TRACE("AutoTune could not choose the slot it reads");
        m_device = {};
        m_device.tunedBeta = 2;
        m_device.refusedCanned = "Read PID Slot 0";
        RunAutoTune();
        EXPECT_EQ(row.colour, kv::appkit::kLampRed);
        EXPECT_EQ(messages, (std::vector<std::string>{
                                kv::appkit::TuneFailedText(kv::appkit::kTunedValuesNotRead)}));
        EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "173"), 0)
            << "the slot read may be another's: nothing written over the tuning";
        EXPECT_TRUE(shown.empty());
    }
}

struct TuneEndCase {
    const char* name;
    int pidRead;     // 216's status
    int pidWritten;  // 173's status
    int beta;        // the tuning's result code in slot 0's beta
    int writes;      // 173s sent
    double betaAfter;
    const char* reason;
};

// 216 unanswered: the slot still holds the values from before the tuning, and writing them would
// undo it, so no 173 goes out. 173 not taken: the device may keep the result code in its beta,
// so even a good tuning fails. Either way the row fails with the reason, and neither the
// response nor the PID values are shown.
TEST_F(PallasSetupTasksTest, AnEndOfTuningNotReadOrNotWrittenBackFails) {
    const TuneEndCase cases[] = {
        {"216 timed out", -3, 1, 2, 0, 3.0, kv::appkit::kTunedValuesNotRead},
        {"216 refused", 0, 1, 2, 0, 3.0, kv::appkit::kTunedValuesNotRead},
        {"173 timed out", 1, -3, 2, 1, 2.0, kv::appkit::kTunedValuesNotWritten},
        {"173 refused", 1, 0, 2, 1, 2.0, kv::appkit::kTunedValuesNotWritten},
        {"173 lost after a failed tuning", 1, -3, 45, 1, 3.0, kv::appkit::kTunedValuesNotWritten},
    };
    for (const TuneEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        m_device.pidRead = c.pidRead;
        m_device.pidWritten = c.pidWritten;
        m_device.tunedBeta = c.beta;
        messages.clear();
        shown.clear();
        graphs = 0;
        RunAutoTune();
        EXPECT_EQ(row.colour, kv::appkit::kLampRed);
        EXPECT_EQ(row.status, kv::appkit::kTaskFailed);
        EXPECT_EQ(messages, (std::vector<std::string>{kv::appkit::TuneFailedText(c.reason)}));
        EXPECT_EQ(end, kv::appkit::TaskEnd::EndLost) << "the page writes nothing after it";
        EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "173"), c.writes);
        EXPECT_DOUBLE_EQ(m_device.values["PIDData BETA"], c.betaAfter);
        EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "193"), 0);
        EXPECT_EQ(graphs, 0);
        EXPECT_TRUE(shown.empty());
    }
}

struct ResetCase {
    const char* name;
    bool toDefaults;
    int languageResets;
    bool pidWritten;
};

// Reset to defaults also puts the program's language choice back; Set Air Action leaves
// everything as it is.
TEST_F(PallasSetupTasksTest, ResetToDefaultsResetsTheLanguage) {
    const ResetCase cases[] = {
        {"ToDefaults", true, 1, true},
        {"SetAirAction", false, 0, false},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.sent.clear();
        int languageResets = 0;
        m_hooks.resetLanguage = [&languageResets] { ++languageResets; };
        PallasSetupRequest request;
        request.reset = true;
        request.resetToDefaults = c.toDefaults;
        PallasSetupTasks tasks(m_device, m_hooks, request);
        SetupRunner runner(tasks, m_timer, {});
        runner.AddTask("Reset", kTaskReset);
        ASSERT_TRUE(runner.Start());
        tasks.StartTask(runner, 0, kTaskReset);
        EXPECT_EQ(runner.Rows()[0].status, "Finished");
        EXPECT_EQ(languageResets, c.languageResets);
        EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "173"),
                  c.pidWritten ? 1 : 0);
    }
}

struct DiagRequestCase {
    const char* name;
    kv::appkit::DiagTestTask task;
    int code;
    int speedLevel;
    double third;
};

// Each test of the Diagnostics page is a run of its one task with its parameters.
TEST_F(PallasSetupTasksTest, DiagnosticsTestsBecomeTheirTask) {
    using kv::appkit::DiagTestTask;
    const DiagRequestCase cases[] = {
        {"ResponseTest", DiagTestTask::ResponseTest, kTaskSignature, 12, 0.0},
        {"StandardSignature", DiagTestTask::StandardSignature, kTaskSignature, 12, 0.0},
        {"StepResponse", DiagTestTask::StepResponse, kTaskStepTest, 3, 2.5},
        {"RampTest", DiagTestTask::RampTest, kTaskRampTest, 3, 7.0},
    };
    for (const DiagRequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Speed level 12, start 30, end 70, step size 2.5, ramp length 7.
        const kv::appkit::DiagTestRequest test{
            c.task, "Diagnostics", "", "", 12, 30.0F, 70.0F, 2.5F, 0, 0, 0, 7.0F, 0.0F, {}};
        const PallasSetupRequest request = DiagTestSetupRequest(test);
        const std::vector<kv::appkit::SetupTask> tasks = PallasTaskList(request);
        ASSERT_EQ(tasks.size(), 1U);
        EXPECT_EQ(tasks[0].code, c.code);
        EXPECT_EQ(request.speedLevel, c.speedLevel);
        EXPECT_EQ(request.start, 30.0);
        EXPECT_EQ(request.end, 70.0);
        EXPECT_EQ(request.third, c.third);
    }
    kv::appkit::DiagTestRequest response;
    response.task = DiagTestTask::ResponseTest;
    EXPECT_EQ(PallasTaskList(DiagTestSetupRequest(response))[0].name, "Response Test");
}

}  // namespace pallas_setup_tasks_test
}  // namespace kv::pallas
