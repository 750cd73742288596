// Orlent JVP's procedure runs on the simulated JVP through the real HART I/O server: the empty
// run, set tag (answered, refused, unanswered), the air action with and without the factory
// values, find stops finished, failed (the Error dialog and its More Info) and after the Find
// Stops Failed flag was cleared or not, the tuning's start and completion, the positioner
// signature's ramp, the report and backup with the program's own files, the busy probes while
// the device works, Cancel Current and Cancel All at each task kind (the measuring ones on the
// device) and before the first tick, a refused mode change, a vanished line, and the return to
// the starting mode. Also the probe's command table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>

#include "Jvp1MeasuringFixtures.h"
#include "Jvp1SetupRunFixture.h"
#include "ScratchEnvironment.h"
#include "TuneStartCases.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/ProfileFile.h"
#include "report/Jvp1Report.h"
#include "setup/Jvp1SetupWizard.h"
#include "setup/ProcedureBackup.h"
#include "status/LampColors.h"

namespace kv::jvp::test {
namespace {

using kv::appkit::ProcedureRequest;
using kv::appkit::SetupTaskSet;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using Poll = SetupTaskSet::Poll;

constexpr std::uint8_t kStopsFlag = 0x80;  // "FaultCode2": Find Stops Failed

int CountOf(const std::vector<int>& commands, int command) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

// The position of the first `command` at or after `from`, or -1.
int IndexOf(const std::vector<int>& commands, int command, int from = 0) {
    const auto it = std::find(commands.begin() + from, commands.end(), command);
    return it == commands.end() ? -1 : static_cast<int>(it - commands.begin());
}

// The measuring task `test` from `start` to `end` with its point count (the positioner
// signature, over the manual signal in mA) or its speed (the extended signature, over %).
ProcedureRequest Measuring(bool ProcedureRequest::*test, double start, double end,
                           double pointsOrSpeed) {
    ProcedureRequest request;
    request.*test = true;
    request.startValue = start;
    request.endValue = end;
    request.stepOrPoints = pointsOrSpeed;
    return request;
}

// ---- the probe's table -------------------------------------------------------------------------

TEST(Jvp1BusyProbe, CommandFollowsTheDevicesMode) {
    const std::pair<int, int> cases[] = {{3, 135}, {4, 135}, {5, 135},  {6, 151},
                                         {7, 152}, {8, 135}, {100, 135}};
    for (const auto& [mode, command] : cases) {
        EXPECT_EQ(BusyProbeCommand(mode), command) << mode;
    }
}

// ---- runs on the line --------------------------------------------------------------------------

class Jvp1SetupRunSimTest : public Jvp1SetupRunLine {
protected:
    Jvp1SetupRunSimTest() {
        // No Monitor ticks run here: every exchange is waited for, so the line tests' usual pace.
        m_clock.SetFactor(kv::appkit::test::kSimSpeedUp);
    }

    static std::string Status(const Jvp1LineRun& run, int row) {
        return run.rows.at(static_cast<std::size_t>(row)).status;
    }
    static std::uint32_t Colour(const Jvp1LineRun& run, int row) {
        return run.rows.at(static_cast<std::size_t>(row)).colour;
    }
    static kv::hartsim::JvpOptions InMode(std::uint8_t mode) {
        kv::hartsim::JvpOptions options;
        options.mode = mode;
        return options;
    }
    static ProcedureRequest FindStops() {
        ProcedureRequest request;
        request.findStops = true;
        return request;
    }

    std::chrono::system_clock::time_point m_lastProbe{};

    // The times of the probes `probe` after the first `start`: a probe's server retries of a busy
    // reply follow it within a second, the next probe comes at least 5 s later.
    std::vector<std::chrono::system_clock::time_point> ProbesAfter(int start, int probe) {
        std::vector<std::chrono::system_clock::time_point> probes;
        bool started = false;
        for (const SeenRequest& request : Requests(false)) {
            started = started || request.command == start;
            if (!started || request.command != probe) {
                continue;
            }
            if (probes.empty() || request.time - m_lastProbe > std::chrono::seconds(2)) {
                probes.push_back(request.time);
            }
            m_lastProbe = request.time;
        }
        return probes;
    }
    // The report row's backup as the test's own (written, report made), counted in `backups`.
    static void CountBackups(Jvp1LineRun& run, int& backups) {
        run.adjustHooks = [&backups](kv::appkit::ProcedureHooks& hooks) {
            hooks.writeBackup = [&backups] {
                ++backups;
                return std::pair{true, true};
            };
        };
    }
    std::uint8_t DeviceMode() {
        std::uint8_t mode = 0;
        Device([&mode](kv::hartsim::JvpModel& d) { mode = d.CurrentMode(); });
        return mode;
    }
    void SetDeviceByte(const char* name, std::uint8_t value) {
        Device([&](kv::hartsim::JvpModel& d) {
            d.Table().SetBytes(name, std::span<const std::uint8_t>(&value, 1));
        });
    }
};

// The first tick of an empty run: "Returning to starting mode." on row 0, yellow and blinking,
// before the way back to the starting mode (Manual); then the closing text, green and steady.
TEST_F(Jvp1SetupRunSimTest, AnEmptyRunReturnsToTheStartingModeAndCloses) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        EXPECT_EQ(run.Run(monitor, {}), IDOK);
        EXPECT_EQ(run.ticks, 1);
        EXPECT_EQ(run.firstRow,
                  (std::vector<ShownText>{{kv::appkit::kReturningToStart, kv::appkit::kLampYellow,
                                           kv::appkit::kSetupBlinkMs, 0},
                                          {"Find Stops Complete", kv::appkit::kLampGreen, 0, 1}}));
        EXPECT_EQ(monitor.calls, std::vector<std::string>{"manual"}) << "back to Manual";
    });
}

