// Orlent Pallas's set-up runs end to end: the runner with the program's tasks through the real
// server to the simulated adapter on the fast clock. The Setup Wizard's tasks on the wire, the
// backup file without the join keys, the watch, Cancel Current Task, the lost line, failing
// commands reported as failures, a signature that never starts, the ramp and AutoTune.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "StoppedTuningBoxes.h"
#include "TickedTaskRun.h"
#include "TuneLossCases.h"
#include "TuneStartCases.h"
#include "WatchedSetupDevice.h"
#include "datafile/PallasDataFiles.h"
#include "diagnostics/DiagnosticsState.h"
#include "hart/TableCommand.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/MaintenanceTuning.h"
#include "maintenance/PositionerProcedures.h"
#include "setup/DeviceObjectSetup.h"
#include "setup/PallasSetupTasks.h"

namespace kv::pallas {
namespace pallas_setup_run_test {

using kv::appkit::SetupRunner;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using test::WireRequest;

constexpr int kRunTickLimit = 400;

using test::WatchedDevice;

const kv::appkit::SetupTexts kWizardTexts{"Setup Wizard", "Setup Wizard Complete",
                                          "Setup Wizard Failed or Cancelled",
                                          "Setup Wizard Progress"};

// Runs end to end as the dialog's timer ticks them, each tick's period slept on the fast clock.
class PallasSetupRunTest : public test::PallasLineTest, public kv::appkit::test::TickedTaskRun {
protected:
    PallasSetupRunTest()
        : TickedTaskRun([this](std::chrono::milliseconds period) {
              kv::platform::Sleep(period);
              m_tickStart = kv::platform::Clock().Now();
          }) {}

    void StartAdapter(std::chrono::milliseconds procedureTime = std::chrono::milliseconds{3000},
                      std::int16_t tunedBeta = 12) {
        test::PallasLineSetup setup;
        setup.mustConnect = true;
        setup.model.procedureTime = procedureTime;
        setup.model.autoTuneBeta = tunedBeta;
        Start(setup);
        // As the Overview's synchronisation leaves the variables: tag, descriptor and date read.
        ASSERT_EQ(m_device.Send(13, -1), kv::appkit::kSendAnswered);
        m_device.Set("Device Mode", 0);
        ClearWire();
        std::filesystem::create_directories(TempFolder());
    }
    std::filesystem::path TempFolder() const { return m_folder.Path() / "tmp"; }

    PallasSetupHooks Hooks() {
        PallasSetupHooks hooks;
        hooks.offline = [] { return false; };
        hooks.message = [this](const std::string& text) { messages.push_back(text); };
        hooks.errorDialog = [this](const std::string& text) { messages.push_back(text); };
        hooks.createReport = [this] {
            ++reports;
            return true;
        };
        hooks.saveBackup = [](const std::filesystem::path& path) { return SaveBackupFile(path); };
        hooks.revision = [] { return 30105; };
        hooks.showPidValues = [this](const PidValues& before, const PidValues& after) {
            pidValues.push_back(before);
            pidValues.push_back(after);
        };
        hooks.showGraph = [this] { ++graphs; };
        hooks.tempFolder = TempFolder();
        return hooks;
    }

    // Runs the request to its end as the dialog's timer would, on the fast clock.
    int Run(const PallasSetupRequest& request) {
        PallasSetupTasks tasks(m_device, Hooks(), request);
        const int result = RunTasks(tasks, kWizardTexts, PallasTaskList(request), kRunTickLimit);
        curves = kv::appkit::Diagnostics().diagCurves;
        tuningSent = tasks.TuningSent();
        tuningPutBack = tasks.TuningPutBack();
        return result;
    }

    // PID slot `slot` as the adapter keeps it, in the layout its 173 carries: the selector, then
    // each value of the set.
    std::vector<std::uint8_t> StoredPidSlot(int slot) {
        std::vector<std::uint8_t> set{static_cast<std::uint8_t>(slot)};
        for (const char* name :
             {"PIDData P", "PIDData I", "PIDData D", "PIDData PADJ", "PIDData BETA",
              "PIDData DEADZONE", "PIDData NONLIN1", "PIDData POS_COMP"}) {
            const std::string key = std::string(name) + '#' + std::to_string(slot);
            const std::vector<std::uint8_t> value = Stored(key.c_str());
            set.insert(set.end(), value.begin(), value.end());
        }
        return set;
    }
    // A 16-bit value of slot 0 as the adapter keeps it.
    int StoredPid(const char* name) {
        const std::vector<std::uint8_t> value = Stored((std::string(name) + "#0").c_str());
        return value.size() == 2 ? static_cast<std::int16_t>(value[0] << 8 | value[1]) : -1;
    }

    // The data of each `command` once the first 189 went out; the server's retry of a frame counts
    // once.
    std::vector<std::vector<std::uint8_t>> AfterTuningStart(int command) {
        const std::vector<std::vector<std::uint8_t>> frames = Frames();
        std::vector<std::vector<std::uint8_t>> data;
        bool started = false;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int sent = test::DecodeRequest(frames[i]).command;
            started = started || sent == 189;
            if (started && sent == command &&
                (i == 0 || !test::SameRequest(frames[i - 1], frames[i]))) {
                data.push_back(test::RequestData(frames[i]));
            }
        }
        return data;
    }
    // Whether `wanted` went out in this order (other requests between them).
    bool SentInOrder(const std::vector<WireRequest>& wanted) {
        return kv::appkit::test::InOrder(Wire(), wanted);
    }
    // Requests of `command`; a repeat with the same data (the server's retry) counts once.
    long Count(int command) {
        const std::vector<WireRequest> wire = WireByData();
        return std::count_if(wire.begin(), wire.end(),
                             [command](const WireRequest& r) { return r.command == command; });
    }

