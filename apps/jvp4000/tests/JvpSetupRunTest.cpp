// Orlent JVp4000's set-up runs end to end: the runner with the program's tasks through the real
// server to the simulated JVp4000 on the fast clock. Find Stops (good, failed), AutoTune with
// its phases, result codes, graph and PID values, the ramp's sample points, report and backup
// into the temporary folder, Cancel Current Task's abort, the lost line and a process that will
// not stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "MapSetupDevice.h"
#include "TickedTaskRun.h"
#include "TuneLossCases.h"
#include "TuneStartCases.h"
#include "WatchedSetupDevice.h"
#include "datafile/JvpDataFiles.h"
#include "diagnostics/DiagnosticsState.h"
#include "hart/TableCommand.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Clock.h"
#include "monitor/JvpSetupWizard.h"
#include "setup/DeviceObjectSetup.h"
#include "setup/JvpSetupRun.h"
#include "setup/JvpSetupTasks.h"

namespace kv::jvp4000 {
namespace jvp_setup_run_test {

using kv::appkit::SetupRunner;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kRunTickLimit = 600;

using kv::pallas::test::WatchedDevice;

// Runs end to end as the dialog's timer ticks them, each tick's period slept on the fast clock.
class JvpSetupRunTest : public test::JvpLineTest, public kv::appkit::test::TickedTaskRun {
protected:
    void StartDevice(kv::hartsim::Jvp4000Options options = {},
                     std::chrono::milliseconds procedureTime = std::chrono::milliseconds{3000}) {
        options.procedureTime = procedureTime;
        ASSERT_NO_FATAL_FAILURE(StartJvp(false, options));
        // As the Monitor's start leaves the variables: the mode and the tag read.
        ASSERT_EQ(m_device.Send(249, -1), kv::appkit::kSendAnswered);
        ASSERT_EQ(m_device.Send(13, -1), kv::appkit::kSendAnswered);
        ClearWire();
        std::filesystem::create_directories(TempFolder());
        kv::appkit::Diagnostics().diagCurves = {};
    }
    std::filesystem::path TempFolder() const { return m_folder.Path() / "tmp"; }
    // The files the backup left in the temporary folder.
    std::vector<std::filesystem::path> Backups() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
            files.push_back(entry.path());
        }
        return files;
    }
    // A backup data file: its data section with the custom curve.
    static void ExpectBackupData(const std::filesystem::path& file) {
        EXPECT_EQ(file.extension(), ".dp2");
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("[DATA]"), std::string::npos);
        EXPECT_NE(text.str().find("CurveForge="), std::string::npos);
    }

    kv::pallas::PallasSetupHooks Hooks() {
        kv::pallas::PallasSetupHooks hooks;
        hooks.offline = [] { return false; };
        hooks.message = [this](const std::string& text) { messages.push_back(text); };
        hooks.errorDialog = [this](const std::string& text) { errors.push_back(text); };
        // The Monitor's setup-mode routine: 135 with the mode, then 249 until it shows.
        hooks.goSetup = [this] {
            calls.push_back("setup");
            m_device.Set("Device Mode", 0);
            m_device.Send(135, -1);
            m_device.Send(249, -1);
        };
        hooks.refreshPages = [this] { calls.push_back("reload"); };
        hooks.createReport = [this] {
            calls.push_back("report");
            return true;
        };
        hooks.saveBackup = SaveBackupDataFile;
        hooks.showPidValues = [this](const kv::pallas::PidValues& before,
                                     const kv::pallas::PidValues& after) {
            pidValues.push_back(before);
            pidValues.push_back(after);
        };
        hooks.showGraph = [this] {
            calls.push_back("graph");
            graphCurves = kv::appkit::Diagnostics().diagCurves;
        };
        hooks.tempFolder = TempFolder();
        hooks.writeLongTag = false;
        hooks.openStopMessage = kJvpOpenStopMessage;
        hooks.responseOptions.lastRevisionWithSamples = 0;
        hooks.responseOptions.walkMarks = 8;
        return hooks;
    }
    JvpSetupHooks JvpHooks() {
        JvpSetupHooks hooks;
        hooks.goManual = [this] {
            calls.push_back("manual");
            sentBeforeModeReturn = Commands().size();
        };
        hooks.goNormal = [this] {
            calls.push_back("normal");
            sentBeforeModeReturn = Commands().size();
        };
        return hooks;
    }

    // Runs the request to its end as the dialog's timer would, on the fast clock: ended, or
    // stopped with only Continue left.
    int Run(const JvpSetupRequest& request) {
        JvpSetupTasks tasks(m_device, Hooks(), JvpHooks(), request);
        const int result = RunTasks(
            tasks, {"Setup", "Done", "Failed", "Heading"}, JvpTaskList(request), kRunTickLimit,
            [this](SetupRunner& runner) { RecordCurrentRowTexts(runner); }, Ends::FinishedOrHalted);
        curves = kv::appkit::Diagnostics().diagCurves;
        phase = tasks.AutoTunePhase();
        tuningPutBack = tasks.TuningPutBack();
        return result;
    }
    // Keeps each text the current row shows, in order.
    void RecordCurrentRowTexts(SetupRunner& runner) {
        runner.SetChanged([this, &runner] {
            const int row = runner.CurrentRow();
            if (row >= 0 && row < kv::appkit::kSetupRows) {
                const std::string& status = runner.Rows()[static_cast<std::size_t>(row)].status;
                if (texts.empty() || texts.back() != status) {
                    texts.push_back(status);
                }
            }
        });
    }

    // Whether the commands went out in this order (others between them).
    bool SentInOrder(const std::vector<int>& wanted) {
        return kv::appkit::test::InOrder(Commands(), wanted);
    }
    long Count(int command) {
        const std::vector<int> sent = Commands();
        return std::count(sent.begin(), sent.end(), command);
    }

    WatchedDevice m_device;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<std::string> calls;
    std::vector<std::string> texts;  // the current row's texts in order
    std::vector<kv::pallas::PidValues> pidValues;
    kv::appkit::DiagCurveSet curves;
    kv::appkit::DiagCurveSet graphCurves;
    int phase = 0;
    bool tuningPutBack = false;            // the last run put the set from before its tuning back
    std::size_t sentBeforeModeReturn = 0;  // Commands() when the run went back to its mode
};

