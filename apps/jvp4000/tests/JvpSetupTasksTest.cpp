// Orlent JVp4000's set-up tasks on a recording device: the rows and codes of a request, the
// stop of the device's process before each task, the status bytes the watch copies (and a short
// status that ends the run), the return to the starting mode by that mode, the reset's writes,
// report and backup, and the Diagnostics page's tests as requests.

#include "setup/JvpSetupTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "JvpSetupTestSupport.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp4000 {
namespace jvp_setup_tasks_test {

using kv::appkit::SetupRunner;
using test::JvpRecordingDevice;

class JvpSetupTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("jvptmr", error)) << error;
        }
        m_hooks.offline = [] { return false; };
        m_hooks.message = [this](const std::string& text) { calls.push_back("box " + text); };
        m_hooks.goSetup = [this] {
            calls.push_back("setup");
            m_device.values["Device Mode"] = setupReached ? 0 : m_device.values["Device Mode"];
        };
        m_hooks.refreshPages = [this] { calls.push_back("reload"); };
        m_hooks.resetLanguage = [this] { calls.push_back("language"); };
        m_hooks.createReport = [this] {
            calls.push_back("report");
            return reportWritten;
        };
        m_hooks.saveBackup = [this](const std::filesystem::path& path) {
            calls.push_back("backup " + path.filename().string());
            return backupError;
        };
        m_hooks.tempFolder = "/tmp";
        m_hooks.writeLongTag = false;
        m_jvp.goNormal = [this] {
            calls.push_back("normal");
            m_device.values["Device Mode"] = normalReached ? 3 : 0;
        };
        m_jvp.goManual = [this] { calls.push_back("manual"); };
        m_jvp.saveChanges = [this] {
            calls.push_back("save question");
            return saveAnswer;
        };
        m_jvp.transferRunning = [this] { return transfer; };
        m_jvp.enablePageControls = [this] { calls.push_back("controls on"); };
        m_jvp.skipNextSavePrompt = [this] { calls.push_back("skip save question"); };
        m_jvp.keepStatus = [this](const RunnerStatus& current, const RunnerStatus& history) {
            kept.push_back(current);
            kept.push_back(history);
        };
    }

    static constexpr int kMaxTicks = 2000;

    // Runs the request to its end on ticks of the runner's timer, each its period on the fake
    // clock.
    int Run(const JvpSetupRequest& request) {
        JvpSetupTasks tasks(m_device, m_hooks, m_jvp, request);
        SetupRunner runner(tasks, m_timer, {"Setup", "Done", "Failed", "Heading"});
        for (const auto& task : JvpTaskList(request)) {
            runner.AddTask(task.name, task.code);
        }
        runner.SetChanged([this, &runner] {
            const int row = runner.TaskCount();
            const auto& r = runner.Rows()[static_cast<std::size_t>(row)];
            if (r.lit && (resultStates.empty() || resultStates.back() != r.status)) {
                resultStates.push_back(r.status);
            }
        });
        if (!runner.Start()) {
            return IDCANCEL;
        }
        kv::appkit::test::TickRun(runner, m_timer, kv::appkit::test::AdvanceOf(m_clock), kMaxTicks,
                                  {}, afterTick);
        rows.assign(runner.Rows().begin(), runner.Rows().end());
        continueEnabled = runner.ContinueEnabled();
        runEnd = runner.RunEnd();
        return runner.Finished() ? runner.Result() : IDCANCEL;
    }

    std::vector<std::string> Statuses(std::size_t count) const {
        return kv::appkit::test::RowStatuses(rows, count);
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInstalled{m_clock};
    JvpRecordingDevice m_device;
    kv::appkit::test::RecordingSetupTimer m_timer;
    kv::pallas::PallasSetupHooks m_hooks;
    JvpSetupHooks m_jvp;
    bool setupReached = true;
    bool normalReached = true;
    int saveAnswer = 1;
    bool transfer = false;
    bool reportWritten = true;
    std::optional<std::string> backupError;
    std::vector<std::string> calls;
    std::function<void(SetupRunner&)> afterTick;  // after each tick of Run
    std::vector<RunnerStatus> kept;
    std::vector<std::string> resultStates;
    std::vector<kv::appkit::SetupRow> rows;
    bool continueEnabled = false;
    kv::appkit::TaskEnd runEnd = kv::appkit::TaskEnd::Finished;  // as the pages are told
};

