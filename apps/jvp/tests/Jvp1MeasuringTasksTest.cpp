// Orlent JVP's measuring tasks on the shared procedure tasks with the program's options, over a
// recording device, a data buffer the test fills and the fake clock: what the standard
// signature, the step test and the extended signature's stages ask of the device and read back
// (a long recording a few blocks a tick, and cancelled half way), a test the device does not
// take, a buffer block not read, the positioner signature's ramp and its percent texts, and the
// end of the automatic tuning for each result code.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Jvp1MeasuringFixtures.h"
#include "MapSetupDevice.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/Jvp1AutoTune.h"
#include "setup/Jvp1Recordings.h"

namespace kv::jvp::measuring_tasks_test {
namespace {

namespace ak = kv::appkit;
using ak::test::MapSetupDevice;
using ak::test::RecordingSetupTimer;

// The variables a test command carried when it was sent.
using Snapshot = std::map<std::string, double>;

// A positioner whose tests keep it busy for `busyPolls` polls; a command listed in `refused`
// is answered with an error code. Each test command's variables are kept.
class TestDevice final : public MapSetupDevice {
public:
    int busyPolls = 0;
    std::set<int> refused;
    std::map<int, std::vector<Snapshot>> carried;

protected:
    int Answer(int command) override {
        if (command == 190 || command == 195) {
            carried[command].push_back({{"StartPos", values["StartPos"]},
                                        {"EndPos", values["EndPos"]},
                                        {"Speed", values["Speed"]},
                                        {"Type", values["Type"]},
                                        {"Param", values["Param"]}});
        }
        if (refused.count(command) != 0) {
            return 0;
        }
        if (command == 190 || command == 195) {
            busyPolls = 2;
        }
        return 1;
    }
};

class MeasuringTasksTest : public ::testing::Test {
protected:
    MeasuringTasksTest() {
        ak::ResetDiagnostics();
        device.values["Mode"] = 7;
    }
    ~MeasuringTasksTest() override { ak::ResetDiagnostics(); }

    ak::ProcedureHooks Hooks(ak::ProcedureOptions& options) {
        ak::ProcedureHooks h;
        h.offline = [] { return false; };
        h.pollDevice = [this] {
            pollReads.push_back(buffer.reads);
            return device.busyPolls-- > 0 ? ak::SetupTaskSet::Poll::Busy
                                          : ak::SetupTaskSet::Poll::Idle;
        };
        h.restoreStartingMode = [](int) {};
        h.goManual = [this] { calls.push_back("manual"); };
        h.message = [this](const std::string& text) { calls.push_back("box " + text); };
        UseJvp1Measurements(options, h);
        // The collection reads the test's buffer in place of the server's.
        h.collection.collectStepResponse = [this](double start, double end, int seconds) {
            calls.push_back("step " + std::to_string(static_cast<int>(start)) + ">" +
                            std::to_string(static_cast<int>(end)) + " " + std::to_string(seconds));
            return ReadStepData(buffer.Reader(),
                                ak::ResponseFrame{start, end, static_cast<double>(seconds)},
                                ak::Diagnostics().diagCurves);
        };
        const auto read = SignatureSegmentReader(buffer.Reader());
        h.collection.readMemorySegment = [this, read](int pair, bool resume) {
            if (!resume) {
                calls.push_back("pair " + std::to_string(pair));
                if (refuseAfterFirstPair) {
                    device.refused = {195};
                }
                buffer.PutSignature(pair == 1 ? 150 : -150, signaturePoints);
            }
            return read(pair, resume);
        };
        return h;
    }

