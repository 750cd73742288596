// Orlent JVP's measuring tasks and data-buffer reads on the simulated JVP through the real HART
// I/O server (pseudo-terminal, fast clock): a buffer block read whole and each way a read can
// fail (refused, busy, cut short by the device, lost, late, from the wrong address); the
// standard signature, the step test and the extended signature run by the shared tasks with the
// program's options and read back block by block into the held curves; a recording longer than
// the simulated run's read whole a few blocks a tick, a signature count past the buffer, a read
// that fails, or a line that vanishes half way; the positioner signature's ramp over a line that
// vanishes, loses a read on every try, loses replies at a rate, answers busy or delayed or
// refuses exchanges; and the end of the automatic tuning for each result code and with its read
// or write-back lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "Jvp1MeasuringFixtures.h"
#include "MapSetupDevice.h"
#include "TuneLossCases.h"
#include "WatchSends.h"
#include "binding/Jvp1Conversions.h"
#include "diagnostics/DiagnosticsState.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/BoundStoreSetupDevice.h"
#include "setup/Jvp1AutoTune.h"
#include "setup/Jvp1Recordings.h"
#include "setup/Jvp1SetupRun.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::measuring_line_test {
namespace {

namespace ak = kv::appkit;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using kv::hartsim::JvpOptions;
using test::JvpStepRequest;

constexpr int kDiagnosticMode = 7;
constexpr int kCalibrateMode = 6;
constexpr int kResponseBusyBit = 0x2000;

class MeasuringLineTest : public test::Jvp1LineOn<> {
protected:
    MeasuringLineTest() { ak::ResetDiagnostics(); }
    ~MeasuringLineTest() override { ak::ResetDiagnostics(); }

    static JvpOptions InMode(int mode) {
        JvpOptions options;
        options.mode = static_cast<std::uint8_t>(mode);
        return options;
    }

    // The addresses of the 252 requests the device saw, in order; the server's further tries of
    // a read count once.
    std::vector<int> ReadAddresses() {
        std::vector<int> addresses;
        const std::vector<kv::hartsim::FrameLogEntry> frames = RecordedRequests();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::vector<std::uint8_t>& bytes = frames[i].bytes;
            const auto layout = kv::pallas::test::LayOutRequest(bytes);
            const bool retry = i > 0 && kv::pallas::test::SameRequest(bytes, frames[i - 1].bytes);
            if (!retry && layout.command + 3 < bytes.size() && bytes[layout.command] == 252) {
                addresses.push_back(bytes[layout.command + 2] << 8 | bytes[layout.command + 3]);
            }
        }
        return addresses;
    }
    long CountOf(int command) {
        const std::vector<int> sent = Commands();
        return std::count(sent.begin(), sent.end(), command);
    }
    std::uint32_t ModelNumber(const char* name) {
        std::uint32_t value = 0;
        Device([&](kv::hartsim::JvpModel& model) { value = model.Table().Number(name); });
        return value;
    }
    int Tries() {
        int tries = 0;
        EXPECT_EQ(ak::RequireServer().GetRetryCount(&tries), S_OK);
        return tries;
    }

    // Runs `request` with the program's measuring options over the device, ticked as the
    // dialog's timer would; `adjust` changes the hooks first. The result; rows in `rows`.
    int Run(const ak::ProcedureRequest& request,
            const std::function<void(ak::ProcedureHooks&)>& adjust = {}) {
        ak::BoundStoreSetupDevice device(Jvp1DeviceLinks());
        ak::ProcedureOptions options;
        options.stopBeforeTask = false;
        options.statusBeforeResult = false;
        ak::ProcedureHooks hooks;
        hooks.offline = [] { return false; };
        hooks.pollDevice = Jvp1BusyProbe;
        hooks.restoreStartingMode = [](int) {};
        hooks.goManual = [&device] { (void)device.Send(135); };
        hooks.message = [this](const std::string& text) { messages.push_back(text); };
        UseJvp1Measurements(options, hooks);
        if (adjust) {
            adjust(hooks);
        }
        ak::BoundProcedureTasks tasks(device, hooks, request, options);
        ak::test::RecordingSetupTimer timer;
        ak::SetupRunner runner(tasks, timer, {"Diagnostics", "Done", "Failed", ""});
        for (const ak::SetupTask& task : ak::ProcedureTaskList(request, "Positioner Signature")) {
            runner.AddTask(task.name, task.code);
        }
        EXPECT_TRUE(runner.Start());
        ak::test::TickRun(runner, timer, ak::test::SleepOnClock, 400, {},
                          [this](ak::SetupRunner& /*runner*/) {
                              if (afterTick) {
                                  afterTick();
                              }
                          });
        EXPECT_TRUE(runner.Finished());
        rows.assign(runner.Rows().begin(), runner.Rows().end());
        return runner.Result();
    }

