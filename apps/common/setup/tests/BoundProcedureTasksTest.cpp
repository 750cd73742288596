// The table-driven positioners' procedure tasks on the set-up runner, over a recording device
// and the fake clock: the stop before each task and the first poll, the way back to the starting
// mode, a process that will not stop, Find Stops' fault and open stop, the tuning's result codes
// and its values that cannot be read or written back, the step legs, the ramp's points, the
// extended signature's segments by firmware and the cancels. Also the busy verdict of a probe's
// control block.

#include "setup/BoundProcedureTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MapSetupDevice.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "status/LampColors.h"

namespace kv::appkit {
namespace bound_procedure_tasks_test {

using test::MapSetupDevice;
using test::RecordingSetupTimer;

// A positioner whose procedures keep it busy for `busyPolls` answers of 251 after they start.
class ProcedureDevice final : public MapSetupDevice {
public:
    int busyPolls = 0;
    int busyAfterStart = 2;
    bool stuck = false;  // never idle
    int tuneCode = 0;    // "Beta" after the tuning
    int pidRead = 1;     // 216's status
    int pidWritten = 1;  // 173's status
    int tuneStarted = 1;  // 189's status; the device starts its tuning whatever it is
    int lostFrom = -1;   // from this 251 on, every 251 is lost (-3)
    int idleFirst = 0;   // 251s answered idle after a start before its busy shows
    int spoiltFirst = 0;  // 251s after a start whose reply is spoilt (-1) before any answer
    // Runs as 189 reaches the device (a click handled while it goes out).
    std::function<void()> whileStarting;
    bool goneAtTuneStart = false;  // from the 189 on, nothing is answered (-3)
    int polls = 0;
    int goneAtSetpoint = -1;  // from this 155 on (from 0), nothing is answered (-3)
    bool stopsLost = false;   // 253 is not answered (-3)
    // 253's control block as the server ends it, and whether the device stops on it.
    int stopStatus = 1;
    int stopWord = 0;
    bool stopEnds = true;
    int stopsBusyFirst = 0;  // the next 253s answered busy (not carried out)
    int setpoints = 0;
    // "Beta" and "Damping" as each 173 carried them.
    std::vector<std::pair<double, double>> tuningWrites;
    // Runs in each pause, where the window's messages are handled (a click comes in there).
    std::function<void()> whilePausing;

    void Pause(std::chrono::milliseconds pause) override {
        MapSetupDevice::Pause(pause);
        if (whilePausing) {
            whilePausing();
        }
    }

protected:
    int Answer(int command) override {
        if (goneAtSetpoint >= 0 && command == 155 && setpoints++ == goneAtSetpoint) {
            m_gone = true;
        }
        m_gone = m_gone || (goneAtTuneStart && command == 189);
        if (m_gone) {
            return -3;
        }
        switch (command) {
            case 251:
                if (lostFrom >= 0 && ++polls > lostFrom) {
                    return -3;
                }
                if (spoiltLeft > 0) {
                    --spoiltLeft;
                    return -1;
                }
                if (idleLeft > 0) {
                    --idleLeft;
                    values["BusyFlag"] = 0;
                    return 1;
                }
                values["BusyFlag"] = stuck || busyPolls-- > 0 ? 1 : 0;
                return 1;
            case 180:
            case 189:
            case 190:
                busyPolls = busyAfterStart;
                idleLeft = idleFirst;
                spoiltLeft = spoiltFirst;
                if (command == 189 && whileStarting) {
                    whileStarting();
                }
                return command == 189 ? tuneStarted : 1;
            case 216:
                if (pidRead == 1) {
                    values["Beta"] = tuneCode;
                }
                return pidRead;
            case 173:
                tuningWrites.emplace_back(values["Beta"], values["Damping"]);
                return pidWritten;
            case 253: {
                if (stopsLost) {
                    return -3;
                }
                if (stopsBusyFirst > 0) {
                    --stopsBusyFirst;
                    return kSendBusy;
                }
                if (stopEnds) {
                    busyPolls = 0;
                }
                CmdCtrlBlock block;
                block.m_Status = stopStatus;
                block.m_RspWord = stopWord;
                return SendOutcomeOf(block);
            }
            default:
                return 1;
        }
    }

private:
    bool m_gone = false;
    int idleLeft = 0;
    int spoiltLeft = 0;
};

struct Record {
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<std::string> texts;  // the current row's texts in order
};

class BoundProcedureTasksTest : public ::testing::Test {
protected:
    BoundProcedureTasksTest() {
        device.values["Mode"] = 3;
        device.values["OpenStopPercentage"] = 100.0;
        Diagnostics().diagCurves = {};
    }

    ProcedureHooks Hooks() {
        ProcedureHooks h;
        h.offline = [] { return false; };
        h.firmware = [this] { return firmware; };
        h.goSetup = [this] {
            log.calls.push_back("setup");
            device.values["Mode"] = 0;
        };
        h.goNormal = [this] {
            log.calls.push_back("normal");
            device.values["Mode"] = 3;
        };
        h.goManual = [this] {
            log.calls.push_back("manual");
            device.values["Mode"] = 1;
        };
        h.saveChanges = [this] {
            log.calls.push_back("save");
            return 1;
        };
        h.message = [this](const std::string& text) { log.messages.push_back(text); };
        h.errorDialog = [this](const std::string& text) {
            log.calls.push_back("error " + text);
            return moreInfo;
        };
        h.showHelp = [this](int topic) { log.calls.push_back("help " + std::to_string(topic)); };
        h.showGraph = [this] { log.calls.push_back("graph"); };
        h.showPidValues = [this](const ProcedurePid&, const ProcedurePid&) {
            log.calls.push_back("pid");
        };
        h.writeBackup = [this] { return backup; };
        h.collectStep1 = [this] { return collectStep1; };
        h.param3Setting = [] { return 1; };
        h.collection.resetDiagBuffer = [this] { log.calls.push_back("reset"); };
        h.collection.readDiagBuffer = [this](std::vector<std::uint16_t>& words) {
            log.calls.push_back("buffer");
            words.push_back(1);
            return false;
        };
        h.collection.readSignatureSamples = [this](std::vector<std::uint16_t>&, bool& complete) {
            log.calls.push_back("samples");
            complete = true;
            return false;
        };
        h.collection.storeSignatureSegment = [this](const std::vector<std::uint16_t>&, int s) {
            log.calls.push_back("store " + std::to_string(s));
        };
        h.collection.collectStepResponse = [this](double start, double end, int) {
            log.calls.push_back("collect " + std::to_string(static_cast<int>(start)) + ">" +
                                std::to_string(static_cast<int>(end)));
            return stepData;
        };
        return h;
    }

    // A fresh device in normal mode holding the values from before a tuning (beta 3, damping
    // 120), its valve about the middle, busy for `busyAfterStart` polls after a start; the
    // record emptied.
    void FreshTuningDevice(int busyAfterStart) {
        device = {};
        device.values["Mode"] = 3;
        device.values["Pos"] = 50.0;
        device.values["Beta"] = 3;
        device.values["Damping"] = 120;
        device.busyAfterStart = busyAfterStart;
        log = {};
    }

    // Find Stops, which keeps the device busy, over a line that answers the stop's idle check
    // before the task and loses the watch's polls from then on.
    ProcedureRequest FindStopsOverALostWatch() {
        device.busyAfterStart = 1000;
        device.lostFrom = 1;
        ProcedureRequest request;
        request.findStops = true;
        return request;
    }