// Set Tag and Descriptor on the model, the report (its backup the test's own) after it. Both
// writes answered: the texts go in upper-cased and blank-padded, 18 before 17, and the row
// finishes. A write the device refuses, or whose reply is lost, on every try of the server (it
// asks again after a refusal too): the row fails red, the run goes on to the report and ends
// failed, and the device keeps the text that write carried.
struct TagWriteCase {
    const char* name;
    int spoiled;  // the write whose replies the device spoils; 0: none
    Fault fault;
    bool tagTaken;      // 18's tag and descriptor reached the device
    bool messageTaken;  // 17's message did
};

TEST_F(Jvp1SetupRunSimTest, SetTagWritesTheUpperCasedPaddedTextsOrFailsItsRow) {
    const Fault refused{FaultKind::ResponseCode, 16};
    const Fault lost{FaultKind::NoReply};
    const TagWriteCase cases[] = {
        {"answered", 0, {}, true, true},
        {"tag refused", 18, refused, false, true},
        {"tag unanswered", 18, lost, false, true},
        {"message refused", 17, refused, true, false},
        {"message unanswered", 17, lost, true, false},
    };
    ProcedureRequest request;
    request.setTag = true;
    request.tag = "fv-101";
    request.descriptor = "feed valve";
    request.message = "line 4";
    request.reportAndBackup = true;
    const kv::hartsim::DeviceState before = kv::hartsim::JvpDeviceState({}, 0);
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        const int tries = kv::appkit::test::ServerTries();
        for (const TagWriteCase& c : cases) {
            SCOPED_TRACE(c.name);
            m_line.EditDevice(0, [&](kv::hartsim::SimDevice& d) {
                d.State().tag = before.tag;
                d.State().descriptor = before.descriptor;
                d.State().message = before.message;
            });
            ClearWire();
            Jvp1LineRun run;
            int backups = 0;
            CountBackups(run, backups);
            run.beforeSend = [&](int command) {
                if (command == c.spoiled) {
                    m_line.ScriptFaults(
                        0, std::vector<Fault>(static_cast<std::size_t>(tries), c.fault));
                }
            };
            const bool taken = c.tagTaken && c.messageTaken;
            EXPECT_EQ(run.Run(monitor, request), taken ? IDOK : IDCANCEL);
            EXPECT_EQ(Status(run, 0), taken ? "Finished" : "Failed");
            EXPECT_EQ(Colour(run, 0), taken ? kv::appkit::kLampGreen : kv::appkit::kLampRed);
            EXPECT_EQ(Status(run, 1), "Finished") << "the run goes on to the report";
            EXPECT_EQ(backups, 1);
            EXPECT_EQ(Status(run, 2), taken ? run.texts.done : run.texts.failed);
            const std::vector<int> seen = Commands();
            EXPECT_LT(IndexOf(seen, 18), IndexOf(seen, 17));
            m_line.EditDevice(0, [&](kv::hartsim::SimDevice& d) {
                EXPECT_EQ(d.State().tag, c.tagTaken ? "FV-101  " : before.tag);
                EXPECT_EQ(d.State().descriptor,
                          c.tagTaken ? "FEED VALVE      " : before.descriptor);
                EXPECT_EQ(d.State().message,
                          c.messageTaken ? "LINE 4" + std::string(26, ' ') : before.message);
            });
        }
    });
}

TEST_F(Jvp1SetupRunSimTest, AirActionWithDefaultsWritesTheFactoryValuesAndEndsInCalibrate) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        ProcedureRequest request;
        request.airAction = true;
        request.airToOpen = 0;
        request.defaults = true;
        Jvp1LineRun run;
        std::vector<std::string> modesBeforeReturn;
        run.afterTick = [&](kv::appkit::SetupRunner& runner) {
            if (!runner.Running() && modesBeforeReturn.empty()) {
                modesBeforeReturn = monitor.calls;
            }
        };
        EXPECT_EQ(run.Run(monitor, request), IDOK);
        EXPECT_EQ(run.rows.at(0).name, "Set Air Action and Defaults");
        EXPECT_EQ(Status(run, 0), "Finished");
        // Calibrate for the signal values by way of Manual.
        EXPECT_EQ(modesBeforeReturn,
                  (std::vector<std::string>{"configure", "manual", "calibrate"}));
        const std::vector<int> seen = Commands();
        const int config = IndexOf(seen, 165);
        const int limits = IndexOf(seen, 175, config);
        const int calibrate = IndexOf(seen, 151, limits);
        const int signalCal = IndexOf(seen, 181, calibrate);
        EXPECT_GE(config, 0);
        EXPECT_GT(limits, config);
        EXPECT_GT(calibrate, limits);
        EXPECT_GT(signalCal, calibrate);
        Device([](kv::hartsim::JvpModel& d) {
            const auto& t = d.Table();
            EXPECT_EQ(t.Number("ConfigFlags1"), 2U) << "air to close";
            EXPECT_EQ(t.Number("ConfigFlags4"), 0x48U);
            EXPECT_FLOAT_EQ(t.Float("NearPosition"), 4.0F);
            EXPECT_FLOAT_EQ(t.Float("TightShutoff"), 2.0F);
            EXPECT_FLOAT_EQ(t.Float("HighPressure"), 30.0F);
            EXPECT_EQ(t.Number("PresUnits"), 6U);
            EXPECT_EQ(t.Number("PositionTime1"), 1000U) << "10 s in hundredths";
            EXPECT_EQ(static_cast<std::int16_t>(t.Number("PositionTime2")), -100);
        });
        EXPECT_EQ(monitor.calls.back(), "manual") << "back to the starting mode";
    });
}