TEST_F(JvpSetupTasksTest, EveryTaskInItsOrderWithItsCode) {
    JvpSetupRequest all;
    all.setTag = all.reset = all.findStops = all.autoTune = all.reportAndBackup = true;
    all.standardSignature = all.responseTest = all.stepTest = all.rampTest = true;
    all.extendedSignature = all.jmzTest = true;
    std::vector<std::pair<std::string, int>> rows;
    for (const auto& task : JvpTaskList(all)) {
        rows.emplace_back(task.name, task.code);
    }
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{
                        {"Set Tag and Descriptor", 1},
                        {"Set Air Action", 2},
                        {"Find Stops", 4},
                        {"AutoTune", 5},
                        {"Create Report & Backup", 12},
                        {"Standard Actuator Signature", 6},
                        {"Response Test", 6},
                        {"Step Response Test", 7},
                        {"Ramp Test", 8},
                        {"Extended Actuator Signature", 9},
                        {"JMZ Test", 11},
                    }));
    all.resetToDefaults = true;
    EXPECT_EQ(JvpTaskList(all)[1].name, "Reset Configuration to Defaults");
}

// More tasks than the rows hold: nothing runs and the run has failed.
TEST_F(JvpSetupTasksTest, MoreThanSevenTasksAreRefused) {
    JvpSetupRequest all;
    all.setTag = all.reset = all.findStops = all.autoTune = all.reportAndBackup = true;
    all.standardSignature = all.responseTest = all.stepTest = true;
    EXPECT_EQ(Run(all), IDCANCEL);
    EXPECT_TRUE(m_device.sent.empty());
}

// Each task starts only after the device's process stopped: 253, 200 ms, then idle polls a
// second apart.
TEST_F(JvpSetupTasksTest, EachTaskStartsAfterTheProcessStopped) {
    m_device.busyPolls = 3;
    JvpSetupRequest request;
    request.setTag = true;
    request.tag = "tank 7";
    request.descriptor = "outlet";
    request.message = "checked";
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(m_device.sent,
              (std::vector<std::string>{"253", "251", "251", "251", "251", "18", "17"}));
    EXPECT_EQ(m_device.paused, std::chrono::milliseconds{200 + 3 * 1000});
    // Upper-cased and blank-padded; no long tag on this device.
    EXPECT_EQ(m_device.texts["Tag"], "TANK 7  ");
    EXPECT_EQ(m_device.texts["Descriptor"], "OUTLET          ");
    EXPECT_EQ(m_device.texts["Message"], std::string("CHECKED") + std::string(25, ' '));
    EXPECT_EQ(m_device.texts.count("longTag"), 0U);
}

struct StopCase {
    const char* name;
    int stopStatus;
    int busyPolls;
    bool message;
};

// A process that does not stop ends the run failed at that row with only Continue left; the
// device is not returned to its starting mode.
TEST_F(JvpSetupTasksTest, AProcessThatDoesNotStopEndsTheRun) {
    const StopCase cases[] = {
        {"NeverIdle", 1, 100, true},
        {"StopRefused", 0, 0, false},
        {"StopLost", -3, 0, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        calls.clear();
        m_device.stopStatus = c.stopStatus;
        m_device.busyPolls = c.busyPolls;
        JvpSetupRequest request;
        request.setTag = true;
        request.findStops = true;
        EXPECT_EQ(Run(request), IDCANCEL);
        EXPECT_EQ(Statuses(2), (std::vector<std::string>{kStopProcessorFailed, ""}));
        EXPECT_EQ(runEnd, kv::appkit::TaskEnd::NotStopped) << "the pages write nothing under it";
        EXPECT_EQ(rows[0].colour, kv::appkit::kLampRed);
        EXPECT_TRUE(continueEnabled);
        EXPECT_EQ(m_timer.armed, 0);
        const std::vector<std::string> wanted =
            c.message ? std::vector<std::string>{std::string("box ") + kCannotStopProcess}
                      : std::vector<std::string>{};
        EXPECT_EQ(calls, wanted);
        EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "251"),
                  c.stopStatus == 1 ? 11 : 0);
    }
}