    // Runs the request to its end as the dialog's timer would.
    int Run(const ProcedureRequest& request, ProcedureOptions options = {}) {
        ProcedureHooks hooks = Hooks();
        if (adjustHooks) {
            adjustHooks(hooks);
        }
        BoundProcedureTasks tasks(device, std::move(hooks), request, std::move(options));
        SetupRunner runner(tasks, timer, {"Setup", "Done", "Failed", "Heading"});
        inRun = &runner;
        for (const SetupTask& task : ProcedureTaskList(request)) {
            runner.AddTask(task.name, task.code);
        }
        runner.SetChanged([this, &runner] {
            const int row = std::min(runner.CurrentRow(), runner.TaskCount());
            if (row >= 0) {
                const std::string& status = runner.Rows()[static_cast<std::size_t>(row)].status;
                if (log.texts.empty() || log.texts.back() != status) {
                    log.texts.push_back(status);
                }
            }
        });
        EXPECT_TRUE(runner.Start());
        test::TickRun(runner, timer, test::AdvanceOf(clock), 2000, {}, afterTick);
        EXPECT_TRUE(runner.ContinueEnabled());
        rows.assign(runner.Rows().begin(), runner.Rows().end());
        tunePhase = tasks.TunePhase();
        runEnd = runner.RunEnd();
        inRun = nullptr;
        return runner.Result();
    }
    std::vector<std::string> Statuses(std::size_t count) const {
        return test::RowStatuses(rows, count);
    }
    long Count(const std::string& command) const {
        return std::count(device.sent.begin(), device.sent.end(), command);
    }
    // Whether the commands went out in this order (others between them).
    bool SentInOrder(const std::vector<std::string>& wanted) const {
        return test::InOrder(device.sent, wanted);
    }

    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource clockInstalled{clock};
    ProcedureDevice device;
    RecordingSetupTimer timer;
    Record log;
    std::vector<SetupRow> rows;
    std::function<void(SetupRunner&)> afterTick;
    // Changes the hooks before a run (a hook that acts on the runner uses inRun).
    std::function<void(ProcedureHooks&)> adjustHooks;
    SetupRunner* inRun = nullptr;  // the runner while Run runs
    TaskEnd runEnd = TaskEnd::Finished;  // how the last run ended, as the pages are told
    int firmware = 30300;
    bool moreInfo = false;
    bool stepData = true;
    int collectStep1 = 0;
    int tunePhase = 0;
    std::pair<bool, bool> backup{true, true};
};

TEST_F(BoundProcedureTasksTest, EmptyRequestReturnsToTheStartingModeAndCompletesInRowZero) {
    EXPECT_EQ(Run({}), IDOK);
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Returning to starting mode.", "Done"}));
    EXPECT_EQ(rows[0].colour, kLampGreen);
    // The device was in normal mode, not in setup: no save question, nothing sent.
    EXPECT_EQ(log.calls, std::vector<std::string>{"normal"});
    EXPECT_TRUE(device.sent.empty());
}

TEST_F(BoundProcedureTasksTest, EveryTaskFollowsAStopAndThePollComesOnItsFirstTick) {
    ProcedureRequest request;
    request.setTag = true;
    request.tag = "fv-101";
    request.findStops = true;
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_TRUE(SentInOrder({"253", "251", "18", "17", "253", "251", "180", "251"}))
        << ::testing::PrintToString(device.sent);
    EXPECT_EQ(device.texts["Tag"], "FV-101  ");
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Finished", "Finished", "Done"}));
    // Setup for Find Stops, then back to normal through the save question.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"setup", "save", "normal"}));
}

TEST_F(BoundProcedureTasksTest, ADeviceThatNeverStopsHaltsTheRunFailed) {
    device.stuck = true;
    ProcedureRequest request;
    request.findStops = true;
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Failed to stop processor", ""}));
    EXPECT_EQ(log.messages, std::vector<std::string>{"Can not stop the process"});
    EXPECT_EQ(Count("251"), 11);
    EXPECT_EQ(Count("180"), 0);
}

TEST_F(BoundProcedureTasksTest, SixLostPollsCancelEverything) {
    ProcedureRequest request = FindStopsOverALostWatch();
    request.autoTune = true;
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Canceled",
                                                     "Lost Communications - all canceled"}));
}

// Five lost polls are survived (the sixth ends the run): a measurement whose task starts after
// them, on a line that is back, is checked and runs, not refused as never started.
TEST_F(BoundProcedureTasksTest, AMeasurementStartsAfterFiveLostPolls) {
    ProcedureRequest request = FindStopsOverALostWatch();
    request.standardSignature = true;
    bool cancelled = false;
    afterTick = [&](SetupRunner& runner) {
        if (!cancelled && runner.LostPolls() == kMaxLostPolls) {
            cancelled = true;
            device.lostFrom = -1;
            device.busyAfterStart = 2;
            runner.CancelCurrentTask();
        }
    };
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Finished", "Failed"}));
    EXPECT_TRUE(log.messages.empty()) << ::testing::PrintToString(log.messages);
}

struct LostStopCase {
    const char* name;
    ProcedureOptions::Abort abort;
    bool cancelAll;
    int lostPolls;  // the watch's lost polls in a row before the cancel
    long stops;     // the 253s the cancel sends
    bool lineLost;  // the run ends over the lost line
};

// A stop of a cancelled task that goes unanswered is one more lost exchange after the watch's
// lost polls: once it makes the sixth in a row the line is lost (the runner's rule), the stop is
// not tried again, and the run ends there as over the watch's lost line: no return to the
// starting mode (its save question and mode commands) goes out over the dead line to a device
// that may still run find stops. Before, the stop is tried ten times and the run goes back to
// its starting mode as after any stop given up. Either way the box tells to wait, the row is
// "Canceled" and the pages are told the stop was given up. The same for both ways of stopping,
// and for Cancel Current Task and Cancel All.
const LostStopCase kLostStopCases[]{
    {"AfterFourLostPolls", ProcedureOptions::Abort::IdleCheck, false, kMaxLostPolls - 1, 10, false},
    {"AfterFiveLostPolls", ProcedureOptions::Abort::IdleCheck, false, kMaxLostPolls, 1, true},
    {"CancelAllAfterFiveLostPolls", ProcedureOptions::Abort::IdleCheck, true, kMaxLostPolls, 1,
     true},
    {"RepeatedStopAfterFourLostPolls", ProcedureOptions::Abort::RepeatStop, false,
     kMaxLostPolls - 1, 10, false},
    {"RepeatedStopAfterFiveLostPolls", ProcedureOptions::Abort::RepeatStop, false, kMaxLostPolls, 1,
     true},
    {"RepeatedStopCancelAllAfterFiveLostPolls", ProcedureOptions::Abort::RepeatStop, true,
     kMaxLostPolls, 1, true},
};

class LostStopTest : public BoundProcedureTasksTest,
                     public ::testing::WithParamInterface<LostStopCase> {};

TEST_P(LostStopTest, AnUnansweredStopFollowsTheRunnersRuleForALostLine) {
    const LostStopCase& c = GetParam();
    SCOPED_TRACE(c.name);
    const ProcedureRequest request = FindStopsOverALostWatch();
    long stops = -1;
    std::size_t callsAtCancel = 0;
    afterTick = [&](SetupRunner& runner) {
        if (stops < 0 && runner.LostPolls() == c.lostPolls) {
            device.stopsLost = true;
            const long before = Count("253");
            callsAtCancel = log.calls.size();
            c.cancelAll ? runner.CancelAll() : runner.CancelCurrentTask();
            stops = Count("253") - before;
        }
    };
    ProcedureOptions options;
    options.abort = c.abort;
    EXPECT_EQ(Run(request, options), IDCANCEL);
    EXPECT_EQ(stops, c.stops);
    const std::string result = c.lineLost ? kLostCommunications : "Failed";
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Canceled", result}));
    EXPECT_EQ(log.messages, std::vector<std::string>{std::string(kv::rc::ProgramText("sWAIT1"))});
    const std::vector<std::string> afterCancel(
        log.calls.begin() + static_cast<long>(std::min(callsAtCancel, log.calls.size())),
        log.calls.end());
    const std::vector<std::string> modeReturn =
        c.lineLost ? std::vector<std::string>() : std::vector<std::string>({"save", "normal"});
    EXPECT_EQ(afterCancel, modeReturn) << "the return to the starting mode";
    EXPECT_EQ(runEnd, TaskEnd::NotStopped);
}

INSTANTIATE_TEST_SUITE_P(Cases, LostStopTest, ::testing::ValuesIn(kLostStopCases),
                         [](const ::testing::TestParamInfo<LostStopCase>& info) {
                             return std::string(info.param.name);
                         });