TEST_F(Jvp1SetupRunSimTest, AirActionUnchangedWritesNothing) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        SetDeviceByte("ConfigFlags1", 0x02);
        SetBoundValue<std::uint8_t>("ConfigFlags1", 0x02);
        ProcedureRequest request;
        request.airAction = true;
        request.airToOpen = 0;  // air to close, as it is
        Jvp1LineRun run;
        EXPECT_EQ(run.Run(monitor, request), IDOK);
        EXPECT_EQ(run.rows.at(0).name, "Set Air Action");
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(CountOf(Commands(), 165), 0);
    });
}

TEST_F(Jvp1SetupRunSimTest, FindStopsWaitsForTheDeviceWithProbesFiveSecondsApart) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        // When the runner probes, on the platform clock.
        std::vector<kv::platform::TimePoint> probes;
        run.adjustHooks = [&probes](kv::appkit::ProcedureHooks& hooks) {
            hooks.pollDevice = [&probes] {
                probes.push_back(kv::platform::Clock().Now());
                return Jvp1BusyProbe();
            };
        };
        EXPECT_EQ(run.Run(monitor, FindStops()), IDOK);
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(Status(run, 1), "Find Stops Complete");
        EXPECT_TRUE(run.calls.empty());
        EXPECT_TRUE(run.questions.empty());
        // 12 s of device work: the probe in the start's tick (after 180), then one every 5 s of
        // ticks until it answers idle; each answered busy on the wire.
        ASSERT_GE(probes.size(), 3U);
        ASSERT_LE(probes.size(), 4U);
        for (std::size_t i = 2; i < probes.size(); ++i) {
            EXPECT_GE(probes[i] - probes[i - 1], std::chrono::milliseconds(4900));
        }
        EXPECT_GE(ProbesAfter(180, 151).size(), 3U);
        EXPECT_EQ(monitor.calls, (std::vector<std::string>{"calibrate", "manual"}));
    });
}

TEST_F(Jvp1SetupRunSimTest, FindStopsFailedShowsTheErrorDialogAndItsHelp) {
    kv::hartsim::JvpOptions options = InMode(4);
    options.findStopsFails = true;
    WithMonitor(options, [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        for (const bool moreInfo : {false, true}) {
            SCOPED_TRACE(moreInfo);
            Jvp1LineRun run;
            run.moreInfo = moreInfo;
            ProcedureRequest request = FindStops();
            request.setTag = true;
            request.tag = "A";
            EXPECT_EQ(run.Run(monitor, request), IDCANCEL);
            EXPECT_EQ(Status(run, 0), "Finished");
            EXPECT_EQ(Status(run, 1), "Failed");
            EXPECT_EQ(Colour(run, 1), kv::appkit::kLampRed);
            EXPECT_EQ(Status(run, 2), "Find Stops Complete - Failed");
            std::vector<std::string> expected{"error Find Stops Failed"};
            if (moreInfo) {
                expected.push_back("help 204");
            }
            EXPECT_EQ(run.calls, expected);
        }
    });
}

TEST_F(Jvp1SetupRunSimTest, TheFindStopsFailedFlagIsClearedOnlyWhenTheUserAgrees) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        for (const bool agree : {false, true}) {
            SCOPED_TRACE(agree);
            SetDeviceByte("FaultCode2", kStopsFlag);
            ClearWire();
            monitor.calls.clear();
            Jvp1LineRun run;
            run.clearFaults = agree;
            EXPECT_EQ(run.Run(monitor, FindStops()), agree ? IDOK : IDCANCEL);
            EXPECT_EQ(run.questions, std::vector<std::string>{kv::appkit::kClearStopsFlagQuestion});
            const std::vector<int> seen = Commands();
            if (!agree) {
                EXPECT_EQ(Status(run, 0), "Canceled");
                EXPECT_EQ(CountOf(seen, 138), 0);
                EXPECT_EQ(CountOf(seen, 180), 0);
                continue;
            }
            EXPECT_EQ(Status(run, 0), "Finished");
            EXPECT_LT(IndexOf(seen, 136), IndexOf(seen, 138));
            EXPECT_LT(IndexOf(seen, 138), IndexOf(seen, 180));
            ASSERT_FALSE(monitor.calls.empty());
            EXPECT_EQ(monitor.calls.front(), "manual");
        }
    });
}

TEST_F(Jvp1SetupRunSimTest, AutoTuneStartsAtOnceAndCompletesAtTheFirstIdleProbe) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        const ProcedureRequest request = kv::appkit::test::AutoTuneRun(run);
        std::vector<std::string> shown;
        int finishes = 0;
        run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
            hooks.finishAutoTune = [&](kv::appkit::SetupRunner& runner, int row) {
                ++finishes;
                // The device has ended its tuning when the completion runs.
                Device([](kv::hartsim::JvpModel& d) { EXPECT_EQ(d.CurrentMode(), 6); });
                runner.EndTask(row, kv::appkit::SetupRunner::End::Finished);
            };
        };
        run.afterTick = [&](kv::appkit::SetupRunner& runner) {
            if (runner.Running()) {
                shown.push_back(runner.Rows()[0].status);
            }
        };
        EXPECT_EQ(run.Run(monitor, request), IDOK);
        EXPECT_EQ(finishes, 1);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), kv::appkit::kRunningTuning);
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(Status(run, 1), "Autotune Complete");
        const std::vector<int> seen = Commands();
        EXPECT_EQ(CountOf(seen, 189), 1);
        EXPECT_GE(ProbesAfter(189, 151).size(), 3U) << "the probes in Calibrate mode";
    });
}