    std::vector<ak::SetupRow> rows;
    std::vector<std::string> messages;
    std::function<void()> afterTick;
};

std::vector<int> BlockAddresses(int blocks) {
    std::vector<int> addresses;
    for (int n = 0; n < blocks; ++n) {
        addresses.push_back(DataBlockAddress(n));
    }
    return addresses;
}

// ---- one block ---------------------------------------------------------------------------------

// What the device does to a read of its buffer: a fault on every try of the server (or on the
// first only), or replies cut to `replyBytes` data bytes.
struct Spoil {
    const char* name;
    Fault fault;
    bool everyTry = true;
    std::size_t replyBytes = kDataBlockBytes;
};

const Spoil kSpoils[] = {
    {"refused", Fault{FaultKind::ResponseCode, 16}},
    {"busy", Fault{FaultKind::Busy}},
    {"short", Fault{}, true, 20},
    {"lost", Fault{FaultKind::NoReply}},
    // No test waits for the late reply: a later read asks for another block.
    {"late", kv::hartsim::kTooLateReply, false},
    {"wrong_address", Fault{FaultKind::WrongAddress}},
};

std::string SpoilName(const ::testing::TestParamInfo<Spoil>& info) {
    return info.param.name;
}

class SpoiledReadTest : public MeasuringLineTest, public ::testing::WithParamInterface<Spoil> {
protected:
    // The read after `goodReads` more reads of the buffer meets the spoil.
    void SpoilRead(int goodReads) {
        const Spoil& spoil = GetParam();
        if (spoil.replyBytes != kDataBlockBytes) {
            Device(
                [&](kv::hartsim::JvpModel& model) { model.SetMemoryReplyBytes(spoil.replyBytes); });
            return;
        }
        std::vector<Fault> faults(static_cast<std::size_t>(goodReads), Fault{});
        faults.insert(faults.end(), spoil.everyTry ? static_cast<std::size_t>(Tries()) : 1U,
                      spoil.fault);
        m_line.ScriptFaults(0, faults);
    }
    // The block that fails: a short reply fails the first one.
    int FailingBlock(int goodReads) const {
        return GetParam().replyBytes != kDataBlockBytes ? 0 : goodReads;
    }
};

using BlockReadTest = SpoiledReadTest;

// Every way a read fails gives no block, and the next read gives the block the device holds
// (never the failed read's leftovers).
TEST_P(BlockReadTest, AFailedReadGivesNoBlockAndTheNextReadsTheDevicesBytes) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    std::vector<std::uint8_t> planted(kDataBlockBytes);
    for (std::size_t i = 0; i < planted.size(); ++i) {
        planted[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    Device([&](kv::hartsim::JvpModel& model) {
        model.WriteMemory(DataBlockAddress(1), planted);
        model.WriteMemory(DataBlockAddress(3), std::vector<std::uint8_t>(kDataBlockBytes, 0x33));
    });
    RunProgram([&] {
        SpoilRead(0);
        EXPECT_EQ(ReadJvp1DataBlock(3), std::nullopt);
        Device([](kv::hartsim::JvpModel& model) { model.SetMemoryReplyBytes(kDataBlockBytes); });
        const std::optional<DataBlock> block = ReadJvp1DataBlock(1);
        ASSERT_TRUE(block.has_value());
        EXPECT_TRUE(std::equal(block->begin(), block->end(), planted.begin()));
        EXPECT_EQ(static_cast<std::uint16_t>(BoundValue<std::int16_t>("Address")),
                  DataBlockAddress(1));
    });
}

INSTANTIATE_TEST_SUITE_P(Spoiled, BlockReadTest, ::testing::ValuesIn(kSpoils), SpoilName);

// ---- the tests on the model ------------------------------------------------------------------

TEST_F(MeasuringLineTest, TheStandardSignatureRunsOnTheModel) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        ak::ProcedureRequest request;
        request.standardSignature = true;
        request.speedCode = 4;
        EXPECT_EQ(Run(request), IDOK);
        EXPECT_EQ(rows[0].status, "Finished");
        EXPECT_EQ(CountOf(190), 1);
        EXPECT_EQ(ModelNumber("Speed"), 4U);
    });
}