TEST_F(JvpSetupRunTest, FindStopsEndToEndAndBackToManual) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    JvpSetupRequest request;
    request.findStops = true;
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Done"}));
    EXPECT_TRUE(SentInOrder({253, 251, 135, 249, 180, 251, 136, 169}))
        << ::testing::PrintToString(Commands());
    EXPECT_EQ(calls, (std::vector<std::string>{"setup", "manual"}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(rows[1].colour, kv::appkit::kLampGreen);
}

TEST_F(JvpSetupRunTest, FailedFindStopsShowsTheErrorAndCancelsTheRest) {
    kv::hartsim::Jvp4000Options options;
    options.findStops = kv::hartsim::Jvp4000Options::Outcome::Fail;
    ASSERT_NO_FATAL_FAILURE(StartDevice(options));
    JvpSetupRequest request;
    request.findStops = true;
    request.autoTune = true;
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(errors, (std::vector<std::string>{"Find Stops Failed"}));
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Failed", "Canceled", "Failed"}));
    EXPECT_EQ(Count(189), 0);
}

struct TuneCase {
    const char* name;
    kv::hartsim::Jvp4000Options::Outcome outcome;
    std::uint8_t code;
    const char* status;
    const char* reason;  // the text after sCL2_15; null: no message
    bool shown;          // graph and PID values
};

const TuneCase kTuneCases[] = {
    {"Tuned", kv::hartsim::Jvp4000Options::Outcome::Good, 0, "Finished", nullptr, true},
    {"DeviceReportsFailure", kv::hartsim::Jvp4000Options::Outcome::Fail, 0, "Failed", nullptr,
     false},
    {"Code10BlankReason", kv::hartsim::Jvp4000Options::Outcome::Good, 10, "Failed", "", false},
    {"Code45", kv::hartsim::Jvp4000Options::Outcome::Good, 45, "Failed", "sCL2_16", false},
};

class JvpTuneRunTest : public JvpSetupRunTest, public ::testing::WithParamInterface<TuneCase> {};

// AutoTune on the device: the valve steadied at 50 % (155), the tuning (189) after the next idle
// poll, then the result: the PID slot read, the response read and drawn, the values before and
// after; a failure reported by the device or a code in beta ends red.
TEST_P(JvpTuneRunTest, EndsByTheDevicesResult) {
    const TuneCase& c = GetParam();
    kv::hartsim::Jvp4000Options options;
    options.autoTune = c.outcome;
    options.autoTuneCode = c.code;
    ASSERT_NO_FATAL_FAILURE(StartDevice(options));
    JvpSetupRequest request;
    request.autoTune = true;
    request.supplyPressure = 41.5;
    const int result = Run(request);
    EXPECT_EQ(result, std::string(c.status) == "Finished" ? IDOK : IDCANCEL);
    EXPECT_EQ(Statuses(1), (std::vector<std::string>{c.status}));
    EXPECT_NE(end, kv::appkit::TaskEnd::EndLost)
        << "the device's own result is no end lost on the wire";
    EXPECT_TRUE(SentInOrder({155, 251, 189, 251})) << ::testing::PrintToString(Commands());
    ASSERT_FALSE(m_device.setpoints.empty());
    EXPECT_EQ(m_device.setpoints.front(), 50.0);
    EXPECT_EQ(texts[0], "Running");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Stabilizing Valve"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Running Automatic PID Tuning"), texts.end());
    if (c.reason == nullptr) {
        EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    } else {
        const std::string reason =
            *c.reason == '\0' ? " " : std::string(kv::rc::ProgramText(c.reason));
        EXPECT_EQ(messages,
                  (std::vector<std::string>{std::string(kv::rc::ProgramText("sCL2_15")) + reason}));
        // Beta and damping back as they were before the tuning.
        EXPECT_LT(m_device.Get("PIDData BETA"), 10.0);
    }
    if (c.shown) {
        EXPECT_EQ(phase, kv::pallas::kAutoTuneDone);
        EXPECT_EQ(calls, (std::vector<std::string>{"setup", "reload", "graph", "manual"}));
        ASSERT_EQ(pidValues.size(), 2U);
        // The step: 40 % to 45 % at sample 9 (time 0), over the response read from the device.
        ASSERT_EQ(graphCurves.A3.size(), 4U);
        EXPECT_FLOAT_EQ(graphCurves.A4[0], 40.0F);
        EXPECT_FLOAT_EQ(graphCurves.A4[3], 45.0F);
        EXPECT_FLOAT_EQ(graphCurves.A3[1], 0.0F);
        EXPECT_GT(graphCurves.A1.size(), 4U);
        EXPECT_EQ(graphCurves.A1.size(), graphCurves.A2.size());
    } else {
        EXPECT_TRUE(pidValues.empty());
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "graph"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Tune, JvpTuneRunTest, ::testing::ValuesIn(kTuneCases),
                         [](const auto& info) { return std::string(info.param.name); });