// The JVP's 189 going astray on the line: a start whose reply was lost, or answered busy by a
// JVP that tunes since the first try, is asked of the device by the busy probe instead of taken
// as not taken. Seen tuning at any of its checks (also one that shows busy only late): the run's
// own tuning, judged as after an answered start (216 at its end, the PID set written back after
// it). Idle at every check: the row fails, nothing stopped or written. The line gone: the stop
// given up, the row after it cancelled, nothing written at all.
TEST_F(Jvp1SetupRunSimTest, ATuningStartWithoutAnAnswerIsAskedOfTheDevice) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        const int tries = kv::appkit::test::ServerTries();
        for (const kv::appkit::test::TuneStartCase& c : kv::appkit::test::TuneStartCases()) {
            SCOPED_TRACE(c.name);
            ClearWire();
            Jvp1LineRun run;
            const ProcedureRequest request = kv::appkit::test::TuneStartRun(run, m_line, c, tries);
            EXPECT_EQ(run.Run(monitor, request, {}, 600), kv::appkit::test::TuneStartResult(c));
            kv::appkit::test::ClearStartFaults(m_line);
            kv::appkit::test::ExpectTuneStartEnd(c, Commands(), Status(run, 0), Status(run, 1),
                                                 run.end, run.messages);
        }
    });
}

// The wizard's choices run end to end: the tag written, the stops found and the tuning run to its
// end the JVP's way (216 with the result code, the PID set written back with the damping from
// before, the 50 -> 55 % check step read from the data buffer into the held curves, the graph
// over it and the PID values before and after); the device back in Manual mode.
TEST_F(Jvp1SetupRunSimTest, TheWizardsRunEndsItsTuningWithTheCheckStepReadBack) {
    kv::appkit::ResetDiagnostics();
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        // The program holds the device's tuning as the Calibrate page reads it.
        Device([](kv::hartsim::JvpModel& d) { d.Table().SetNumber("Damping", 5); });
        kv::appkit::BoundStoreSetupDevice device(Jvp1DeviceLinks());
        ASSERT_EQ(device.Send(216), kv::appkit::kSendAnswered);
        device.PostProcess(216);
        kv::appkit::PositionerWizardValues values;
        values.setTag = true;
        values.tag = "FV-101";
        values.calibrateTravel = true;
        values.autoTune = true;
        Jvp1LineRun run;
        run.texts = Jvp1WizardRunTexts();
        EXPECT_EQ(run.Run(monitor, Jvp1WizardRequest(values)), IDOK);
        ASSERT_GE(run.rows.size(), 4U);
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(Status(run, 1), "Finished");
        EXPECT_EQ(Status(run, 2), "Finished");
        EXPECT_EQ(Colour(run, 2), kv::appkit::kLampGreen);
        EXPECT_EQ(Status(run, 3), kWizardCompletion);
        EXPECT_EQ(run.calls, (std::vector<std::string>{"graph", "pid"}));
        EXPECT_TRUE(run.messages.empty());

        const std::vector<int> seen = Commands();
        const int tuning = IndexOf(seen, 189);
        ASSERT_GE(tuning, 0);
        const int read = IndexOf(seen, 216, tuning);
        ASSERT_GE(read, 0);
        EXPECT_EQ(IndexOf(seen, 173, read), read + 1) << "the PID set written after its read";
        EXPECT_GE(CountOf(seen, 252), 5) << "the check step's blocks";
        EXPECT_GT(IndexOf(seen, 252, read), read);
        Device([](kv::hartsim::JvpModel& d) {
            EXPECT_EQ(d.Table().Number("Damping"), 5U) << "the damping from before";
            EXPECT_EQ(d.Table().Number("P"), 3100U);
            EXPECT_EQ(d.CurrentMode(), 4);
        });
        const kv::appkit::DiagCurveSet& curves = kv::appkit::Diagnostics().diagCurves;
        EXPECT_EQ(curves.A1.size(), 58U);
        EXPECT_EQ(curves.A4, (std::vector<float>{50.0F, 50.0F, 55.0F, 55.0F}));
    });
    kv::appkit::ResetDiagnostics();
}

// The positioner signature on the model, its sample points asked for in the opposite order: the
// device to Manual mode through the Monitor's handler, then the manual signal from the lower
// value up to the higher one and back, 155 every half second after 5 s of settling, a read (3)
// at each of the three sample points each way with the position the valve took there; the row
// counts 0 to 50 % up and on to 100 % down; the device back in Diagnostic mode at the end.
TEST_F(Jvp1SetupRunSimTest, ThePositionerSignatureRampsTheModelWithItsPercentTexts) {
    kv::appkit::ResetDiagnostics();
    WithMonitor(InMode(7), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        run.texts = kv::appkit::ProcedureRunTexts("Diagnostics", "", "Signature Complete");
        EXPECT_EQ(run.Run(monitor, Measuring(&ProcedureRequest::rampTest, 12.5, 12.0, 3.0)), IDOK);
        EXPECT_EQ(run.rows.at(0).name, "Positioner Signature");
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(Status(run, 1), "Signature Complete");
        EXPECT_EQ(monitor.calls, (std::vector<std::string>{"manual", "diagnostic"}));
        Device([](kv::hartsim::JvpModel& d) { EXPECT_EQ(d.CurrentMode(), 7); });

        const std::vector<int> seen = Commands();
        const int first = IndexOf(seen, 155);
        ASSERT_GE(first, 0);
        const std::vector<int> ramp(seen.begin() + first, seen.end());
        EXPECT_EQ(CountOf(ramp, 3), 6) << "one read at each sample point";
        // 0.05 mA a tick: 10 up, 10 down and the turn.
        EXPECT_GE(CountOf(ramp, 155), 20);
        ExpectRampPointsOnTheValve(kv::appkit::Diagnostics().diagCurves);
        ExpectRampTexts(run.FirstRowTexts());
    });
    kv::appkit::ResetDiagnostics();
}

