// Orlent JVP2's procedure runs on the simulated positioner through the real HART I/O server:
// find stops (finished with a full open stop; failed with the Error dialog and its More Info),
// automatic tuning waiting for the valve about the middle and its tuned values that cannot be
// read (nothing written over them) or written back, the step test's sampling and memory blocks
// (busy by response code 32 for longer than six polls), the extended signature and the JMZ test
// read from the device's memory, a memory read that fails, a start the device did not take, the
// report-and-backup row, Cancel All before the first tick, a stop the device answers busy, a line
// that stops answering or whose replies carry a communication error, and the Monitor's Setup
// Wizard with the program's backup and report. Also the step sampling table and the memory
// recordings over scripted blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "CancelWhileTuning.h"
#include "Jvp2SetupRunFixture.h"
#include "TuneLossCases.h"
#include "TuneStartCases.h"
#include "diagnostics/DiagnosticsState.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/ScopedClockRate.h"
#include "kv/rc/ProgramTexts.h"
#include "report/Jvp2Report.h"
#include "settings/ProductSettings.h"
#include "setup/Jvp2Recordings.h"
#include "setup/Jvp2SetupWizard.h"
#include "setup/ProcedureBackup.h"
#include "status/LampColors.h"

namespace kv::jvp2::test {
namespace {

using kv::appkit::ProcedureRequest;
using kv::appkit::SetupRow;
using kv::appkit::SetupTaskSet;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// ---- the step sampling -------------------------------------------------------------------

struct SamplingCase {
    int seconds;
    double interval;
    int samples;
};

TEST(Jvp2StepSampling, RateFollowsTheStepDuration) {
    const SamplingCase cases[] = {
        {7, 0.05, 140},  {8, 0.1, 80},  {14, 0.1, 140}, {15, 0.25, 60},
        {35, 0.25, 140}, {36, 0.5, 72}, {60, 0.5, 120}, {1, 0.05, 20},
    };
    for (const SamplingCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        const StepSampling s = StepSamplingOf(c.seconds);
        EXPECT_DOUBLE_EQ(s.interval, c.interval);
        EXPECT_EQ(s.samples, c.samples);
    }
}

// ---- the memory recordings over scripted blocks -----------------------------------------------

// A recording as the device's memory holds it, block by block; a block in `lost` is not read.
class ScriptedMemory {
public:
    std::vector<std::uint8_t> bytes;
    std::vector<int> lost;
    std::vector<int> asked;