class JvpTuneStartTest : public JvpSetupRunTest,
                         public ::testing::WithParamInterface<kv::appkit::test::TuneStartCase> {};

// The JVp4000's 189 going astray on the line: a start whose reply was lost, or answered busy by a
// JVp4000 that tunes since the first try, is asked of the device (251) instead of taken as not
// taken. Seen tuning at any of its checks (also one that shows busy only late): the run's own
// tuning, judged as after an answered start (216 at its end, slot 0 written back after it). Idle
// at every check: the row fails, nothing stopped or written. The line gone: the stop given up,
// the row after it cancelled, nothing written at all.
TEST_P(JvpTuneStartTest, AStartWithoutAnAnswerIsAskedOfTheDevice) {
    const kv::appkit::test::TuneStartCase& c = GetParam();
    // The server's tries of a start without an answer outlast the model's usual 3 s procedure.
    ASSERT_NO_FATAL_FAILURE(StartDevice({}, std::chrono::seconds{30}));
    int tries = 0;
    ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
    m_device.beforeSend = [this, &c, tries](int command) {
        if (command == kv::appkit::test::kTuneStart) {
            kv::appkit::test::ScriptStartFaults(m_line, c.fault, tries);
        }
    };
    JvpSetupRequest request;
    request.autoTune = true;
    request.reportAndBackup = kv::appkit::test::WithLaterRow(c);
    EXPECT_EQ(Run(request), kv::appkit::test::TuneStartResult(c));
    m_device.beforeSend = {};
    kv::appkit::test::ClearStartFaults(m_line);
    kv::appkit::test::ExpectTuneStartEnd(c, Commands(), rows[0].status, rows[1].status, end,
                                         messages);
}

