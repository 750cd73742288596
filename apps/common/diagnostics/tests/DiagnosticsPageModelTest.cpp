/*
 * Drives the diagnostics page model through its user actions, with fakes for the device, the test
 * runner and the dialogs. Choosing a test fills its entries, and performing it checks them, asks
 * the user, runs the test, reads the counters and opens a graph. Saving then writes the result to
 * a data file. Measured curves, user level, firmware and offline mode are shared through the
 * global state behind Diagnostics(), so a test prepares that state before the action that uses it.
 * The fakes log commands, runs and graphs, which lets the tests check order as well as results.
 */
#include <gtest/gtest.h>

#include "DiagGraphTestSupport.h"
#include "DiagPageTestSupport.h"
#include "DiagTestSupport.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"

namespace kv::appkit::diagnostics_page_model_test {

using diag_test::FakeDiagDevice;
using diag_test::FakePageDialogs;
using diag_test::FakeRunner;
using diag_test::Ramp;

// Gives each test an online device with complete data and a page that has just been activated.
// Tests then change single values to provoke one refusal or one path.
class DiagnosticsPageModelTest : public ::testing::Test {
protected:
    DiagnosticsPageModelTest() {
        Diagnostics().context.userLevel = 9;
        Diagnostics().context.firmwareVersion = 30105;
        // Converts the scaled spring ranges of the device to pressure: 1000 becomes 4 and 5000
        // becomes 20.
        Diagnostics().context.springRangeScale = 0.004F;
        device.bytes["OptionConfig"] = {3, 0};
        device.bytes["ConfigFlagsArray"] = {0, 0};
        device.bytes["DeviceID"] = {7, 1, 2};
        device.numbers["Damping"] = 2;
        device.numbers["Pressure Units"] = 6;
        device.numbers["Speed Level"] = 8;
        device.texts["Tag"] = "VALVE-07";  // device tags are 8 characters
        // A fixed time makes the dates on graphs predictable. Months count from 0 and years from
        // 1900, so this is 3 May 2026, 9:05, shown as " 5/ 3/2026  9: 5".
        model.SetClock([] {
            std::tm at{};
            at.tm_year = 126;
            at.tm_mon = 4;
            at.tm_mday = 3;
            at.tm_hour = 9;
            at.tm_min = 5;
            return at;
        });
        // Comes last because activating the page should find the user level, the firmware and the
        // device values already in place.
        model.OnSetActive();
    }
    std::vector<std::string> Texts() const {
        // Collects the boxes that reached the fixture's notifier. A test that creates its own
        // notifier finds the texts there instead.
        std::vector<std::string> texts;
        for (const auto& box : notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    void Step(float start, float end, float time, float step, float rate) {
        // Choosing a test overwrites the entries with that test's defaults, so it must come before
        // the entries are set.
        model.ChooseTest(DiagTestChoice::StepTest);
        model.SetEntry(DiagEntry::First, start);
        model.SetEntry(DiagEntry::Second, end);
        model.SetEntry(DiagEntry::Third, time);
        model.SetEntry(DiagEntry::StepSize, step);
        model.SetEntry(DiagEntry::SampleRate, rate);
    }

    diag_test::DiagScratch scratch;
    kv::platform::ScriptedNotifier notifier;
    FakeDiagDevice device;
    FakeRunner runner;
    FakePageDialogs dialogs;
    // Members are initialised in the order of their declaration, and the model takes the device,
    // the runner and the dialogs, so it has to stand after them.
    DiagnosticsPageModel model{device, runner, dialogs};
};

TEST_F(DiagnosticsPageModelTest, ChoosingATestFillsItsDefaults) {
    struct Case {
        const char* name;
        DiagTestChoice choice;
        std::vector<std::uint8_t> optionConfig;
        DiagTestChoice want;
        std::array<float, 5> entries;
        std::array<bool, 5> shown;
        std::array<const char*, 5> labels;
        bool direction;
    };
    // The response test depends on the device's option byte. With {2, 0} the choice turns into a
    // standard signature with a speed entry, and with {0, 0} it stays a response test without
    // visible entries. An entry can hold a value while it is hidden, as the sample rate of 10 does
    // for the extended signature.
    const Case cases[] = {
        {"response without option", DiagTestChoice::ResponseTest, {0, 0},
         DiagTestChoice::ResponseTest, {4, 0, 0, 0, 33}, {}, {"", "", "", "", ""}, false},
        {"response with option", DiagTestChoice::ResponseTest, {2, 0},
         DiagTestChoice::StandardSignature, {4, 0, 0, 0, 33}, {true, false, false, false, false},
         {"test: speed", "", "", "", ""}, false},
        {"step", DiagTestChoice::StepTest, {3, 0}, DiagTestChoice::StepTest, {40, 60, 10, 5, 10},
         {true, true, true, true, true},
         {"test: start", "test: stop", "test: time", "test: step size", "test: sample rate"},
         true},
        {"ramp", DiagTestChoice::RampTest, {3, 0}, DiagTestChoice::RampTest,
         {4.8F, 19.2F, 10, 0, 0}, {true, true, true, false, false},
         {"test: start mA", "test: end mA", "test: ramp length", "", ""}, false},
        {"extended, PARAM3 unset", DiagTestChoice::ExtendedSignature, {3, 0},
         DiagTestChoice::ExtendedSignature, {40, 60, 4, 0, 10}, {true, true, true, false, false},
         {"test: start", "test: stop", "test: speed", "", ""}, false},
        {"JMZ", DiagTestChoice::JmzTest, {3, 0}, DiagTestChoice::JmzTest, {100, 80, 10, 0, 0},
         {true, true, true, false, false}, {"test: start", "test: stop", "Speed (%/s)", "", ""},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.bytes["OptionConfig"] = c.optionConfig;
        // A marker value that no default uses. Response tests and signatures leave the sample rate
        // alone and still show 33, while the other choices replace it.
        model.SetEntry(DiagEntry::SampleRate, 33);
        model.ChooseTest(c.choice);
        EXPECT_EQ(model.Choice(), c.want);
        for (int e = 0; e < kDiagEntries; ++e) {
            const auto entry = static_cast<DiagEntry>(e);
            EXPECT_FLOAT_EQ(model.Entry(entry), c.entries.at(static_cast<std::size_t>(e))) << e;
            EXPECT_EQ(model.EntryShown(entry), c.shown.at(static_cast<std::size_t>(e))) << e;
            EXPECT_EQ(model.Label(entry), c.labels.at(static_cast<std::size_t>(e))) << e;
        }
        EXPECT_EQ(model.DirectionShown(), c.direction);
        EXPECT_TRUE(model.PerformEnabled());
    }
}

TEST_F(DiagnosticsPageModelTest, ExtendedSpeedLabelFollowsParam3AndFirmware) {
    scratch.SetDiag("PARAM3", "1");
    // The label is worked out when the test is chosen, so the test is chosen again after the
    // firmware changes. The unit text needs PARAM3 at 1 together with firmware 30105; with 30104
    // the general text returns although PARAM3 is unchanged.
    model.ChooseTest(DiagTestChoice::ExtendedSignature);
    EXPECT_EQ(model.Label(DiagEntry::Third), "Speed (%/s)");
    Diagnostics().context.firmwareVersion = 30104;
    model.ChooseTest(DiagTestChoice::ExtendedSignature);
    EXPECT_EQ(model.Label(DiagEntry::Third), "test: speed");
}

// Each case breaks one rule and leaves the others satisfied, so the first box tells which check
// refused. A refusal must come before the runner is called.
TEST_F(DiagnosticsPageModelTest, StepTestChecksRefuseInOrder) {
    struct Case {
        const char* name;
        float start, end, time, step, rate;
        const char* want;  // nullptr: the test runs
    };
    // The span from 40 to 60 is 20, so a step of 25 is too large. The pair 40 and 40.04 needs a
    // step of 0 to get past the step check and reach the one for distance. The sample total is
    // time multiplied by rate: 30 * 20 = 600 is refused, while 20 * 20 = 400 is just allowed.
    const Case cases[] = {
        {"start below the limit", -6, 60, 10, 5, 10,
         "Start and End positions must be between -5% and 105%"},
        {"step over the span", 40, 60, 10, 25, 10, "test: step size out of range"},
        {"negative step", 40, 60, 10, -1, 10, "test: step size out of range"},
        {"positions too close", 40, 40.04F, 10, 0, 10, "test: positions too close"},
        {"time too long", 40, 60, 61, 5, 10, "test: time up to 60"},
        {"time too short", 40, 60, 0.5F, 5, 10, "test: time up to 60"},
        {"rate too high", 40, 60, 10, 5, 21, "The Sample Rate must be between 2 and 20"},
        {"600 samples", 40, 60, 30, 5, 20, "The total samples (Time * SampleRate) exceeds 400."},
        {"400 samples", 40, 60, 20, 5, 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // While it exists, this notifier receives the boxes in place of the fixture's, so each
        // case starts with an empty list.
        kv::platform::ScriptedNotifier boxes;
        runner.runs.clear();
        // Only the accepted case gets as far as a question. Queuing an answer for the others would
        // leave it unused.
        if (c.want == nullptr) {
            boxes.QueueAnswer(IDOK);  // the valve-moves question
        }
        Step(c.start, c.end, c.time, c.step, c.rate);
        model.OnPerformSignature();
        ASSERT_FALSE(boxes.Boxes().empty());
        if (c.want != nullptr) {
            EXPECT_EQ(boxes.Boxes()[0].text, c.want);
            EXPECT_TRUE(runner.runs.empty());
        } else {
            EXPECT_EQ(boxes.Boxes()[0].text, "test: the valve will move");
            ASSERT_EQ(runner.runs.size(), 1U);
            EXPECT_EQ(runner.runs[0].task, DiagTestTask::StepResponse);
            EXPECT_EQ(runner.runs[0].time, 20);
            EXPECT_EQ(runner.runs[0].sampleRate, 20);
            EXPECT_EQ(runner.runs[0].direction, 1);
            // The one queued answer was enough, so the accepted run showed no further box that
            // needed one.
            EXPECT_EQ(boxes.Unexpected(), 0);
        }
    }
}

TEST_F(DiagnosticsPageModelTest, FinishedStepTestIsAnalysedAndGraphed) {
    // Answers the question whether the valve may move; without OK the test would not start.
    notifier.QueueAnswer(IDOK);
    Step(40, 60, 10, 20, 10);
    model.OnPerformSignature();
    EXPECT_EQ(model.DataKind(), DiagDataKind::StepTest);
    EXPECT_TRUE(model.DataShown());
    ASSERT_EQ(dialogs.graphs.size(), 1U);
    EXPECT_EQ(dialogs.graphs[0].kind, 2);
    EXPECT_EQ(dialogs.graphs[0].xTitle, "test: time axis");
    EXPECT_EQ(dialogs.graphs[0].yTitle, "test: position");
    EXPECT_EQ(dialogs.graphs[0].date, " 5/ 3/2026  9: 5");
    // The graph receives what the runner measured, and the only command sent by the page itself is
    // 139, which reads the counters.
    EXPECT_EQ(dialogs.graphCurves[0], runner.measured);
    EXPECT_EQ(device.Sent(), std::vector<std::string>{"send 139"});
}

TEST_F(DiagnosticsPageModelTest, CancelledStepTestLeavesNoData) {
    notifier.QueueAnswer(IDOK);
    runner.answer = false;
    // Curves from an earlier test are put in place first, so the check below proves that a
    // cancelled run clears them and does not merely find them empty.
    Diagnostics().diagCurves = runner.measured;
    Step(40, 60, 10, 20, 10);
    model.OnPerformSignature();
    EXPECT_EQ(model.DataKind(), DiagDataKind::None);
    EXPECT_EQ(Diagnostics().diagCurves, DiagCurveSet{});
    EXPECT_TRUE(dialogs.graphs.empty());
}

TEST_F(DiagnosticsPageModelTest, DeviceStateFlagsStopTheStepTest) {
    // The bits of the second flag byte stop the step test with a message before anything is asked
    // or run.
    device.bytes["ConfigFlagsArray"] = {0, 0x06};
    Step(40, 60, 10, 20, 10);
    model.OnPerformSignature();
    EXPECT_EQ(Texts(), std::vector<std::string>{"test: device state"});
    // With a single byte the second one cannot be read. The page does not swallow this; the
    // exception reaches the caller. The entries from Step are still set, so the test can be
    // performed again directly.
    device.bytes["ConfigFlagsArray"] = {0};
    EXPECT_THROW(model.OnPerformSignature(), CKvHartRspOvrException);
}

TEST_F(DiagnosticsPageModelTest, RampChecksAndTheRefreshTimerAroundTheRun) {
    struct Case {
        const char* name;
        float start, end, length;
        const char* want;
    };
    // Each case moves one value just outside its range: 20.3 above the signal limit, 3.7 below it,
    // and ramp lengths of 201 and 0.5 on either side of theirs.
    const Case cases[] = {
        {"end signal too high", 4.8F, 20.3F, 10, "test: signal out of range"},
        {"start signal too low", 3.7F, 19.2F, 10, "test: signal out of range"},
        {"ramp too long", 4.8F, 19.2F, 201, "test: ramp length out of range"},
        {"ramp too short", 4.8F, 19.2F, 0.5F, "test: ramp length out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier boxes;
        model.ChooseTest(DiagTestChoice::RampTest);
        model.SetEntry(DiagEntry::First, c.start);
        model.SetEntry(DiagEntry::Second, c.end);
        model.SetEntry(DiagEntry::Third, c.length);
        model.OnPerformSignature();
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_EQ(boxes.Boxes()[0].text, c.want);
    }
    EXPECT_TRUE(runner.runs.empty());

    notifier.QueueAnswer(IDOK);
    // Choosing the ramp again brings back the defaults 4.8, 19.2 and 10, which pass the checks, in
    // place of the refused values from the last case.
    model.ChooseTest(DiagTestChoice::RampTest);
    model.OnPerformSignature();
    // The page's refresh must be off before the run starts and on again after it, so the order of
    // the events matters and not just their presence.
    EXPECT_EQ(runner.events, (std::vector<std::string>{"timer off", "run", "timer on"}));
    ASSERT_EQ(runner.runs.size(), 1U);
    EXPECT_FLOAT_EQ(runner.runs[0].end, 19.2F);
    EXPECT_FLOAT_EQ(runner.runs[0].rampLength, 10);
    EXPECT_EQ(model.DataKind(), DiagDataKind::RampTest);
    ASSERT_EQ(dialogs.graphs.size(), 1U);
    EXPECT_EQ(dialogs.graphs[0].xTitle, "test: ramp signal");
}

TEST_F(DiagnosticsPageModelTest, StrokeTimeQuestionAtTheLimitOnly) {
    struct Case {
        const char* name;
        double damping;
        DiagTestChoice choice;
        bool asked;
    };
    // Damping is compared with a limit that is 10 unless it is configured: 10 brings up the
    // question, 9 does not. The extended signature is not asked about it, even at 12.
    const Case cases[] = {
        {"at the limit", 10, DiagTestChoice::JmzTest, true},
        {"below the limit", 9, DiagTestChoice::JmzTest, false},
        {"extended at the limit", 12, DiagTestChoice::ExtendedSignature, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier boxes;
        device.log.clear();
        device.numbers["Damping"] = c.damping;
        if (c.asked) {
            // Answering No ends the action at once. That is why the same flag also predicts
            // whether any command was sent.
            boxes.QueueAnswer(IDNO);
        }
        model.ChooseTest(c.choice);
        model.OnPerformSignature();
        // Searching backwards from position 0 can only match at the start, so this tests whether
        // the text begins with the phrase.
        const bool asked = !boxes.Boxes().empty() &&
                           boxes.Boxes()[0].text.rfind("The device has Stroke Time been set to", 0) == 0;
        EXPECT_EQ(asked, c.asked);
        // Refused: not even the counters are read.
        EXPECT_EQ(device.Sent().empty(), c.asked);
    }
    kv::platform::ScriptedNotifier boxes;
    // Raises the limit to 20, so a damping of 12 no longer leads to the question.
    scratch.SetDiag("DiagWarningOnRateLimit", "20");
    device.numbers["Damping"] = 12;
    model.ChooseTest(DiagTestChoice::JmzTest);
    model.OnPerformSignature();
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DiagnosticsPageModelTest, CountersAreReadAfterEachPerformAndReset) {
    device.numbers["Total Travel"] = 1234;
    device.numbers["Number of Cycles"] = 56;
    // The device counts seconds and the page shows whole hours, rounded down: 7199 gives 1, 7200
    // gives 2 and 3599 gives 0.
    device.numbers["Time Open"] = 7199;
    device.numbers["Time Closed"] = 7200;
    device.numbers["Time Near"] = 3599;
    model.ChooseTest(DiagTestChoice::JmzTest);
    model.OnPerformSignature();
    EXPECT_EQ(device.Sent(), std::vector<std::string>{"send 139"});
    EXPECT_EQ(model.Counters(), (std::array<std::string, 5>{"1234", "56", "1", "2", "0"}));

    // Status 0 stands for a command that failed. The device now holds 1, but the text must stay at
    // 1234.
    device.statuses[139] = 0;
    device.numbers["Total Travel"] = 1;
    model.OnPerformSignature();
    EXPECT_EQ(model.Counters()[0], "1234");  // a failed read shows nothing new

    device.log.clear();
    // Resetting needs a confirmation. Cancel sends nothing, while OK sends 140 to reset and then
    // 139, so that the page shows the values after the reset.
    notifier.QueueAnswer(IDCANCEL);
    model.OnResetContinuousDiagnostics();
    EXPECT_TRUE(device.Sent().empty());
    notifier.QueueAnswer(IDOK);
    model.OnResetContinuousDiagnostics();
    EXPECT_EQ(device.Sent(), (std::vector<std::string>{"send 140", "send 139"}));
    EXPECT_EQ(model.Counters()[0], "1");
}

TEST_F(DiagnosticsPageModelTest, SaveAsLastAndBaselineSelectTheCurveThenSend184) {
    model.OnSaveAs(1);
    model.OnSaveAs(2);
    // The whole log is compared, not only the sent commands, because the curve must be selected
    // before 184 is sent for it.
    EXPECT_EQ(device.log, (std::vector<std::string>{"set Curve Select=1", "send 184",
                                                     "set Curve Select=2", "send 184"}));
}

TEST_F(DiagnosticsPageModelTest, SignatureRunReadsTheCurrentSignatureAndShowsIt) {
    device.numbers["Scaled Lower Spring Range"] = 1000;  // 4 psi
    device.numbers["Scaled Upper Spring Range"] = 5000;  // 20 psi, above one byte
    // Plays the device's answer to command 192 by placing the signature bytes where the page picks
    // them up.
    device.onSend[192] = [](FakeDiagDevice& d) {
        // Imitates a read that changes the speed level, so the check for 10 further down shows
        // that the page puts the level back.
        d.numbers["Speed Level"] = 0;  // the read leaves another level behind
        SignatureBytes bytes{};
        bytes[0] = 128;
        bytes[17] = 255;
        Diagnostics().context.signatureIn = bytes;
    };
    notifier.QueueAnswer(IDOK);
    model.ChooseTest(DiagTestChoice::StandardSignature);
    // The speed is turned into a level in steps of a quarter: 2.5 becomes level 10, which the
    // runner is expected to receive.
    model.SetEntry(DiagEntry::First, 2.5F);
    model.OnPerformDiag();
    ASSERT_EQ(runner.runs.size(), 1U);
    EXPECT_EQ(runner.runs[0].task, DiagTestTask::StandardSignature);
    EXPECT_EQ(runner.runs[0].speedLevel, 10);
    EXPECT_EQ(runner.runs[0].completeText, "Std. Signature Complete");
    // The signature is read with 191 and 192 once the run is over, and the counters follow with
    // 139.
    EXPECT_EQ(device.Sent(),
              (std::vector<std::string>{"send 191", "send 192", "send 139"}));
    const DiagCurveSet& curves = Diagnostics().diagCurves;
    ASSERT_EQ(curves.A1.size(), 9U);
    // A byte is a fraction of the spring range in 256 parts, added to the lower end: 4 + 128 * 16
    // / 256 = 12, and a byte of 0 gives 4. The first nine bytes form A1 and the next nine form A3,
    // so byte 17 is the last value of A3.
    EXPECT_FLOAT_EQ(curves.A1[0], 12.0F);
    EXPECT_FLOAT_EQ(curves.A1[1], 4.0F);
    EXPECT_FLOAT_EQ(curves.A3[8], 4.0F + 255.0F * 16.0F / 256.0F);
    EXPECT_EQ(curves.A2, Ramp(9, 10, 10));
    EXPECT_EQ(curves.A4, Ramp(9, 10, 10));
    EXPECT_EQ(device.numbers["Speed Level"], 10);
    ASSERT_EQ(dialogs.graphs.size(), 1U);
    EXPECT_EQ(dialogs.graphs[0].xTitle, "test: pressure - psi");
    EXPECT_EQ(dialogs.graphs[0].kind, 1);
}

TEST_F(DiagnosticsPageModelTest, RefusedSpeedLevelEndsTheSignature) {
    model.ChooseTest(DiagTestChoice::StandardSignature);
    // The level is refused before the question about moving the valve, so this message is the only
    // box and the runner is not called.
    model.SetEntry(DiagEntry::First, 0.5F);  // speed level 2
    model.OnPerformSignature();
    EXPECT_EQ(Texts(), std::vector<std::string>{"test: speed refused"});
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(DiagnosticsPageModelTest, OfflineTestsLoadAPickedRecord) {
    // Offline, a test is not run. The page asks for a stored record of the matching kind and
    // treats its curves as the result, graph included.
    Diagnostics().context.offline = true;
    const DiagCurveSet record{Ramp(6, 0, 1), Ramp(6, 40, 4), {}, {}};
    dialogs.record = record;
    Step(40, 60, 10, 20, 10);
    model.OnPerformSignature();
    model.ChooseTest(DiagTestChoice::RampTest);
    model.OnPerformSignature();
    EXPECT_EQ(dialogs.picked, (std::vector<std::string>{"STEP", "SIG-POS"}));
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_EQ(Diagnostics().diagCurves, record);
    ASSERT_EQ(dialogs.graphs.size(), 2U);
    EXPECT_EQ(model.DataKind(), DiagDataKind::RampTest);

    // No record plays a cancelled choice. The graph count stays at 2, so nothing is drawn from it.
    dialogs.record.reset();
    Step(40, 60, 10, 20, 10);
    model.OnPerformSignature();
    EXPECT_EQ(dialogs.graphs.size(), 2U);
}

TEST_F(DiagnosticsPageModelTest, SaveDiagnosticDataWritesTheRecordsOfTheKind) {
    const std::string path = (scratch.Folder() / "saved.dgn").string();
    dialogs.chooser.path = path;
    notifier.QueueAnswer(IDOK);
    Step(40, 60, 10, 20, 10);
    model.OnPerformSignature();
    model.OnSaveDiagnosticData();
    // Saving copies the measured curves to the global set that the file writer reads; the file
    // must then contain the same curves as text.
    EXPECT_EQ(Diagnostics().diagSaveCurves, runner.measured);
    std::string text = diag_test::DiagScratch::ReadFile(path);
    EXPECT_EQ(text.rfind("JVP2.1  JVP DATAVALVE-07       7", 0), 0U) << text;
    EXPECT_NE(text.find("\r\nSTEP    "), std::string::npos) << text;
    EXPECT_NE(text.find(FormatCurveColumns(runner.measured)), std::string::npos);

    // A signature: the dialog chooses which of the device's signatures are appended.
    Diagnostics().context.offline = true;
    // Offline, the signature comes from these stored values. The scaled range of 1000 to 2000 is 4
    // to 8, so a byte of 64 becomes 4 + 64 * 4 / 256 = 5.
    Diagnostics().context.offlineSignature.bytes.fill(64);
    Diagnostics().context.offlineSignature.lowerSpringRangeScaled = 1000;
    Diagnostics().context.offlineSignature.upperSpringRangeScaled = 2000;
    model.ChooseTest(DiagTestChoice::StandardSignature);
    model.OnPerformSignature();
    ASSERT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
    // The three flags stand for the records SIG-C, SIG-S and SIG-F in that order, so only SIG-S
    // may be added to the file.
    dialogs.signatures = SignatureSaveChoice{false, true, false};
    model.OnSaveDiagnosticData();
    text = diag_test::DiagScratch::ReadFile(path);
    EXPECT_NE(text.find("\r\nSIG-S   "), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\nSIG-C   "), std::string::npos) << text;
    EXPECT_FLOAT_EQ(Diagnostics().diagSaveCurves.A1[0], 4.0F + 64.0F * 4.0F / 256.0F);

    const std::size_t before = text.size();
    // Without a choice the save is cancelled, and the file must keep its size.
    dialogs.signatures.reset();
    model.OnSaveDiagnosticData();
    EXPECT_EQ(diag_test::DiagScratch::ReadFile(path).size(), before);
}

// A stored signature the device did not give is not written from what the buffer held before:
// its record is left out and the user told; the other records are written.
TEST_F(DiagnosticsPageModelTest, AStoredSignatureTheDeviceDidNotGiveIsLeftOut) {
    const std::string path = (scratch.Folder() / "signatures.dgn").string();
    dialogs.chooser.path = path;
    notifier.QueueAnswer(IDOK);
    model.ChooseTest(DiagTestChoice::StandardSignature);
    model.OnPerformSignature();
    ASSERT_EQ(model.DataKind(), DiagDataKind::StandardSignature);
    // Installed after the test has run, so that only the reads made for saving are affected.
    // Command 192 fails while Curve Select is 1, which is the saved signature, and succeeds for
    // the others.
    device.onSend[192] = [](diag_test::FakeDiagDevice& d) {
        d.statuses[192] = d.numbers["Curve Select"] == 1 ? 0 : 1;
    };
    dialogs.signatures = SignatureSaveChoice{true, true, true};
    // Performing the signature has already shown boxes, so only the one added by saving is
    // checked.
    const std::size_t boxes = Texts().size();
    // Reading stored signatures can change the speed level. The value is kept here to check that
    // it returns, even though one of the reads fails.
    const double speed = device.numbers["Speed Level"];
    model.OnSaveDiagnosticData();
    const std::string text = diag_test::DiagScratch::ReadFile(path);
    EXPECT_NE(text.find("\r\nSIG-C   "), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\nSIG-S   "), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nSIG-F   "), std::string::npos) << text;
    ASSERT_EQ(Texts().size(), boxes + 1);
    EXPECT_EQ(Texts().back(),
              "The saved ('Last') signature could not be read from the device;\r\nits record "
              "was not written to the file.");
    EXPECT_EQ(device.numbers["Speed Level"], speed) << "put back also after a failed read";
}

TEST_F(DiagnosticsPageModelTest, StepAndRampDataAreSavedAsTheirRecordKind) {
    struct Case {
        const char* name;
        DiagTestChoice choice;
        const char* record;
    };
    const Case cases[] = {
        {"step test", DiagTestChoice::StepTest, "\r\nSTEP    "},
        {"ramp test", DiagTestChoice::RampTest, "\r\nSIG-POS "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (scratch.Folder() / (std::string(c.name) + ".dgn")).string();
        dialogs.chooser.path = path;
        notifier.QueueAnswer(IDOK);
        model.ChooseTest(c.choice);
        // The step equals the span from 40 to 60, the largest that is accepted. For the ramp this
        // entry is hidden and does not stop the run.
        model.SetEntry(DiagEntry::StepSize, 20);
        model.OnPerformSignature();
        model.OnSaveDiagnosticData();
        const std::string text = diag_test::DiagScratch::ReadFile(path);
        EXPECT_NE(text.find(c.record), std::string::npos) << text;
        EXPECT_NE(text.find(FormatCurveColumns(runner.measured)), std::string::npos);
    }
    // Nothing measured: the file is opened (and given its header) but no record is appended.
    const std::string empty = (scratch.Folder() / "none.dgn").string();
    dialogs.chooser.path = empty;
    // A second page on the same fakes has not measured anything, although the shared curves are
    // still filled. Its own data kind decides, so the file gets only the header.
    DiagnosticsPageModel fresh(device, runner, dialogs);
    fresh.OnSaveDiagnosticData();
    EXPECT_EQ(diag_test::DiagScratch::ReadFile(empty).size(), kDgnHeaderLength);
}

TEST_F(DiagnosticsPageModelTest, ContextMenuGreying) {
    struct Case {
        const char* name;
        int userLevel;
        bool run;  // a step test's data present
        bool detached;
        std::vector<int> greyed;
    };
    using M = DiagnosticsPageModel;
    // An entry is greyed for one of several reasons: there is no data, the data is not a
    // signature, the user level is too low, or the trend is already detached. Level 3 may still
    // view the graph but not save or reset, and level 1 loses the graph as well, even with data
    // present.
    const Case cases[] = {
        {"level 9 without data", 9, false, false,
         {M::kViewGraph, M::kSaveData, M::kSaveAsLast, M::kSaveAsBaseline}},
        {"level 9 with step data", 9, true, false, {M::kSaveAsLast, M::kSaveAsBaseline}},
        {"level 3 with step data", 3, true, true,
         {M::kSaveData, M::kSaveAsLast, M::kSaveAsBaseline, M::kResetCounters, M::kDetachTrend}},
        {"level 1: page not enabled", 1, true, false,
         {M::kViewGraph, M::kSaveData, M::kSaveAsLast, M::kSaveAsBaseline, M::kResetCounters,
          M::kParam3Setup}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The global state outlives the page objects, so it is cleared for each case. The settings
        // path, firmware and user level are lost with it and have to be set again before the page
        // is built.
        ResetDiagnostics();
        Diagnostics().context.settingsPath = scratch.Settings();
        Diagnostics().context.firmwareVersion = 30105;
        Diagnostics().context.userLevel = 9;
        DiagnosticsPageModel page(device, runner, dialogs);
        page.OnSetActive();
        if (c.run) {
            kv::platform::ScriptedNotifier boxes;
            boxes.QueueAnswer(IDOK);
            page.ChooseTest(DiagTestChoice::StepTest);
            page.SetEntry(DiagEntry::StepSize, 20);
            page.OnPerformSignature();
        }
        // The test data is measured at level 9 and the level is lowered afterwards, since a lower
        // level might not be allowed to run the test. Activating the page again makes it take over
        // the new level.
        Diagnostics().context.userLevel = c.userLevel;
        page.OnSetActive();
        runner.detached = c.detached;
        std::vector<int> greyed;
        for (const DiagMenuItem& item : page.ContextMenu()) {
            // Menu entries with id 0 have no command to compare, so they are passed over.
            if (item.id != 0 && !item.enabled) {
                greyed.push_back(item.id);
            }
        }
        // Both lists are sorted, so the comparison does not depend on the order of the menu or of
        // the table.
        std::sort(greyed.begin(), greyed.end());
        std::vector<int> want = c.greyed;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(greyed, want);
    }
}

}  // namespace kv::appkit::diagnostics_page_model_test