    void PutWord(std::size_t at, int value) {
        Grow(at + 2);
        bytes[at] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
    }
    void PutFloat(std::size_t at, float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        PutWord(at, static_cast<int>(bits >> 16));
        PutWord(at + 2, static_cast<int>(bits & 0xFFFF));
    }
    RecordingBlockRead Reader() {
        return [this](int block) -> std::optional<RecordingBlock> {
            asked.push_back(block);
            if (std::find(lost.begin(), lost.end(), block) != lost.end()) {
                return std::nullopt;
            }
            RecordingBlock out{};
            const std::size_t from = static_cast<std::size_t>(block) * kRecordingBlockBytes;
            for (std::size_t i = 0; i < out.size() && from + i < bytes.size(); ++i) {
                out[i] = bytes[from + i];
            }
            return out;
        };
    }

private:
    void Grow(std::size_t size) {
        if (bytes.size() < size) {
            bytes.resize(size);
        }
    }
};

// A signature header: scale 0.01, offset 1, the flag and `count` points.
ScriptedMemory SignatureMemory(int count, int flag, int points) {
    ScriptedMemory m;
    m.PutFloat(4, 0.01F);
    m.PutFloat(8, 1.0F);
    m.PutWord(12, flag);
    m.PutWord(14, count);
    for (int n = 0; n < points; ++n) {
        m.PutWord(16 + 4 * static_cast<std::size_t>(n), 1000 * (n + 1));
        m.PutWord(18 + 4 * static_cast<std::size_t>(n), 100 * (n + 1));
    }
    return m;
}

TEST(Jvp2Recordings, SignatureSegmentScalesItsPointsByTheHeader) {
    ScriptedMemory m = SignatureMemory(3, 1, 3);
    kv::appkit::DiagCurveSet curves;
    curves.A1 = {9.0F};
    curves.A2 = {9.0F};
    ASSERT_EQ(StoreRecordedSegment(m.Reader(), 1, curves), 3);
    EXPECT_EQ(curves.A2, (std::vector<float>{1000 * 0.006103515625F, 2000 * 0.006103515625F,
                                             3000 * 0.006103515625F}));
    EXPECT_EQ(curves.A1, (std::vector<float>{2.0F, 3.0F, 4.0F}));
    EXPECT_TRUE(curves.A3.empty());
}

TEST(Jvp2Recordings, SignatureFlagZeroCountsFromFullScale) {
    ScriptedMemory m = SignatureMemory(1, 0, 1);
    kv::appkit::DiagCurveSet curves;
    ASSERT_EQ(StoreRecordedSegment(m.Reader(), 2, curves), 1);
    EXPECT_FLOAT_EQ(curves.A4.at(0), static_cast<float>((16384 - 1000) * 0.006103515625));
    EXPECT_FLOAT_EQ(curves.A3.at(0), 2.0F);
}

TEST(Jvp2Recordings, CountBelowOneLeavesTheSegmentEmpty) {
    for (const int count : {0, -3}) {
        ScriptedMemory m = SignatureMemory(count, 1, 4);
        kv::appkit::DiagCurveSet curves;
        curves.A3 = {1.0F};
        curves.A4 = {1.0F};
        EXPECT_EQ(StoreRecordedSegment(m.Reader(), 2, curves), 0);
        EXPECT_TRUE(curves.A3.empty());
        EXPECT_TRUE(curves.A4.empty());
        EXPECT_EQ(m.asked, (std::vector<int>{0})) << "only the header was read";
    }
}

TEST(Jvp2Recordings, ALostBlockEndsTheSegmentWithNothingStored) {
    ScriptedMemory m = SignatureMemory(12, 1, 12);  // the points run into block 2
    m.lost = {2};
    kv::appkit::DiagCurveSet curves;
    EXPECT_FALSE(StoreRecordedSegment(m.Reader(), 1, curves).has_value());
    EXPECT_TRUE(curves.A1.empty());
    EXPECT_TRUE(curves.A2.empty());
}

TEST(Jvp2Recordings, APointCountBeyondTheMemoryIsBounded) {
    ScriptedMemory m = SignatureMemory(32767, 1, 0);
    kv::appkit::DiagCurveSet curves;
    const std::optional<int> stored = StoreRecordedSegment(m.Reader(), 1, curves);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, (kRecordingBlocks * kRecordingBlockBytes - 16) / 4);
    EXPECT_EQ(m.asked.back(), kRecordingBlocks - 1) << "no block above the memory's top";
}

// The way back: the header of block 0, block 33 read without use, the points from block 34.
TEST(Jvp2Recordings, JmzWayBackReadsBlock33WithoutUseAndTakesItsPointsFromBlock34) {
    ScriptedMemory m = SignatureMemory(2, 1, 0);
    m.PutWord(33 * 24, 7000);  // words of block 33 that must not show
    m.PutWord(33 * 24 + 2, 70);
    m.PutWord(34 * 24, 500);
    m.PutWord(34 * 24 + 2, 50);
    m.PutWord(34 * 24 + 4, 600);
    m.PutWord(34 * 24 + 6, 60);
    kv::appkit::DiagCurveSet curves;
    ASSERT_EQ(StoreRecordedSegment(m.Reader(), 3, curves), 2);
    EXPECT_EQ(curves.A3, (std::vector<float>{1.5F, 1.6F}));
    EXPECT_FLOAT_EQ(curves.A4.at(1), static_cast<float>(600 * 0.006103515625));
    EXPECT_EQ(m.asked, (std::vector<int>{0, 33, 34}));

    // Block 33 is read like any other: lost, the segment fails with nothing stored.
    m.asked.clear();
    m.lost = {33};
    EXPECT_FALSE(StoreRecordedSegment(m.Reader(), 3, curves).has_value());
    EXPECT_TRUE(curves.A3.empty());
    EXPECT_TRUE(curves.A4.empty());
    EXPECT_EQ(m.asked, (std::vector<int>{0, 33}));
}

TEST(Jvp2Recordings, StepScalesFromTheRawEndsAndAppendsItsCommandedStep) {
    ScriptedMemory m;
    m.PutWord(0, 1000);  // raw at 40 %
    m.PutWord(2, 2000);  // raw at 50 %
    for (int k = 0; k < 140; ++k) {
        m.PutWord(4 + 2 * static_cast<std::size_t>(k), k < 9 ? 1000 : 2000);
    }
    kv::appkit::DiagCurveSet curves;
    ASSERT_TRUE(CollectRecordedStep(m.Reader(), {40.0, 50.0, 7.0}, curves));
    ASSERT_EQ(curves.A1.size(), 140U);
    EXPECT_FLOAT_EQ(curves.A1.front(), -9 * 0.05F);
    EXPECT_FLOAT_EQ(curves.A2.front(), 40.0F);
    EXPECT_FLOAT_EQ(curves.A2.back(), 50.0F);
    EXPECT_EQ(curves.A4, (std::vector<float>{40.0F, 40.0F, 50.0F, 50.0F}));
    // (140 samples: 4 in block 0 after the two ends' words... 10 more blocks of 12.)
    EXPECT_EQ(m.asked.size(), static_cast<std::size_t>((140 - 10 + 11) / 12 + 1));
    // The next step goes on from the last point.
    ASSERT_TRUE(CollectRecordedStep(m.Reader(), {50.0, 40.0, 7.0}, curves));
    EXPECT_FLOAT_EQ(curves.A1.at(140), curves.A1.at(139) + 0.05F);
}

TEST(Jvp2Recordings, StepWithEqualEndsUsesOneMoreAndALostBlockChangesNothing) {
    ScriptedMemory m;
    m.PutWord(0, 1000);
    m.PutWord(2, 1000);
    m.PutWord(4, 1001);
    kv::appkit::DiagCurveSet curves;
    ASSERT_TRUE(CollectRecordedStep(m.Reader(), {40.0, 50.0, 1.0}, curves));
    EXPECT_FLOAT_EQ(curves.A2.front(), 50.0F) << "end word 1000 + 1";
    const kv::appkit::DiagCurveSet before = curves;
    m.lost = {1};
    EXPECT_FALSE(CollectRecordedStep(m.Reader(), {40.0, 50.0, 7.0}, curves));
    EXPECT_EQ(curves.A1, before.A1);
    EXPECT_EQ(curves.A3, before.A3);
}

// ---- the runs on the line ------------------------------------------------------------------

// The device's tuning set: beta, damping and P.
std::array<std::uint32_t, 3> TuningSet(kv::hartsim::Jvp2Model& d) {
    return {d.Table().Number("Beta"), d.Table().Number("Damping"), d.Table().Number("P")};
}

class Jvp2SetupRunSimTest : public Jvp2MonitorLine {
protected:
    Jvp2SetupRunSimTest() { kv::appkit::ResetDiagnostics(); }

    static ProcedureRequest FindStops() {
        ProcedureRequest r;
        r.findStops = true;
        return r;
    }
    static std::string Status(const Jvp2LineRun& run, int row) {
        return run.rows.at(static_cast<std::size_t>(row)).status;
    }
    static std::uint32_t Colour(const Jvp2LineRun& run, int row) {
        return run.rows.at(static_cast<std::size_t>(row)).colour;
    }
    kv::appkit::DiagCurveSet& Curves() { return kv::appkit::Diagnostics().diagCurves; }

    // The tuning set (Beta, Damping, P) the program holds before a tuning's run, which a tuning
    // that is stopped must leave in the device again.
    static constexpr std::array<std::uint32_t, 3> kHeldTuning{3, 20, 2000};
    static void HoldTuning() {
        SetBound<std::int16_t>("Beta", static_cast<std::int16_t>(kHeldTuning[0]));
        SetBound<std::uint16_t>("Damping", static_cast<std::uint16_t>(kHeldTuning[1]));
        SetBound<std::int16_t>("P", static_cast<std::int16_t>(kHeldTuning[2]));
    }