// 6 s are (60 - 1) div 12 + 1 = 5 blocks from 0x400 on: 58 samples of 0.1 s from -0.9 s, from
// 30 % (the nine samples before the step) towards 70 %, and the set-point line's corners.
TEST_F(MeasuringLineTest, TheStepIsReadBackBlockByBlockIntoTheHeldCurves) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        EXPECT_EQ(Run(JvpStepRequest()), IDOK);
        EXPECT_EQ(rows[0].status, "Finished");
        EXPECT_EQ(ReadAddresses(), BlockAddresses(5));
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        ASSERT_EQ(curves.A1.size(), 58U);
        ASSERT_EQ(curves.A2.size(), 58U);
        EXPECT_NEAR(curves.A1.front(), -0.9, 1e-4);
        EXPECT_NEAR(curves.A1.back(), 4.8, 1e-4);
        EXPECT_NEAR(curves.A2.front(), 30.0, 0.05);
        EXPECT_NEAR(curves.A2.back(), 70.0, 0.3);
        EXPECT_TRUE(std::is_sorted(curves.A2.begin(), curves.A2.end()));
        ASSERT_EQ(curves.A3.size(), 4U);
        EXPECT_NEAR(curves.A3[0], -0.9, 1e-4);
        EXPECT_NEAR(curves.A3[1], 0.0, 1e-4);
        EXPECT_NEAR(curves.A3[2], 0.0, 1e-4);
        EXPECT_NEAR(curves.A3[3], 5.0, 1e-4);
        EXPECT_EQ(curves.A4, (std::vector<float>{30.0F, 30.0F, 70.0F, 70.0F}));
    });
}

// The two runs, "Param" 0 and 1, each read from its header: 200 values are 100 points over
// 18 blocks; the first run opens from 20 to 80 % above the spring line, the second closes back
// below it.
TEST_F(MeasuringLineTest, TheExtendedSignatureReadsBothRunsIntoTheHeldCurves) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        EXPECT_EQ(Run(test::JvpExtendedRequest(4.0)), IDOK);
        EXPECT_EQ(rows[0].status, "Finished");
        const std::vector<int> twice = [] {
            std::vector<int> both = BlockAddresses(18);
            const std::vector<int> second = BlockAddresses(18);
            both.insert(both.end(), second.begin(), second.end());
            return both;
        }();
        EXPECT_EQ(ReadAddresses(), twice);
        EXPECT_EQ(CountOf(195), 2);
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        ASSERT_EQ(curves.A1.size(), 100U);
        ASSERT_EQ(curves.A3.size(), 100U);
        EXPECT_NEAR(curves.A2.front(), 20.0, 0.01);
        EXPECT_NEAR(curves.A2.back(), 80.0, 0.01);
        EXPECT_NEAR(curves.A4.front(), 80.0, 0.01);
        EXPECT_NEAR(curves.A4.back(), 20.0, 0.01);
        // At 50 % both runs stand at index 50 of 100 points... compared at the same position.
        const std::size_t opening = 50;
        const std::size_t closing = 49;
        EXPECT_NEAR(curves.A2[opening], curves.A4[closing], 0.7);
        EXPECT_GT(curves.A1[opening], curves.A3[closing] + 2.0) << "friction both ways";
    });
}

// A recording planted in the buffer in place of each run's: `points` points after a header whose
// count is `count` values (slope 0.01 psi, offset 0; point n at 16 n counts and 1 + 0.01 n psi).
struct PlantedCase {
    const char* name;
    int points;
    int count;
    bool read;  // whole, else refused after the header's block
};