INSTANTIATE_TEST_SUITE_P(Tune, JvpTuneStartTest,
                         ::testing::ValuesIn(kv::appkit::test::TuneStartCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class JvpTuneLossTest : public JvpSetupRunTest,
                        public ::testing::WithParamInterface<kv::appkit::test::TuneLossCase> {};

// The tuning's end lost on every try: the row fails with the shared reason, nothing is written
// over tuned values that were not read, and the run tells the Calibrate page that its end went
// wrong on the wire (the page then writes nothing either).
TEST_P(JvpTuneLossTest, TheEndLostFailsTheRowAndIsToldToThePage) {
    const kv::appkit::test::TuneLossCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    int tries = 0;
    ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
    m_device.beforeSend = [this, &c, tries](int command) {
        if (command == c.command) {
            m_line.ScriptFaults(0, kv::appkit::test::TuneLossFaults(c, tries));
        }
    };
    JvpSetupRequest request;
    request.autoTune = true;
    const int result = Run(request);
    m_device.beforeSend = {};
    m_line.ScriptFaults(0, {});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Statuses(1), (std::vector<std::string>{"Failed"}));
    EXPECT_EQ(end, kv::appkit::TaskEnd::EndLost);
    EXPECT_EQ(messages, std::vector<std::string>{kv::appkit::TuneFailedText(c.reason)});
    EXPECT_EQ(SentInOrder({189, 216, 173}), c.writeSent) << ::testing::PrintToString(Commands());
    EXPECT_TRUE(pidValues.empty());
}

INSTANTIATE_TEST_SUITE_P(Tune, JvpTuneLossTest,
                         ::testing::ValuesIn(kv::appkit::test::TuneLossCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A short ramp through the device: its points read with command 3 up and down.
TEST_F(JvpSetupRunTest, TheRampRunsUpAndDownThroughTheDevice) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    JvpSetupRequest request;
    request.rampTest = true;
    request.rampStart = 12.5;
    request.rampEnd = 12.0;
    request.rampPoints = 2;
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Done"}));
    EXPECT_EQ(curves.A1.size(), 3U);
    EXPECT_EQ(curves.A3.size(), 3U);
    EXPECT_EQ(Count(3), 6);
    EXPECT_GE(m_device.setpoints.size(), 20U);
}

// Report and backup: the data file (with the custom curve) in the temporary folder, then the
// report.
TEST_F(JvpSetupRunTest, ReportAndBackupWritesTheDataFile) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    JvpSetupRequest request;
    request.reportAndBackup = true;
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(Statuses(1), (std::vector<std::string>{"Finished"}));
    const std::vector<std::filesystem::path> backups = Backups();
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_NO_FATAL_FAILURE(ExpectBackupData(backups[0]));
    EXPECT_EQ(calls, (std::vector<std::string>{"report", "manual"}));
}

// The Setup Wizard's choices, all ticked, as the Monitor hands them to the runner: the tag
// written and read back, the defaults, the stops, the tuning, the backup file and the report,
// the PID slot read after the tuning.
TEST_F(JvpSetupRunTest, TheSetupWizardsChoicesRunEndToEnd) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    kv::appkit::PositionerWizardValues values;
    values.setTag = true;
    values.tag = "fcv-101";
    values.descriptor = "feed valve";
    values.message = "commissioned";
    values.resetToDefaults = true;
    values.calibrateTravel = true;
    values.autoTune = true;
    values.supplyPressure = "41.5";
    values.reportAndBackup = true;
    EXPECT_EQ(Run(WizardSetupRequest(WizardRunRequest(values))), IDOK);
    EXPECT_EQ(Statuses(6), (std::vector<std::string>{"Finished", "Finished", "Finished", "Finished",
                                                     "Finished", "Done"}));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    // In the rows' order: tag and message, the defaults with slot 0 written (176) and read back
    // (174), the stops, the tuning at 50 % with slot 0 read after it (174, 216).
    EXPECT_TRUE(SentInOrder({18, 17, 171, 175, 176, 174, 180, 155, 189, 174, 216, 173}))
        << ::testing::PrintToString(Commands());
    ASSERT_FALSE(m_device.setpoints.empty());
    EXPECT_EQ(m_device.setpoints.front(), 50.0);
    EXPECT_EQ(pidValues.size(), 2U);
    EXPECT_EQ(phase, kv::pallas::kAutoTuneDone);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "report"), 1);

    // The device holds the tag, upper-cased.
    m_device.SetText("Tag", "");
    m_device.SetText("Descriptor", "");
    ASSERT_EQ(m_device.Send(13, -1), kv::appkit::kSendAnswered);
    EXPECT_EQ(m_device.GetText("Tag").rfind("FCV-101", 0), 0U) << m_device.GetText("Tag");
    EXPECT_EQ(m_device.GetText("Descriptor").rfind("FEED VALVE", 0), 0U);

    // One backup, named by the tag, holding the device's data.
    const std::vector<std::filesystem::path> backups = Backups();
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_NE(backups[0].filename().string().find("FCV-101"), std::string::npos) << backups[0];
    EXPECT_NO_FATAL_FAILURE(ExpectBackupData(backups[0]));
}