    // The valve sent to `percent` through the server, and 3 s of clock time to get there (six
    // of the simulated valve's lags), on a faster clock: nothing is on the line meanwhile.
    void MoveValve(float percent) {
        constexpr double kPauseSpeedUp = 50.0;
        SetBound("ManualPos", percent);
        CmdCtrlBlock block(1, 0);
        kv::appkit::SendTableCommand(156, block);
        const kv::platform::ScopedClockRate pause{m_clock, kPauseSpeedUp};
        kv::platform::Sleep(std::chrono::seconds(3));
    }
};

TEST_F(Jvp2SetupRunSimTest, FindStopsFinishesWithAFullOpenStopAndGreenResult) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        Device([](kv::hartsim::Jvp2Model& d) { d.Table().SetFloat("OpenStopPercentage", 80.0F); });
        ClearWire();
        Jvp2LineRun run(m_notifier, m_clock);
        EXPECT_EQ(run.Run(model, FindStops()), IDOK);
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(Colour(run, 0), kv::appkit::kLampGreen);
        EXPECT_EQ(Status(run, 1), "Find Stops Complete");
        EXPECT_EQ(Colour(run, 1), kv::appkit::kLampGreen);
        const std::vector<int> seen = Commands();
        // Setup mode through manual mode, 180, the watch until the device is idle, 136, 167.
        ASSERT_EQ(CountOf(seen, 180), 1);
        EXPECT_GE(CountOf(Commands(false), 251), 2)
            << "the device reported busy (code 32) at least once";
        const auto at180 = std::find(seen.begin(), seen.end(), 180);
        EXPECT_NE(std::find(at180, seen.end(), 136), seen.end());
        EXPECT_EQ(CountOf(seen, 167), 1);
        EXPECT_EQ(CountOf(seen, 48), 0);
        EXPECT_EQ(CountOf(seen, 253), 0) << "no leftover-process stop before the task";
        Device([](kv::hartsim::Jvp2Model& d) {
            EXPECT_FLOAT_EQ(d.Table().Float("OpenStopPercentage"), 100.0F);
        });
        EXPECT_EQ(run.modeCalls,
                  (std::vector<std::string>{"manual", "setup", "manual", "operating"}))
            << "into setup by way of manual, back to operating by way of manual";
        EXPECT_TRUE(run.calls.empty());
    });
}

TEST_F(Jvp2SetupRunSimTest, FailedFindStopsShowsTheErrorDialogAndARedResult) {
    kv::hartsim::Jvp2Options options;
    options.findStopsFails = true;
    StartLine(options);
    RunMonitor([&](Jvp2MonitorModel& model) {
        for (const bool moreInfo : {false, true}) {
            SCOPED_TRACE(moreInfo);
            Jvp2LineRun run(m_notifier, m_clock);
            run.moreInfo = moreInfo;
            ProcedureRequest request = FindStops();
            request.reportAndBackup = false;
            EXPECT_EQ(run.Run(model, request), IDCANCEL);
            EXPECT_EQ(Status(run, 0), "Failed");
            EXPECT_EQ(Colour(run, 0), kv::appkit::kLampRed);
            EXPECT_EQ(Status(run, 1), "Find Stops Complete - Failed");
            EXPECT_EQ(Colour(run, 1), kv::appkit::kLampRed);
            std::vector<std::string> expected{"error Find Stops Failed"};
            if (moreInfo) {
                expected.push_back("help 41");
            }
            EXPECT_EQ(run.calls, expected);
            Device([](kv::hartsim::Jvp2Model& d) { d.Table().SetNumber("FaultCode4", 0); });
        }
    });
}

TEST_F(Jvp2SetupRunSimTest, AutoTuneWaitsForThePositionBetween40And60) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        Jvp2LineRun run(m_notifier, m_clock);
        int polls = 0;
        std::vector<float> seenPositions;
        std::vector<int> tuningsBefore;
        run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
            hooks.pollDevice = [&] {
                // Something moves the valve away from the middle before the first poll and
                // back before the fourth.
                ++polls;
                if (polls == 1) {
                    MoveValve(80.0F);
                } else if (polls == 4) {
                    MoveValve(50.0F);
                }
                if (polls > 1) {
                    seenPositions.push_back(Bound<float>("Pos"));
                    tuningsBefore.push_back(CountOf(Commands(), 189));
                }
                return Jvp2PollProcess();
            };
        };
        ProcedureRequest request = kv::appkit::test::AutoTuneRun(run);
        request.supplyPressure = 0.0;
        ClearWire();
        EXPECT_EQ(run.Run(model, request, 600), IDOK);
        ASSERT_GE(seenPositions.size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_GT(seenPositions[i], 60.0F) << "the 3 of poll " << i + 1;
            EXPECT_EQ(tuningsBefore[i], 0) << "no tuning while Pos is near 80";
        }
        EXPECT_EQ(Status(run, 0), "Finished");
        const std::vector<int> seen = Commands();
        EXPECT_EQ(CountOf(seen, 189), 1);
        EXPECT_GE(CountOf(seen, 3), 4);
        EXPECT_GE(CountOf(seen, 252), 1) << "the check step read from the memory";
        EXPECT_FLOAT_EQ(Bound<float>("TuneParameter2"), 30.0F) << "a supply of 0 tunes with 30";
        EXPECT_EQ(run.calls, (std::vector<std::string>{"graph", "pid"}));
        EXPECT_EQ(Curves().A1.size(), 120U) << "6 s at 0.05 s";
    });
}