const PlantedCase kPlantedCases[] = {
    {"above_the_simulated_run", 101, 202, true},
    {"long_run", 300, 600, true},
    {"past_the_buffer", 0, kMaxSignatureValues + 1, false},
    {"largest_count", 0, 0x7FFF, false},
};

std::vector<std::uint8_t> PlantedRecording(const PlantedCase& c) {
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](std::uint32_t value, int count) {
        for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    put(std::bit_cast<std::uint32_t>(0.01F), 4);
    put(0, 4);
    put(static_cast<std::uint32_t>(c.count), 2);
    for (int n = 0; n < c.points; ++n) {
        put(static_cast<std::uint32_t>(16 * n), 2);
        put(static_cast<std::uint32_t>(100 + n), 2);
    }
    return bytes;
}

class PlantedSignatureTest : public MeasuringLineTest,
                             public ::testing::WithParamInterface<PlantedCase> {};

// Any count the buffer can hold is read whole, two blocks a tick of the runner, both runs; a
// count past the buffer is refused after the header's block: the row fails, no second run
// starts and the held curves are empty.
TEST_P(PlantedSignatureTest, ARecordingIsReadWholeAFewBlocksATickOrRefusedPastTheBuffer) {
    const PlantedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        std::vector<std::size_t> readsPerTick;
        afterTick = [&, last = std::size_t{0}]() mutable {
            const std::size_t reads = ReadAddresses().size();
            readsPerTick.push_back(reads - last);
            last = reads;
        };
        const int result = Run(test::JvpExtendedRequest(4.0), [&](ak::ProcedureHooks& hooks) {
            const auto read = hooks.collection.readMemorySegment;
            hooks.collection.readMemorySegment = [&, read](int pair, bool resume) {
                if (!resume) {
                    Device([&](kv::hartsim::JvpModel& model) {
                        model.WriteMemory(DataBlockAddress(0), PlantedRecording(c));
                    });
                }
                return read(pair, resume);
            };
        });
        ASSERT_FALSE(readsPerTick.empty());
        EXPECT_LE(*std::max_element(readsPerTick.begin(), readsPerTick.end()),
                  static_cast<std::size_t>(kSignatureBlocksPerTick));
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        if (!c.read) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(rows[0].status, "Failed");
            EXPECT_EQ(ReadAddresses(), BlockAddresses(1));
            EXPECT_EQ(CountOf(195), 1) << "no second run";
            EXPECT_EQ(curves, ak::DiagCurveSet{});
            return;
        }
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(rows[0].status, "Finished");
        const std::vector<int> once = BlockAddresses(SignatureBlocks(c.points));
        std::vector<int> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(ReadAddresses(), twice);
        EXPECT_EQ(CountOf(195), 2);
        const auto points = static_cast<std::size_t>(c.points);
        ASSERT_EQ(curves.A1.size(), points);
        ASSERT_EQ(curves.A3.size(), points);
        EXPECT_NEAR(curves.A1.back(), 1.0 + 0.01 * (c.points - 1), 1e-4);
        EXPECT_NEAR(curves.A4.back(), 16.0 * (c.points - 1) * 100.0 / 16384, 1e-4);
    });
}

INSTANTIATE_TEST_SUITE_P(Counts, PlantedSignatureTest, ::testing::ValuesIn(kPlantedCases),
                         [](const auto& info) { return std::string(info.param.name); });

using FailedStepReadTest = SpoiledReadTest;

// The read of the step's blocks stops at the block that failed (the third, or the first for a
// short reply): the row fails and the held curves are empty.
TEST_P(FailedStepReadTest, AFailedBlockFailsTheStepWithTheCurvesEmpty) {
    constexpr int kGoodReads = 2;
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        const int result = Run(JvpStepRequest(), [&](ak::ProcedureHooks& hooks) {
            const auto read = hooks.collection.collectStepResponse;
            hooks.collection.collectStepResponse = [&, read](double start, double end, int s) {
                SpoilRead(kGoodReads);
                return read(start, end, s);
            };
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(rows[0].status, "Failed");
        EXPECT_EQ(ak::Diagnostics().diagCurves, ak::DiagCurveSet{});
        EXPECT_EQ(ReadAddresses(), BlockAddresses(FailingBlock(kGoodReads) + 1))
            << "no block after the failed one";
    });
}