// After each idle poll the six current and six history status bytes are kept; fewer than six
// end the run as a lost line does.
TEST_F(JvpSetupTasksTest, TheWatchKeepsSixStatusBytesAndAShortStatusEndsTheRun) {
    JvpSetupRequest request;
    request.findStops = true;
    m_device.values["Device Mode"] = 0;
    m_device.values["adj_OpenStopAdj"] = 100;
    EXPECT_EQ(Run(request), IDOK);
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_EQ(kept[0], (RunnerStatus{1, 0, 3, 4, 5, 6}));
    EXPECT_EQ(kept[1], (RunnerStatus{9, 10, 11, 12, 13, 14}));

    m_device = {};
    m_device.values["Device Mode"] = 0;
    m_device.arrays["HistoryStatus"] = {1, 2, 3, 4, 5};
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Canceled", kv::appkit::kLostCommunications}));
}

struct ReturnCase {
    const char* name;
    int startingMode;
    bool normalReached;
    int saveAnswer;
    bool transfer;
    std::vector<std::string> calls;
};

// The end of a run: the result row yellow "Returning to starting mode." while the device goes
// back to the mode it had at the opening, then the closing text.
TEST_F(JvpSetupTasksTest, TheRunEndsInItsStartingMode) {
    const ReturnCase cases[] = {
        {"NormalFromSetup", 3, true, 1, false, {"setup", "save question", "normal"}},
        {"NormalRefusedByTheQuestion", 3, true, 0, false, {"setup", "save question"}},
        {"NormalFailedControlsBack",
         3,
         false,
         1,
         false,
         {"setup", "save question", "normal", "controls on"}},
        {"NormalFailedInTransfer", 3, false, 1, true, {"setup", "save question", "normal"}},
        {"Manual", 1, true, 1, false, {"setup", "manual"}},
        {"FailSafeGoesManual", 8, true, 1, false, {"setup", "manual"}},
        {"SetupStays", 0, true, 1, false, {}},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        calls.clear();
        resultStates.clear();
        m_device.values["Device Mode"] = c.startingMode;
        m_device.values["adj_OpenStopAdj"] = 100;
        normalReached = c.normalReached;
        saveAnswer = c.saveAnswer;
        transfer = c.transfer;
        JvpSetupRequest request;
        request.findStops = true;
        EXPECT_EQ(Run(request), IDOK);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(resultStates, (std::vector<std::string>{kReturningToStart, "Done"}));
    }
}

TEST_F(JvpSetupTasksTest, NoTaskGoesStraightToTheClosingRow) {
    EXPECT_EQ(Run({}), IDOK);
    EXPECT_EQ(resultStates, (std::vector<std::string>{kReturningToStart, "Done"}));
    EXPECT_EQ(rows[0].colour, kv::appkit::kLampGreen);
    EXPECT_TRUE(m_device.sent.empty());
}

// Reset Configuration to Defaults: setup mode, the defaults with the PID set in slot 0, the
// writes, the slot written and read back through its canned commands, the tuning values kept in
// memory, the sheet's next save question skipped, the pages reloaded.
TEST_F(JvpSetupTasksTest, ResetWritesTheDefaultsInOrder) {
    m_device.values["PIDData P"] = 321.7;
    m_device.values["Damping"] = 9;
    m_device.values["PIDData Selector"] = 2;
    JvpSetupRequest request;
    request.reset = request.resetToDefaults = true;
    // The device is put into slot 0 by the defaults.
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(Statuses(1), (std::vector<std::string>{"Finished"}));
    EXPECT_EQ(m_device.sent,
              (std::vector<std::string>{"253", "251", "Write Position Control Limits", "171/179",
                                        "171/177", "175", "134", "181", "167/0", "Write PID Slot 0",
                                        "Read PID Slot 0"}));
    EXPECT_EQ(m_device.values["Tight Shut Off"], 0.5);
    EXPECT_EQ(m_device.values["PIDData P_0"], 100);
    EXPECT_EQ(m_device.values["PIDData NOLIN1_0"], 4);
    // Put back as they were (whole numbers), the selector too.
    EXPECT_EQ(m_device.values["PIDData P"], 321);
    EXPECT_EQ(m_device.values["Damping"], 9);
    EXPECT_EQ(m_device.values["PIDData Selector"], 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"setup", "language", "reload", "skip save question",
                                               "save question", "normal"}));
}