// After a good tuning, 216 lost on every try: the program holds the values from before the
// tuning, and writing them would undo it, so no 173 reaches the device. 173 lost or refused: the
// device may keep the tuning's result code in a tuning parameter. Either way the tuned values
// stay in the device and the row fails with a reason that says which, without the check step's
// graph or the PID values.
TEST_F(Jvp2SetupRunSimTest, AnEndOfTuningNotReadOrNotWrittenBackFailsTheRow) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        const int tries = kv::appkit::test::ServerTries();
        for (const kv::appkit::test::TuneLossCase& c : kv::appkit::test::TuneLossCases()) {
            SCOPED_TRACE(c.name);
            Jvp2LineRun run(m_notifier, m_clock);
            const ProcedureRequest request = kv::appkit::test::AutoTuneRun(run);
            run.beforeSend = [&](int command) {
                if (command == c.command) {
                    m_line.ScriptFaults(0, kv::appkit::test::TuneLossFaults(c, tries));
                }
            };
            ClearWire();
            EXPECT_EQ(run.Run(model, request, 600), IDCANCEL);
            EXPECT_EQ(Status(run, 0), "Failed");
            EXPECT_EQ(Colour(run, 0), kv::appkit::kLampRed);
            EXPECT_EQ(Status(run, 1), "Autotune Complete - Failed");
            const std::vector<int> sent = Commands();
            EXPECT_EQ(CountOf(sent, 189), 1);
            EXPECT_GE(CountOf(sent, 216), 1);
            EXPECT_EQ(CountOf(sent, 173) > 0, c.writeSent);
            Device([](kv::hartsim::Jvp2Model& d) {
                EXPECT_EQ(d.Table().Number("P"), 3100U) << "the tuned value stays in the device";
            });
            EXPECT_EQ(run.messages, std::vector<std::string>{kv::appkit::TuneFailedText(c.reason)});
            EXPECT_TRUE(run.calls.empty()) << "no check step graph, no PID values";
        }
    });
}

// Cancel Current Task while the positioner tunes: the tuning holds its result code in Beta, and
// once the device has stopped (253 twice) the program's values from before the tuning go back
// with 173, so the device holds them again (the Calibrate page reads them back after the run). A
// put-back the device does not take fails the row with the shared reason; the code stays.
TEST_F(Jvp2SetupRunSimTest, ATuningCancelledWhileItRunsGetsTheValuesFromBeforeItBack) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        const int tries = kv::appkit::test::ServerTries();
        for (const kv::appkit::test::PutBackCase& c : kv::appkit::test::PutBackCases()) {
            SCOPED_TRACE(c.name);
            HoldTuning();
            Jvp2LineRun run(m_notifier, m_clock);
            const ProcedureRequest request = kv::appkit::test::AutoTuneRun(run);
            kv::appkit::test::TuneCancel cancel;
            run.beforeSend = [&](int command) {
                cancel.tuning = cancel.tuning || command == 189;
                if (command == kv::appkit::test::kTuneWriteBack && c.fault) {
                    m_line.ScriptFaults(
                        0, std::vector<Fault>(static_cast<std::size_t>(tries), *c.fault));
                }
            };
            run.afterTick = kv::appkit::test::CancelOnceWhileTuning(
                cancel,
                [&] {
                    std::uint32_t beta = 0;
                    Device([&](kv::hartsim::Jvp2Model& d) { beta = d.Table().Number("Beta"); });
                    return beta;
                },
                [&] { m_line.ScriptFaults(0, {}); });  // a refusal takes one try of the server
            ClearWire();
            EXPECT_EQ(run.Run(model, request, 600), IDCANCEL);
            ASSERT_TRUE(cancel.cancelled);
            EXPECT_EQ(cancel.codeWhileTuning, 99U) << "the tuning's result code while it runs";
            EXPECT_EQ(Status(run, 0), c.reason != nullptr ? "Failed" : "Canceled");
            EXPECT_EQ(Status(run, 1), "Autotune Complete - Failed");
            const std::vector<std::string> told =
                c.reason != nullptr ? std::vector<std::string>{kv::appkit::TuneFailedText(c.reason)}
                                    : std::vector<std::string>{};
            EXPECT_EQ(run.messages, told);
            const std::vector<int> sent = Commands();
            const auto stop = std::find(std::find(sent.begin(), sent.end(), 189), sent.end(), 253);
            EXPECT_NE(std::find(stop, sent.end(), kv::appkit::test::kTuneWriteBack), sent.end())
                << "the put-back after the stop";
            EXPECT_EQ(CountOf(sent, 216), 0) << "a stopped tuning's values are not read";
            Device([&](kv::hartsim::Jvp2Model& d) {
                if (c.reason != nullptr) {
                    EXPECT_EQ(d.Table().Number("Beta"), 99U);
                    return;
                }
                EXPECT_EQ(TuningSet(d), kHeldTuning);
            });
        }
    });
}

// Cancel Current Task while Find Stops runs, with every 253 answered busy through all of the
// server's tries (the device does not carry it out): no stop was taken. The 253 goes again
// within the stop's tries, the box tells to wait, and the run ends NotStopped, not Cancelled, so
// no page writes over a procedure that may still run.
TEST_F(Jvp2SetupRunSimTest, AStopAnsweredBusyEveryTimeIsNoStop) {
    constexpr int kStopTries = 10;
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        const int tries = kv::appkit::test::ServerTries();
        Jvp2LineRun run(m_notifier, m_clock);
        bool started = false;
        bool cancelled = false;
        run.beforeSend = [&](int command) {
            started = started || command == 180;
            if (command == 253) {
                m_line.ScriptFaults(
                    0, std::vector<Fault>(static_cast<std::size_t>(tries), Fault{FaultKind::Busy}));
            }
        };
        run.afterTick = [&](kv::appkit::SetupRunner& runner) {
            if (started && !cancelled) {
                cancelled = true;
                runner.CancelCurrentTask();
            }
        };
        ClearWire();
        EXPECT_EQ(run.Run(model, FindStops()), IDCANCEL);
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(Status(run, 0), "Canceled");
        EXPECT_EQ(run.end, kv::appkit::TaskEnd::NotStopped);
        EXPECT_EQ(run.messages,
                  std::vector<std::string>{std::string(kv::rc::ProgramText("sWAIT1"))});
        EXPECT_EQ(CountOf(Commands(false), 253), kStopTries * tries)
            << "each of the stop's tries through all of the server's";
    });
}