INSTANTIATE_TEST_SUITE_P(Spoiled, FailedStepReadTest, ::testing::ValuesIn(kSpoils), SpoilName);

// The line vanishes before the step is read: nothing answers, the row fails, the curves stay
// empty.
TEST_F(MeasuringLineTest, AVanishedLineFailsTheStepWithTheCurvesEmpty) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        const int result = Run(JvpStepRequest(), [&](ak::ProcedureHooks& hooks) {
            const auto read = hooks.collection.collectStepResponse;
            hooks.collection.collectStepResponse = [&, read](double start, double end, int s) {
                StopLine();
                m_clock.SetFactor(200.0);
                return read(start, end, s);
            };
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(rows[0].status, "Failed");
        EXPECT_EQ(ak::Diagnostics().diagCurves, ak::DiagCurveSet{});
    });
}

// In operating mode the device takes no test: the row fails without a read.
TEST_F(MeasuringLineTest, AStepTheDeviceRefusesIsNotReadBack) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(3)));
    RunProgram([&] {
        EXPECT_EQ(Run(JvpStepRequest()), IDCANCEL);
        EXPECT_EQ(rows[0].status, "Failed");
        EXPECT_TRUE(ReadAddresses().empty());
        EXPECT_EQ(ak::Diagnostics().diagCurves, ak::DiagCurveSet{});
    });
}

// ---- the positioner signature's ramp ---------------------------------------------------------

// The positioner signature from 12.0 to 12.5 mA, three points each way: one every 0.25 mA, five
// ticks of 0.05 mA apart.
ak::ProcedureRequest RampRequest() {
    ak::ProcedureRequest r;
    r.rampTest = true;
    r.startValue = 12.0;
    r.endValue = 12.5;
    r.stepOrPoints = 3.0;
    return r;
}
constexpr int kTicksBetweenRampPoints = 5;

// The line vanishes half way up: the ramp's exchanges go unanswered until the runner's count of
// lost polls is passed; the row fails with the curves empty (no half ramp passes for one), and
// the run still goes back to the mode it started in.
TEST_F(MeasuringLineTest, ARampOverAVanishedLineFailsWithItsCurvesEmpty) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        bool vanished = false;
        afterTick = [&] {
            if (!vanished && ak::Diagnostics().diagCurves.A1.size() == 2) {
                vanished = true;
                StopLine();
                m_clock.SetFactor(200.0);
            }
        };
        std::vector<int> returnedTo;
        const int result = Run(RampRequest(), [&](ak::ProcedureHooks& hooks) {
            hooks.restoreStartingMode = [&](int mode) { returnedTo.push_back(mode); };
        });
        EXPECT_TRUE(vanished);
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(rows[0].status, "Failed");
        EXPECT_EQ(rows[1].status, "Failed");
        EXPECT_EQ(ak::Diagnostics().diagCurves, ak::DiagCurveSet{});
        EXPECT_EQ(returnedTo, std::vector<int>{kDiagnosticMode});
    });
}

// A read at a point lost on every try of the server: the ramp holds its signal and reads the
// point again on the next tick, so the point holds where the valve stands there.
TEST_F(MeasuringLineTest, ARampReadLostOnEveryTryIsTakenAgain) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        int ticksSincePoint = -1;
        afterTick = [&] {
            if (ticksSincePoint < 0 && ak::Diagnostics().diagCurves.A1.size() == 1) {
                ticksSincePoint = 0;
            } else if (ticksSincePoint >= 0 && ++ticksSincePoint == kTicksBetweenRampPoints - 1) {
                // The next tick's first exchange is the read at the second point.
                m_line.ScriptFaults(0, std::vector<Fault>(static_cast<std::size_t>(Tries()),
                                                          Fault{FaultKind::NoReply}));
            }
        };
        EXPECT_EQ(Run(RampRequest()), IDOK);
        EXPECT_EQ(rows[0].status, "Finished");
        test::ExpectRampPointsOnTheValve(ak::Diagnostics().diagCurves);
        const std::vector<int> frames = Commands(false);
        EXPECT_GE(std::count(frames.begin(), frames.end(), 3), 6 + Tries())
            << "every try of the lost read, then the read again";
    });
}