// "Create Report & Backup" after the tag, with the program's own report reads, backup and
// automatic report (its word processor a program that starts and ends): the report's reads
// after the tag's write, the ".dp2" named after the tag the run wrote holding what the device
// holds, and the report beside it in the temporary folder; both rows finished.
TEST_F(Jvp1SetupRunSimTest, TheReportAndBackupRowLeavesBothFilesInTheTemporaryFolder) {
    const std::filesystem::path temp = m_scratch.Root() / "tmp";
    std::filesystem::create_directories(temp);
    const kv::hartio::test::ScopedEnv tmpdir{"TMPDIR", temp.string()};
    const std::filesystem::path reportTemplate = m_scratch.Root() / "device.rtf";
    std::ofstream(reportTemplate, std::ios::binary) << "{\\rtf1 Tag $$Tag. Pos $$Position.}";
    WriteSetting(kReportSection, "Report", reportTemplate.c_str());
    WriteSetting(kReportSection, "Program", "/bin/true");
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        ProcedureRequest request;
        request.setTag = true;
        request.tag = "fv-101";
        request.reportAndBackup = true;
        Jvp1LineRun run;
        run.texts = Jvp1WizardRunTexts();
        run.adjustLinks = [](Jvp1ProcedureLinks& links) {
            links.readReportData = ReadReportData;
            links.createAutoReport = [](QWidget*) { return CreateJvp1AutoReport(0); };
        };
        EXPECT_EQ(run.Run(monitor, request), IDOK);
        EXPECT_EQ(run.rows.at(1).name, "Create Report & Backup");
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(Status(run, 1), "Finished");
        EXPECT_EQ(Colour(run, 1), kv::appkit::kLampGreen);
        EXPECT_EQ(Status(run, 2), kWizardCompletion);
        EXPECT_TRUE(run.messages.empty());
        const std::vector<int> seen = Commands();
        const int tagWrite = IndexOf(seen, 17);
        ASSERT_GE(tagWrite, 0);
        for (const int read : {0, 136, 210, 212, 216, 141}) {
            EXPECT_GT(IndexOf(seen, read, tagWrite), tagWrite) << read;
        }
    });
    std::map<std::string, std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(temp)) {
        files[entry.path().extension().string()] = entry.path();
    }
    ASSERT_EQ(files.size(), 2U);
    ASSERT_EQ(files.count(kv::appkit::kBackupExtension), 1U);
    ASSERT_EQ(files.count(".rtf"), 1U);
    const std::string backup = files[kv::appkit::kBackupExtension].string();
    EXPECT_EQ(files[kv::appkit::kBackupExtension].filename().string().rfind("FV-101", 0), 0U)
        << backup;
    EXPECT_EQ(files[".rtf"].filename().string().rfind("FV-101", 0), 0U) << files[".rtf"];
    const auto key = [&](const char* section, const char* name) {
        return kv::platform::GetPrivateProfileString(section, name, "<none>", backup);
    };
    EXPECT_EQ(key("TYPE", "Device"), "JVP1.0");
    EXPECT_EQ(key("DATA", "Tag"), "FV-101  ");
    std::ifstream in(files[".rtf"], std::ios::binary);
    const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(report.rfind("{\\rtf1 Tag FV-101", 0), 0U) << report;
}

// ---- cancelling a measuring task ---------------------------------------------------------------

struct MeasuringCancelCase {
    const char* name;
    ProcedureRequest (*request)();  // the task cancelled, and the one after it where it has one
    bool stopsDevice;               // 253 stops it
    std::vector<int> ownCommands;
    int nextCommand;  // the first command of the next task; 0: none
};

ProcedureRequest SignatureThenStep() {
    ProcedureRequest request = JvpStepRequest();  // the next task: a step of 6 s
    request.standardSignature = true;
    request.speedCode = 4;
    return request;
}

ProcedureRequest LongStep() {
    ProcedureRequest request = JvpStepRequest();
    request.stepDuration = 20;
    return request;
}

ProcedureRequest RampThenExtendedSignature() {
    ProcedureRequest request = Measuring(&ProcedureRequest::rampTest, 12.0, 13.0, 5.0);
    request.extendedSignature = true;  // the next task, from 12 to 13 % at speed 5
    return request;
}

ProcedureRequest ExtendedSignature() {
    return Measuring(&ProcedureRequest::extendedSignature, 20.0, 80.0, 4.0);
}

class MeasuringCancelTest : public Jvp1SetupRunSimTest,
                            public ::testing::WithParamInterface<MeasuringCancelCase> {};