// The Calibrate page's Find Stops and Auto Tune, as the page asks for them, run by the runner
// through the device: one row each, the stops found, the tuning at 50 % with slot 0 read after.
TEST_F(JvpSetupRunTest, TheCalibratePagesTasksRunThroughTheDevice) {
    struct CalibrateCase {
        SetupTaskRequest page;
        std::vector<int> inOrder;
        int absent;  // a command the other task sends
        bool tuned;
    };
    const CalibrateCase cases[] = {
        {{kJvpTaskFindStops, "Position Calibration", "Find Stops Complete", "Find Stops Failed",
          0.0, std::nullopt},
         {253, 251, 180, 251, 136},
         189,
         false},
        {{kJvpTaskAutoTune, "Automatic PID Tuning", "Autotune Complete", "Autotune Failed", 30.0,
          std::nullopt},
         {253, 251, 155, 251, 189, 251, 174, 216, 173},
         180,
         true},
    };
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    for (const CalibrateCase& c : cases) {
        SCOPED_TRACE(c.page.caption);
        ClearWire();
        calls.clear();
        pidValues.clear();
        m_device.setpoints.clear();
        const JvpSetupRequest request = CalibrateSetupRequest(c.page);
        EXPECT_EQ(request.title, c.page.caption);
        EXPECT_EQ(request.done, c.page.done);
        EXPECT_EQ(request.failed, c.page.failed);
        ASSERT_EQ(JvpTaskList(request).size(), 1U);
        EXPECT_EQ(Run(request), IDOK);
        EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Done"}));
        EXPECT_TRUE(SentInOrder(c.inOrder)) << ::testing::PrintToString(Commands());
        EXPECT_EQ(Count(c.absent), 0);
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
        EXPECT_EQ(pidValues.size(), c.tuned ? 2U : 0U);
        if (c.tuned) {
            ASSERT_FALSE(m_device.setpoints.empty());
            EXPECT_EQ(m_device.setpoints.front(), 50.0);
            EXPECT_EQ(phase, kv::pallas::kAutoTuneDone);
        }
    }
}

// Where the run's set from before the tuning comes from.
enum class SetFrom {
    PageRead,      // the Calibrate page's read just before its run
    PageReadLost,  // the page's read lost: the page tells that nothing was put back
    OwnRead,       // the Setup Wizard's run: the task's read after its set point, before 189
    OwnReadLost,   // that read lost: the run tells that nothing was put back
};

struct StoppedTuneCase {
    const char* name;
    SetFrom set;
    bool putBack;         // one 173 after the stop, before the run goes back to its starting mode
    const char* message;  // told after sCL2_15 by the run; none: no box
};