    // Runs the request to its end as the dialog's timer would; the row texts in order.
    int Run(const ak::ProcedureRequest& request) {
        ak::ProcedureOptions options;
        options.stopBeforeTask = false;
        options.statusBeforeResult = false;
        ak::ProcedureHooks hooks = Hooks(options);
        ak::BoundProcedureTasks tasks(device, hooks, request, options);
        ak::SetupRunner runner(tasks, timer, {"Diagnostics", "Done", "Failed", ""});
        for (const ak::SetupTask& task : ak::ProcedureTaskList(request, "Positioner Signature")) {
            runner.AddTask(task.name, task.code);
        }
        runner.SetChanged([this, &runner] {
            const std::string& status = runner.Rows()[0].status;
            if (!status.empty() && (texts.empty() || texts.back() != status)) {
                texts.push_back(status);
            }
        });
        EXPECT_TRUE(runner.Start());
        ak::test::TickRun(runner, timer, ak::test::AdvanceOf(clock), 5000, {}, afterTick);
        EXPECT_TRUE(runner.Finished());
        status = runner.Rows()[0].status;
        return runner.Result();
    }
    long Sent(const std::string& command) const {
        return std::count(device.sent.begin(), device.sent.end(), command);
    }

    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource clockInstalled{clock};
    TestDevice device;
    test::TestBuffer buffer;
    RecordingSetupTimer timer;
    std::vector<std::string> calls;
    std::vector<std::string> texts;
    std::string status;
    bool refuseAfterFirstPair = false;
    std::size_t signaturePoints = 100;
    std::vector<int> pollReads;  // the buffer's reads so far at each busy probe
    std::function<void(ak::SetupRunner&)> afterTick;
};

ak::ProcedureRequest ExtendedRequest() {
    return test::JvpExtendedRequest(4.7);
}

ak::ProcedureRequest StandardRequest() {
    ak::ProcedureRequest r;
    r.standardSignature = true;
    r.speedCode = 2;
    return r;
}

TEST_F(MeasuringTasksTest, TheStandardSignatureRunsAtItsSpeed) {
    EXPECT_EQ(Run(StandardRequest()), IDOK);
    ASSERT_EQ(device.carried[190].size(), 1U);
    EXPECT_EQ(device.carried[190][0]["Speed"], 2);
    EXPECT_EQ(status, "Finished");
}

// One step from start to end for the step time in "Speed", read back once the device is idle:
// 6 s are 5 blocks, the two raw positions and 58 samples, and the set-point line's corners.
TEST_F(MeasuringTasksTest, TheStepTestRunsOneStepAndReadsItBack) {
    buffer.PutStep();
    EXPECT_EQ(Run(test::JvpStepRequest()), IDOK);
    ASSERT_EQ(device.carried[195].size(), 1U);
    const Snapshot want{
        {"StartPos", 30.0}, {"EndPos", 70.0}, {"Speed", 6}, {"Type", 1}, {"Param", 0}};
    EXPECT_EQ(device.carried[195][0], want);
    EXPECT_EQ(calls, (std::vector<std::string>{"step 30>70 6"}));
    EXPECT_EQ(buffer.reads, 5);
    const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
    ASSERT_EQ(curves.A2.size(), 58U);
    EXPECT_NEAR(curves.A2[57], 30.0 + 57 * 0.4, 1e-3);
    ASSERT_EQ(curves.A4.size(), 4U);
    EXPECT_NEAR(curves.A3[3], 5.0, 1e-4);
    EXPECT_EQ(curves.A4, (std::vector<float>{30.0F, 30.0F, 70.0F, 70.0F}));
    EXPECT_EQ(status, "Finished");
}

// Stage 0 starts the first run ("Param" 0, the speed cut to a whole number), stage 1 reads it
// into pair 1 and starts the run back ("Param" 1, the same start and end), stage 2 reads pair 2,
// stage 3 finishes; no fault status is read between them.
TEST_F(MeasuringTasksTest, TheExtendedSignatureRunsItsStagesAndReadsBothPairs) {
    EXPECT_EQ(Run(ExtendedRequest()), IDOK);
    ASSERT_EQ(device.carried[195].size(), 2U);
    const Snapshot first{
        {"StartPos", 20.0}, {"EndPos", 80.0}, {"Speed", 4}, {"Type", 0}, {"Param", 0}};
    Snapshot second = first;
    second["Param"] = 1;
    EXPECT_EQ(device.carried[195][0], first);
    EXPECT_EQ(device.carried[195][1], second);
    EXPECT_EQ(calls, (std::vector<std::string>{"pair 1", "pair 2"}));
    EXPECT_EQ(Sent("48"), 0);
    const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
    ASSERT_EQ(curves.A1.size(), 100U);
    ASSERT_EQ(curves.A3.size(), 100U);
    EXPECT_NEAR(curves.A1[0], 7.5, 1e-4) << "pair 1: 600 + 150 counts of 0.01";
    EXPECT_NEAR(curves.A3[0], 4.5, 1e-4) << "pair 2: 600 - 150 counts";
    EXPECT_NEAR(curves.A2[99], 99 * 160 * 100.0 / 16384, 1e-3);
    EXPECT_EQ(status, "Finished");
}

// A run of 150 points (26 blocks) is read two blocks a tick, the next part 50 ms later with no
// busy probe between the parts, and lands whole in its pair.
TEST_F(MeasuringTasksTest, ALongRecordingIsReadAFewBlocksATickAndWhole) {
    signaturePoints = 150;
    std::vector<int> readsPerTick;
    afterTick = [&, last = 0](ak::SetupRunner&) mutable {
        readsPerTick.push_back(buffer.reads - last);
        last = buffer.reads;
    };
    EXPECT_EQ(Run(ExtendedRequest()), IDOK);
    EXPECT_EQ(status, "Finished");
    EXPECT_EQ(calls, (std::vector<std::string>{"pair 1", "pair 2"}));
    EXPECT_EQ(buffer.reads, 2 * 26);
    const auto reading = std::count_if(readsPerTick.begin(), readsPerTick.end(),
                                       [](int reads) { return reads > 0; });
    EXPECT_EQ(reading, 2 * 13) << "both runs in parts";
    EXPECT_EQ(*std::max_element(readsPerTick.begin(), readsPerTick.end()), kSignatureBlocksPerTick);
    // The first part comes with the probe that found the run over, the last arms the tick.
    EXPECT_EQ(std::count(timer.arms.begin(), timer.arms.end(), 50), 2 * 11);
    for (const int reads : pollReads) {
        EXPECT_EQ(reads % 26, 0) << "a probe between two parts of a run, after " << reads;
    }
    const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
    ASSERT_EQ(curves.A1.size(), 150U);
    ASSERT_EQ(curves.A3.size(), 150U);
    EXPECT_NEAR(curves.A1[149], 7.5 + 149 * 0.12, 1e-3);
    EXPECT_NEAR(curves.A3[149], 4.5 + 149 * 0.12, 1e-3);
    EXPECT_NEAR(curves.A4[149], 149 * 160 * 100.0 / 16384, 1e-3);
}

// Cancel Current Task while a long recording is read: no block is read after it, the row is
// "Canceled" and the pair holds nothing of the part read.
TEST_F(MeasuringTasksTest, CancellingALongReadStopsIt) {
    signaturePoints = 2000;
    buffer.memory.resize(static_cast<std::size_t>(kDataBlockBytes * SignatureBlocks(2000)));
    int readsAtCancel = -1;
    afterTick = [&](ak::SetupRunner& runner) {
        if (readsAtCancel < 0 && buffer.reads >= 3 * kSignatureBlocksPerTick) {
            readsAtCancel = buffer.reads;
            runner.CancelCurrentTask();
        }
    };
    EXPECT_EQ(Run(ExtendedRequest()), IDCANCEL);
    EXPECT_EQ(status, "Canceled");
    EXPECT_EQ(buffer.reads, readsAtCancel);
    EXPECT_EQ(device.carried[195].size(), 1U);
    EXPECT_TRUE(ak::Diagnostics().diagCurves.A1.empty());
}

struct UntakenCase {
    const char* name;
    ak::ProcedureRequest (*request)();
    int command;
    std::size_t sends;  // how many times it went out
    std::vector<std::string> reads;
};

class UntakenTest : public MeasuringTasksTest, public ::testing::WithParamInterface<UntakenCase> {};

// A test the device refuses ends its row "Failed" at once: no recording of an earlier test is
// read as this one's, and the run fails.
TEST_P(UntakenTest, ATestTheDeviceDidNotTakeFailsItsRow) {
    const UntakenCase& c = GetParam();
    buffer.PutStep();
    device.refused = {c.command};
    EXPECT_EQ(Run(c.request()), IDCANCEL);
    EXPECT_EQ(status, "Failed");
    EXPECT_EQ(device.carried[c.command].size(), c.sends);
    EXPECT_EQ(calls, c.reads);
    if (c.reads.empty()) {
        EXPECT_EQ(ak::Diagnostics().diagCurves, ak::DiagCurveSet{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tests, UntakenTest,
    ::testing::Values(UntakenCase{"standard_signature", StandardRequest, 190, 1, {}},
                      UntakenCase{"step", test::JvpStepRequest, 195, 1, {}},
                      UntakenCase{"extended_signature", ExtendedRequest, 195, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The device refuses only the extended signature's run back: pair 1 stays as read, pair 2 is
// never read, and the row fails.
TEST_F(MeasuringTasksTest, ARunBackNotTakenKeepsPairOneAndFails) {
    refuseAfterFirstPair = true;
    EXPECT_EQ(Run(ExtendedRequest()), IDCANCEL);
    EXPECT_EQ(status, "Failed");
    EXPECT_EQ(device.carried[195].size(), 2U);
    EXPECT_EQ(calls, (std::vector<std::string>{"pair 1"}));
    EXPECT_EQ(ak::Diagnostics().diagCurves.A1.size(), 100U);
    EXPECT_TRUE(ak::Diagnostics().diagCurves.A3.empty());
}

TEST_F(MeasuringTasksTest, ABufferBlockNotReadFailsTheStepWithTheCurvesEmpty) {
    buffer.PutStep();
    buffer.missing = {3};
    EXPECT_EQ(Run(test::JvpStepRequest()), IDCANCEL);
    EXPECT_EQ(status, "Failed");
    EXPECT_EQ(buffer.reads, 4);
    EXPECT_EQ(ak::Diagnostics().diagCurves, ak::DiagCurveSet{});
}

// ---- the positioner signature ------------------------------------------------------------------

// The ramp starts from manual mode, runs up from the lower value to the higher one and back
// with a sample at start, middle and end each way (a point count below 3 is taken as 3), and its
// row counts 0 to 50 % up and 50 to 100 % down.
TEST_F(MeasuringTasksTest, TheRampRunsUpAndBackWithItsPercentTexts) {
    for (const auto& [start, end] : {std::pair{40.0, 41.0}, std::pair{41.0, 40.0}}) {
        SCOPED_TRACE(start);
        calls.clear();
        texts.clear();
        device.sent.clear();
        ak::ProcedureRequest request;
        request.rampTest = true;
        request.startValue = start;
        request.endValue = end;
        request.stepOrPoints = 2.0;
        EXPECT_EQ(Run(request), IDOK);
        EXPECT_EQ(calls, (std::vector<std::string>{"manual"}));
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        ASSERT_EQ(curves.A1.size(), 3U);
        ASSERT_EQ(curves.A3.size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(curves.A1[i], 40.0 + 0.5 * static_cast<double>(i), 0.03) << i;
            EXPECT_NEAR(curves.A3[i], 41.0 - 0.5 * static_cast<double>(i), 0.03) << i;
        }
        EXPECT_EQ(Sent("3"), 6) << "one read at each sample point";
        test::ExpectRampTexts(texts);
    }
}

// ---- the end of the automatic tuning -----------------------------------------------------------

struct TuneCase {
    const char* name;
    int code;
    const char* reason;  // the symbol of the reason text; "" for a blank, nullptr for a success
};

class TuneEndBase : public ::testing::Test {
protected:
    TuneEndBase() : m_hadTexts(kv::rc::ProgramTexts() != nullptr) {
        std::string error;
        kv::rc::LoadProgramTexts("jvp", error);
        ak::ResetDiagnostics();
        buffer.PutStep();
        hooks.offline = [this] { return offline; };
        hooks.message = [this](const std::string& text) { calls.push_back("box " + text); };
        hooks.reloadTuning = [this] { calls.push_back("reload"); };
        hooks.waitCursor = [this](bool on) { calls.push_back(on ? "wait" : "done"); };
        hooks.deadZonePercent = [this] { return tuning.deadZone; };
        hooks.showGraph = [this] { calls.push_back("graph"); };
        hooks.showPidValues = [this](const ak::ProcedurePid& b, const ak::ProcedurePid& a) {
            calls.push_back("pid");
            before = b;
            after = a;
        };
        hooks.collection.collectStepResponse = [this](double start, double end, int seconds) {
            calls.push_back("step " + std::to_string(static_cast<int>(start)) + ">" +
                            std::to_string(static_cast<int>(end)) + " " + std::to_string(seconds));
            return ReadStepData(buffer.Reader(),
                                ak::ResponseFrame{start, end, static_cast<double>(seconds)},
                                ak::Diagnostics().diagCurves);
        };
    }
    // The texts are left as found.
    ~TuneEndBase() override {
        if (!m_hadTexts) {
            kv::rc::SetProgramTexts(nullptr);
        }
        ak::ResetDiagnostics();
    }

    // The routine on a running tuning row; the row as it ended.
    const ak::SetupRow& Finish() {
        test::StartTuningRow(runner);
        EXPECT_TRUE(runner.Running());
        Jvp1FinishAutoTune(tuning, hooks)(runner, 0);
        EXPECT_FALSE(runner.Running());
        return runner.Rows()[0];
    }

    bool m_hadTexts;
    test::TuningDevice tuning;
    test::TestBuffer buffer;
    ak::ProcedureHooks hooks;
    bool offline = false;
    std::vector<std::string> calls;
    ak::ProcedurePid before;
    ak::ProcedurePid after;
    test::HeldTask held;
    RecordingSetupTimer timer;
    ak::SetupRunner runner{held, timer, {"Automatic PID Tuning", "Done", "Failed", ""}};
};

class TuneEndTest : public TuneEndBase, public ::testing::WithParamInterface<TuneCase> {};

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

const ak::ProcedurePid kPidBefore{2500, 500, 20, 1500, 4, 1, 0, "0.25"};
const ak::ProcedurePid kPidAfter{3100, 640, 20, 1800, 4, 2, 0, "0.50"};

// Every code writes the PID set back with the damping kept from before; a failure is told with
// its reason and ends the row red, a success reloads the tuning, reads the 50 -> 55 % check step
// of 6 s, shows it and then the PID values before and after.
TEST_P(TuneEndTest, TheResultCodeDecidesAndTheDampingIsAlwaysPutBack) {
    const TuneCase& c = GetParam();
    tuning.resultCode = c.code;
    const ak::SetupRow& row = Finish();
    EXPECT_EQ(tuning.sent, (std::vector<std::string>{"216", "173"}));
    EXPECT_EQ(tuning.written173, 7) << "the damping from before the tuning";
    EXPECT_EQ(tuning.values["Damping"], 7);
    if (c.reason != nullptr) {
        const std::string reason = *c.reason == '\0' ? " " : Rc(c.reason);
        ASSERT_FALSE(Rc("sCL2_15").empty());
        EXPECT_NE(reason, "");
        EXPECT_EQ(calls, (std::vector<std::string>{"box " + Rc("sCL2_15") + reason}));
        EXPECT_EQ(row.status, "Failed");
        EXPECT_TRUE(ak::Diagnostics().diagCurves.A1.empty());
        return;
    }
    EXPECT_EQ(calls,
              (std::vector<std::string>{"wait", "reload", "step 50>55 6", "done", "graph", "pid"}));
    EXPECT_EQ(row.status, "Finished");
    EXPECT_EQ(ak::Diagnostics().diagCurves.A1.size(), 58U);
    EXPECT_EQ(ak::Diagnostics().diagCurves.A4, (std::vector<float>{50.0F, 50.0F, 55.0F, 55.0F}));
    EXPECT_EQ(before, kPidBefore);
    EXPECT_EQ(after, kPidAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TuneEndTest,
    ::testing::Values(TuneCase{"success", 0, nullptr}, TuneCase{"code45", 45, "sCL2_16"},
                      TuneCase{"code55", 55, "sCL2_12"}, TuneCase{"code66", 66, "sCL2_13"},
                      TuneCase{"code77", 77, "sCL2_14"}, TuneCase{"code46_has_no_reason", 46, ""},
                      TuneCase{"small_code", 3, ""}, TuneCase{"negative_code", -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TuneEndLossCase {
    const char* name;
    bool answers216;
    int status173;
    std::vector<std::string> sent;
    const char* reason;
};

class TuneEndLossTest : public TuneEndBase,
                        public ::testing::WithParamInterface<TuneEndLossCase> {};

// 216 unanswered: the program still holds the values from before the tuning, so nothing is
// written that would undo it. 173 not taken: the device may still hold the result code in its
// damping, so the tuning does not pass as finished. The row fails with a reason that says which.
TEST_P(TuneEndLossTest, AnEndNotReadOrNotWrittenBackFailsTheRow) {
    const TuneEndLossCase& c = GetParam();
    tuning.answers216 = c.answers216;
    tuning.status173 = c.status173;
    const ak::SetupRow& row = Finish();
    EXPECT_EQ(row.status, "Failed");
    EXPECT_EQ(tuning.sent, c.sent);
    EXPECT_EQ(tuning.written173, -1) << "nothing the device took";
    EXPECT_EQ(calls, (std::vector<std::string>{"box " + Rc("sCL2_15") + c.reason}));
    EXPECT_TRUE(ak::Diagnostics().diagCurves.A1.empty());
    EXPECT_EQ(runner.Result(), IDCANCEL);
    EXPECT_EQ(runner.RunEnd(), ak::TaskEnd::EndLost) << "the page writes nothing over it";
}

INSTANTIATE_TEST_SUITE_P(
    Lost, TuneEndLossTest,
    ::testing::Values(
        TuneEndLossCase{"read_unanswered", false, 1, {"216"}, ak::kTunedValuesNotRead},
        TuneEndLossCase{"write_unanswered", true, -3, {"216", "173"}, ak::kTunedValuesNotWritten},
        TuneEndLossCase{"write_refused", true, 0, {"216", "173"}, ak::kTunedValuesNotWritten}),
    [](const auto& info) { return std::string(info.param.name); });

// The tuning stands but its check step cannot be read: the row fails with the held curves
// empty, no graph opens, and the PID values the device now has are still shown.
TEST_F(TuneEndBase, ACheckStepNotReadFailsTheRowAndStillShowsThePidValues) {
    buffer.missing = {2};
    const ak::SetupRow& row = Finish();
    EXPECT_EQ(row.status, "Failed");
    EXPECT_EQ(ak::Diagnostics().diagCurves, ak::DiagCurveSet{});
    EXPECT_EQ(calls, (std::vector<std::string>{"wait", "reload", "step 50>55 6", "done", "pid"}));
    EXPECT_EQ(after, kPidAfter);
    EXPECT_EQ(runner.Result(), IDCANCEL);
}

// Offline nothing is recorded: the PID values are shown without a check step or graph.
TEST_F(TuneEndBase, OfflineThePidValuesComeWithoutACheckStep) {
    offline = true;
    const ak::SetupRow& row = Finish();
    EXPECT_EQ(row.status, "Finished");
    EXPECT_EQ(calls, (std::vector<std::string>{"wait", "reload", "done", "pid"}));
    EXPECT_EQ(buffer.reads, 0);
}

}  // namespace
}  // namespace kv::jvp::measuring_tasks_test