// Cancel Current Task and Cancel All while the measuring task runs on the model, two ticks after
// its start (the device busy with it): the device's procedure is stopped with 253, sent once
// more after its pause (the ramp, which the runner drives itself, just stops: no 253, no set
// point after the cancel); the row "Canceled" in red and nothing of the task sent or read after
// the cancel. Cancel Current lets the next task run to its end, Cancel All cancels it unstarted;
// the run fails either way, no procedure is left running and the device is back in Diagnostic
// mode.
TEST_P(MeasuringCancelTest, TheDevicesProcedureStopsAndNothingIsReadBack) {
    const MeasuringCancelCase& c = GetParam();
    kv::appkit::ResetDiagnostics();
    WithMonitor(InMode(7), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        for (const bool all : {false, true}) {
            SCOPED_TRACE(all ? "Cancel All" : "Cancel Current");
            kv::appkit::ResetDiagnostics();
            ClearWire();
            monitor.calls.clear();
            Jvp1LineRun run;
            run.texts = kv::appkit::ProcedureRunTexts("Diagnostics", "", "Complete");
            int ticksOnTask = 0;
            std::size_t cancelledAt = 0;
            run.afterTick = [&](kv::appkit::SetupRunner& runner) {
                if (runner.CurrentRow() != 0 || !runner.Running() || ++ticksOnTask != 2) {
                    return;
                }
                cancelledAt = Commands(false).size();
                all ? runner.CancelAll() : runner.CancelCurrentTask();
            };
            EXPECT_EQ(run.Run(monitor, c.request(), {}, 600), IDCANCEL);
            ASSERT_EQ(ticksOnTask, 2) << "cancelled while it ran";
            EXPECT_EQ(Status(run, 0), "Canceled");
            EXPECT_EQ(Colour(run, 0), kv::appkit::kLampRed);
            // Every request, the repeated stop too.
            const std::vector<int> seen = Commands(false);
            const std::vector<int> after(seen.begin() + static_cast<long>(cancelledAt), seen.end());
            // What the cancel sent, up to the next task's start.
            const int next = c.nextCommand != 0 ? IndexOf(after, c.nextCommand) : -1;
            const std::vector<int> cancelling(after.begin(),
                                              next < 0 ? after.end() : after.begin() + next);
            if (c.stopsDevice) {
                EXPECT_GE(CountOf(cancelling, 253), 2);
            } else {
                EXPECT_EQ(CountOf(cancelling, 253), 0);
            }
            for (const int command : c.ownCommands) {
                EXPECT_EQ(CountOf(cancelling, command), 0) << command;
            }
            if (c.nextCommand != 0) {
                EXPECT_EQ(Status(run, 1), all ? "Canceled" : "Finished");
                EXPECT_EQ(next >= 0, !all) << "the next task started";
            }
            Device([](kv::hartsim::JvpModel& d) { EXPECT_EQ(d.CurrentMode(), 7); });
            EXPECT_EQ(Jvp1BusyProbe(), Poll::Idle) << "no procedure left running";
        }
    });
    kv::appkit::ResetDiagnostics();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MeasuringCancelTest,
    ::testing::Values(
        MeasuringCancelCase{"StandardSignature", SignatureThenStep, true, {190}, 195},
        MeasuringCancelCase{"Step", LongStep, true, {195, 252}, 0},
        MeasuringCancelCase{"PositionerSignature", RampThenExtendedSignature, false, {155, 3}, 195},
        MeasuringCancelCase{"ExtendedSignature", ExtendedSignature, true, {195, 252}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp1SetupRunSimTest, ARefusedModeChangeFailsItsRowAndTheRunGoesOn) {
    kv::hartsim::JvpOptions options = InMode(8);
    options.deviceFailure = true;
    WithMonitor(options, [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        ProcedureRequest request;
        request.airAction = true;
        request.findStops = true;
        Jvp1LineRun run;
        EXPECT_EQ(run.Run(monitor, request), IDCANCEL);
        EXPECT_EQ(Status(run, 0), kFailedModeChange);
        EXPECT_EQ(Colour(run, 0), kv::appkit::kLampRed);
        EXPECT_EQ(Status(run, 1), kFailedModeChange);
        EXPECT_EQ(CountOf(Commands(), 165), 0);
        EXPECT_EQ(CountOf(Commands(), 180), 0);
        EXPECT_EQ(Status(run, 2), "Find Stops Complete - Failed");
    });
}

// Cancel Current Task and Cancel All at each row kind, at the tick that starts it, with a later
// row in the request (its first command `later`; 0: the report, its backup the test's own).
// A row that finishes at its start keeps "Finished" and runs no procedure to stop (no 253); at
// Find Stops and Auto Tune the device's procedure is stopped (253 twice) and the row ends
// "Canceled". Cancel Current lets the later row run to its end; Cancel All cancels it with
// nothing of it sent. Either way the device is back in the mode the run started in, and a
// cancelled tuning's 173 after the stop puts the values the program held before it back over
// the gains the tuning had put in meanwhile.
struct CancelRowCase {
    const char* name;
    ProcedureRequest request;
    std::uint8_t startingMode;
    bool stops;   // the row runs a procedure on the device
    bool tuning;  // the row is the tuning, its values put back after the stop
    int later;
};

TEST_F(Jvp1SetupRunSimTest, CancelAtEachRowKindStopsOnlyTheDevicesProceduresAndEndsInTheStartMode) {
    constexpr std::int16_t kHeldP = 2222;
    constexpr std::int16_t kHeldI = 333;
    constexpr std::int16_t kHeldPAdj = 1111;
    constexpr std::int16_t kHeldDamping = 4;
    constexpr std::uint32_t kTrialP = 2900;
    constexpr std::uint32_t kTrialI = 500;
    constexpr std::uint32_t kTrialPAdj = 1700;
    constexpr std::uint32_t kTrialDamping = 9;
    ProcedureRequest tag;
    tag.setTag = true;
    tag.tag = "T";
    tag.findStops = true;
    ProcedureRequest air;
    air.airAction = true;
    air.findStops = true;
    ProcedureRequest report;
    report.reportAndBackup = true;
    report.standardSignature = true;
    ProcedureRequest stops = FindStops();
    stops.autoTune = true;
    ProcedureRequest tune;
    tune.autoTune = true;
    tune.reportAndBackup = true;
    const CancelRowCase cases[] = {
        {"tag", tag, 4, false, false, 180},       {"air action", air, 3, false, false, 180},
        {"report", report, 7, false, false, 190}, {"find stops", stops, 3, true, false, 189},
        {"autotune", tune, 4, true, true, 0},
    };
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1ProcedureLinks toMode;
        toMode.pages = [&monitor] {
            Jvp1PageSet pages;
            pages.monitor = &monitor;
            return pages;
        };
        for (const CancelRowCase& c : cases) {
            for (const bool all : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (all ? ", Cancel All" : ", Cancel Current"));
                ReturnJvp1ToMode(toMode, c.startingMode);
                ASSERT_EQ(DeviceMode(), c.startingMode);
                SetBoundValue<std::int16_t>("P", kHeldP);
                SetBoundValue<std::int16_t>("I", kHeldI);
                SetBoundValue<std::int16_t>("PAdj", kHeldPAdj);
                SetBoundValue<std::int16_t>("Damping", kHeldDamping);
                ClearWire();
                Jvp1LineRun run(kv::appkit::test::IdleLineSleep(m_clock));
                int backups = 0;
                CountBackups(run, backups);
                bool cancelled = false;
                bool runningAtCancel = false;
                int backupsAtCancel = 0;
                std::size_t cancelledAt = 0;
                run.afterTick = [&](kv::appkit::SetupRunner& runner) {
                    if (cancelled || runner.CurrentRow() != 0) {
                        return;
                    }
                    cancelled = true;
                    if (c.tuning) {
                        // The tuning under way has put gains of its own into the device.
                        Device([](kv::hartsim::JvpModel& d) {
                            d.Table().SetNumber("P", kTrialP);
                            d.Table().SetNumber("I", kTrialI);
                            d.Table().SetNumber("PAdj", kTrialPAdj);
                            d.Table().SetNumber("Damping", kTrialDamping);
                        });
                    }
                    runningAtCancel = runner.Running();
                    backupsAtCancel = backups;
                    cancelledAt = Commands(false).size();
                    all ? runner.CancelAll() : runner.CancelCurrentTask();
                };
                const int result = run.Run(monitor, c.request, {}, 600);
                ASSERT_TRUE(cancelled);
                EXPECT_EQ(runningAtCancel, c.stops) << "a procedure ran when the cancel came";
                EXPECT_EQ(Status(run, 0), c.stops ? "Canceled" : "Finished");
                EXPECT_EQ(Colour(run, 0), c.stops ? kv::appkit::kLampRed : kv::appkit::kLampGreen);
                EXPECT_EQ(Status(run, 1), all ? "Canceled" : "Finished");
                const bool failed = all || c.stops;
                EXPECT_EQ(result, failed ? IDCANCEL : IDOK);
                EXPECT_EQ(Status(run, 2), failed ? run.texts.failed : run.texts.done);

                const std::vector<int> seen = Commands(false);
                const std::vector<int> after(seen.begin() + static_cast<long>(cancelledAt),
                                             seen.end());
                if (c.stops) {
                    EXPECT_GE(CountOf(after, 253), 2) << "the procedure stopped";
                } else {
                    EXPECT_EQ(CountOf(seen, 253), 0) << "no procedure to stop";
                }
                if (c.later != 0) {
                    EXPECT_EQ(IndexOf(after, c.later) >= 0, !all) << "the later row's " << c.later;
                } else {
                    EXPECT_EQ(backups - backupsAtCancel, all ? 0 : 1) << "the later report";
                }
                if (c.tuning) {
                    const int stop = IndexOf(after, 253);
                    EXPECT_GT(IndexOf(after, 173, std::max(stop, 0)), stop)
                        << "the held values written after the stop";
                    Device([&](kv::hartsim::JvpModel& d) {
                        EXPECT_EQ(static_cast<std::int16_t>(d.Table().Number("P")), kHeldP);
                        EXPECT_EQ(static_cast<std::int16_t>(d.Table().Number("I")), kHeldI);
                        EXPECT_EQ(static_cast<std::int16_t>(d.Table().Number("PAdj")), kHeldPAdj);
                        EXPECT_EQ(static_cast<std::int16_t>(d.Table().Number("Damping")),
                                  kHeldDamping);
                    });
                }
                EXPECT_EQ(DeviceMode(), c.startingMode) << "back in the starting mode";
            }
        }
    });
}