// The positioner's 189 going astray on the line: a start whose reply was lost, or answered busy
// by a positioner that tunes since the first try, is asked of the device (251) instead of taken
// as not taken. Seen tuning at any of its checks (also one that shows busy only late): the run's
// own tuning, judged as after an answered start (216 at its end, the PID set written back after
// it). Idle at every check: the row fails, nothing stopped or written. The line gone: the stop
// given up, the row after it cancelled, nothing written at all.
TEST_F(Jvp2SetupRunSimTest, ATuningStartWithoutAnAnswerIsAskedOfTheDevice) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        const int tries = kv::appkit::test::ServerTries();
        for (const kv::appkit::test::TuneStartCase& c : kv::appkit::test::TuneStartCases()) {
            SCOPED_TRACE(c.name);
            HoldTuning();
            Jvp2LineRun run(m_notifier, m_clock);
            const ProcedureRequest request = kv::appkit::test::TuneStartRun(run, m_line, c, tries);
            // The set the device holds from the case before.
            std::array<std::uint32_t, 3> before{};
            Device([&](kv::hartsim::Jvp2Model& d) { before = TuningSet(d); });
            ClearWire();
            EXPECT_EQ(run.Run(model, request, 600), kv::appkit::test::TuneStartResult(c));
            kv::appkit::test::ClearStartFaults(m_line);
            kv::appkit::test::ExpectTuneStartEnd(c, Commands(), Status(run, 0), Status(run, 1),
                                                 run.end, run.messages);
            if (c.verdict == kv::appkit::test::StartVerdict::LineLost) {
                continue;  // the device may tune on; nothing of it is known
            }
            Device([&](kv::hartsim::Jvp2Model& d) {
                if (c.verdict == kv::appkit::test::StartVerdict::Judged) {
                    EXPECT_EQ(d.Table().Number("P"), 3100U) << "the tuning ran to its end";
                    EXPECT_NE(d.Table().Number("Beta"), 99U) << "no result code left behind";
                } else {
                    EXPECT_EQ(TuningSet(d), before) << "nothing of a tuning in the device";
                }
            });
        }
    });
}

// Cancel Current Task handled while the tuning start's poll pumps the window's messages, after a
// 189 whose reply was lost on a positioner that took it: the tuning was marked running before the
// poll, so the stop (253 twice) puts the values from before it back with one 173 after the stop;
// the row ends "Canceled" by the stop alone, no box tells to wait, and the start's checks end
// there (nothing of the tuning read).
TEST_F(Jvp2SetupRunSimTest, ACancelHandledInTheTuningStartsPollPutsTheValuesBackOnce) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        const int tries = kv::appkit::test::ServerTries();
        HoldTuning();
        Jvp2LineRun run(m_notifier, m_clock);
        const ProcedureRequest request = kv::appkit::test::AutoTuneRun(run);
        kv::appkit::SetupRunner* runner = nullptr;
        run.beforeRun = [&](kv::appkit::SetupRunner& started) { runner = &started; };
        kv::appkit::test::TuneCancel cancel;
        run.beforeSend = [&](int command) {
            if (command == kv::appkit::test::kTuneStart && !cancel.tuning) {
                cancel.tuning = true;
                kv::appkit::test::ScriptStartFaults(m_line, kv::appkit::test::StartFault::LostTaken,
                                                    tries);
            }
        };
        const auto cancelOnce = kv::appkit::test::CancelOnceWhileTuning(cancel, [&] {
            std::uint32_t beta = 0;
            Device([&](kv::hartsim::Jvp2Model& d) { beta = d.Table().Number("Beta"); });
            return beta;
        });
        run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
            // The click comes in while the start's check pumps, ahead of its 251.
            hooks.checkStart = [&, check = hooks.checkStart] {
                cancelOnce(*runner);
                return check();
            };
        };
        ClearWire();
        EXPECT_EQ(run.Run(model, request, 600), IDCANCEL);
        kv::appkit::test::ClearStartFaults(m_line);
        ASSERT_TRUE(cancel.cancelled);
        EXPECT_EQ(cancel.codeWhileTuning, 99U) << "the device tuned when the cancel came";
        EXPECT_EQ(Status(run, 0), "Canceled");
        EXPECT_EQ(run.end, kv::appkit::TaskEnd::Cancelled);
        EXPECT_TRUE(run.messages.empty()) << ::testing::PrintToString(run.messages);
        const std::vector<int> sent = Commands();
        const auto start = std::find(sent.begin(), sent.end(), kv::appkit::test::kTuneStart);
        const auto stop = std::find(start, sent.end(), kv::appkit::test::kTuneStop);
        ASSERT_NE(stop, sent.end()) << ::testing::PrintToString(sent);
        EXPECT_EQ(std::count(start, sent.end(), kv::appkit::test::kTunedWrite), 1)
            << "put back once: " << ::testing::PrintToString(sent);
        EXPECT_EQ(std::count(start, stop, kv::appkit::test::kTunedWrite), 0)
            << "nothing written before the stop";
        EXPECT_EQ(CountOf(sent, kv::appkit::test::kTunedRead), 0);
        Device([&](kv::hartsim::Jvp2Model& d) { EXPECT_EQ(TuningSet(d), kHeldTuning); });
    });
}

TEST_F(Jvp2SetupRunSimTest, StepTestReadsItsSamplesAtTheDurationsRate) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        ClearWire();
        Jvp2LineRun run(m_notifier, m_clock);
        ProcedureRequest request;
        request.stepTest = true;
        request.startValue = 40.0;
        request.endValue = 50.0;
        request.stepOrPoints = 10.0;
        request.stepDuration = 7;
        request.roundTrip = false;
        EXPECT_EQ(run.Run(model, request), IDOK);
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(Curves().A1.size(), 140U);
        EXPECT_EQ(Curves().A4, (std::vector<float>{40.0F, 40.0F, 50.0F, 50.0F}));
        EXPECT_NEAR(Curves().A2.back(), 50.0F, 1.0F);
        const std::vector<int> seen = Commands();
        EXPECT_EQ(CountOf(seen, 195), 1);
        EXPECT_EQ(CountOf(seen, 190), 0);
        EXPECT_EQ(CountOf(seen, 252), (140 - 10 + 11) / 12 + 1);
    });
}

// A step's recording is read block by block until every sample is in: block 0 with the two end
// words and ten samples, then twelve samples a block. The device stays busy for the whole step,
// each poll about 6 s after the last: the long step is busy for more than the six polls that
// end a run as lost, and still finishes.
struct StepLineCase {
    int seconds;
    std::size_t samples;
    int blocks;
    int minBusyPolls;
};