struct FindStopsCase {
    const char* name;
    int faults;
    double openStop;
    bool moreInfo;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<std::string> calls;
};

class FindStopsTest : public BoundProcedureTasksTest,
                      public ::testing::WithParamInterface<FindStopsCase> {};

TEST_P(FindStopsTest, EndsByTheFaultBitAndTheOpenStop) {
    const FindStopsCase& c = GetParam();
    SCOPED_TRACE(c.name);
    device.values["FaultCode2"] = c.faults;
    device.values["OpenStopPercentage"] = c.openStop;
    moreInfo = c.moreInfo;
    ProcedureRequest request;
    request.findStops = true;
    request.autoTune = true;
    request.supplyPressure = 45.0;
    device.values["Beta"] = 0;
    Run(request);
    EXPECT_EQ(Statuses(3), c.statuses);
    EXPECT_EQ(log.messages, c.messages);
    for (const std::string& call : c.calls) {
        EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), call), log.calls.end()) << call;
    }
}

const char kNot100[] =
    "The current setting of Open Stop Adjustment is not 100%. \r\nYou may need to modify its "
    "setting.";

INSTANTIATE_TEST_SUITE_P(
    Cases, FindStopsTest,
    ::testing::Values(
        FindStopsCase{"open stop 100", 0, 100.0, false, {"Finished", "Finished", "Done"}, {}, {}},
        FindStopsCase{
            "open stop 80", 0, 80.0, false, {"Finished", "Finished", "Done"}, {kNot100}, {}},
        FindStopsCase{"fault, OK",
                      0x02,
                      100.0,
                      false,
                      {"Failed", "Canceled", "Failed"},
                      {},
                      {"error Find Stops Failed"}},
        FindStopsCase{"fault, More Info",
                      0x02,
                      100.0,
                      true,
                      {"Failed", "Canceled", "Failed"},
                      {},
                      {"error Find Stops Failed", "help 59"}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

struct TuneCase {
    int code;
    bool fails;
    std::string reason;  // after sCL2_15 (the library is not loaded: the blank)
};

class AutoTuneTest : public BoundProcedureTasksTest,
                     public ::testing::WithParamInterface<TuneCase> {};

TEST_P(AutoTuneTest, TheResultCodeDecidesAndThePidSetIsAlwaysWritten) {
    const TuneCase& c = GetParam();
    SCOPED_TRACE(c.code);
    device.tuneCode = c.code;
    device.values["Beta"] = 3;
    device.values["Damping"] = 120;
    ProcedureRequest request;
    request.autoTune = true;
    request.supplyPressure = 40.0;
    EXPECT_EQ(Run(request), c.fails ? IDCANCEL : IDOK);
    EXPECT_EQ(device.values["SupplyPres"], 40.0);
    EXPECT_TRUE(SentInOrder({"155", "189", "216", "173"})) << ::testing::PrintToString(device.sent);
    EXPECT_EQ(tunePhase, kTuneDone);
    if (c.fails) {
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Failed"});
        EXPECT_EQ(log.messages, std::vector<std::string>{c.reason});
        // Beta and Damping as before the tuning went back to the device.
        EXPECT_EQ(device.values["Beta"], 3);
        EXPECT_EQ(device.values["Damping"], 120);
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "pid"), 0);
    } else {
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Finished"});
        EXPECT_TRUE(log.messages.empty());
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "collect 40>45"), 1);
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "graph"), 1);
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "pid"), 1);
    }
}

struct TuneEndCase {
    const char* name;
    int pidRead;     // 216's status
    int pidWritten;  // 173's status
    int code;        // the tuning's result in "Beta"
    int writes;      // 173s sent
    int beta;        // "Beta" afterwards: the tuned one, or the one from before put back (3)
    const char* reason;
};

// 216 unanswered: the variables hold the values from before the tuning, and writing them would
// undo it; no 173 goes out, whatever the status. 173 not taken: the device may still hold the
// result code in a tuning parameter, so even a good tuning fails. Either way the row fails with
// its reason and nothing follows that a success shows.
TEST_F(BoundProcedureTasksTest, AnEndOfTuningNotReadOrNotWrittenBackFails) {
    const TuneEndCase cases[] = {
        {"216 timed out", -3, 1, 2, 0, 3, kTunedValuesNotRead},
        {"216 server busy", -2, 1, 2, 0, 3, kTunedValuesNotRead},
        {"216 refused", 0, 1, 2, 0, 3, kTunedValuesNotRead},
        {"173 timed out", 1, -3, 2, 1, 2, kTunedValuesNotWritten},
        {"173 server busy", 1, -2, 2, 1, 2, kTunedValuesNotWritten},
        {"173 refused", 1, 0, 2, 1, 2, kTunedValuesNotWritten},
        {"173 lost after a failed tuning", 1, -3, 45, 1, 3, kTunedValuesNotWritten},
    };
    for (const TuneEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        device.sent.clear();
        log = {};
        device.pidRead = c.pidRead;
        device.pidWritten = c.pidWritten;
        device.tuneCode = c.code;
        device.values["Beta"] = 3;
        ProcedureRequest request;
        request.autoTune = true;
        EXPECT_EQ(Run(request), IDCANCEL);
        EXPECT_TRUE(SentInOrder({"155", "189", "216"})) << ::testing::PrintToString(device.sent);
        EXPECT_EQ(std::count(device.sent.begin(), device.sent.end(), "173"), c.writes);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Failed"});
        EXPECT_EQ(log.messages, std::vector<std::string>{TuneFailedText(c.reason)});
        EXPECT_EQ(device.values["Beta"], c.beta);
        EXPECT_EQ(tunePhase, kTuneDone);
        EXPECT_EQ(runEnd, TaskEnd::EndLost) << "the pages write nothing over what the device holds";
        const auto afterSuccess = [](const std::string& call) {
            return call == "pid" || call == "graph" || call.starts_with("collect");
        };
        EXPECT_TRUE(std::ranges::none_of(log.calls, afterSuccess))
            << ::testing::PrintToString(log.calls);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, AutoTuneTest,
                         ::testing::Values(TuneCase{-5, false, ""}, TuneCase{9, false, ""},
                                           TuneCase{10, true, " "}, TuneCase{45, true, " "},
                                           TuneCase{46, true, " "}, TuneCase{55, true, " "},
                                           TuneCase{66, true, " "}, TuneCase{77, true, " "}));

TEST_F(BoundProcedureTasksTest, OfflineTheTuningShowsThePidValuesAtOnce) {
    ProcedureRequest request;
    request.autoTune = true;
    BoundProcedureTasks tasks(
        device,
        [this] {
            ProcedureHooks h = Hooks();
            h.offline = [] { return true; };
            return h;
        }(),
        request);
    SetupRunner runner(tasks, timer, {"Setup", "Done", "Failed", "Heading"});
    runner.AddTask("AutoTune", kProcAutoTune);
    ASSERT_TRUE(runner.Start());
    test::TickRun(runner, timer, test::AdvanceOf(clock), 100);
    EXPECT_EQ(runner.Result(), IDOK);
    // No check step to read and no graph: the buffer is cleared before the tuning as online.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"setup", "reset", "pid", "save", "normal"}));
}

TEST_F(BoundProcedureTasksTest, TuningWithoutCheckDataFails) {
    stepData = false;
    ProcedureRequest request;
    request.autoTune = true;
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(Statuses(1), std::vector<std::string>{"Failed"});
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "graph"), 0);
}

struct StepCase {
    const char* name;
    double start, end, size;
    bool roundTrip;
    std::vector<std::pair<double, double>> steps;  // StartPos, EndPos of each 190
};

class StepTest : public BoundProcedureTasksTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, LegsRunTowardsTheEndFirst) {
    const StepCase& c = GetParam();
    SCOPED_TRACE(c.name);
    ProcedureRequest request;
    request.stepTest = true;
    request.startValue = c.start;
    request.endValue = c.end;
    request.stepOrPoints = c.size;
    request.roundTrip = c.roundTrip;
    std::vector<std::pair<double, double>> steps;
    std::size_t seen = 0;
    afterTick = [&](SetupRunner&) {
        for (; seen < device.sent.size(); ++seen) {
            if (device.sent[seen] == "190") {
                steps.emplace_back(device.values["StartPos"], device.values["EndPos"]);
            }
        }
    };
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(Statuses(1), std::vector<std::string>{"Finished"});
}