class LostStopLineTest : public Jvp1SetupRunSimTest, public ::testing::WithParamInterface<bool> {};

// The line vanishes once find stops runs on the positioner (it hears nothing more), and the
// engineer cancels after the watch's fifth lost poll: the one stop goes unanswered, which makes
// the line lost. The run ends there as over the watch's lost line: the tuning's row "Canceled"
// unstarted, the result "Lost Communications", the box telling to wait, and after the stop
// nothing on the wire and no mode command or question: the return to Normal mode would only be
// waited out over the dead line, and the positioner may still run find stops.
TEST_P(LostStopLineTest, ACancelWhoseStopFindsTheLineLostSendsNothingAfterIt) {
    const bool all = GetParam();
    WithMonitor(InMode(3), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        ProcedureRequest request = FindStops();
        request.autoTune = true;
        bool silenced = false;
        bool cancelled = false;
        std::size_t modeCalls = 0;
        std::size_t boxes = 0;
        std::size_t heard = 0;
        run.afterTick = [&](kv::appkit::SetupRunner& runner) {
            if (!silenced && CountOf(Commands(), 180) > 0) {
                silenced = true;
                m_line.SetFaultRate(FaultKind::NoReply, 1.0);
            }
            if (silenced && !cancelled && runner.LostPolls() == kv::appkit::kMaxLostPolls) {
                cancelled = true;
                modeCalls = monitor.calls.size();
                boxes = m_notifier.Boxes().size();
                heard = Commands().size();
                all ? runner.CancelAll() : runner.CancelCurrentTask();
            }
        };
        EXPECT_EQ(run.Run(monitor, request), IDCANCEL);
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(Status(run, 0), kv::appkit::kTaskCanceled);
        EXPECT_EQ(Status(run, 1), kv::appkit::kTaskCanceled) << "the tuning never started";
        EXPECT_EQ(Status(run, 2), kv::appkit::kLostCommunications);
        EXPECT_EQ(run.end, kv::appkit::TaskEnd::NotStopped) << "the pages write nothing";
        const std::vector<int> seen = Commands();
        ASSERT_GE(seen.size(), heard);
        EXPECT_EQ(std::vector<int>(seen.begin() + static_cast<long>(heard), seen.end()),
                  std::vector<int>{253})
            << "the one stop, then nothing";
        EXPECT_EQ(monitor.calls.size(), modeCalls) << ::testing::PrintToString(monitor.calls);
        EXPECT_EQ(m_notifier.Boxes().size(), boxes) << "no question after the cancel";
        EXPECT_EQ(run.messages,
                  std::vector<std::string>{std::string(kv::rc::ProgramText("sWAIT1"))});
    });
}