TEST_F(Jvp2SetupRunSimTest, AStepReadsEveryBlockOfItsSamplesHoweverLongTheDeviceIsBusy) {
    const StepLineCase cases[] = {
        {36, 72, 7, 3},
        {80, 160, 14, 7},
    };
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        for (const StepLineCase& c : cases) {
            SCOPED_TRACE(c.seconds);
            Curves() = {};
            ClearWire();
            Jvp2LineRun run(m_notifier, m_clock);
            std::vector<SetupTaskSet::Poll> polls;
            run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
                hooks.pollDevice = [&polls, poll = hooks.pollDevice] {
                    polls.push_back(poll());
                    return polls.back();
                };
            };
            ProcedureRequest request;
            request.stepTest = true;
            request.startValue = 40.0;
            request.endValue = 50.0;
            request.stepOrPoints = 10.0;
            request.stepDuration = c.seconds;
            request.roundTrip = false;
            EXPECT_EQ(run.Run(model, request), IDOK);
            EXPECT_EQ(Status(run, 0), "Finished");
            EXPECT_EQ(Curves().A1.size(), c.samples);
            EXPECT_EQ(CountOf(Commands(), 252), c.blocks);
            EXPECT_GE(std::count(polls.begin(), polls.end(), SetupTaskSet::Poll::Busy),
                      c.minBusyPolls);
            EXPECT_EQ(std::count(polls.begin(), polls.end(), SetupTaskSet::Poll::Lost), 0);
        }
    });
}

TEST_F(Jvp2SetupRunSimTest, ExtendedSignatureAndJmzComeFromTheModelsMemory) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        ProcedureRequest extended;
        extended.extendedSignature = true;
        extended.startValue = 20.0;
        extended.endValue = 80.0;
        extended.stepOrPoints = 10.0;
        ClearWire();
        Jvp2LineRun run(m_notifier, m_clock);
        EXPECT_EQ(run.Run(model, extended), IDOK);
        EXPECT_EQ(Status(run, 0), "Finished");
        EXPECT_EQ(CountOf(Commands(), 195), 2) << "the way there and the way back";
        // Each way: the 16-byte header and 100 points of 4 bytes fill blocks 0 to 17.
        constexpr int kSegmentBlocks = 18;
        EXPECT_EQ(CountOf(Commands(), 252), 2 * kSegmentBlocks);
        ASSERT_EQ(Curves().A2.size(), 100U);
        ASSERT_EQ(Curves().A4.size(), 100U);
        EXPECT_NEAR(Curves().A2.front(), 20.0F, 0.5F);
        EXPECT_NEAR(Curves().A2.back(), 80.0F, 0.5F);
        EXPECT_NEAR(Curves().A4.front(), 80.0F, 0.5F) << "the second series runs back";
        EXPECT_GT(Curves().A1.back(), Curves().A3.front())
            << "opening takes more pressure than closing at the same place";

        ProcedureRequest jmz = extended;
        jmz.extendedSignature = false;
        jmz.jmzTest = true;
        Curves() = {};
        ClearWire();
        Jvp2LineRun jmzRun(m_notifier, m_clock);
        EXPECT_EQ(jmzRun.Run(model, jmz), IDOK);
        EXPECT_EQ(Status(jmzRun, 0), "Finished");
        EXPECT_EQ(CountOf(Commands(), 195), 1);
        // The way there as the extended signature's; the way back reads block 0 for its header,
        // block 33 without use, then its 400 bytes of points from block 34 on (34 to 50).
        EXPECT_EQ(CountOf(Commands(), 252), kSegmentBlocks + 1 + 1 + 17);
        EXPECT_EQ(Curves().A2.size(), 100U);
        EXPECT_EQ(Curves().A4.size(), 100U);
        EXPECT_NEAR(Curves().A4.back(), 20.0F, 0.5F);
    });
}

TEST_F(Jvp2SetupRunSimTest, ARecordingTheDeviceFailedIsCanceledAndFailsTheRun) {
    kv::hartsim::Jvp2Options options;
    options.signatureFails = true;
    StartLine(options);
    RunMonitor([&](Jvp2MonitorModel& model) {
        ProcedureRequest request;
        request.extendedSignature = true;
        request.startValue = 20.0;
        request.endValue = 80.0;
        request.stepOrPoints = 10.0;
        Jvp2LineRun run(m_notifier, m_clock);
        EXPECT_EQ(run.Run(model, request), IDCANCEL);
        EXPECT_EQ(Status(run, 0), "Canceled");
        EXPECT_EQ(Colour(run, 1), kv::appkit::kLampRed);
        EXPECT_TRUE(Curves().A1.empty());
    });
}

TEST_F(Jvp2SetupRunSimTest, AMemoryReadThatFailedFailsTheTask) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        for (const bool jmz : {false, true}) {
            SCOPED_TRACE(jmz);
            ProcedureRequest request;
            request.jmzTest = jmz;
            request.extendedSignature = !jmz;
            request.startValue = 20.0;
            request.endValue = 80.0;
            request.stepOrPoints = 10.0;
            Jvp2LineRun run(m_notifier, m_clock);
            std::vector<int> segments;
            run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
                hooks.collection.readMemorySegment = [&](int segment, bool /*resume*/) {
                    segments.push_back(segment);
                    return kv::appkit::SegmentRead::Failed;
                };
            };
            EXPECT_EQ(run.Run(model, request), IDCANCEL);
            EXPECT_EQ(Status(run, 0), "Failed");
            EXPECT_EQ(segments, std::vector<int>{1}) << "nothing after the failed read";
        }
    });
}

// A command that starts the device's part of a task and is not taken (busy, refused with a
// response code or unanswered, on every try) ends the row "Failed": the device stayed idle, so what
// it still holds of an earlier run is neither read as this run's recording nor judged as its
// tuning.
struct NotTakenCase {
    const char* name;
    ProcedureRequest request;
    int command;
    int occurrence;  // the how-manieth `command` of the run is not taken
    Fault fault;
    int memoryReads;  // 252 requests of the run
};

ProcedureRequest Recording(bool jmz, bool step) {
    ProcedureRequest r;
    r.jmzTest = jmz;
    r.stepTest = step;
    r.extendedSignature = !jmz && !step;
    r.startValue = 20.0;
    r.endValue = 80.0;
    r.stepOrPoints = step ? 60.0 : 10.0;
    r.stepDuration = 7;
    r.roundTrip = false;
    return r;
}