// After the first point the positioner refuses six exchanges in a row ("value too large" on
// every try of the server: the six set points from 12.10 mA on, the second point's among them),
// more than the line may lose: a refusal is an answer, so the ramp moves on over them, leaves out
// the point whose set point was refused (its position is not read) and ends well. Only the first
// refusal shows its box.
TEST_F(MeasuringLineTest, ARampMovesOnOverRefusedExchanges) {
    constexpr std::uint8_t kValueTooLarge = 3;
    constexpr std::uintptr_t kBoxOwner = 0x51;  // the window the server's boxes belong to
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        ASSERT_EQ(ak::RequireServer().SetMessageWindow(kBoxOwner, kBoxOwner), S_OK);
        m_notifier.QueueAnswer(IDIGNORE);
        bool refusing = false;
        afterTick = [&] {
            if (!refusing && ak::Diagnostics().diagCurves.A1.size() == 1) {
                refusing = true;
                const auto refusals = static_cast<std::size_t>(Tries() * (ak::kMaxLostPolls + 1));
                m_line.ScriptFaults(0, std::vector<Fault>(refusals, Fault{FaultKind::ResponseCode,
                                                                          kValueTooLarge}));
            }
        };
        EXPECT_EQ(Run(RampRequest()), IDOK);
        EXPECT_TRUE(refusing);
        EXPECT_EQ(rows[0].status, "Finished");
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        EXPECT_EQ(curves.A1.size(), 2U) << "the point at a refused set point is left out";
        EXPECT_NEAR(curves.A1.back(), 12.5, 0.03);
        EXPECT_EQ(curves.A3.size(), 3U);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 1U) << ::testing::PrintToString(boxes);
        EXPECT_NE(boxes[0].find("Command 155"), std::string::npos) << boxes[0];
    });
}

struct NotDoneRampCase {
    const char* name;
    Fault fault;    // the positioner's answer on every try of the server
    int exchanges;  // exchanges in a row answered so, from the set point after the first point
    bool lineLost;
};

// After the first point the positioner answers busy (32) or with a delayed response (33) on
// every try of the server, which ends each such exchange with status 0: the set point was not
// taken, so the ramp sends it again on the next tick until it is, and ends whole with every point
// on the valve; each exchange not done put its tries on the wire over a clean ramp's. Six in a
// row count as a lost line, as lost replies do: the row fails with its curves empty.
TEST_F(MeasuringLineTest, ARampSendsBusyAndDelayedSetpointsAgain) {
    constexpr std::uint8_t kDelayedResponseInitiated = 33;
    const Fault busy{FaultKind::Busy};
    const Fault delayed{FaultKind::ResponseCode, kDelayedResponseInitiated};
    const NotDoneRampCase cases[] = {
        {"clean", busy, 0, false},
        {"busy five in a row", busy, ak::kMaxLostPolls, false},
        {"delayed five in a row", delayed, ak::kMaxLostPolls, false},
        {"busy six in a row", busy, ak::kMaxLostPolls + 1, true},
    };
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        long cleanSetpointFrames = 0;
        for (const NotDoneRampCase& c : cases) {
            SCOPED_TRACE(c.name);
            ak::ResetDiagnostics();
            ClearWire();
            bool faulted = false;
            afterTick = [&] {
                if (!faulted && ak::Diagnostics().diagCurves.A1.size() == 1) {
                    faulted = true;
                    m_line.ScriptFaults(
                        0, std::vector<Fault>(static_cast<std::size_t>(Tries() * c.exchanges),
                                              c.fault));
                }
            };
            const int result = Run(RampRequest());
            EXPECT_TRUE(faulted);
            const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
            if (c.lineLost) {
                EXPECT_EQ(result, IDCANCEL);
                EXPECT_EQ(rows[0].status, "Failed");
                EXPECT_EQ(curves, ak::DiagCurveSet{}) << "no part of a ramp";
                continue;
            }
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(rows[0].status, "Finished");
            test::ExpectRampPointsOnTheValve(curves);
            const std::vector<int> frames = Commands(false);
            const long setpointFrames = std::count(frames.begin(), frames.end(), 155);
            if (c.exchanges == 0) {
                cleanSetpointFrames = setpointFrames;
            }
            EXPECT_EQ(setpointFrames, cleanSetpointFrames + c.exchanges * Tries());
        }
    });
}