INSTANTIATE_TEST_SUITE_P(Cancels, LostStopLineTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "CancelAll" : "CancelCurrentTask");
});

TEST_F(Jvp1SetupRunSimTest, CancelBeforeTheFirstTaskEndsTheRunAsCancelAll) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        for (const bool all : {false, true}) {
            SCOPED_TRACE(all);
            ClearWire();
            Jvp1LineRun run;
            run.beforeRun = [all](kv::appkit::SetupRunner& runner) {
                if (all) {
                    runner.CancelAll();
                } else {
                    runner.CancelCurrentTask();
                }
            };
            ProcedureRequest request = FindStops();
            request.autoTune = true;
            EXPECT_EQ(run.Run(monitor, request), IDCANCEL);
            EXPECT_EQ(Status(run, 0), "Canceled");
            EXPECT_EQ(Status(run, 1), "Canceled");
            EXPECT_EQ(CountOf(Commands(), 180), 0);
            EXPECT_EQ(CountOf(Commands(), 253), 0);
        }
    });
}

TEST_F(Jvp1SetupRunSimTest, ReturnsToDiagnosticModeOnlyWhenTheRunLeftIt) {
    struct ReturnCase {
        const char* name;
        ProcedureRequest request;
        std::vector<std::string> calls;
    };
    ProcedureRequest tag;
    tag.setTag = true;
    tag.tag = "D";
    const ReturnCase cases[] = {
        {"tag alone", tag, {}},
        {"find stops", FindStops(), {"manual", "calibrate", "manual", "diagnostic"}},
    };
    WithMonitor(InMode(7), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        for (const ReturnCase& c : cases) {
            SCOPED_TRACE(c.name);
            monitor.calls.clear();
            Jvp1LineRun run;
            ClearWire();
            EXPECT_EQ(run.Run(monitor, c.request), IDOK)
                << "rows " << ::testing::PrintToString(run.Statuses(run.rows.size()))
                << ", boxes " << ::testing::PrintToString(run.messages) << ", the device heard "
                << ::testing::PrintToString(Commands(false));
            EXPECT_EQ(monitor.calls, c.calls);
            Device([](kv::hartsim::JvpModel& d) { EXPECT_EQ(d.CurrentMode(), 7); });
        }
    });
}

TEST_F(Jvp1SetupRunSimTest, AVanishedLineEndsTheRunAsLostAfterSixProbes) {
    WithMonitor(InMode(4), [&](RunnerMonitorHooks& monitor, Jvp1MonitorModel&) {
        Jvp1LineRun run;
        bool vanished = false;
        std::size_t callsBefore = 0;
        run.afterTick = [&](kv::appkit::SetupRunner&) {
            if (!vanished && CountOf(Commands(), 180) == 1) {
                vanished = true;
                callsBefore = monitor.calls.size();
                m_line.ScriptFaults(0, std::vector<Fault>(400, Fault{FaultKind::NoReply}));
            }
        };
        ProcedureRequest request = FindStops();
        request.autoTune = true;
        EXPECT_EQ(run.Run(monitor, request, {}, 200), IDCANCEL);
        EXPECT_TRUE(vanished);
        EXPECT_EQ(Status(run, 0), "Canceled");
        EXPECT_EQ(Status(run, 1), "Canceled");
        EXPECT_EQ(Status(run, 2), kv::appkit::kLostCommunications);
        EXPECT_EQ(Colour(run, 2), kv::appkit::kLampRed);
        EXPECT_EQ(monitor.calls.size(), callsBefore) << "no way back over a lost line";
        EXPECT_EQ(run.messages,
                  std::vector<std::string>{std::string(kv::rc::ProgramText("sWAIT1"))});
    });
}

}  // namespace
}  // namespace kv::jvp::test