// The reset writes what the pages would ask about, so the save question of the return to the
// starting mode is skipped: armed once, just before that return. A run that ends without the
// return (the watch's lost line, a cancel whose stop found the line lost, a run halted as the
// next task's process would not stop) never arms it: the engineer's next own mode change still
// asks about their unsaved edits.
TEST_F(JvpSetupTasksTest, TheSaveQuestionsSkipIsArmedOnlyForTheReturnToTheStartingMode) {
    enum class End { Normal, LostWatch, LostStop, Halted };
    struct SkipCase {
        const char* name;
        End end;
        int startingMode;
        std::vector<std::string> calls;  // the boxes left out
    };
    const std::vector<std::string> resetOnly{"setup", "language", "reload"};
    const SkipCase cases[] = {
        {"a normal run",
         End::Normal,
         3,
         {"setup", "language", "reload", "skip save question", "save question", "normal"}},
        {"a run started in setup mode", End::Normal, 0, {"language", "reload"}},
        {"the watch lost the line", End::LostWatch, 3, resetOnly},
        {"a cancel's stop found the line lost", End::LostStop, 3, resetOnly},
        {"the next task's process would not stop", End::Halted, 3, resetOnly},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        m_device.values["Device Mode"] = c.startingMode;
        m_device.values["adj_OpenStopAdj"] = 100;
        calls.clear();
        bool cut = false;
        bool cancelled = false;
        afterTick = [&](SetupRunner& runner) {
            if (c.end == End::Halted && !cut && runner.CurrentRow() == 0) {
                cut = true;
                m_device.stopStatus = 0;  // find stops' stop before it is refused
            }
            const bool findStopsSent =
                std::find(m_device.sent.begin(), m_device.sent.end(), "180") != m_device.sent.end();
            if ((c.end == End::LostWatch || c.end == End::LostStop) && !cut && findStopsSent) {
                cut = true;
                m_device.refused[251] = -3;
                m_device.stopStatus = -3;
            }
            if (c.end == End::LostStop && !cancelled &&
                runner.LostPolls() == kv::appkit::kMaxLostPolls) {
                cancelled = true;
                runner.CancelCurrentTask();
            }
        };
        JvpSetupRequest request;
        request.reset = request.resetToDefaults = true;
        request.findStops = true;
        EXPECT_EQ(Run(request), c.end == End::Normal ? IDOK : IDCANCEL);
        EXPECT_EQ(cut, c.end != End::Normal);
        EXPECT_EQ(cancelled, c.end == End::LostStop);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Finished"}) << "the reset";
        std::vector<std::string> withoutBoxes;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(withoutBoxes),
                     [](const std::string& call) { return call.rfind("box ", 0) != 0; });
        EXPECT_EQ(withoutBoxes, c.calls);
    }
    afterTick = {};
}

TEST_F(JvpSetupTasksTest, ResetEndsByItsSetupModeAndItsCommands) {
    {
        SCOPED_TRACE("setup mode refused");
        setupReached = false;
        JvpSetupRequest request;
        request.reset = request.resetToDefaults = true;
        EXPECT_EQ(Run(request), IDCANCEL);
        EXPECT_EQ(Statuses(1), (std::vector<std::string>{"Canceled"}));
        EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "175"), 0);
    }
    {
        SCOPED_TRACE("a write refused");
        m_device = {};
        setupReached = true;
        m_device.refused[175] = 0;
        JvpSetupRequest request;
        request.reset = request.resetToDefaults = true;
        EXPECT_EQ(Run(request), IDCANCEL);
        EXPECT_EQ(Statuses(1), (std::vector<std::string>{"Failed"}));
        // The rest is still sent.
        EXPECT_EQ(m_device.sent.back(), "Read PID Slot 0");
    }
}