    WatchedDevice m_device;
    kv::platform::TimePoint m_tickStart;  // the clock before the runner's current tick
    std::vector<std::string> messages;
    int reports = 0;
    std::vector<PidValues> pidValues;
    int graphs = 0;
    kv::appkit::DiagCurveSet curves;
    bool tuningSent = false;     // the last run's 189 went out
    bool tuningPutBack = false;  // the last run put the set from before its tuning back
};

PallasSetupRequest WizardRequest() {
    PallasSetupRequest request;
    request.setTag = true;
    request.tag = "tank 7";
    request.longTag = "Tank seven outlet ";
    request.descriptor = "outlet";
    request.message = "checked";
    request.powerMode = true;
    request.adapterPower = 2;
    request.join = true;
    request.networkId = 1234;
    request.joinKeys = {0x5A5AA5A5U, 0x12345678U, 0x0BADF00DU, 0xCAFEBABEU};
    request.reportAndBackup = true;
    return request;
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PallasSetupRunTest, TheSetupWizardsTasksEndToEnd) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    const std::filesystem::path logFolder = m_folder.Path() / "log";
    std::filesystem::create_directories(logFolder);
    m_server->SetEventLogFolder(logFolder.string());
    m_server->SetEventLog(1);
    const int result = Run(WizardRequest());
    m_server->SetEventLog(0);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << "no command failed";
    EXPECT_EQ(Statuses(5), (std::vector<std::string>{"Finished", "Finished", "Finished",
                                                     "Finished", "Setup Wizard Complete"}));
    EXPECT_TRUE(SentInOrder({{18, -1}, {17, -1}, {22, -1}, {129, -1}, {149, -1}, {31, 773},
                             {31, 768}, {31, 771}}))
        << ::testing::PrintToString(Wire());
    EXPECT_EQ(Stored("join_key_1"), (std::vector<std::uint8_t>{0x5A, 0x5A, 0xA5, 0xA5}));
    EXPECT_EQ(reports, 1);

    std::vector<std::filesystem::path> backups;
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
        backups.push_back(entry.path());
    }
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_EQ(backups[0].filename().string().substr(0, 6), "TANK_7");
    EXPECT_EQ(backups[0].filename().string().size(), 6U + 14U + 4U);
    EXPECT_EQ(backups[0].extension(), ".dp2");
    const std::string folder = TempFolder().string();
    EXPECT_EQ(messages, (std::vector<std::string>{"Report saved under " + folder +
                                                  "\r\nJVP data backuped under " + folder}));
    // The keys went to the adapter and nowhere else: not into the server's frame dumps (the
    // request and the reply of 31/768 are masked), nor into the backup file.
    const std::string log = FileText(logFolder / "KvHartComm.Log");
    EXPECT_NE(log.find("Write:"), std::string::npos);
    for (const char* bytes : {"5A 5A A5 A5", "12 34 56 78", "0B AD F0 0D", "CA FE BA BE"}) {
        const std::size_t at = log.find(bytes);
        EXPECT_EQ(at, std::string::npos)
            << bytes << " in: " << log.substr(at < 300 ? 0 : at - 300, 400);
    }
    const std::string data = FileText(backups[0]);
    EXPECT_FALSE(data.empty());
    for (const char* key : {"1515890085", "305419896", "195948557", "3405691582", "5A5AA5A5",
                            "5a5aa5a5", "12345678", "cafebabe", "CAFEBABE"}) {
        EXPECT_EQ(data.find(key), std::string::npos) << key;
    }
}

TEST_F(PallasSetupRunTest, FindStopsEndsByTheWatchAfterTheDeviceIsIdle) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    PallasSetupRequest request;
    request.findStops = true;
    EXPECT_EQ(Run(request), IDOK);
    EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Setup Wizard Complete"}));
    EXPECT_TRUE(SentInOrder({{180, -1}, {251, -1}, {136, -1}, {169, -1}}));
    EXPECT_GE(Count(251), 1);
}

// While Find Stops runs on the adapter the watch asks 251 no more often than every 5 seconds,
// and 136 once the adapter is idle.
TEST_F(PallasSetupRunTest, TheWatchPollsTheAdapterEveryFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter(std::chrono::seconds{16}));
    // The runner takes its time at the start of a tick, and a tick's exchanges (a slow poll,
    // the server's retries) take clock time before and after the poll. So each poll keeps the
    // clock before its tick and when it was sent: the runner's own times lie between them.
    struct WatchPoll {
        kv::platform::TimePoint tickStart;
        kv::platform::TimePoint sent;
    };
    std::vector<WatchPoll> polls;
    m_device.onPoll = [this, &polls](int /*status*/) {
        polls.push_back({m_tickStart, m_device.pollSent});
    };
    PallasSetupRequest request;
    request.findStops = true;
    EXPECT_EQ(Run(request), IDOK);
    ASSERT_GE(polls.size(), 3U);
    for (std::size_t i = 1; i < polls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(polls[i].sent - polls[i - 1].tickStart, std::chrono::seconds{5});
    }
    EXPECT_EQ(Count(136), 1);
    EXPECT_TRUE(SentInOrder({{180, -1}, {251, -1}, {136, -1}}));
}

TEST_F(PallasSetupRunTest, CancelCurrentTaskAbortsTheProcedureWith253) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    PallasSetupRequest request;
    request.findStops = true;
    request.setTag = true;
    request.tag = "T1";
    afterTick = AfterTickNumber(1, [](SetupRunner& runner) { runner.CancelCurrentTask(); });
    Run(request);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Finished", "Canceled",
                                                     "Setup Wizard Failed or Cancelled"}));
    EXPECT_TRUE(SentInOrder({{180, -1}, {253, -1}, {251, -1}}));
}

TEST_F(PallasSetupRunTest, SixLostPollsCancelTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter(std::chrono::minutes{10}));
    // The line goes silent from the first poll on and comes back after the sixth lost one.
    m_device.LoseWatchPolls(
        6, [this](bool silent) { m_line.SetFaultRate(FaultKind::NoReply, silent ? 1.0 : 0.0); });
    PallasSetupRequest request;
    request.findStops = true;
    request.reportAndBackup = true;
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(m_device.lostPolls, 6);
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Canceled",
                                                     "Lost Communications - all canceled"}));
    EXPECT_EQ(rows[2].colour, kv::appkit::kLampRed);
    EXPECT_EQ(reports, 0);
}

struct FailingCommandCase {
    const char* name;
    Fault fault;
};