INSTANTIATE_TEST_SUITE_P(
    Legs, StepTest,
    ::testing::Values(
        StepCase{"start equals end", 40, 40, 5, false, {}},
        StepCase{"start equals end round trip", 40, 40, 5, true, {{40, 40}}},
        StepCase{"over the range", 40, 50, 30, true, {{40, 50}, {50, 40}}},
        StepCase{"two steps each way", 40, 50, 5, true, {{40, 45}, {45, 50}, {50, 45}, {45, 40}}},
        StepCase{"sign turned round", 60, 50, 5, false, {{60, 55}, {55, 50}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

ProcedureRequest RampRequest(double start, double end, double points) {
    ProcedureRequest request;
    request.rampTest = true;
    request.startValue = start;
    request.endValue = end;
    request.stepOrPoints = points;
    return request;
}

TEST_F(BoundProcedureTasksTest, RampSamplesItsPointsUpAndDownWithinTheSignalLimits) {
    const ProcedureRequest request = RampRequest(20.0, 4.0, 4);
    std::vector<double> setpoints;
    std::size_t seen = 0;
    afterTick = [&](SetupRunner&) {
        for (; seen < device.sent.size(); ++seen) {
            if (device.sent[seen] == "155") {
                setpoints.push_back(device.values["Setpoint"]);
            }
        }
    };
    EXPECT_EQ(Run(request), IDOK);
    const DiagCurveSet& c = Diagnostics().diagCurves;
    const std::vector<float> up{4.0F, 9.333F, 14.667F, 20.0F};
    ASSERT_EQ(c.A1.size(), 4U);
    ASSERT_EQ(c.A3.size(), 4U);
    // A point is taken at the first signal of the 0.05 mA steps that reaches it.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.A1[i], up[i], 0.05);
        EXPECT_NEAR(c.A3[i], up[3 - i], 0.05);
    }
    ASSERT_FALSE(setpoints.empty());
    EXPECT_NEAR(setpoints.front(), 3.9, 1e-4);
    for (const double s : setpoints) {
        EXPECT_GE(s, 3.8 - 1e-6);
        EXPECT_LE(s, 20.2 + 1e-6);
    }
    EXPECT_EQ(Statuses(1), std::vector<std::string>{"Finished"});
}

// The line goes half way up the ramp: the ramp sends its set point again until the runner's
// count of lost polls is passed, then its row fails with the curves empty (the points read
// before are no ramp), and the run goes on to its way back to the starting mode.
TEST_F(BoundProcedureTasksTest, ARampOverALostLineFailsWithItsCurvesEmptyAndTheRunGoesBack) {
    constexpr int kGoneAt = 200;
    device.goneAtSetpoint = kGoneAt;
    EXPECT_EQ(Run(RampRequest(4.0, 20.0, 4)), IDCANCEL);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Failed", "Failed"}));
    EXPECT_EQ(rows[0].colour, kLampRed);
    EXPECT_EQ(Diagnostics().diagCurves, DiagCurveSet{});
    EXPECT_EQ(Count("155"), kGoneAt + kMaxLostPolls + 1);
    EXPECT_EQ(log.calls, std::vector<std::string>{"normal"}) << "back to the starting mode";
    ASSERT_GE(log.texts.size(), 3U);
    EXPECT_EQ(log.texts[log.texts.size() - 3], "Failed");
    EXPECT_EQ(log.texts[log.texts.size() - 2], kReturningToStart);
}

struct ExtendedCase {
    int firmware;
    int collectStep1;
    std::vector<std::string> calls;  // the collection's calls in order
};

class ExtendedTest : public BoundProcedureTasksTest,
                     public ::testing::WithParamInterface<ExtendedCase> {};

TEST_P(ExtendedTest, SegmentsReadByFirmware) {
    const ExtendedCase& c = GetParam();
    SCOPED_TRACE(c.firmware);
    firmware = c.firmware;
    collectStep1 = c.collectStep1;
    ProcedureRequest request;
    request.extendedSignature = true;
    request.startValue = 20;
    request.endValue = 80;
    request.stepOrPoints = 2;
    EXPECT_EQ(Run(request), IDOK);
    std::vector<std::string> collection;
    for (const std::string& call : log.calls) {
        if (call != "setup" && call != "save" && call != "normal") {
            collection.push_back(call);
        }
    }
    EXPECT_EQ(collection, c.calls);
    EXPECT_EQ(Count("190"), 3);
    EXPECT_EQ(device.values["Param3"], c.firmware >= 30105 ? 1.0 : 0.0);
    EXPECT_EQ(Statuses(1), std::vector<std::string>{"Finished"});
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, ExtendedTest,
    ::testing::Values(ExtendedCase{30104, 1, {"samples", "store 1", "samples", "store 2"}},
                      ExtendedCase{30105, 0, {"reset", "buffer", "store 1", "buffer", "store 2"}},
                      ExtendedCase{30106,
                                   1,
                                   {"reset", "buffer", "reset", "buffer", "store 1", "reset",
                                    "buffer", "store 2"}}));

TEST_F(BoundProcedureTasksTest, ExtendedSignatureFaultFailsTheRow) {
    ProcedureRequest request;
    request.extendedSignature = true;
    request.startValue = 20;
    request.endValue = 80;
    request.stepOrPoints = 2;
    afterTick = [this](SetupRunner&) {
        if (Count("190") == 2) {
            device.values["FaultCode2"] = 0x10;
        }
    };
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Failed", "Failed"}));
}

TEST_F(BoundProcedureTasksTest, CancelCurrentTaskLeavesTheQuickTasksAlone) {
    BoundProcedureTasks tasks(device, Hooks(), {});
    for (const int code : {kProcTagAndDescriptor, kProcAirAction, 3, kProcReportAndBackup}) {
        EXPECT_TRUE(tasks.FinishesAtStart(code)) << code;
    }
    for (const int code : {kProcFindStops, kProcAutoTune, kProcStepTest, kProcRampTest}) {
        EXPECT_FALSE(tasks.FinishesAtStart(code)) << code;
    }
}

TEST_F(BoundProcedureTasksTest, CancelCurrentTaskStopsTheDeviceAndTheRunGoesOn) {
    device.busyAfterStart = 1000;
    ProcedureRequest request;
    request.findStops = true;
    request.reportAndBackup = true;
    bool cancelled = false;
    afterTick = [&](SetupRunner& runner) {
        if (!cancelled && Count("180") == 1) {
            cancelled = true;
            runner.CancelCurrentTask();
        }
    };
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Finished", "Failed"}));
}

// Cancel Current Task and Cancel All while a recording is read from the device's memory a part
// a tick: only the host works then, so the read ends without a stop (no 253, which a noisy line
// would turn into the box that tells to wait), the row is "Canceled" and nothing more is read.
TEST_F(BoundProcedureTasksTest, CancellingAMemoryReadSendsNoStop) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "Cancel All" : "Cancel Current");
        device = {};
        device.values["Mode"] = 3;
        log = {};
        int reads = 0;
        adjustHooks = [&](ProcedureHooks& hooks) {
            hooks.collection.readMemorySegment = [&](int, bool) {
                ++reads;
                return SegmentRead::Pending;
            };
        };
        int readsAtCancel = -1;
        long stopsAtCancel = -1;
        afterTick = [&](SetupRunner& runner) {
            if (readsAtCancel < 0 && reads == 2) {
                readsAtCancel = reads;
                stopsAtCancel = Count("253");
                all ? runner.CancelAll() : runner.CancelCurrentTask();
            }
        };
        ProcedureOptions options;
        options.recording = ProcedureOptions::Recording::DeviceMemory;
        ProcedureRequest request;
        request.extendedSignature = true;
        request.startValue = 20;
        request.endValue = 80;
        request.stepOrPoints = 2;
        EXPECT_EQ(Run(request, options), IDCANCEL);
        ASSERT_EQ(readsAtCancel, 2) << "cancelled while the read went on";
        EXPECT_EQ(reads, readsAtCancel);
        EXPECT_EQ(Count("253"), stopsAtCancel);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Canceled"});
        EXPECT_TRUE(log.messages.empty()) << ::testing::PrintToString(log.messages);
    }
    adjustHooks = {};
}