// Replies lost at a rate: the server's tries and the ramp's own take the lost exchanges again;
// the ramp ends whole.
TEST_F(MeasuringLineTest, ARampOverANoisyLineIsMeasuredWhole) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(kDiagnosticMode)));
    RunProgram([&] {
        m_line.SetFaultRate(FaultKind::NoReply, 0.4);
        const int result = Run(RampRequest());
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(rows[0].status, "Finished");
        test::ExpectRampPointsOnTheValve(ak::Diagnostics().diagCurves);
        EXPECT_GT(Commands(false).size(), Commands().size()) << "the line lost replies";
    });
}

// ---- the end of the automatic tuning -------------------------------------------------------

struct TuneCase {
    const char* name;
    std::uint8_t code;
    const char* reason;  // nullptr: a success
};

class TuneLineBase : public MeasuringLineTest {
protected:
    // The device in Calibrate mode with "Damping" 5 runs its tuning (189) to the end, leaving
    // `code` in "Damping"; the program holds the PID values from before. The wire is cleared.
    void TuneOnTheModel(ak::BoundStoreSetupDevice& device) {
        ASSERT_EQ(device.Send(216), ak::kSendAnswered);
        (void)PostProcessCommandData(216);
        ASSERT_EQ(device.Send(189), ak::kSendAnswered);
        ASSERT_EQ(Jvp1BusyProbe(), ak::SetupTaskSet::Poll::Busy);
        // The device tunes for 20 s of its own (held) time, which only the test moves.
        m_deviceTime.Advance(std::chrono::seconds(21));
        ASSERT_EQ(Jvp1BusyProbe(), ak::SetupTaskSet::Poll::Idle);
        ClearWire();
    }
    void StartTuningLine(std::uint8_t code) {
        JvpOptions options = InMode(kCalibrateMode);
        options.autoTuneCode = code;
        m_deviceTime.Hold();  // the tuning runs until the test says it has ended
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        Device([](kv::hartsim::JvpModel& model) { model.Table().SetNumber("Damping", 5); });
    }
    // The routine's hooks, recording what it shows.
    ak::ProcedureHooks Hooks() {
        ak::ProcedureHooks hooks;
        hooks.offline = [] { return false; };
        hooks.message = [this](const std::string& text) { calls.push_back("box " + text); };
        hooks.deadZonePercent = [] { return Jvp1().derived.g_DeadZonePercent; };
        hooks.showGraph = [this] { calls.push_back("graph"); };
        hooks.showPidValues = [this](const ak::ProcedurePid& b, const ak::ProcedurePid& a) {
            calls.push_back("pid");
            before = b;
            after = a;
        };
        ak::ProcedureOptions unused;
        UseJvp1Measurements(unused, hooks);
        return hooks;
    }

    std::vector<std::string> calls;
    ak::ProcedurePid before;
    ak::ProcedurePid after;
};

class TuneLineTest : public TuneLineBase, public ::testing::WithParamInterface<TuneCase> {};