TEST_F(PallasSetupRunTest, AFailedCommandFailsItsTask) {
    const FailingCommandCase cases[] = {
        {"refused", Fault{FaultKind::ResponseCode, 16, 0}},
        {"busy", Fault{FaultKind::Busy}},
        {"lost", Fault{FaultKind::NoReply}},
    };
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    for (const FailingCommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_line.ScriptFaults(0, std::vector<Fault>(12, c.fault));
        PallasSetupRequest request;
        request.powerMode = true;
        request.adapterPower = 1;
        EXPECT_EQ(Run(request), IDCANCEL);
        EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Failed",
                                                         "Setup Wizard Failed or Cancelled"}));
        m_line.ScriptFaults(0, {});
    }
}

TEST_F(PallasSetupRunTest, ASignatureThatNeverStartsCancelsTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    PallasSetupRequest request;
    request.standardSignature = true;
    request.setTag = false;
    request.jmzTest = true;
    EXPECT_EQ(Run(request), IDCANCEL);
    EXPECT_EQ(messages.front(), "The measurement process can not be started.");
    EXPECT_EQ(Statuses(3), (std::vector<std::string>{"Canceled", "Canceled",
                                                     "Setup Wizard Failed or Cancelled"}));
    EXPECT_TRUE(SentInOrder({{190, -1}, {251, -1}, {253, -1}}));
}

struct AdapterRampCase {
    const char* name;
    Fault fault;
    std::size_t faultedReplies;  // replies from the start on that carry `fault`
    int exchangesNotDone;        // exchanges the fault leaves undone: each sent again
    bool lineLost = false;
};

// The ramp through the adapter, also when the adapter answers every exchange with warning 8 (set
// to the nearest value): a warning is an answer, as the device object takes it (it unpacks the
// reply and shows no box), so the ramp takes each set point and reads each point once, and no
// exchange counts toward a lost line. An adapter busy (32) or with a delayed response (33) on
// every try of the server has not done the exchange, which the device object ends with status 1:
// the ramp sends the set point again until it is taken and loses no point, and six such
// exchanges in a row count as a lost line, which fails the ramp with its curves empty.
TEST_F(PallasSetupRunTest, TheRampRunsUpAndDownThroughTheAdapter) {
    constexpr std::uint8_t kSetToNearest = 8;
    constexpr std::uint8_t kDelayedResponseInitiated = 33;
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    int tries = 0;
    ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
    const auto everyTry = [tries](int exchanges) {
        return static_cast<std::size_t>(exchanges * tries);
    };
    const Fault busy{FaultKind::Busy};
    const Fault delayed{FaultKind::ResponseCode, kDelayedResponseInitiated, 0};
    const AdapterRampCase cases[] = {
        {"answered", {}, 0, 0},
        {"busy five in a row", busy, everyTry(kv::appkit::kMaxLostPolls),
         kv::appkit::kMaxLostPolls},
        {"delayed five in a row", delayed, everyTry(kv::appkit::kMaxLostPolls),
         kv::appkit::kMaxLostPolls},
        {"busy six in a row", busy, everyTry(kv::appkit::kMaxLostPolls + 1),
         kv::appkit::kMaxLostPolls + 1, true},
        // More replies than the run sends: the last case, as the simulator keeps what is left.
        {"answered with a warning", Fault{FaultKind::ResponseCode, kSetToNearest, 0}, 1000, 0},
    };
    std::size_t answeredSetpointFrames = 0;
    for (const AdapterRampCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        m_line.ScriptFaults(0, std::vector<Fault>(c.faultedReplies, c.fault));
        PallasSetupRequest request;
        request.rampTest = true;
        request.start = 12.5;
        request.end = 12.0;
        request.third = 2;
        const int result = Run(request);
        if (c.lineLost) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(Statuses(2),
                      (std::vector<std::string>{"Failed", "Setup Wizard Failed or Cancelled"}));
            EXPECT_EQ(curves, kv::appkit::DiagCurveSet{}) << "no part of a ramp";
            continue;
        }
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(Statuses(2), (std::vector<std::string>{"Finished", "Setup Wizard Complete"}));
        EXPECT_EQ(curves.A1.size(), 3U);
        EXPECT_EQ(curves.A3.size(), 3U);
        EXPECT_GE(Count(155), 20);
        EXPECT_EQ(Count(3), 6) << "each point read once";
        const std::vector<WireRequest> frames = RawWire();
        const auto setpointFrames = static_cast<std::size_t>(std::count_if(
            frames.begin(), frames.end(), [](const WireRequest& r) { return r.command == 155; }));
        if (c.faultedReplies == 0) {
            answeredSetpointFrames = setpointFrames;
        }
        EXPECT_EQ(setpointFrames, answeredSetpointFrames + everyTry(c.exchangesNotDone))
            << "each set point not done sent again on every try";
    }
}

TEST_F(PallasSetupRunTest, AutoTuneThroughTheAdapter) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    PallasSetupRequest request;
    request.autoTune = true;
    Run(request);
    // The adapter's tuning ends with a code above 9: a failure with the general text.
    EXPECT_TRUE(SentInOrder({{155, -1}, {251, -1}, {189, -1}, {251, -1}, {216, -1}, {173, -1}}));
    EXPECT_EQ(Statuses(1), (std::vector<std::string>{"Failed"}));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), std::string(kv::rc::ProgramText("sCL2_15")) + " ");
}

struct TuneRunCase {
    const char* name;
    std::int16_t tunedBeta;
    int lostCommand;  // its replies withheld (0: none)
    const char* status;
    const char* message;  // the resource text after sCL2_15 ("": the general blank)
    bool pidShown;
    const char* reason;  // in place of `message`: the shared reason after sCL2_15
    bool writtenBack;    // 173 after 216
    int keptP;           // slot 0's P as the adapter keeps it after the run (120 before, 135 tuned)
    int keptBeta;        // slot 0's beta as the adapter keeps it after the run
};

const TuneRunCase kTuneRunCases[] = {
    {"Tuned", 3, 0, "Finished", nullptr, true, nullptr, true, 135, 3},
    // The result code does not stay in the adapter: slot 0 as the run read it before the tuning
    // goes back.
    {"Beta45", 45, 0, "Failed", "sCL2_16", false, nullptr, true, 120, 0},
    {"Beta77", 77, 0, "Failed", "sCL2_14", false, nullptr, true, 120, 0},
    // The slot may hold a result code, or a tuning nobody saw: nothing is written over it.
    {"SlotReadLost", 45, 216, "Failed", nullptr, false, kv::appkit::kTunedValuesNotRead, false, 135,
     45},
    // The adapter may keep the result code in its beta: a good tuning does not pass.
    {"WriteBackLost", 45, 173, "Failed", nullptr, false, kv::appkit::kTunedValuesNotWritten, true,
     135, 45},
};