// The device answers Read Memory with a well-formed reply of only ten of the block's 24 bytes:
// the header's block is not taken, so the row ends "Failed" in red, the run fails, nothing more
// is read and neither series holds the reply's bytes (nor checksum or zero bytes after them).
TEST_F(Jvp2SetupRunSimTest, ARecordingTheDeviceAnswersShortFailsTheRowAndStoresNothing) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        Device([](kv::hartsim::Jvp2Model& d) { d.SetMemoryReplyBytes(10); });
        Curves() = {};
        ClearWire();
        Jvp2LineRun run(m_notifier, m_clock);
        ProcedureRequest request = Recording(false, false);
        request.reportAndBackup = false;
        EXPECT_EQ(run.Run(model, request), IDCANCEL);
        EXPECT_EQ(Status(run, 0), "Failed");
        EXPECT_EQ(Colour(run, 0), kv::appkit::kLampRed);
        const std::vector<int> sent = Commands();
        EXPECT_EQ(CountOf(sent, 195), 1) << "no way back after the failed read";
        EXPECT_EQ(CountOf(sent, 252), 1) << "the server does not ask an answered read again";
        EXPECT_TRUE(Curves().A1.empty() && Curves().A2.empty());
        EXPECT_TRUE(Curves().A3.empty() && Curves().A4.empty());
    });
}

TEST_F(Jvp2SetupRunSimTest, AStartTheDeviceDidNotTakeFailsTheRow) {
    constexpr int kTries = 3;
    const Fault busy{FaultKind::Busy};
    const Fault refused{FaultKind::ResponseCode, 16, 0};
    ProcedureRequest autoTune;
    autoTune.autoTune = true;
    const NotTakenCase cases[] = {
        {"step 195 busy", Recording(false, true), 195, 1, busy, 0},
        {"extended 195 refused", Recording(false, false), 195, 1, refused, 0},
        {"extended way back 195 busy", Recording(false, false), 195, 2, busy, 18},
        {"jmz 195 refused", Recording(true, false), 195, 1, refused, 0},
        {"jmz 195 unanswered", Recording(true, false), 195, 1, Fault{FaultKind::NoReply}, 0},
        {"autotune 189 busy", autoTune, 189, 1, busy, 0},
        {"autotune 189 refused", autoTune, 189, 1, refused, 0},
        {"find stops 167 refused", FindStops(), 167, 1, refused, 0},
        {"find stops 167 busy", FindStops(), 167, 1, busy, 0},
    };
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        // An earlier test's recording stays in the device's memory.
        Device([](kv::hartsim::Jvp2Model& d) {
            d.WriteMemory(0x3400, std::vector<std::uint8_t>(24 * 20, 0x11));
        });
        for (const NotTakenCase& c : cases) {
            SCOPED_TRACE(c.name);
            Device([](kv::hartsim::Jvp2Model& d) {
                d.Table().SetFloat("OpenStopPercentage", 80.0F);
                d.Table().SetNumber("FaultCode4", 0);
            });
            Curves() = {};
            ClearWire();
            Jvp2LineRun run(m_notifier, m_clock);
            int seen = 0;
            run.beforeSend = [&](int command) {
                if (command == c.command && ++seen == c.occurrence) {
                    m_line.ScriptFaults(0, std::vector<Fault>(kTries, c.fault));
                }
            };
            ProcedureRequest request = c.request;
            request.reportAndBackup = false;
            EXPECT_EQ(run.Run(model, request), IDCANCEL);
            EXPECT_EQ(Status(run, 0), "Failed");
            EXPECT_EQ(Colour(run, 0), kv::appkit::kLampRed);
            const std::vector<int> sent = Commands();
            EXPECT_EQ(CountOf(sent, 252), c.memoryReads);
            EXPECT_EQ(CountOf(sent, 216) + CountOf(sent, 173), 0) << "no tuning result judged";
            if (c.memoryReads == 0) {
                EXPECT_TRUE(Curves().A1.empty() && Curves().A2.empty());
            }
            EXPECT_TRUE(Curves().A3.empty() && Curves().A4.empty());
            EXPECT_TRUE(run.calls.empty()) << "no graph, PID values or error dialog";
            Device([&](kv::hartsim::Jvp2Model& d) {
                if (c.command == 167) {
                    EXPECT_FLOAT_EQ(d.Table().Float("OpenStopPercentage"), 80.0F);
                }
            });
        }
    });
}

// "Create Report & Backup" finishes only with both made; a backup without its report says so.
struct BackupRowCase {
    bool written;
    bool reported;
    const char* status;
};

TEST_F(Jvp2SetupRunSimTest, TheReportAndBackupRowTellsWhatWasMade) {
    const BackupRowCase cases[] = {
        {true, true, "Finished"},
        {true, false, kv::appkit::kNoReportMade},
        {false, true, "Failed"},
        {false, false, "Failed"},
    };
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        for (const BackupRowCase& c : cases) {
            SCOPED_TRACE(c.status);
            Jvp2LineRun run(m_notifier, m_clock);
            run.adjustHooks = [&](kv::appkit::ProcedureHooks& hooks) {
                hooks.writeBackup = [&] { return std::pair{c.written, c.reported}; };
            };
            ProcedureRequest request;
            request.reportAndBackup = true;
            EXPECT_EQ(run.Run(model, request), c.written && c.reported ? IDOK : IDCANCEL);
            EXPECT_EQ(Status(run, 0), c.status);
            EXPECT_EQ(Colour(run, 0),
                      c.written && c.reported ? kv::appkit::kLampGreen : kv::appkit::kLampRed);
        }
    });
}

TEST_F(Jvp2SetupRunSimTest, CancelAllBeforeTheFirstTickCancelsEveryRowWithoutBlinking) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        ClearWire();
        Jvp2LineRun run(m_notifier, m_clock);
        run.beforeRun = [](kv::appkit::SetupRunner& runner) {
            EXPECT_EQ(runner.CurrentRow(), -1);
            runner.CancelAll();
            for (const SetupRow& row : runner.Rows()) {
                EXPECT_EQ(row.blinkMs, 0);
            }
        };
        ProcedureRequest request = FindStops();
        request.autoTune = true;
        EXPECT_EQ(run.Run(model, request), IDCANCEL);
        EXPECT_EQ(Status(run, 0), "Canceled");
        EXPECT_EQ(Status(run, 1), "Canceled");
        EXPECT_EQ(CountOf(Commands(), 180), 0);
        EXPECT_EQ(CountOf(Commands(), 135) + CountOf(Commands(), 150), 0);
    });
}