// When the cancel comes: while the device tunes, from inside the runner window's pump just before
// or just after the set-point tuning's 189, or while the valve settles before 189.
enum class CancelAt { Tuning, PumpBefore189, PumpAfter189, Settling };

// How the device takes the stop (253) of the cancel.
enum class StopReply {
    Stops,         // answered, and idle after it
    Refused,       // answered with an error code; the device tunes on
    Busy,          // busy (code 32) as the server ends it, with status 0; the device tunes on
    KeepsRunning,  // answered, but 251 still finds the device busy
};

void SetStopReply(ProcedureDevice& device, StopReply reply) {
    constexpr int kRefusedWord = 0x1000;  // response code 16, access restricted
    constexpr int kBusyWord = 0x2000;     // response code 32
    device.stopEnds = reply == StopReply::Stops;
    device.stopStatus = reply == StopReply::Busy ? 0 : 1;
    device.stopWord = reply == StopReply::Refused ? kRefusedWord
                      : reply == StopReply::Busy  ? kBusyWord
                                                  : 0;
}

struct StoppedTuneCase {
    const char* name;
    ProcedureOptions::TuneStart start;  // HeldInSetup and Direct stop by RepeatStop
    bool cancelAll;
    CancelAt at;
    StopReply stop;
    int pidWritten;  // 173's status
    bool written;    // a 173 went out
    bool failed;     // the row "Failed" with kTunedValuesNotWritten; else "Canceled"
};

// A tuning stopped after the device took its 189 may leave its result code in the device's
// damping or beta: once the device has stopped and reports idle, the damping and beta from
// before the tuning go back with the rest of the PID set (173), and a write the device does not
// take fails the row with its reason. Nothing is written to a device that did not stop, nor for a
// tuning that had not started. The repeated stop sends a 253 answered busy again until its tries
// run out; after a pair, answered or refused, the put-back waits for a 251 that finds the device
// idle, and without one the box tells to wait. A cancel handled in the window's pump before the
// 189 sends none; one just after it puts the values back as any other.
TEST_F(BoundProcedureTasksTest, AStoppedTuningPutsTheValuesFromBeforeItBack) {
    using Start = ProcedureOptions::TuneStart;
    const StoppedTuneCase cases[] = {
        {"cancel current", Start::Setpoint, false, CancelAt::Tuning, StopReply::Stops, 1, true,
         false},
        {"cancel all", Start::Setpoint, true, CancelAt::Tuning, StopReply::Stops, 1, true, false},
        {"held in setup", Start::HeldInSetup, false, CancelAt::Tuning, StopReply::Stops, 1, true,
         false},
        {"direct", Start::Direct, false, CancelAt::Tuning, StopReply::Stops, 1, true, false},
        {"173 lost", Start::Setpoint, false, CancelAt::Tuning, StopReply::Stops, -3, true, true},
        {"173 refused", Start::HeldInSetup, false, CancelAt::Tuning, StopReply::Stops, 0, true,
         true},
        {"device not stopped", Start::Setpoint, false, CancelAt::Tuning, StopReply::KeepsRunning, 1,
         false, false},
        {"repeated stop refused", Start::HeldInSetup, false, CancelAt::Tuning, StopReply::Refused,
         1, false, false},
        {"repeated stop answered busy", Start::Direct, false, CancelAt::Tuning, StopReply::Busy, 1,
         false, false},
        {"busy on 251 after the repeated stop", Start::HeldInSetup, true, CancelAt::Tuning,
         StopReply::KeepsRunning, 1, false, false},
        {"before the tuning", Start::HeldInSetup, false, CancelAt::Settling, StopReply::Stops, 1,
         false, false},
        {"stop refused before the tuning", Start::HeldInSetup, false, CancelAt::Settling,
         StopReply::Refused, 1, false, false},
        {"in the pump after 189", Start::Setpoint, false, CancelAt::PumpAfter189, StopReply::Stops,
         1, true, false},
        {"in the pump before 189", Start::Setpoint, false, CancelAt::PumpBefore189,
         StopReply::Stops, 1, false, false},
    };
    for (const StoppedTuneCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshTuningDevice(1000);
        // Off the middle the held valve never settles: the tuning waits for it.
        device.values["Pos"] = c.at == CancelAt::Settling ? 80.0 : 50.0;
        device.pidWritten = c.pidWritten;
        bool cancelled = false;
        const auto cancel = [&](SetupRunner& runner) {
            cancelled = true;
            // What a read would bring of a tuning that holds its result code meanwhile.
            device.values["Beta"] = 99;
            device.values["Damping"] = 99;
            SetStopReply(device, c.stop);
            if (c.cancelAll) {
                runner.CancelAll();
            } else {
                runner.CancelCurrentTask();
            }
        };
        afterTick = [&](SetupRunner& runner) {
            const bool inTick = c.at == CancelAt::Tuning || c.at == CancelAt::Settling;
            if (inTick && !cancelled && Count(c.at == CancelAt::Settling ? "135" : "189") == 1) {
                cancel(runner);
            }
        };
        adjustHooks = [&](ProcedureHooks& hooks) {
            hooks.bringToFront = [&](bool pump) {
                const long due = c.at == CancelAt::PumpAfter189    ? 1
                                 : c.at == CancelAt::PumpBefore189 ? 0
                                                                   : -1;
                if (pump && !cancelled && Count("189") == due) {
                    cancel(*inRun);
                }
            };
        };
        ProcedureOptions options;
        options.tuneStart = c.start;
        const bool repeated = c.start != Start::Setpoint;
        options.abort =
            repeated ? ProcedureOptions::Abort::RepeatStop : ProcedureOptions::Abort::IdleCheck;
        ProcedureRequest request;
        request.autoTune = true;
        EXPECT_EQ(Run(request, options), IDCANCEL);
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{c.failed ? "Failed" : "Canceled"});
        const bool tuned = c.at == CancelAt::Tuning || c.at == CancelAt::PumpAfter189;
        std::vector<std::string> told;
        if (c.failed) {
            told.push_back(TuneFailedText(kTunedValuesNotWritten));
        } else if (tuned && c.stop != StopReply::Stops) {
            told.emplace_back(kv::rc::ProgramText("sWAIT1"));
        }
        EXPECT_EQ(log.messages, told);
        EXPECT_EQ(Count("189"), tuned ? 1 : 0);
        EXPECT_EQ(Count("173"), c.written ? 1 : 0);
        EXPECT_EQ(Count("216"), 0) << "the stopped tuning's values are not read";
        if (c.written) {
            // The put-back follows a 251 that found the device idle.
            const std::vector<std::string> order =
                repeated ? std::vector<std::string>{"189", "253", "253", "251", "173"}
                         : std::vector<std::string>{"189", "253", "251", "173"};
            EXPECT_TRUE(SentInOrder(order)) << ::testing::PrintToString(device.sent);
            EXPECT_EQ(device.tuningWrites.back(), (std::pair<double, double>{3, 120}));
        }
        EXPECT_EQ(tunePhase == kTuneRunning,
                  c.at == CancelAt::Tuning && c.stop != StopReply::Stops);
        // What the pages are told: a put-back the device did not take leaves nothing for them to
        // write over; a stop given up leaves a tuning that may still run.
        const TaskEnd end = c.failed                              ? TaskEnd::EndLost
                            : tuned && c.stop != StopReply::Stops ? TaskEnd::NotStopped
                                                                  : TaskEnd::Cancelled;
        EXPECT_EQ(runEnd, end);
    }
    adjustHooks = {};
}