// The device tunes in Calibrate mode and leaves its result code in "Damping"; the routine puts
// the damping from before back (173), tells a failure with its reason, and after a success shows
// the check step it read (5 blocks) and the PID values the device had before and has now.
TEST_P(TuneLineTest, TheResultCodeIsToldAndTheDampingWrittenBack) {
    const TuneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTuningLine(c.code));
    RunProgram([&] {
        ak::BoundStoreSetupDevice device(Jvp1DeviceLinks());
        ASSERT_NO_FATAL_FAILURE(TuneOnTheModel(device));
        test::HeldTask held;
        ak::test::RecordingSetupTimer timer;
        ak::SetupRunner runner(held, timer, {"Automatic PID Tuning", "Done", "Failed", ""});
        test::StartTuningRow(runner);
        ASSERT_TRUE(runner.Running());
        Jvp1FinishAutoTune(device, Hooks())(runner, 0);

        EXPECT_EQ(ModelNumber("Damping"), 5U) << "the damping from before";
        const std::vector<int> sent = Commands();
        ASSERT_GE(sent.size(), 2U);
        EXPECT_EQ(sent[0], 216);
        EXPECT_EQ(sent[1], 173);
        if (c.reason != nullptr) {
            const std::string reason(kv::rc::ProgramText(c.reason));
            ASSERT_FALSE(reason.empty());
            EXPECT_EQ(calls, (std::vector<std::string>{
                                 "box " + std::string(kv::rc::ProgramText("sCL2_15")) + reason}));
            EXPECT_EQ(runner.Rows()[0].status, "Failed");
            EXPECT_TRUE(ReadAddresses().empty());
            return;
        }
        EXPECT_EQ(calls, (std::vector<std::string>{"graph", "pid"}));
        EXPECT_EQ(runner.Rows()[0].status, "Finished");
        EXPECT_EQ(ReadAddresses(), BlockAddresses(5));
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        EXPECT_EQ(curves.A1.size(), 58U);
        EXPECT_EQ(curves.A4, (std::vector<float>{50.0F, 50.0F, 55.0F, 55.0F}));
        EXPECT_NEAR(curves.A2.back(), 55.0, 0.3);
        EXPECT_EQ(after.p, 3100);
        EXPECT_EQ(after.i, 640);
        EXPECT_EQ(after.padj, 1800);
        EXPECT_EQ(after.beta, 2);
        EXPECT_EQ(after.d, before.d);
        EXPECT_NE(before.p, after.p);
    });
}

using ak::test::TuneLossCase;

class TuneLossLineTest : public TuneLineBase, public ::testing::WithParamInterface<TuneLossCase> {};

// After a good tuning, 216 lost on every try: the program holds the values from before the
// tuning, and writing them would undo it, so no 173 goes out. 173 lost or refused: the device
// keeps the tuning's result code in "Damping". Either way the row fails with a reason that says
// which, and neither the check step nor the PID values are shown.
TEST_P(TuneLossLineTest, AnEndNotReadOrNotWrittenBackFailsTheRow) {
    const TuneLossCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTuningLine(0));
    RunProgram([&] {
        bool tuned = false;
        ak::BoundStoreSetupDevice device(ak::test::WatchSends(Jvp1DeviceLinks(), [&](int command) {
            if (tuned && command == c.command) {
                tuned = false;
                m_line.ScriptFaults(0, ak::test::TuneLossFaults(c, Tries()));
            }
        }));
        ASSERT_NO_FATAL_FAILURE(TuneOnTheModel(device));
        tuned = true;
        test::HeldTask held;
        ak::test::RecordingSetupTimer timer;
        ak::SetupRunner runner(held, timer, {"Automatic PID Tuning", "Done", "Failed", ""});
        test::StartTuningRow(runner);
        Jvp1FinishAutoTune(device, Hooks())(runner, 0);

        EXPECT_EQ(runner.Rows()[0].status, "Failed");
        EXPECT_GE(CountOf(216), 1);
        EXPECT_EQ(CountOf(173) > 0, c.writeSent);
        EXPECT_EQ(ModelNumber("P"), 3100U) << "the tuned value stays in the device";
        EXPECT_EQ(ModelNumber("Damping"), 0U) << "the tuning's result code, untouched";
        EXPECT_EQ(calls, (std::vector<std::string>{
                             "box " + std::string(kv::rc::ProgramText("sCL2_15")) + c.reason}));
        EXPECT_TRUE(ReadAddresses().empty());
        EXPECT_EQ(runner.Result(), IDCANCEL);
    });
}

INSTANTIATE_TEST_SUITE_P(Lost, TuneLossLineTest, ::testing::ValuesIn(ak::test::TuneLossCases()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Codes, TuneLineTest,
                         ::testing::Values(TuneCase{"success", 0, nullptr},
                                           TuneCase{"code45", 45, "sCL2_16"},
                                           TuneCase{"code55", 55, "sCL2_12"},
                                           TuneCase{"code66", 66, "sCL2_13"},
                                           TuneCase{"code77", 77, "sCL2_14"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp::measuring_line_test