// A line that fails with a fault on every exchange once the device runs find stops: every poll
// of its busy flag is lost, and the sixth ends the run.
class Jvp2LostLineTest : public Jvp2SetupRunSimTest {
protected:
    void ExpectEverythingCanceled(const Fault& fault) {
        StartLine();
        RunMonitor([&](Jvp2MonitorModel& model) {
            Jvp2LineRun run(m_notifier, m_clock);
            bool failing = false;
            run.afterTick = [&](kv::appkit::SetupRunner&) {
                if (!failing && CountOf(Commands(), 180) == 1) {
                    failing = true;
                    m_line.ScriptFaults(0, std::vector<Fault>(400, fault));
                }
            };
            ProcedureRequest request = FindStops();
            request.autoTune = true;
            EXPECT_EQ(run.Run(model, request, 200), IDCANCEL);
            EXPECT_TRUE(failing);
            EXPECT_EQ(Status(run, 0), "Canceled");
            EXPECT_EQ(Status(run, 1), "Canceled");
            EXPECT_EQ(Status(run, 2), kv::appkit::kLostCommunications);
        });
    }
};

TEST_F(Jvp2LostLineTest, ALineThatStopsAnsweringCancelsEverything) {
    ExpectEverythingCanceled(Fault{FaultKind::NoReply});
}

// A reply whose first status byte is a communication error (an overrun's 0xA0, which has the
// busy bit's place set) tells nothing of the device: it is no busy answer.
TEST_F(Jvp2LostLineTest, ALineThatGarblesEveryReplyCancelsEverything) {
    constexpr std::uint8_t kOverrun = 0xA0;
    ExpectEverythingCanceled(Fault{FaultKind::ResponseCode, kOverrun, 0});
}

// The wizard's run through the program's own backup and automatic report, into a temporary
// folder of the test's own; the word processor's start is recorded.
TEST_F(Jvp2SetupRunSimTest, TheMonitorsSetupWizardRunsAllFiveTasksOnTheModel) {
    const std::filesystem::path temp = m_scratch.Root() / "tmp";
    std::filesystem::create_directories(temp);
    const kv::hartio::test::ScopedEnv tmpdir{"TMPDIR", temp.string()};
    const std::filesystem::path reportTemplate = m_scratch.Root() / "device.rtf";
    std::ofstream(reportTemplate, std::ios::binary) << "{\\rtf1 Tag=$$Tag; $$}";
    const std::filesystem::path settings = kv::devframework::DefaultSettingsPath();
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, "Report",
                                                        reportTemplate.c_str(), settings));
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, "Program",
                                                        "/opt/writer/bin/writer", settings));
    std::vector<std::vector<std::string>> started;
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& model) {
        kv::appkit::PositionerWizardValues values;
        values.setTag = true;
        values.tag = "new tag";
        values.descriptor = "feed valve";
        values.message = "line 4";
        values.setAirAction = true;
        values.airAction = 1;  // the radio Air-to-Close
        values.resetToDefaults = true;
        values.calibrateTravel = true;
        values.autoTune = true;
        values.supplyPressure = "35.0";
        values.reportAndBackup = true;
        m_services.wizardAnswer = Jvp2WizardRequest(values);
        Jvp2LineRun run(m_notifier, m_clock);
        run.texts = Jvp2WizardRunTexts();
        run.adjustLinks = [&](Jvp2ProcedureLinks& links) {
            links.readReportData = ReadReportData;
            links.createAutoReport = [&](QWidget* parent) {
                return CreateJvp2AutoReport(parent, [&](const std::vector<std::string>& argv) {
                    started.push_back(argv);
                    return kv::appkit::StartOutcome::Started;
                });
            };
        };
        int result = 0;
        m_services.duringRun = [&] {
            // A second click while the wizard's run is open is ignored.
            model.OnSetupWizard();
            ClearWire();
            result = run.Run(model, *m_services.wizardAnswer, 800);
        };
        model.OnSetupWizard();
        EXPECT_EQ(m_services.calls,
                  (std::vector<std::string>{"RunSetupWizard", "RunSetupProgress"}));
        EXPECT_EQ(result, IDOK);
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(Status(run, row), "Finished") << run.rows.at(row).name;
        }
        EXPECT_EQ(Status(run, 5), "Setup Wizard Complete");
        const std::vector<int> seen = Commands();
        for (const int command : {18, 17, 165, 175, 181, 180, 167, 189, 216, 173}) {
            EXPECT_GE(CountOf(seen, command), 1) << command;
        }
        Device([](kv::hartsim::Jvp2Model& d) {
            EXPECT_EQ(static_cast<int>(d.Table().Number("ConfigFlags1")) & 0x02, 0)
                << "air to close";
            EXPECT_FLOAT_EQ(d.Table().Float("TuneParameter2"), 35.0F);
        });
        EXPECT_EQ(m_view.Count("RefreshPages"), 1);
    });
    // The backup: named after the tag the run wrote, holding what the device holds now.
    std::vector<std::filesystem::path> backups;
    for (const auto& entry : std::filesystem::directory_iterator(temp)) {
        if (entry.path().extension() == kv::appkit::kBackupExtension) {
            backups.push_back(entry.path());
        }
    }
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_EQ(backups[0].filename().string().rfind("NEW_TAG", 0), 0U) << backups[0];
    const auto key = [&](const char* section, const char* name) {
        return kv::platform::GetPrivateProfileString(section, name, "<none>", backups[0].string());
    };
    EXPECT_EQ(key("TYPE", "Device"), "JVP2.0");
    // The device's fields as held, padded to their widths.
    EXPECT_EQ(key("DATA", "Tag"), "NEW TAG ");
    EXPECT_EQ(key("DATA", "Descriptor"), "FEED VALVE      ");
    EXPECT_EQ(std::stoi(key("DATA", "Config1")) & 0x02, 0) << "air to close";
    // The automatic report beside it, started once.
    ASSERT_EQ(started.size(), 1U);
    const std::filesystem::path report = started[0].at(1);
    EXPECT_EQ(report.parent_path(), temp);
    EXPECT_EQ(report.extension(), ".rtf");
    std::ifstream in(report, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("Tag=NEW TAG"), std::string::npos) << text;
}

}  // namespace
}  // namespace kv::jvp2::test