// A 189 whose answer went astray (lost, or answered busy by a device that had taken the try
// before) while the device is then seen tuning: a cancel puts the values from before the tuning
// back as for a 189 that was answered.
TEST_F(BoundProcedureTasksTest, ATuningSeenRunningAfterAStartWithoutAnswerIsPutBack) {
    for (const int started : {-3, kSendBusy}) {
        SCOPED_TRACE(started);
        FreshTuningDevice(1000);
        device.tuneStarted = started;
        bool cancelled = false;
        afterTick = [&](SetupRunner& runner) {
            if (!cancelled && Count("189") == 1) {
                cancelled = true;
                device.values["Beta"] = 99;
                device.values["Damping"] = 99;
                runner.CancelCurrentTask();
            }
        };
        ProcedureOptions options;
        options.tuneStart = ProcedureOptions::TuneStart::Setpoint;
        options.abort = ProcedureOptions::Abort::IdleCheck;
        ProcedureRequest request;
        request.autoTune = true;
        EXPECT_EQ(Run(request, options), IDCANCEL);
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Canceled"});
        EXPECT_TRUE(SentInOrder({"189", "253", "251", "173"}))
            << ::testing::PrintToString(device.sent);
        ASSERT_FALSE(device.tuningWrites.empty());
        EXPECT_EQ(device.tuningWrites.back(), (std::pair<double, double>{3, 120}));
        EXPECT_EQ(runEnd, TaskEnd::Cancelled);
    }
}

struct TuneStartPath {
    const char* name;
    ProcedureOptions::TuneStart start;
    int started;  // 189's outcome
};

// The three ways the positioners start a tuning, each with a 189 lost and one answered busy by a
// device that took the try before; the set-point tuning also checks an answered start.
std::vector<TuneStartPath> TuneStartPaths() {
    using Start = ProcedureOptions::TuneStart;
    return {
        {"set point, lost", Start::Setpoint, -3},
        {"set point, busy", Start::Setpoint, kSendBusy},
        {"set point, answered", Start::Setpoint, kSendAnswered},
        {"held in setup, lost", Start::HeldInSetup, -3},
        {"held in setup, busy", Start::HeldInSetup, kSendBusy},
        {"direct, lost", Start::Direct, -3},
        {"direct, busy", Start::Direct, kSendBusy},
    };
}

ProcedureOptions TuneStartOptions(ProcedureOptions::TuneStart start) {
    ProcedureOptions options;
    options.tuneStart = start;
    options.abort = start == ProcedureOptions::TuneStart::Setpoint
                        ? ProcedureOptions::Abort::IdleCheck
                        : ProcedureOptions::Abort::RepeatStop;
    return options;
}

// A device that shows the tuning it took busy only on the third check after the 189 took it all
// the same: the tuning is this run's, and it is judged as after an answered start: it runs to its
// end, its result code is read (216) and the PID set written back (173) only then; nothing stops
// it.
TEST_F(BoundProcedureTasksTest, ATuningShownBusyOnlyOnALaterCheckIsJudged) {
    for (const TuneStartPath& c : TuneStartPaths()) {
        SCOPED_TRACE(c.name);
        FreshTuningDevice(3);
        device.tuneStarted = c.started;
        device.idleFirst = 2;
        ProcedureRequest request;
        request.autoTune = true;
        EXPECT_EQ(Run(request, TuneStartOptions(c.start)), IDOK);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Finished"});
        EXPECT_TRUE(SentInOrder({"189", "251", "251", "251", "216", "173"}))
            << ::testing::PrintToString(device.sent);
        const auto start = std::find(device.sent.begin(), device.sent.end(), "189");
        EXPECT_EQ(std::count(start, device.sent.end(), "253"), 0)
            << ::testing::PrintToString(device.sent);
        EXPECT_EQ(std::count(start, device.sent.end(), "173"), 1);
        EXPECT_EQ(tunePhase, kTuneDone);
        EXPECT_EQ(runEnd, TaskEnd::Finished);
    }
}

// A device idle at every one of the start's checks did not take it: the row fails (the set-point
// tuning tells that the measurement could not start and cancels the rest), nothing is stopped,
// put back or read, and the tuning is no longer marked running. A check whose reply is spoilt (a
// garbled frame the server gave up on) is no sign of a tuning running.
TEST_F(BoundProcedureTasksTest, ATuningStartIdleAtEveryCheckIsNotTaken) {
    for (const TuneStartPath& c : TuneStartPaths()) {
        for (const int spoilt : {0, 2}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(spoilt);
            FreshTuningDevice(0);
            device.tuneStarted = c.started;
            device.idleFirst = 1000;
            device.spoiltFirst = spoilt;
            ProcedureRequest request;
            request.autoTune = true;
            request.reportAndBackup = true;
            EXPECT_EQ(Run(request, TuneStartOptions(c.start)), IDCANCEL);
            const bool setpoint = c.start == ProcedureOptions::TuneStart::Setpoint;
            const auto start = std::find(device.sent.begin(), device.sent.end(), "189");
            const auto stop = std::find(start, device.sent.end(), "253");
            EXPECT_GE(std::count(start, stop, "251"), kMeasurementChecks)
                << "idle at every check: " << ::testing::PrintToString(device.sent);
            EXPECT_EQ(std::count(start, device.sent.end(), "173"), 0);
            EXPECT_EQ(std::count(start, device.sent.end(), "216"), 0);
            EXPECT_NE(tunePhase, kTuneRunning);
            if (setpoint) {
                // Its Cancel All stops the idle device as a cancel would: nothing to put back.
                EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Canceled", "Canceled"}));
                EXPECT_EQ(log.messages, std::vector<std::string>{kMeasurementNotStarted});
            } else {
                EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Failed", "Finished"}));
                EXPECT_TRUE(log.messages.empty()) << ::testing::PrintToString(log.messages);
                EXPECT_EQ(runEnd, TaskEnd::Failed);
            }
        }
    }
}

// The line lost with the tuning's start: the device may tune on, so the stop is given up (the
// box tells to wait), the row fails and the rows after it are cancelled; the run ends
// NotStopped and nothing more than the polls goes out after the 189.
TEST_F(BoundProcedureTasksTest, ALineLostAtTheTuningStartCancelsTheRest) {
    for (const TuneStartPath& c : TuneStartPaths()) {
        SCOPED_TRACE(c.name);
        FreshTuningDevice(1000);
        device.goneAtTuneStart = true;
        ProcedureRequest request;
        request.autoTune = true;
        request.reportAndBackup = true;
        EXPECT_EQ(Run(request, TuneStartOptions(c.start)), IDCANCEL);
        EXPECT_EQ(Statuses(3),
                  (std::vector<std::string>{"Failed", "Canceled", kLostCommunications}));
        EXPECT_EQ(log.messages,
                  std::vector<std::string>{std::string(kv::rc::ProgramText("sWAIT1"))});
        // The device started in Normal mode: no save question and no mode command goes over the
        // dead line to a device that may still tune.
        for (const char* call : {"save", "normal", "manual"}) {
            EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), call), 0)
                << call << ": " << ::testing::PrintToString(log.calls);
        }
        const auto start = std::find(device.sent.begin(), device.sent.end(), "189");
        ASSERT_NE(start, device.sent.end());
        EXPECT_TRUE(std::all_of(start + 1, device.sent.end(), [](const std::string& sent) {
            return sent == "251";
        })) << ::testing::PrintToString(device.sent);
        EXPECT_EQ(runEnd, TaskEnd::NotStopped);
    }
}

// A Cancel handled while the start's checks pump (the check of a program whose probe pumps the
// window's messages): the tuning was marked running before the first check, so the stop puts the
// damping and beta from before it back, once; the row ends "Canceled" by the stop alone, no box
// is told, and the start's checks end there.
TEST_F(BoundProcedureTasksTest, ACancelHandledInTheStartsPollPutsBackOnce) {
    for (const TuneStartPath& c : TuneStartPaths()) {
        SCOPED_TRACE(c.name);
        FreshTuningDevice(1000);
        device.tuneStarted = c.started;
        device.idleFirst = 1;  // the first check would find the device idle
        bool cancelled = false;
        adjustHooks = [&](ProcedureHooks& hooks) {
            hooks.checkStart = [&] {
                if (!cancelled && Count("189") == 1) {
                    cancelled = true;
                    device.values["Beta"] = 99;
                    device.values["Damping"] = 99;
                    inRun->CancelCurrentTask();
                }
                return device.SendQuiet(251, -1) == kSendAnswered && device.Get("BusyFlag") == 0
                           ? SetupTaskSet::Poll::Idle
                           : SetupTaskSet::Poll::Busy;
            };
        };
        ProcedureRequest request;
        request.autoTune = true;
        EXPECT_EQ(Run(request, TuneStartOptions(c.start)), IDCANCEL);
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Canceled"});
        EXPECT_EQ(device.tuningWrites, (std::vector<std::pair<double, double>>{{3, 120}}));
        EXPECT_EQ(Count("216"), 0);
        EXPECT_TRUE(log.messages.empty()) << ::testing::PrintToString(log.messages);
        EXPECT_EQ(runEnd, TaskEnd::Cancelled);
    }
    adjustHooks = {};
}