class PallasTuneRunTest : public PallasSetupRunTest,
                          public ::testing::WithParamInterface<TuneRunCase> {};

// The tuning on the adapter: its result code read back in slot 0's beta, the response read and
// drawn, the values before and after handed to the PID Values dialog; a failed tuning, a lost
// slot read (nothing written back over it) or a lost write-back ends red, never green.
TEST_P(PallasTuneRunTest, EndsByTheAdaptersResult) {
    const TuneRunCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAdapter(std::chrono::milliseconds{3000}, c.tunedBeta));
    m_device.beforeSend = [this, &c](int command) {
        if (command == c.lostCommand) {
            m_line.ScriptFaults(0, std::vector<Fault>(12, Fault{FaultKind::NoReply}));
        }
    };
    // The values before the tuning are the slot as the program last read it.
    m_device.SendCanned("Read PID Slot 0");
    PallasSetupRequest request;
    request.autoTune = true;
    const int result = Run(request);
    m_device.beforeSend = {};
    m_line.ScriptFaults(0, {});
    EXPECT_EQ(rows[0].status, c.status);
    EXPECT_EQ(result, c.pidShown ? IDOK : IDCANCEL);
    EXPECT_EQ(end == TaskEnd::EndLost, c.reason != nullptr) << "only a lost read or write-back";
    EXPECT_EQ(rows[0].colour, c.pidShown ? kv::appkit::kLampGreen : kv::appkit::kLampRed);
    if (c.message != nullptr || c.reason != nullptr) {
        const std::string text = c.reason != nullptr  ? std::string(c.reason)
                                 : *c.message != '\0' ? std::string(kv::rc::ProgramText(c.message))
                                                      : " ";
        EXPECT_NE(std::find(messages.begin(), messages.end(), kv::appkit::TuneFailedText(text)),
                  messages.end())
            << ::testing::PrintToString(messages);
    }
    ASSERT_EQ(pidValues.size(), c.pidShown ? 2U : 0U);
    EXPECT_EQ(graphs, c.pidShown ? 1 : 0);
    if (c.pidShown) {
        // Slot 0 as the adapter starts (P 120, I 40) and as its tuning left it.
        EXPECT_EQ(pidValues[0].p, 120);
        EXPECT_EQ(pidValues[0].i, 40);
        EXPECT_EQ(pidValues[1].p, 135);
        EXPECT_EQ(pidValues[1].i, 36);
        EXPECT_EQ(pidValues[1].beta, 3);
        EXPECT_FALSE(curves.A1.empty()) << "the measured response";
        EXPECT_EQ(curves.A1.size(), curves.A2.size());
    }
    // Slot 0 chosen and read (216), then written back (173).
    EXPECT_TRUE(SentInOrder({{189, -1}, {216, -1}}));
    EXPECT_EQ(SentInOrder({{189, -1}, {216, -1}, {173, -1}}), c.writtenBack);
    EXPECT_EQ(LastRequestData(216), std::vector<std::uint8_t>{0}) << "slot 0 read";
    EXPECT_EQ(StoredPid("PIDData P"), c.keptP);
    EXPECT_EQ(StoredPid("PIDData BETA"), c.keptBeta);
    if (c.writtenBack && c.lostCommand == 0) {
        EXPECT_EQ(StoredPidSlot(0), LastRequestData(173)) << "the adapter keeps what was written";
    }
}