// The Calibrate page's or the Setup Wizard's Auto Tune cancelled while the JVp4000 tunes, the
// variables holding an edit of P the device never took (made before the run and again while it
// tunes): the runner puts back slot 0 as read from the device before the tuning, by the page or
// by its own task, once, while it still holds the device (before it returns it to its starting
// mode). With that read lost nothing is known to put back: nothing is written, and the engineer
// is told (by the run of its own; the page's run tells the page, which tells it).
TEST_F(JvpSetupRunTest, AStoppedTuningPutsBackTheSetReadBeforeIt) {
    constexpr double kEditedP = 77;
    const StoppedTuneCase cases[] = {
        {"PageRead", SetFrom::PageRead, true, nullptr},
        {"PageReadLost", SetFrom::PageReadLost, false, nullptr},
        {"OwnRead", SetFrom::OwnRead, true, nullptr},
        {"OwnReadLost", SetFrom::OwnReadLost, false, kv::pallas::kTuningNotPutBack},
    };
    ASSERT_NO_FATAL_FAILURE(StartDevice({}, std::chrono::seconds{30}));
    const std::optional<kv::pallas::TuningSnapshot> read = kv::pallas::ReadSlotZeroSet(m_device);
    ASSERT_TRUE(read.has_value());
    const double deviceP = read->at("PIDData P");
    ASSERT_NE(deviceP, kEditedP);
    int tries = 0;
    ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
    // Each run starts from the mode the device showed at first, so each has a mode to return to.
    const double startingMode = m_device.Get("Device Mode");
    for (const StoppedTuneCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        calls.clear();
        messages.clear();
        sentBeforeModeReturn = 0;
        m_device.Set("Device Mode", startingMode);
        m_device.Set("PIDData P", kEditedP);
        JvpSetupRequest request;
        if (c.set == SetFrom::PageRead || c.set == SetFrom::PageReadLost) {
            SetupTaskRequest page{kJvpTaskAutoTune,
                                  "Automatic PID Tuning",
                                  "Autotune Complete",
                                  "Autotune Failed",
                                  30.0,
                                  std::nullopt};
            if (c.set == SetFrom::PageRead) {
                page.deviceTuning = read;
            }
            request = CalibrateSetupRequest(page);
        } else {
            kv::appkit::PositionerWizardValues values;
            values.autoTune = true;
            values.supplyPressure = "30";
            request = WizardSetupRequest(WizardRunRequest(values));
        }
        m_device.beforeSend = [this, &c, tries](int command) {
            if (command == 216 && c.set == SetFrom::OwnReadLost && Count(189) == 0) {
                m_line.ScriptFaults(0, std::vector<Fault>(static_cast<std::size_t>(tries),
                                                          Fault{FaultKind::NoReply}));
            }
        };
        afterTick = [this](SetupRunner& runner) {
            if (Count(189) > 0 && runner.Running()) {
                m_device.Set("PIDData P", kEditedP);
                runner.CancelCurrentTask();
            }
        };
        EXPECT_EQ(Run(request), IDCANCEL);
        afterTick = {};
        m_device.beforeSend = {};
        m_line.ScriptFaults(0, {});
        const std::vector<int> sent = Commands();
        EXPECT_EQ(end, kv::appkit::TaskEnd::Cancelled);
        EXPECT_EQ(tuningPutBack, c.putBack);
        EXPECT_EQ(messages, kv::appkit::test::StoppedTuningBoxes(c.message));
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 173), c.putBack ? 1 : 0)
            << ::testing::PrintToString(sent);
        EXPECT_TRUE(SentInOrder({189, 253})) << ::testing::PrintToString(sent);
        if (c.set == SetFrom::OwnRead || c.set == SetFrom::OwnReadLost) {
            EXPECT_TRUE(SentInOrder({155, 216, 189})) << "slot 0 read before the tuning";
        }
        if (c.putBack) {
            EXPECT_TRUE(SentInOrder({253, 173}));
            const auto write = std::find(sent.begin(), sent.end(), 173);
            EXPECT_LT(static_cast<std::size_t>(write - sent.begin()), sentBeforeModeReturn)
                << "put back before the run returns to its mode";
        }
        ASSERT_TRUE(kv::pallas::ReadSlotZeroTuning(m_device));
        EXPECT_EQ(m_device.Get("PIDData P"), deviceP) << "the device's own P, never the edit";
    }
}