// A Cancel handled while 189 goes out (the device may take its first try): the tuning was marked
// running before it went, so the stop puts the damping and beta from before it back, once, and
// the start checks nothing more.
TEST_F(BoundProcedureTasksTest, ACancelHandledWhileTheStartGoesOutPutsBackOnce) {
    for (const TuneStartPath& c : TuneStartPaths()) {
        SCOPED_TRACE(c.name);
        FreshTuningDevice(1000);
        device.tuneStarted = c.started;
        device.whileStarting = [&] {
            device.whileStarting = {};
            device.values["Beta"] = 99;
            device.values["Damping"] = 99;
            inRun->CancelCurrentTask();
        };
        ProcedureRequest request;
        request.autoTune = true;
        EXPECT_EQ(Run(request, TuneStartOptions(c.start)), IDCANCEL);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Canceled"});
        EXPECT_EQ(device.tuningWrites, (std::vector<std::pair<double, double>>{{3, 120}}));
        EXPECT_EQ(Count("216"), 0);
        EXPECT_TRUE(log.messages.empty()) << ::testing::PrintToString(log.messages);
        EXPECT_EQ(runEnd, TaskEnd::Cancelled);
    }
}

// The stop pumps the window's messages in its pauses: a second Cancel Current Task or a Cancel
// All clicked there starts no second stop. The tuning's values go back once, its row ends
// "Canceled" and the run Cancelled; a Cancel All cancels the row after it once the stop is done.
TEST_F(BoundProcedureTasksTest, ACancelClickedWhileTheStopPumpsStopsTheTuningOnce) {
    using Start = ProcedureOptions::TuneStart;
    struct ClickCase {
        const char* name;
        Start start;  // Setpoint stops by IdleCheck, HeldInSetup by RepeatStop
        bool thenAll;
        long stops;  // the 253s of the stop
    };
    const ClickCase cases[] = {
        {"idle check, Cancel Current Task again", Start::Setpoint, false, 1},
        {"idle check, then Cancel All", Start::Setpoint, true, 1},
        {"repeated stop, Cancel Current Task again", Start::HeldInSetup, false, 2},
        {"repeated stop, then Cancel All", Start::HeldInSetup, true, 2},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshTuningDevice(1000);
        std::size_t sentAtCancel = 0;
        bool clicked = false;
        afterTick = [&](SetupRunner& runner) {
            if (sentAtCancel == 0 && Count("189") == 1) {
                sentAtCancel = device.sent.size();
                device.values["Beta"] = 99;
                device.values["Damping"] = 99;
                runner.CancelCurrentTask();
            }
        };
        device.whilePausing = [&] {
            const bool stopping = sentAtCancel != 0 && device.sent.size() > sentAtCancel;
            if (stopping && !clicked) {
                clicked = true;
                c.thenAll ? inRun->CancelAll() : inRun->CancelCurrentTask();
            }
        };
        ProcedureOptions options;
        options.tuneStart = c.start;
        options.abort = c.start == Start::Setpoint ? ProcedureOptions::Abort::IdleCheck
                                                   : ProcedureOptions::Abort::RepeatStop;
        ProcedureRequest request;
        request.autoTune = true;
        request.reportAndBackup = true;
        EXPECT_EQ(Run(request, options), IDCANCEL);
        ASSERT_TRUE(clicked);
        const auto cancelled = device.sent.begin() + static_cast<std::ptrdiff_t>(sentAtCancel);
        const auto putBack = std::find(cancelled, device.sent.end(), "173");
        EXPECT_EQ(std::count(cancelled, putBack, "253"), c.stops)
            << ::testing::PrintToString(device.sent);
        EXPECT_EQ(device.tuningWrites, (std::vector<std::pair<double, double>>{{3, 120}}));
        EXPECT_EQ(Statuses(2),
                  (std::vector<std::string>{"Canceled", c.thenAll ? "Canceled" : "Finished"}));
        EXPECT_TRUE(log.messages.empty()) << ::testing::PrintToString(log.messages);
        EXPECT_EQ(runEnd, TaskEnd::Cancelled);
    }
    device.whilePausing = {};
}

// A cancel handled while the start checks of a measurement pump (here in the pause a SoftMux line
// takes before each check) stops the task there. The checks end with it: no "The measurement
// process can not be started." box, no Cancel All over the row after it, and a tuning stopped so
// is not taken for running.
TEST_F(BoundProcedureTasksTest, ACancelWhileAMeasurementStartsIsNoStartThatFailed) {
    struct StartCase {
        const char* name;
        const char* start;         // the command that starts the device's run
        ProcedureRequest request;  // the cancelled task and one after it
    };
    ProcedureRequest tune;
    tune.autoTune = true;
    tune.reportAndBackup = true;
    ProcedureRequest signature;
    signature.standardSignature = true;
    signature.stepTest = true;
    signature.startValue = 40;
    signature.endValue = 60;
    signature.stepOrPoints = 20;
    const StartCase cases[] = {
        {"tuning", "189", tune},
        {"standard signature", "190", signature},
    };
    adjustHooks = [](ProcedureHooks& hooks) { hooks.softMux = [] { return true; }; };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The device shows its run late: every start check finds it idle.
        FreshTuningDevice(0);
        bool cancelled = false;
        device.whilePausing = [&] {
            if (!cancelled && Count(c.start) == 1) {
                cancelled = true;
                inRun->CancelCurrentTask();
                device.busyAfterStart = 2;  // the task after it starts as the device should
            }
        };
        EXPECT_EQ(Run(c.request), IDCANCEL);
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Canceled", "Finished"}));
        EXPECT_TRUE(log.messages.empty()) << ::testing::PrintToString(log.messages);
        EXPECT_NE(tunePhase, kTuneRunning);
        EXPECT_EQ(runEnd, TaskEnd::Cancelled);
    }
    device.whilePausing = {};
    adjustHooks = {};
}

// How the repeated stop of a cancelled Find Stops is taken. A 253 answered busy was not carried
// out: it goes again within the tries, and a device that answers every one busy has not stopped
// (the box tells to wait, the run ends NotStopped). A pair in which the device refused a 253
// counts only once a 251 finds the device idle.
TEST_F(BoundProcedureTasksTest, TheRepeatedStopCountsOnlyAStopTheDeviceCarriedOut) {
    constexpr long kTries = 10;
    struct StopCase {
        const char* name;
        StopReply reply;
        int busyFirst;   // 253s answered busy before `reply`
        bool idleAfter;  // the device is idle after the pair whatever it answered
        long stops;
        TaskEnd end;
    };
    const StopCase cases[] = {
        {"answered", StopReply::Stops, 0, true, 2, TaskEnd::Cancelled},
        {"busy twice, then answered", StopReply::Stops, 2, true, 4, TaskEnd::Cancelled},
        {"answered busy every time", StopReply::Busy, 0, false, kTries, TaskEnd::NotStopped},
        {"refused, the device idle", StopReply::Refused, 0, true, 2, TaskEnd::Cancelled},
        {"refused, the device busy", StopReply::Refused, 0, false, 2, TaskEnd::NotStopped},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        device = {};
        device.values["Mode"] = 3;
        device.busyAfterStart = 1000;
        log = {};
        long stopsAtCancel = -1;
        afterTick = [&](SetupRunner& runner) {
            if (stopsAtCancel < 0 && Count("180") == 1) {
                stopsAtCancel = Count("253");
                SetStopReply(device, c.reply);
                device.stopEnds = c.idleAfter;
                device.stopsBusyFirst = c.busyFirst;
                runner.CancelCurrentTask();
            }
        };
        ProcedureOptions options;
        options.abort = ProcedureOptions::Abort::RepeatStop;
        ProcedureRequest request;
        request.findStops = true;
        EXPECT_EQ(Run(request, options), IDCANCEL);
        ASSERT_GE(stopsAtCancel, 0);
        EXPECT_EQ(Count("253") - stopsAtCancel, c.stops) << ::testing::PrintToString(device.sent);
        EXPECT_EQ(Statuses(1), std::vector<std::string>{"Canceled"});
        const std::vector<std::string> told =
            c.end == TaskEnd::NotStopped
                ? std::vector<std::string>{std::string(kv::rc::ProgramText("sWAIT1"))}
                : std::vector<std::string>{};
        EXPECT_EQ(log.messages, told);
        EXPECT_EQ(runEnd, c.end);
    }
}