INSTANTIATE_TEST_SUITE_P(AutoTune, PallasTuneRunTest, ::testing::ValuesIn(kTuneRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RunnerCancelCase {
    const char* name;
    int faultedCommand;  // each of its requests after 189 faulted (0: none; 189: the line silent)
    Fault fault;
    bool setReadLost;  // the task's read of slot 0 before its 189 goes unanswered on every try
    TaskEnd end;
    const char* status;
    bool putBack;         // 173 after 253
    const char* message;  // the one box: sCL2_15 and this reason, or sWAIT1; none: no box
};

using kv::appkit::test::kWait1;

const RunnerCancelCase kRunnerCancelCases[] = {
    {"Stopped", 0, Fault{}, false, TaskEnd::Cancelled, "Canceled", true, nullptr},
    {"PutBackRefused", 173, Fault{FaultKind::ResponseCode, kv::appkit::test::kWriteProtectedCode},
     false, TaskEnd::EndLost, "Failed", true, kv::appkit::kTunedValuesNotWritten},
    {"StopRefused", 253, Fault{FaultKind::ResponseCode, kv::appkit::test::kWriteProtectedCode},
     false, TaskEnd::NotStopped, "Canceled", false, kWait1},
    // No Cancel: the line goes silent once the tuning runs, and the watch cancels the run.
    {"LineLost", 189, Fault{FaultKind::NoReply}, false, TaskEnd::LineLost, "Canceled", false,
     kWait1},
    // Nothing known to put back: the variables are not written in its place.
    {"SetReadLost", 0, Fault{}, true, TaskEnd::Cancelled, "Canceled", false, kTuningNotPutBack},
};

class PallasRunnerCancelTest : public PallasSetupRunTest,
                               public ::testing::WithParamInterface<RunnerCancelCase> {};

// The runner alone (the Setup Wizard's run, no page after it) cancelled while the adapter tunes,
// P edited in the variables meanwhile: the task has read slot 0 from the adapter after its set
// point, before its 189, and a confirmed stop puts that set back (one 173, checked), never the
// edit. A stop the adapter refuses or a lost line puts nothing back under a tuning that may still
// run; with the read lost nothing is written and the engineer is told. Each end is told once and
// handed over as the run's end.
TEST_P(PallasRunnerCancelTest, PutsBackOnlyAfterAConfirmedStop) {
    const RunnerCancelCase& c = GetParam();
    constexpr int kEditedP = 77;
    // The cancel comes in the tick that sent 189, well within the adapter's 3 s of tuning.
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    // As the program last read slot 0.
    ASSERT_EQ(m_device.SendCanned("Read PID Slot 0"), kv::appkit::kSendAnswered);
    const std::vector<std::uint8_t> slotBefore = StoredPidSlot(0);
    const std::vector<std::uint8_t> betaBefore = Stored("PIDData BETA#0");
    const std::vector<std::uint8_t> pBefore = Stored("PIDData P#0");
    ASSERT_NE(StoredPid("PIDData P"), kEditedP);
    const bool lineGoes = c.faultedCommand == 189;
    afterTick = [this, lineGoes, tuning = false](SetupRunner& runner) mutable {
        if (tuning || Count(189) == 0) {
            return;
        }
        tuning = true;
        m_device.Set("PIDData P", kEditedP);
        if (lineGoes) {
            m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        } else {
            runner.CancelCurrentTask();
        }
    };
    // The fault on each of the server's tries of the request.
    int tries = 0;
    ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
    m_device.beforeSend = [this, &c, tries](int command) {
        const bool tuning = Count(189) > 0;
        if ((command == c.faultedCommand && tuning) ||
            (command == 216 && c.setReadLost && !tuning)) {
            const Fault fault = tuning ? c.fault : Fault{FaultKind::NoReply};
            m_line.ScriptFaults(0, std::vector<Fault>(static_cast<std::size_t>(tries), fault));
        }
    };
    PallasSetupRequest request;
    request.autoTune = true;
    EXPECT_EQ(Run(request), IDCANCEL);
    m_device.beforeSend = {};
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    m_line.ScriptFaults(0, {});
    EXPECT_EQ(rows[0].status, c.status) << ::testing::PrintToString(Wire());
    EXPECT_EQ(end, c.end);
    EXPECT_TRUE(SentInOrder({{155, -1}, {216, -1}, {189, -1}})) << "slot 0 read before the tuning";
    EXPECT_EQ(SentInOrder({{189, -1}, {253, -1}, {173, -1}}), c.putBack);
    const std::vector<std::vector<std::uint8_t>> writes = AfterTuningStart(173);
    ASSERT_EQ(writes.size(), c.putBack ? 1U : 0U) << ::testing::PrintToString(Wire());
    if (c.putBack) {
        EXPECT_EQ(writes.front(), slotBefore) << "the adapter's own set from before, not the edit";
    }
    EXPECT_EQ(messages, kv::appkit::test::StoppedTuningBoxes(c.message));
    EXPECT_EQ(Stored("PIDData BETA#0"), betaBefore) << "the adapter keeps its slot 0";
    EXPECT_EQ(Stored("PIDData P#0"), pBefore);
}

INSTANTIATE_TEST_SUITE_P(AutoTune, PallasRunnerCancelTest, ::testing::ValuesIn(kRunnerCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PallasTuneStartTest : public PallasSetupRunTest,
                            public ::testing::WithParamInterface<kv::appkit::test::TuneStartCase> {
};

// The adapter's 189 going astray on the line: a start whose reply was lost, or answered busy by an
// adapter that tunes since the first try, is asked of the adapter (251) instead of taken as not
// taken. Seen tuning at any of its checks (also one that shows busy only late): the run's own
// tuning, judged as after an answered start (216 at its end, slot 0 written back after it). Idle
// at every check: the row fails, nothing stopped or written. The line gone: the stop given up,
// the row after it cancelled, nothing written at all.
TEST_P(PallasTuneStartTest, AStartWithoutAnAnswerIsAskedOfTheAdapter) {
    const kv::appkit::test::TuneStartCase& c = GetParam();
    // The adapter's tuning ends well: a tuning judged passes. It lasts longer than the server's
    // tries of a start without an answer and the first check after them, also on a loaded machine
    // (where a 3 s tuning could end before the first check and leave a started tuning unseen).
    constexpr std::int16_t kTunedBeta = 3;
    ASSERT_NO_FATAL_FAILURE(StartAdapter(std::chrono::seconds{12}, kTunedBeta));
    ASSERT_EQ(m_device.SendCanned("Read PID Slot 0"), kv::appkit::kSendAnswered);
    const std::vector<std::uint8_t> betaBefore = Stored("PIDData BETA#0");
    ClearWire();
    int tries = 0;
    ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
    m_device.beforeSend = [this, &c, tries](int command) {
        if (command == kv::appkit::test::kTuneStart) {
            kv::appkit::test::ScriptStartFaults(m_line, c.fault, tries);
        }
    };
    PallasSetupRequest request;
    request.autoTune = true;
    request.reportAndBackup = kv::appkit::test::WithLaterRow(c);
    EXPECT_EQ(Run(request), kv::appkit::test::TuneStartResult(c));
    m_device.beforeSend = {};
    kv::appkit::test::ClearStartFaults(m_line);
    kv::appkit::test::ExpectTuneStartEnd(c, SentCommands(), rows[0].status, rows[1].status, end,
                                         messages);
    if (c.verdict == kv::appkit::test::StartVerdict::NotTaken) {
        EXPECT_EQ(Stored("PIDData BETA#0"), betaBefore) << "the adapter keeps its slot 0";
    }
}

INSTANTIATE_TEST_SUITE_P(AutoTune, PallasTuneStartTest,
                         ::testing::ValuesIn(kv::appkit::test::TuneStartCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct DiagRunCase {
    const char* name;
    kv::appkit::DiagTestTask task;
    bool lineGone;
    int result;
    std::vector<std::string> statuses;
};

const DiagRunCase kDiagRunCases[] = {
    {"ResponseTest",
     kv::appkit::DiagTestTask::ResponseTest,
     false,
     IDCANCEL,
     {"Canceled", "Setup Wizard Failed or Cancelled"}},
    {"StandardSignature",
     kv::appkit::DiagTestTask::StandardSignature,
     false,
     IDCANCEL,
     {"Canceled", "Setup Wizard Failed or Cancelled"}},
    {"StepTest",
     kv::appkit::DiagTestTask::StepResponse,
     false,
     IDOK,
     {"Finished", "Setup Wizard Complete"}},
    {"Ramp",
     kv::appkit::DiagTestTask::RampTest,
     false,
     IDOK,
     {"Finished", "Setup Wizard Complete"}},
    {"StepTestLineGone",
     kv::appkit::DiagTestTask::StepResponse,
     true,
     IDCANCEL,
     {"Canceled", "Lost Communications - all canceled"}},
    {"RampLineGone",
     kv::appkit::DiagTestTask::RampTest,
     true,
     IDCANCEL,
     {"Failed", "Setup Wizard Failed or Cancelled"}},
};

class PallasDiagRunTest : public PallasSetupRunTest,
                          public ::testing::WithParamInterface<DiagRunCase> {};

// The Diagnostics page's tests as the runner's tasks on the adapter: the signature and response
// test never get it busy (its 190 reads its clock), the step test ends by the watch, the ramp is
// driven by the runner; a line that goes silent cancels the run, or fails the ramp (which meets it
// in its own exchanges) with its curves empty.
TEST_P(PallasDiagRunTest, EndsAsTheAdapterAnswers) {
    using kv::appkit::DiagTestTask;
    const DiagRunCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    kv::appkit::DiagTestRequest test;
    test.task = c.task;
    test.speedLevel = 8;
    test.start = 12.0F;
    test.end = 12.5F;
    test.stepSize = 0.5F;
    test.rampLength = 2.0F;
    if (c.lineGone) {
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    }
    EXPECT_EQ(Run(DiagTestSetupRequest(test)), c.result);
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    EXPECT_EQ(Statuses(2), c.statuses);
    EXPECT_EQ(rows[0].colour, c.result == IDOK ? kv::appkit::kLampGreen : kv::appkit::kLampRed);
    if (c.task == DiagTestTask::ResponseTest || c.task == DiagTestTask::StandardSignature) {
        EXPECT_EQ(messages,
                  std::vector<std::string>{"The measurement process can not be started."});
        EXPECT_TRUE(SentInOrder({{190, -1}, {251, -1}, {253, -1}}));
    }
    if (c.task == DiagTestTask::StepResponse && !c.lineGone) {
        EXPECT_TRUE(SentInOrder({{251, -1}, {136, -1}}));
    }
    if (c.task == DiagTestTask::RampTest && !c.lineGone) {
        EXPECT_EQ(curves.A1.size(), 3U);
        EXPECT_EQ(curves.A3.size(), 3U);
    }
    if (c.task == DiagTestTask::RampTest && c.lineGone) {
        EXPECT_EQ(curves, kv::appkit::DiagCurveSet{}) << "no part of a ramp";
    }
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, PallasDiagRunTest, ::testing::ValuesIn(kDiagRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the Maintenance page's automatic tuning ---------------------------------------------------

using test::SentRequest;

// The Maintenance page's tuning through the runner and its own end, on the adapter: the page's
// questions answered, the runner's run driven as the dialog's timer would.
class MaintenanceTuneTest : public PallasSetupRunTest {
protected:
    void StartTuning(std::int16_t tunedBeta = kGoodBeta) {
        ASSERT_NO_FATAL_FAILURE(StartAdapter(std::chrono::milliseconds{3000}, tunedBeta));
        ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&tries), S_OK);
        ASSERT_GT(tries, 0);
        // As the page's start leaves the variables: slot 0 and the option configuration read.
        ASSERT_EQ(m_device.SendCanned("Read PID Slot 0"), kv::appkit::kSendAnswered);
        ASSERT_EQ(m_device.Send(200, -1), kv::appkit::kSendAnswered);
        ClearWire();
    }
    PositionerHooks Hooks() {
        PositionerHooks hooks;
        hooks.ask = [this](const std::string& text, unsigned) {
            boxes.push_back(text);
            return IDOK;
        };
        hooks.inputValue = [this](const std::string&, double, bool integer, bool) {
            return std::optional<double>(integer ? 0.0 : kSupply);
        };
        // Stopped just before the page's set point (155) and its read of slot 0.
        hooks.setTimer3 = [this](bool running) {
            if (!running && loseSetRead) {
                std::vector<Fault> faults{Fault{}};
                faults.insert(faults.end(), static_cast<std::size_t>(tries),
                              Fault{FaultKind::NoReply});
                m_line.ScriptFaults(0, faults);
            }
        };
        hooks.runTask = [this](int, const std::string&, const std::string&, const std::string&,
                               double supply, const std::optional<TuningSnapshot>& deviceTuning) {
            PallasSetupRequest request;
            request.autoTune = true;
            request.supplyPressure = supply;
            request.tuningReadByPage = true;
            request.deviceTuning = deviceTuning;
            afterTick = [this, cancelled = false](SetupRunner& runner) mutable {
                const bool tuning = Count(189) > 0;
                if ((cancelOnTuning && tuning) || (cancelBeforeTuning && !tuning)) {
                    runner.CancelAll();
                }
                if (cancelOnceWrittenBack && !cancelled && AfterTuningStart(173).size() == 1) {
                    cancelled = true;
                    runner.CancelCurrentTask();
                }
            };
            const int result = Run(request);
            runResult = result;
            m_device.beforeSend = {};
            m_line.ScriptFaults(0, {});
            if (lineSilentAfterRun) {
                m_line.SetFaultRate(FaultKind::NoReply, 1.0);
            }
            boxesBeforeEnd = boxes.size();
            requestsBeforeEnd = SentRequests().size();
            return TaskRun{result, end, tuningSent, tuningPutBack};
        };
        return hooks;
    }
    std::optional<TuningValues> AutoTune() {
        DeviceObjectPositioner device;
        PositionerProcedures procedures(device, Hooks());
        TuningValues page;
        page.p = 80;
        page.beta = 3;
        page.strokeTime = 7;
        return procedures.AutoTune(page);
    }
    // The page's boxes and the commands on the wire after the runner's run.
    std::vector<std::string> BoxesAfterRun() const {
        return {boxes.begin() + static_cast<std::ptrdiff_t>(boxesBeforeEnd), boxes.end()};
    }
    // A request repeated at once (the server's retries) counts once.
    std::vector<int> CommandsAfterRun() {
        const std::vector<SentRequest> sent = SentRequests();
        std::vector<int> commands;
        for (std::size_t i = requestsBeforeEnd; i < sent.size(); ++i) {
            if (i == requestsBeforeEnd || !(sent[i] == sent[i - 1])) {
                commands.push_back(sent[i].request.command);
            }
        }
        return commands;
    }
    static constexpr std::int16_t kGoodBeta = 3;
    static constexpr double kSupply = 30.0;
    int tries = 0;
    bool cancelOnTuning = false;
    bool cancelOnceWrittenBack = false;  // Cancel Current Task once the tuned set was written back
    bool cancelBeforeTuning = false;  // Cancel All after the task's start tick, before 189
    bool loseSetRead = false;         // the page's read of slot 0 before the run goes unanswered
    bool lineSilentAfterRun = false;  // no reply to anything once the runner's run has ended
    std::vector<std::string> boxes;
    std::size_t boxesBeforeEnd = 0;
    std::size_t requestsBeforeEnd = 0;
    int runResult = IDCANCEL;  // the runner's result of the last run
};

class MaintenanceTuneLossTest
    : public MaintenanceTuneTest,
      public ::testing::WithParamInterface<kv::appkit::test::TuneLossCase> {};

// The runner's end of the tuning lost: it has told why, the page writes nothing after it and
// keeps its values.
TEST_P(MaintenanceTuneLossTest, TellsTheReasonOnceAndKeepsThePagesValues) {
    const kv::appkit::test::TuneLossCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTuning());
    m_device.beforeSend = [this, &c](int command) {
        if (command == c.command) {
            m_line.ScriptFaults(0, kv::appkit::test::TuneLossFaults(c, tries));
        }
    };
    const std::optional<TuningValues> tuned = AutoTune();
    m_line.ScriptFaults(0, {});
    EXPECT_FALSE(tuned.has_value()) << "the page keeps its values";
    const std::string told = kv::appkit::TuneFailedText(c.reason);
    EXPECT_NE(std::find(messages.begin(), messages.end(), told), messages.end())
        << ::testing::PrintToString(messages);
    EXPECT_EQ(end, TaskEnd::EndLost);
    EXPECT_EQ(CommandsAfterRun(), std::vector<int>{}) << "nothing after the runner's end";
    EXPECT_EQ(BoxesAfterRun(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Maintenance, MaintenanceTuneLossTest,
                         ::testing::ValuesIn(kv::appkit::test::TuneLossCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What happens once the runner's end of the tuning has written the tuned set back.
enum class OnceWrittenBack { Nothing, StatusReadLost, Cancel };

struct TunedCase {
    const char* name;
    bool lineSilentAfterRun;
    OnceWrittenBack then;
};

class MaintenanceTunedTest : public MaintenanceTuneTest,
                             public ::testing::WithParamInterface<TunedCase> {};

// A finished tuning: the runner's end read the adapter's tuned slot 0 (216) and wrote it back
// (173), once each, and ended its row there; the page takes the tuned values the read left and
// sends nothing more, so a line that goes silent after the run changes nothing. Nothing after
// the write-back judges the row again: neither a status read lost nor a Cancel clicked then
// turns the tuning into a failed or cancelled one whose set from before goes back over it.
TEST_P(MaintenanceTunedTest, TheRunnersEndIsTheOneReadAndWriteBack) {
    const TunedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTuning());
    lineSilentAfterRun = c.lineSilentAfterRun;
    cancelOnceWrittenBack = c.then == OnceWrittenBack::Cancel;
    if (c.then == OnceWrittenBack::StatusReadLost) {
        m_device.beforeSend = [this, lost = false](int command) mutable {
            if (!lost && command == 136 && AfterTuningStart(173).size() == 1) {
                lost = true;
                m_line.ScriptFaults(0, std::vector<Fault>(static_cast<std::size_t>(tries),
                                                          Fault{FaultKind::NoReply}));
            }
        };
    }
    const std::optional<TuningValues> tuned = AutoTune();
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    m_line.ScriptFaults(0, {});
    EXPECT_EQ(end, TaskEnd::Finished);
    EXPECT_EQ(runResult, IDOK);
    EXPECT_EQ(rows[0].status, kv::appkit::kTaskFinished);
    EXPECT_EQ(Count(253), 0) << "nothing stopped";
    EXPECT_EQ(BoxesAfterRun(), std::vector<std::string>{});
    EXPECT_EQ(CommandsAfterRun(), std::vector<int>{}) << "nothing after the runner's end";
    EXPECT_EQ(AfterTuningStart(216).size(), 1U) << ::testing::PrintToString(Wire());
    EXPECT_EQ(AfterTuningStart(173).size(), 1U) << ::testing::PrintToString(Wire());
    EXPECT_EQ(StoredPid("PIDData P"), 135) << "the adapter keeps its tuning";
    EXPECT_EQ(StoredPidSlot(0), LastRequestData(173)) << "the adapter keeps the write-back";
    ASSERT_TRUE(tuned.has_value());
    EXPECT_EQ(tuned->p, 135);
    EXPECT_EQ(tuned->i, 36);
    EXPECT_EQ(tuned->beta, kGoodBeta);
}

INSTANTIATE_TEST_SUITE_P(
    Maintenance, MaintenanceTunedTest,
    ::testing::Values(TunedCase{"LineAnswers", false, OnceWrittenBack::Nothing},
                      TunedCase{"LineSilentAfterRun", true, OnceWrittenBack::Nothing},
                      TunedCase{"StatusReadLost", false, OnceWrittenBack::StatusReadLost},
                      TunedCase{"CancelledOnceWrittenBack", false, OnceWrittenBack::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

// When Cancel All comes.
enum class CancelAt { None, Before189, WhileTuning };

struct PutBackCase {
    const char* name;
    std::int16_t tunedBeta;  // 10 and above: the adapter's tuning fails
    bool refusedEdit;        // the page applied an edit of P before, which the adapter refused
    CancelAt cancel;         // Before189: once the task has started, while the valve stabilises
    bool setReadLost;        // the page's read of slot 0 just before the run goes unanswered
    bool putBackRefused;     // the adapter refuses the 173 that puts the set back
    TaskEnd end;
    int writes;          // 173s once 189 went out
    bool putBack;        // the last of them carries the adapter's slot 0 from before the tuning
    const char* told;    // the runner's box after sCL2_15 (a result code's own is not listed)
    const char* reason;  // told after sCL2_15 after the run; none: no box
};

constexpr std::int16_t kFailingBeta = 45;

using enum CancelAt;

const PutBackCase kPutBackCases[] = {
    {"FailedTuning", kFailingBeta, false, None, false, false, TaskEnd::Failed, 1, true, nullptr,
     nullptr},
    // The variables hold the edit the adapter never took: what goes back is the adapter's set.
    {"RefusedEditThenFailedTuning", kFailingBeta, true, None, false, false, TaskEnd::Failed, 1,
     true, nullptr, nullptr},
    {"CancelledWhileTuning", 3, false, WhileTuning, false, false, TaskEnd::Cancelled, 1, true,
     nullptr, nullptr},
    {"RefusedEditThenCancelled", 3, true, WhileTuning, false, false, TaskEnd::Cancelled, 1, true,
     nullptr, nullptr},
    // The runner has told why, and the page adds nothing.
    {"CancelledPutBackRefused", 3, false, WhileTuning, false, true, TaskEnd::EndLost, 1, true,
     kv::appkit::kTunedValuesNotWritten, nullptr},
    // No tuning ran: nothing is written over the adapter at all.
    {"CancelledBefore189", 3, false, Before189, false, false, TaskEnd::Cancelled, 0, false, nullptr,
     nullptr},
    // Nothing known to put back: the runner's end of the tuning writes back what it read of
    // slot 0, the page tells that nothing was put back.
    {"SetReadLostThenFailedTuning", kFailingBeta, false, None, true, false, TaskEnd::Failed, 1,
     false, nullptr, kTuningNotPutBack},
    {"SetReadLostThenCancelled", 3, false, WhileTuning, true, false, TaskEnd::Cancelled, 0, false,
     nullptr, kTuningNotPutBack},
};

class MaintenancePutBackTest : public MaintenanceTuneTest,
                               public ::testing::WithParamInterface<PutBackCase> {
protected:
    static constexpr int kEditedP = 77;

    // The page's edit of P applied (173) and refused by the adapter on each of the server's tries.
    void ApplyRefusedEdit() {
        DeviceObjectPositioner device;
        PositionerProcedures procedures(device, Hooks());
        MaintenanceTuning tuning(
            device, procedures, [](const std::string&, unsigned) { return IDOK; },
            NoTuningDialogs());
        const TuningValues held = procedures.ReadTuningValues();
        tuning.Reload(held);
        TuningValues edits = held;
        edits.p = kEditedP;
        m_line.ScriptFaults(0, std::vector<Fault>(static_cast<std::size_t>(tries),
                                                  Fault{FaultKind::ResponseCode,
                                                        kv::appkit::test::kWriteProtectedCode}));
        tuning.OnApply(edits, true);
        ASSERT_TRUE(tuning.Modified()) << "the adapter did not take the edit";
        ASSERT_EQ(static_cast<int>(device.Get("PIDData P")), kEditedP)
            << "the variables hold the edit";
    }
};

// The page reads slot 0 from the adapter just before the run and hands it to the runner. After
// a run that failed or was cancelled once its 189 went out, that set goes back once, by the
// runner while it holds the adapter (its stop, its end of a failed tuning): the adapter's own,
// not an edit it refused. Before 189 went out nothing is written; without the read nothing is
// put back, and the engineer is told.
TEST_P(MaintenancePutBackTest, PutsBackTheAdaptersOwnSetOnceAfterItsTuningRan) {
    const PutBackCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTuning(c.tunedBeta));
    const std::vector<std::uint8_t> slotBefore = StoredPidSlot(0);
    if (c.refusedEdit) {
        ASSERT_NO_FATAL_FAILURE(ApplyRefusedEdit());
        ASSERT_EQ(StoredPidSlot(0), slotBefore);
    }
    cancelBeforeTuning = c.cancel == Before189;
    cancelOnTuning = c.cancel == WhileTuning;
    loseSetRead = c.setReadLost;
    if (c.putBackRefused) {
        m_device.beforeSend = [this](int command) {
            if (command == 173) {
                m_line.ScriptFaults(
                    0, std::vector<Fault>(
                           static_cast<std::size_t>(tries),
                           Fault{FaultKind::ResponseCode, kv::appkit::test::kWriteProtectedCode}));
            }
        };
    }
    const std::optional<TuningValues> tuned = AutoTune();
    m_line.ScriptFaults(0, {});
    EXPECT_FALSE(tuned.has_value());
    const std::vector<int> slotReads = FirstBytesOf(216);
    ASSERT_FALSE(slotReads.empty());
    EXPECT_EQ(slotReads.front(), 0) << "slot 0 read";
    EXPECT_TRUE(SentInOrder({{155, -1}, {216, -1}, {155, -1}}))
        << "the page's set point, its read of slot 0, then the runner's start";
    EXPECT_EQ(Count(189) > 0, c.cancel != Before189);
    EXPECT_EQ(tuningSent, c.cancel != Before189);
    EXPECT_EQ(end, c.end);
    const std::vector<std::vector<std::uint8_t>> writes = AfterTuningStart(173);
    ASSERT_EQ(static_cast<int>(writes.size()), c.writes) << ::testing::PrintToString(Wire());
    const std::vector<int> after = CommandsAfterRun();
    EXPECT_EQ(std::count(after.begin(), after.end(), 173), 0)
        << "the runner's write is the one: " << ::testing::PrintToString(after);
    EXPECT_EQ(BoxesAfterRun(), c.reason != nullptr
                                   ? std::vector<std::string>{kv::appkit::TuneFailedText(c.reason)}
                                   : std::vector<std::string>{});
    if (c.told != nullptr) {
        const std::string told = kv::appkit::TuneFailedText(c.told);
        EXPECT_NE(std::find(messages.begin(), messages.end(), told), messages.end())
            << ::testing::PrintToString(messages);
    }
    if (c.cancel == Before189) {
        EXPECT_EQ(Count(173), 0) << "nothing written at all";
    }
    if (c.putBack) {
        EXPECT_EQ(writes.back(), slotBefore) << "the adapter's own set from before";
        EXPECT_EQ(StoredPidSlot(0), slotBefore);
    } else if (c.writes > 0) {
        EXPECT_NE(writes.back(), slotBefore);
        EXPECT_EQ(writes.back(), StoredPidSlot(0)) << "only what the adapter holds";
    }
}

INSTANTIATE_TEST_SUITE_P(Maintenance, MaintenancePutBackTest, ::testing::ValuesIn(kPutBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace pallas_setup_run_test
}  // namespace kv::pallas