// The Diagnostics page's step and ramp tests as the runner's one task each, through the device:
// the ramp's points read up and down, the step test watched to its result status.
TEST_F(JvpSetupRunTest, TheDiagnosticsPagesStepAndRampTestsRunThroughTheDevice) {
    using kv::appkit::DiagTestTask;
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    {
        SCOPED_TRACE("ramp");
        kv::appkit::DiagTestRequest ramp;
        ramp.task = DiagTestTask::RampTest;
        ramp.caption = "Ramp Test";
        ramp.completeText = "Ramp Test Complete";
        ramp.failedText = "Ramp Test Failed";
        ramp.start = 12.5F;
        ramp.end = 12.0F;
        ramp.rampLength = 2.0F;
        const JvpSetupRequest request = JvpDiagTestRequest(ramp);
        EXPECT_EQ(request.done, "Ramp Test Complete");
        EXPECT_EQ(Run(request), IDOK);
        EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Done"}));
        EXPECT_EQ(curves.A1.size(), 3U);
        EXPECT_EQ(Count(3), 6);
    }
    {
        SCOPED_TRACE("step");
        ClearWire();
        kv::appkit::Diagnostics().diagCurves = {};
        kv::appkit::DiagTestRequest step;
        step.task = DiagTestTask::StepResponse;
        step.caption = "Step Response Test";
        step.completeText = "Step Response Test Complete";
        step.failedText = "Step Response Test Failed";
        step.start = 40.0F;
        step.end = 60.0F;
        step.time = 5;
        const JvpSetupRequest request = JvpDiagTestRequest(step);
        ASSERT_TRUE(request.stepTest);
        EXPECT_EQ(Run(request), IDOK);
        EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Done"}));
        // The device's own test is watched: stopped, polled idle, its result status read.
        EXPECT_TRUE(SentInOrder({253, 251, 136})) << ::testing::PrintToString(Commands());
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
}

// Cancel Current Task during Find Stops: 253 until the device is idle, the row red "Canceled";
// the run goes on with the next task.
TEST_F(JvpSetupRunTest, CancelCurrentTaskAbortsUntilIdle) {
    kv::hartsim::Jvp4000Options options;
    ASSERT_NO_FATAL_FAILURE(StartDevice(options));
    JvpSetupRequest request;
    request.findStops = true;
    request.reportAndBackup = true;
    afterTick = AfterTickNumber(1, [](SetupRunner& runner) { runner.CancelCurrentTask(); });
    Run(request);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Finished", "Failed"}));
    EXPECT_TRUE(SentInOrder({180, 253, 251})) << ::testing::PrintToString(Commands());
    EXPECT_FALSE(m_jvp->Busy());
}

// Six status polls without a reply cancel the run.
TEST_F(JvpSetupRunTest, SixLostPollsCancelTheRun) {
    // The stops' search outlasts the run: a device that had finished before the first watch poll
    // (a busy machine late to poll) would be judged on a result read the silent line loses.
    ASSERT_NO_FATAL_FAILURE(StartDevice({}, std::chrono::minutes{10}));
    bool started = false;
    // The line goes silent from the first watch poll after the stops' search started, and
    // comes back after the sixth lost one.
    m_device.beforeSend = [&started](int command) { started = started || command == 180; };
    m_device.LoseWatchPolls(
        6, [this](bool silent) { m_line.SetFaultRate(FaultKind::NoReply, silent ? 1.0 : 0.0); },
        [&started] { return started; });
    JvpSetupRequest request;
    request.findStops = true;
    request.reportAndBackup = true;
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(m_device.lostPolls, 6);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Canceled",
                                                     "Lost Communications - all canceled"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "report"), 0);
}

struct StopFaultCase {
    const char* name;
    Fault fault;
};

// The stop before the first task is answered busy, refused or not at all: the run ends at once
// with "Failed to stop processor", nothing started.
TEST_F(JvpSetupRunTest, AStopTheDeviceDoesNotTakeEndsTheRun) {
    const StopFaultCase cases[] = {
        {"busy", Fault{FaultKind::Busy}},
        {"refused", Fault{FaultKind::ResponseCode, 16, 0}},
        {"lost", Fault{FaultKind::NoReply}},
    };
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    for (const StopFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        m_line.ScriptFaults(0, std::vector<Fault>(4, c.fault));
        JvpSetupRequest request;
        request.findStops = true;
        EXPECT_EQ(Run(request), IDCANCEL);
        EXPECT_EQ(Statuses(1), (std::vector<std::string>{kStopProcessorFailed}));
        EXPECT_EQ(Count(180), 0);
        m_line.ScriptFaults(0, {});
    }
}

}  // namespace jvp_setup_run_test
}  // namespace kv::jvp4000