TEST_F(BoundProcedureTasksTest, AirActionWithDefaultsWritesTheFactoryValues) {
    ProcedureRequest request;
    request.airAction = true;
    request.defaults = true;
    request.airToOpen = 0;
    device.values["ConfigFlags1"] = 0x42;
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(device.values["ConfigFlags1"], 4);
    EXPECT_EQ(device.values["PositionTime1"], -1.0);
    EXPECT_EQ(device.values["HighSignal"], 20.0);
    EXPECT_TRUE(SentInOrder({"165", "175", "181"})) << ::testing::PrintToString(device.sent);
    EXPECT_EQ(rows[0].name, "Set Air Action and Defaults");
    EXPECT_EQ(Statuses(1), std::vector<std::string>{"Finished"});
}

// The air action reloads the pages, so the save question of the return to the starting mode has
// nothing of the engineer's to ask about: its skip is armed once, just before that return. A run
// that ends without the return (the watch's lost line, a cancel whose stop found the line lost)
// never arms it: the engineer's next own mode change still asks about their unsaved edits.
TEST_F(BoundProcedureTasksTest, TheSaveQuestionsSkipIsArmedOnlyForTheReturnToTheStartingMode) {
    enum class End { Normal, LostWatch, LostStop };
    struct SkipCase {
        const char* name;
        End end;
        int startingMode;
        std::vector<std::string> calls;
    };
    const SkipCase cases[] = {
        {"a normal run", End::Normal, 3, {"setup", "skip", "save", "normal"}},
        {"a run started in setup mode", End::Normal, 0, {}},
        {"the watch lost the line", End::LostWatch, 3, {"setup"}},
        {"a cancel's stop found the line lost", End::LostStop, 3, {"setup"}},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        device = {};
        device.values["Mode"] = c.startingMode;
        device.values["OpenStopPercentage"] = 100.0;
        log = {};
        adjustHooks = [this](ProcedureHooks& hooks) {
            hooks.skipNextSaveQuestion = [this] { log.calls.push_back("skip"); };
        };
        ProcedureRequest request;
        request.findStops = true;
        request.airAction = true;
        device.busyAfterStart = c.end == End::Normal ? 2 : 1000;
        bool cut = false;
        bool cancelled = false;
        afterTick = [&](SetupRunner& runner) {
            if (c.end != End::Normal && !cut && Count("180") > 0) {
                cut = true;
                device.lostFrom = device.polls;  // every poll from the next on
            }
            if (c.end == End::LostStop && !cancelled && runner.LostPolls() == kMaxLostPolls) {
                cancelled = true;
                device.stopsLost = true;
                runner.CancelCurrentTask();
            }
        };
        EXPECT_EQ(Run(request), c.end == End::Normal ? IDOK : IDCANCEL);
        EXPECT_EQ(Statuses(3), (std::vector<std::string>{
                                   "Finished", c.end == End::Normal ? "Finished" : "Canceled",
                                   c.end == End::Normal ? "Done" : kLostCommunications}));
        EXPECT_EQ(cancelled, c.end == End::LostStop);
        EXPECT_EQ(log.calls, c.calls);
    }
    adjustHooks = {};
    afterTick = {};
}

// ---- the busy verdict of a probe's block ---------------------------------------------------

struct PollCase {
    const char* name;
    int status;
    int responseWord;
    bool multiplexer;
    SetupTaskSet::Poll poll;
};

TEST(BusyProbeOf, VerdictOfTheProbesBlock) {
    using Poll = SetupTaskSet::Poll;
    const PollCase cases[] = {
        {"answered", 1, 0x0000, false, Poll::Idle},
        {"answered with a device status", 1, 0x0040, false, Poll::Idle},
        {"answered with another response code", 1, 0x1000, false, Poll::Idle},
        {"code 16 as the server ends it (status 0)", 0, 0x1000, false, Poll::Lost},
        {"busy answered", 1, 0x2000, false, Poll::Busy},
        {"busy as the server ends it (status 0)", 0, 0x2040, false, Poll::Busy},
        {"busy as the server ends it behind a multiplexer", 0, 0x2000, true, Poll::Busy},
        {"busy with the server's error status", -6, 0x2000, false, Poll::Busy},
        // Bit 0x2000 is busy: the delayed-response codes 33..35 have it too.
        {"code 34 busy by its bit", -6, 0x2200, false, Poll::Busy},
        {"code 33 as the server ends it", 0, 0x2100, false, Poll::Busy},
        {"code 35 answered", 1, 0x2300, false, Poll::Busy},
        // A first status byte with bit 7 is a communication error, whose 0x20 is an overrun; its
        // 0x2000 is no busy bit.
        {"overrun", -6, 0xA000, false, Poll::Lost},
        {"overrun as the server stores the word", -6, static_cast<std::int16_t>(0xA000), false,
         Poll::Lost},
        {"overrun answered", 1, 0xA000, false, Poll::Lost},
        {"overrun as the server ends it (status 0)", 0, 0xA000, false, Poll::Lost},
        {"overrun behind a multiplexer", -6, 0xA000, true, Poll::Lost},
        {"parity and overrun with status 0", 0, 0xE040, false, Poll::Lost},
        {"the server's disconnected word", -13, 0xFF00, false, Poll::Lost},
        {"-8 behind a multiplexer without a reply", -8, -0x8000, true, Poll::Busy},
        {"-8 behind a multiplexer", -8, 0, true, Poll::Busy},
        {"-8 elsewhere", -8, 0, false, Poll::Lost},
        {"time-out", -3, 0, true, Poll::Lost},
        {"server busy", -2, 0, false, Poll::Lost},
        {"refused by the server", 0, 0, false, Poll::Lost},
        {"another host error", -5, 0, false, Poll::Lost},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BusyProbeOf(c.status, c.responseWord, c.multiplexer), c.poll);
    }
}

// The same blocks as a check of a tuning's start: only the device's own answer can show it
// tuning, so a multiplexer's busy (-8, whatever word it carries) is a lost check.
TEST(StartCheckOfProbe, OnlyTheDevicesOwnBusyAnswerShowsTheTuning) {
    using Poll = SetupTaskSet::Poll;
    const PollCase cases[] = {
        {"answered", 1, 0x0000, false, Poll::Idle},
        {"busy answered", 1, 0x2000, false, Poll::Busy},
        {"busy as the server ends it (status 0)", 0, 0x2040, false, Poll::Busy},
        {"-8 behind a multiplexer", -8, 0, false, Poll::Lost},
        {"-8 with the multiplexer's busy code", -8, 0x2000, false, Poll::Lost},
        {"-8 without a reply", -8, -0x8000, false, Poll::Lost},
        {"overrun", -6, 0xA000, false, Poll::Lost},
        {"time-out", -3, 0, false, Poll::Lost},
        {"server busy", -2, 0, false, Poll::Lost},
        {"refused by the server", 0, 0, false, Poll::Lost},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartCheckOfProbe(c.status, c.responseWord), c.poll);
    }
}

}  // namespace bound_procedure_tasks_test
}  // namespace kv::appkit