struct ReportCase {
    const char* name;
    std::optional<std::string> backupError;
    bool reportWritten;
    const char* status;
    std::vector<std::string> calls;
};

// Report and backup: the backup first (the tag made safe, the time zero-padded), then the
// report; either failing fails the task.
TEST_F(JvpSetupTasksTest, ReportAndBackupEndsByBoth) {
    const ReportCase cases[] = {
        {"Both", std::nullopt, true, "Finished", {"backup", "report"}},
        {"ReportFailed", std::nullopt, false, "Failed", {"backup", "report"}},
        {"BackupFailed",
         std::string("disk full"),
         true,
         "Failed",
         {"backup", "box Failure during save glmx data:\ndisk full"}},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_device = {};
        calls.clear();
        m_device.values["Device Mode"] = 0;
        m_device.texts["Tag"] = "T/1 ";
        backupError = c.backupError;
        reportWritten = c.reportWritten;
        JvpSetupRequest request;
        request.reportAndBackup = true;
        EXPECT_EQ(Run(request), std::string(c.status) == "Finished" ? IDOK : IDCANCEL);
        EXPECT_EQ(Statuses(1), (std::vector<std::string>{c.status}));
        ASSERT_FALSE(calls.empty());
        const std::string backup = calls.front();
        EXPECT_EQ(backup.substr(0, 10), "backup T_1");
        EXPECT_EQ(backup.size(), 10U + 14U + 4U);
        calls.front() = "backup";
        EXPECT_EQ(calls, c.calls);
    }
}

// Offline the tuning skips the response and its graph; the PID Values dialog still opens, its
// dead zone shown as count x 100 / 16384.
TEST_F(JvpSetupTasksTest, AutoTuneOfflineShowsThePidValuesWithoutAGraph) {
    m_hooks.offline = [] { return true; };
    std::vector<kv::pallas::PidValues> shown;
    m_hooks.showPidValues = [&shown](const kv::pallas::PidValues& before,
                                     const kv::pallas::PidValues& after) {
        shown.push_back(before);
        shown.push_back(after);
    };
    m_hooks.showGraph = [this] { calls.push_back("graph"); };
    m_device.values["Device Mode"] = 0;
    m_device.values["PIDData DEADZONE"] = 164;
    m_device.values["PIDData P"] = 120;
    JvpSetupRequest request;
    request.autoTune = true;
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(Statuses(1), (std::vector<std::string>{"Finished"}));
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].deadZone, "1.00");
    EXPECT_EQ(shown[0].p, 120);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "graph"), 0);
    EXPECT_EQ(std::count(m_device.sent.begin(), m_device.sent.end(), "193"), 0);
    // The valve steadied at 50 % first, then the tuning.
    const auto at155 = std::find(m_device.sent.begin(), m_device.sent.end(), "155");
    const auto at189 = std::find(m_device.sent.begin(), m_device.sent.end(), "189");
    EXPECT_LT(at155, at189);
    EXPECT_EQ(m_device.values["Manual Setpoint"], 50.0);
}

// The ramp from 4 to 20 mA with 5 points: from 3.9 mA after 5 s of settling, 0.05 mA every
// 500 ms, turning at 20.15 mA; sampled at 4, 8, 12, 16 and 20 mA up and at 20, 16, 12, 8 and 4
// mA down.
TEST_F(JvpSetupTasksTest, TheRampSamplesItsPointsUpAndDown) {
    kv::appkit::Diagnostics().diagCurves = {};
    m_device.values["Device Mode"] = 0;
    JvpSetupRequest request;
    request.rampTest = true;
    request.rampStart = 20.0;
    request.rampEnd = 4.0;
    request.rampPoints = 5.0;
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Done"}));
    const kv::appkit::DiagCurveSet& curves = kv::appkit::Diagnostics().diagCurves;
    ASSERT_EQ(curves.A1.size(), 5U);
    ASSERT_EQ(curves.A3.size(), 5U);
    const float up[] = {4.0F, 8.0F, 12.0F, 16.0F, 20.0F};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(curves.A1[i], up[i], 0.01F) << i;
        EXPECT_NEAR(curves.A3[i], up[4 - i], 0.01F) << i;
    }
    ASSERT_GE(m_device.setpoints.size(), 3U);
    EXPECT_NEAR(m_device.setpoints[0], 3.9, 1e-9);
    EXPECT_NEAR(m_device.setpoints[1] - m_device.setpoints[0], 0.05, 1e-9);
    EXPECT_NEAR(*std::max_element(m_device.setpoints.begin(), m_device.setpoints.end()), 20.15,
                1e-6);
    // The first set point settles for 5 s; then one step each 500 ms.
    const auto settle = std::find(m_timer.arms.begin(), m_timer.arms.end(), 5000);
    ASSERT_NE(settle, m_timer.arms.end());
    EXPECT_EQ(*(settle + 1), 500);
    EXPECT_EQ(std::count(m_timer.arms.begin(), m_timer.arms.end(), 5000), 1);
}

// The tuning's result code in beta: below 10 good, 10 and up a failure with its reason from the
// program's texts, a blank for a code without one, and a blank too when the texts lack the
// reason (a code never passes as a good tuning).
TEST_F(JvpSetupTasksTest, TuningResultCodes) {
    using kv::pallas::PallasSetupTasks;
    const std::pair<int, const char*> codes[] = {
        {45, "sCL2_16"}, {46, "sCL2_17"}, {55, "sCL2_12"}, {66, "sCL2_13"}, {77, "sCL2_14"}};
    EXPECT_EQ(PallasSetupTasks::AutoTuneErrorText(9), "");
    EXPECT_EQ(PallasSetupTasks::AutoTuneErrorText(-9), "");
    EXPECT_EQ(PallasSetupTasks::AutoTuneErrorText(10), " ");
    for (const auto& [code, symbol] : codes) {
        const std::string reason = PallasSetupTasks::AutoTuneErrorText(code);
        EXPECT_EQ(reason, kv::rc::ProgramText(symbol)) << code;
        EXPECT_GT(reason.size(), 1U) << code;
    }
    kv::rc::SetProgramTexts(nullptr);
    EXPECT_EQ(PallasSetupTasks::AutoTuneErrorText(45), " ");
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("jvptmr", error)) << error;
}

TEST(JvpDiagTestRequestTest, EachTestIsItsTask) {
    kv::appkit::DiagTestRequest test;
    test.caption = "Diagnostics";
    test.completeText = "done";
    test.failedText = "failed";
    test.task = kv::appkit::DiagTestTask::RampTest;
    test.start = 20.0F;
    test.end = 4.0F;
    test.rampLength = 5.0F;
    const JvpSetupRequest ramp = JvpDiagTestRequest(test);
    EXPECT_TRUE(ramp.rampTest);
    EXPECT_EQ(ramp.title, "Diagnostics");
    EXPECT_EQ(ramp.done, "done");
    EXPECT_EQ(ramp.failed, "failed");
    EXPECT_EQ(ramp.rampStart, 20.0);
    EXPECT_EQ(ramp.rampEnd, 4.0);
    EXPECT_EQ(ramp.rampPoints, 5.0);
    ASSERT_EQ(JvpTaskList(ramp).size(), 1U);
    EXPECT_EQ(JvpTaskList(ramp)[0].code, kJvpTaskRampTest);

    test.task = kv::appkit::DiagTestTask::ResponseTest;
    test.speedLevel = 8;
    const JvpSetupRequest response = JvpDiagTestRequest(test);
    EXPECT_EQ(response.speedLevel, 8);
    EXPECT_EQ(JvpTaskList(response)[0].code, kJvpTaskSignature);
    test.task = kv::appkit::DiagTestTask::StepResponse;
    EXPECT_EQ(JvpTaskList(JvpDiagTestRequest(test))[0].code, kJvpTaskStepTest);
}

}  // namespace jvp_setup_tasks_test
}  // namespace kv::jvp4000
