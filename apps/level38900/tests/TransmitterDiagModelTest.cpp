// The Transmitter Diagnostics page's model against the simulated transmitter behind the real
// server (fast clock): activation's reads and texts, the SG meter check, the resets and the
// service interval, the sweep and its records; a recording host stands in for the page.

#include "diag/TransmitterDiagModel.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "PallasWire.h"
#include "ScratchFolders.h"
#include "diag/DiagDetailModel.h"
#include "diag/LevelDiagFile.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagText.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/PickDiagDataModel.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "procedure/RunningProcedureModel.h"
#include "settings/ProductSettings.h"

namespace kv::level38900::transmitter_diag_model_test {
namespace {

using kv::appkit::DiagCurveSet;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using Values = std::vector<float>;

// A request as (command, its data bytes), the server's retries merged.
using Exchange = std::pair<int, std::vector<std::uint8_t>>;

// Plays both the page and its file chooser. A test sets the answers beforehand and afterwards
// reads what the model asked for. Only meter poll, sweep and detail requests enter the call list;
// texts, lamp, graphs and presets have their own fields, so an empty list does not mean that the
// model was silent.
class RecordingDiagHost final : public TransmitterDiagHost, public kv::appkit::DgnFileChooser {
public:
    std::map<int, std::string> texts;
    std::vector<std::string> calls;
    // Empty until the model decides, which keeps "never told" apart from "told to disable".
    std::optional<bool> editing;
    bool lamp = false;
    bool saveAndView = false;
    // Empty plays Cancel in the interval dialog.
    std::optional<int> intervalAnswer;
    std::vector<int> intervalPresets;
    bool sweepAnswer = true;
    DiagCurveSet sweepResult;
    std::optional<std::size_t> pickRow;  // the row chosen in the picker; none: Cancel
    std::vector<std::string> pickRows;
    std::optional<std::string> chosenPath;
    struct Graph {
        std::string title;
        std::string x;
        std::string y;
    };
    std::vector<Graph> graphs;

    void SetWaitCursor(bool) override {}
    void SetControlText(int control, const std::string& text) override { texts[control] = text; }
    void EnableEditingControls(bool on) override { editing = on; }
    void SetMeterLamp(bool lit) override { lamp = lit; }
    void StartMeterPoll() override { calls.emplace_back("StartMeterPoll"); }
    void PauseMeterPoll() override { calls.emplace_back("PauseMeterPoll"); }
    void ShowSaveAndView(bool shown) override { saveAndView = shown; }
    std::optional<int> AskServiceInterval(int presetDays) override {
        intervalPresets.push_back(presetDays);
        return intervalAnswer;
    }
    bool RunSweep(float start, float end, float increment) override {
        // std::to_string prints a float with six decimals, so a start of 4 is recorded as
        // 4.000000.
        calls.push_back("RunSweep(" + std::to_string(start) + "," + std::to_string(end) + "," +
                        std::to_string(increment) + ")");
        // A completed sweep leaves its points in the shared series before it returns, and the
        // model finds them there. A cancelled one leaves the series as it was.
        if (sweepAnswer) {
            SetSweepSeries(sweepResult);
        }
        return sweepAnswer;
    }
    // Runs the real pick model over the file and replaces only the user's choice, so the kind
    // filter and the row texts are exercised too.
    std::optional<DiagCurveSet> PickSweepRecord(kv::appkit::DgnFile& file) override {
        kv::appkit::PickDiagDataModel model(kSweepKindFilter, "", kv::appkit::DgnFileKind::Other,
                                            LevelPickOptions());
        EXPECT_TRUE(model.Build(file));
        pickRows.clear();
        // Rows are kept before the choice is made, so a test can count what was offered even when
        // it cancels.
        for (const auto& row : model.Rows()) {
            pickRows.push_back(row.line);
        }
        // No chosen row and a row the model refuses both come back as Cancel.
        if (!pickRow || !model.Choose({static_cast<int>(*pickRow)})) {
            return std::nullopt;
        }
        return model.Chosen().front().curves;
    }
    void ShowGraph(const std::string& title, const std::string& x, const std::string& y) override {
        graphs.push_back({title, x, y});
    }
    void RunDetail() override { calls.emplace_back("RunDetail"); }
    kv::appkit::DgnFileChooser& FileChooser() override { return *this; }
    std::optional<std::string> Choose(const kv::appkit::DgnDialogRequest&) override {
        return chosenPath;
    }
};

// Joins the page model to the simulated transmitter and the recording host. The sweep series and
// the settings path are set through free functions and outlive a fixture object, so StartPage sets
// them and TearDown clears them; otherwise one test's sweep could show up in the next.
class TransmitterDiagModelTest : public test::LevelLineTest {
protected:
    // A fatal failure in here leaves only this helper, so tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. Settings, diagnostics, series and device mode are
    // put in place before SetUp runs on the model.
    void StartPage(bool offline = false) {
        ASSERT_NO_FATAL_FAILURE(StartLevel({}, offline));
        kv::devframework::SetSettingsPath(m_folders.Settings());
        kv::appkit::ResetDiagnostics();
        kv::appkit::Diagnostics().context.appTitle = kLevelTitle;
        SetSweepSeries({});
        // With the mode at 0 the tests expect activation to enable editing.
        SetLevelByte("Device Mode", 0);
        m_model.SetUp();
        // Comes last so that a test counts only the requests it causes itself.
        ClearWire();
    }
    void TearDown() override {
        SetSweepSeries({});
        kv::devframework::SetSettingsPath({});
        test::LevelLineTest::TearDown();
    }

    // m_wire and m_frames run in step: index i is the same request in both, the first giving the
    // command and the second the bytes. Both are read under the wire's lock, and a frame that
    // repeats the one before it is dropped as a retry.
    std::vector<Exchange> Exchanges() {
        std::lock_guard guard(m_wireMutex);
        std::vector<Exchange> exchanges;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (!RepeatsTheOneBefore(i)) {
                exchanges.emplace_back(m_wire[i].first, kv::pallas::test::RequestData(m_frames[i]));
            }
        }
        return exchanges;
    }
    // (command, first data byte), the retries merged.
    std::vector<test::LevelRequest> CommandsWithFirstByte() {
        // A request without data bytes, such as 152, gets -1, which no real byte can equal.
        std::vector<test::LevelRequest> requests;
        for (const auto& [command, data] : Exchanges()) {
            requests.emplace_back(command, data.empty() ? -1 : data.front());
        }
        return requests;
    }

    kv::launcher::test::ScratchFolders m_folders;
    // Declared before the model so that it is built first and destroyed last; the model calls it
    // through a reference.
    RecordingDiagHost m_host;
    TransmitterDiagModel m_model{m_host};
};

using Wire = std::vector<test::LevelRequest>;

// --- Activation ----------------------------------------------------------------------------

TEST_F(TransmitterDiagModelTest, ActivationReadsInOrderAndFillsTheRows) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_level->SetCalibrationRange(120000, 4999999);
    m_model.OnSetActive();
    // The two 160 reads are the same ones the resets repeat for the continuous and service-time
    // texts. The two requests that look alike, 229 with 230, differ in their second byte, 0 and
    // then 1, as checked below.
    EXPECT_EQ(CommandsWithFirstByte(),
              (Wire{{160, 0}, {160, 10}, {229, 230}, {229, 230}, {229, 231}, {152, -1}}));
    const auto exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 6U);
    EXPECT_EQ(exchanges[2].second, (std::vector<std::uint8_t>{230, 0})) << "AO0 first";
    EXPECT_EQ(exchanges[3].second, (std::vector<std::uint8_t>{230, 1}));

    // These texts hold several entries, so the test searches for a part and does not compare the
    // whole.
    EXPECT_NE(m_host.texts[diag_ctl::kContinuous].find("Number Filling="), std::string::npos);
    EXPECT_NE(m_host.texts[diag_ctl::kServiceTime].find("Service Interval=365 days"),
              std::string::npos);
    for (const int control : {diag_ctl::kAo0DeviceLow, diag_ctl::kAo0UserLow,
                              diag_ctl::kAo1DeviceLow, diag_ctl::kAo1UserLow}) {
        EXPECT_EQ(m_host.texts[control], "3200") << control;
    }
    for (const int control : {diag_ctl::kAo0DeviceHigh, diag_ctl::kAo0UserHigh,
                              diag_ctl::kAo1DeviceHigh, diag_ctl::kAo1UserHigh}) {
        EXPECT_EQ(m_host.texts[control], "13280") << control;
    }
    EXPECT_EQ(m_host.texts[diag_ctl::kSignalDeviceLow], "100");
    EXPECT_EQ(m_host.texts[diag_ctl::kSignalUserHigh], "4000");
    EXPECT_EQ(m_host.texts[diag_ctl::kCalibLrv], "120000");
    EXPECT_EQ(m_host.texts[diag_ctl::kCalibUrv], "4999999");
    EXPECT_EQ(m_host.texts[diag_ctl::kSgMeterLrv], "N/A")
        << "the simulated meter is not calibrated";
    EXPECT_EQ(m_host.texts[diag_ctl::kSgMeterUrv], "N/A");
    EXPECT_EQ(m_host.editing, std::optional<bool>(true));
    EXPECT_TRUE(BoxTexts().empty());
}

// A meter counts as calibrated only when both limits lie strictly inside -5000000..5000000:
// 4999999 passes, 5000000 does not. One limit outside is enough to refuse the pair.
TEST_F(TransmitterDiagModelTest, CalibrationLimitsDecideNotAvailable) {
    EXPECT_TRUE(MeterCalibrated(-4999999, 4999999));
    EXPECT_FALSE(MeterCalibrated(-5000000, 4999999));
    EXPECT_FALSE(MeterCalibrated(-4999999, 5000000));

    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_level->SetCalibrationRange(-5000000, 5000000);
    m_model.OnSetActive();
    EXPECT_EQ(m_host.texts[diag_ctl::kCalibLrv], "N/A");
    EXPECT_EQ(m_host.texts[diag_ctl::kCalibUrv], "N/A");
    m_level->SetCalibrationRange(-4999999, 4999999);
    m_model.OnSetActive();
    EXPECT_EQ(m_host.texts[diag_ctl::kCalibLrv], "-4999999");
    EXPECT_EQ(m_host.texts[diag_ctl::kCalibUrv], "4999999");
    // The calibration row and the SG meter row are judged separately: here the first is out of
    // range and shows N/A while the second shows its numbers.
    m_level->SetCalibrationRange(-5000001, 5000001);
    m_level->SetSgMeterRange(-4999999, 4999999);
    m_model.OnSetActive();
    EXPECT_EQ(m_host.texts[diag_ctl::kCalibLrv], "N/A");
    EXPECT_EQ(m_host.texts[diag_ctl::kCalibUrv], "N/A");
    EXPECT_EQ(m_host.texts[diag_ctl::kSgMeterLrv], "-4999999");
    EXPECT_EQ(m_host.texts[diag_ctl::kSgMeterUrv], "4999999");
}

struct ActivationFailureCase {
    const char* name;
    FaultKind fault;
    std::size_t goodRequests;  // answered before the fault
};

class ActivationFailureTest : public TransmitterDiagModelTest,
                              public ::testing::WithParamInterface<ActivationFailureCase> {};

// A failing read ends the activation with a single message, yet the editing state must still be
// set, or the page would keep whatever state its controls had.
TEST_P(ActivationFailureTest, IsToldOnceAndEditingStillFollowsTheMode) {
    const ActivationFailureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // Default faults let requests through. With goodRequests at 2 the script is two clean answers
    // and then four faults, enough to outlast the retries of the third request.
    std::vector<Fault> faults(c.goodRequests);
    faults.resize(c.goodRequests + 4, Fault{c.fault});
    m_line.ScriptFaults(0, faults);
    // Forgets anything the model told the host before, so the value checked below must come from
    // this activation.
    m_host.editing.reset();
    m_model.OnSetActive();
    // Emptied at once so that faults left in the script cannot hit later requests.
    m_line.ScriptFaults(0, {});
    EXPECT_EQ(BoxTexts().size(), 1U);
    const std::vector<int> commands = Commands();
    // The failing request counts once, retries included: with two good ones before it, three
    // commands are expected out of activation's six.
    ASSERT_EQ(commands.size(), c.goodRequests + 1) << "the rest is skipped";
    EXPECT_EQ(m_host.editing, std::optional<bool>(true));
}

// Counted along activation's order, the faults begin at the first 160, at the first 229 after both
// 160 reads, and at the fifth request, 229 with 231.
INSTANTIATE_TEST_SUITE_P(
    Faults, ActivationFailureTest,
    ::testing::Values(ActivationFailureCase{"LineGone", FaultKind::NoReply, 0},
                      ActivationFailureCase{"BusyAtTheRanges", FaultKind::Busy, 2},
                      ActivationFailureCase{"WrongAddressAtTheSignal", FaultKind::WrongAddress, 4}),
    test::CaseTestName<ActivationFailureCase>);

// --- SG meter ------------------------------------------------------------------------------

TEST_F(TransmitterDiagModelTest, MeterCheckStartsOnlyWhenCalibrated) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_model.OnSgMeter();
    EXPECT_FALSE(m_model.MeterOn());
    EXPECT_FALSE(m_host.lamp);
    // Asserted because back() on an empty vector is undefined.
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), kMeterNotCalibrated);
    EXPECT_TRUE(m_host.calls.empty()) << "no poll for an uncalibrated meter";

    m_level->SetSgMeterRange(-4999999, 5000000);
    m_model.OnSgMeter();
    EXPECT_FALSE(m_model.MeterOn()) << "the upper limit is not calibrated";
    m_level->SetSgMeterRange(-4999999, 4999999);
    // Drops the requests of the two refused presses, so the single 152 below belongs to the press
    // that succeeds. The limits are read afresh on each of these presses, which is how a changed
    // range is noticed.
    ClearWire();
    m_model.OnSgMeter();
    EXPECT_EQ(Commands(), std::vector<int>{152});
    EXPECT_TRUE(m_model.MeterOn());
    EXPECT_TRUE(m_host.lamp);
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"StartMeterPoll"});

    // One pass of the poll as the worker runs it, then its notice.
    CmdCtrlBlock block(true, 0, 0);
    // Command 151 brings the reading into the device values; the notice handler then only formats
    // what is stored there, with three decimals.
    CHartDevice::GetInstance(false)->SendHartCmd(151, &block, 15);
    m_model.OnMeterPollDone();
    EXPECT_EQ(m_host.texts[diag_ctl::kSgMeter], kv::pallas::DeviceText("SG_SerSGMeter", "%.3f"));
    EXPECT_NE(m_host.texts[diag_ctl::kSgMeter].find('.'), std::string::npos);

    // Leaving the page pauses the poll, coming back wakes it; the check stays on.
    m_model.OnKillActive();
    m_model.OnSetActive();
    EXPECT_EQ(m_host.calls,
              (std::vector<std::string>{"StartMeterPoll", "PauseMeterPoll", "StartMeterPoll"}));
    EXPECT_TRUE(m_model.MeterOn());

    // Leaving setup mode switches the check off.
    m_model.EnableEditing(false);
    EXPECT_FALSE(m_model.MeterOn());
    EXPECT_FALSE(m_host.lamp);
    EXPECT_EQ(m_host.calls.back(), "PauseMeterPoll");
    EXPECT_EQ(m_host.texts[diag_ctl::kSgMeter], "");
    // The stored reading is invalidated along with the text, so an old value cannot be shown as a
    // fresh one.
    EXPECT_FALSE(kv::pallas::DeviceValue("SG_SerSGMeter")->IsInitialized());
    m_model.OnMeterPollDone();
    EXPECT_EQ(m_host.texts[diag_ctl::kSgMeter], "") << "a late notice shows nothing";
    m_model.OnKillActive();
    // Four calls in all: start, pause on leaving, start on return, pause on switching off. This
    // last OnKillActive must not add a fifth.
    EXPECT_EQ(m_host.calls.size(), 4U) << "nothing to pause when the check is off";
}

TEST_F(TransmitterDiagModelTest, MeterButtonAgainSwitchesTheCheckOff) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // 0 and 1000 both lie inside the calibration limits, so the check may start.
    m_level->SetSgMeterRange(0, 1000);
    m_model.OnSgMeter();
    ASSERT_TRUE(m_model.MeterOn());
    ClearWire();
    m_model.OnSgMeter();
    EXPECT_FALSE(m_model.MeterOn());
    EXPECT_FALSE(m_host.lamp);
    // Switching off needs no calibration read, unlike switching on.
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(m_host.calls.back(), "PauseMeterPoll");
}

TEST_F(TransmitterDiagModelTest, MeterCheckThatCannotReadStaysOff) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    m_level->SetSgMeterRange(0, 1000);
    // A rate of 1.0 makes each attempt fail, so retries cannot rescue the read. It goes back to
    // 0.0 straight after the press.
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    m_model.OnSgMeter();
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    EXPECT_FALSE(m_model.MeterOn());
    EXPECT_FALSE(m_host.lamp);
    // The failed read is the one thing told, and the poll is not started on limits that never
    // arrived.
    EXPECT_EQ(BoxTexts().size(), 1U);
    EXPECT_TRUE(m_host.calls.empty());
}

// --- Resets and the service interval --------------------------------------------------------

TEST_F(TransmitterDiagModelTest, ResetsAskFirstAndSendInOrder) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // The answer is queued before the call because the model asks its question from inside
    // OnResetData.
    m_notifier.QueueAnswer(IDCANCEL);
    m_model.OnResetData();
    m_notifier.QueueAnswer(IDCANCEL);
    m_model.OnResetTime();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(BoxTexts().front(), kv::rc::ProgramText("sLDIAG6"));

    m_notifier.QueueAnswer(IDOK);
    m_model.OnResetData();
    // Both resets, 161 with 0 and with 1, go out before the 160 read, so the text shown afterwards
    // already reflects them.
    EXPECT_EQ(CommandsWithFirstByte(), (Wire{{161, 0}, {161, 1}, {160, 0}}));
    EXPECT_NE(m_host.texts[diag_ctl::kContinuous].find("Time Full=0 hrs"), std::string::npos);
    ClearWire();
    m_notifier.QueueAnswer(IDOK);
    m_model.OnResetTime();
    // The service time has its own pair, 161 with 10 and then 160 with 10, and leaves the
    // continuous data alone.
    EXPECT_EQ(CommandsWithFirstByte(), (Wire{{161, 10}, {160, 10}}));
    EXPECT_NE(m_host.texts[diag_ctl::kServiceTime].find("Time Since Service=0 days"),
              std::string::npos);
}

TEST_F(TransmitterDiagModelTest, ResetThatFailsIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // Four Busy replies use up the first reset's attempts. The second reset and the read after it
    // must then not be sent.
    m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::Busy}));
    m_notifier.QueueAnswer(IDOK);
    m_model.OnResetData();
    m_line.ScriptFaults(0, {});
    EXPECT_EQ(Commands(), std::vector<int>{161}) << "nothing after the refused reset";
    // One box is the question, the other the failure.
    EXPECT_EQ(BoxTexts().size(), 2U);
}

TEST_F(TransmitterDiagModelTest, ServiceIntervalInWholeDays) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // 86399 s is not a whole day: the dialog is preset with 0.
    kv::pallas::SetDeviceNumber("Service Interval", 86399);
    CmdCtrlBlock block(true, 1, 0);
    // The odd interval is written to the device with 161 and selector 11 and read back with 160
    // and selector 10, so the preset is tested against a value the device holds.
    CHartDevice::GetInstance(false)->SendHartCmd(161, &block, 11);
    CHartDevice::GetInstance(false)->SendHartCmd(160, &block, 10);
    ClearWire();
    m_model.OnSetInterval();
    EXPECT_EQ(m_host.intervalPresets, std::vector<int>{0});
    EXPECT_TRUE(Commands().empty()) << "Cancel writes nothing";

    // The largest whole number of days whose seconds still fit a signed 32-bit integer, whose
    // maximum is 2147483647.
    m_host.intervalAnswer = 24855;
    m_model.OnSetInterval();
    const auto exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 2U);
    // The write carries selector 11 and then the seconds as four bytes, high byte first; the
    // second exchange reads the interval back.
    EXPECT_EQ(exchanges[0].first, 161);
    // 24855 x 86400 = 2147472000 = 0x7FFFD280.
    EXPECT_EQ(exchanges[0].second, (std::vector<std::uint8_t>{11, 0x7F, 0xFF, 0xD2, 0x80}));
    EXPECT_EQ(CommandsWithFirstByte().back(), (test::LevelRequest{160, 10}));
    EXPECT_NE(m_host.texts[diag_ctl::kServiceTime].find("Service Interval=24855 days"),
              std::string::npos);
    // This preset was taken before the write, so it is still 0. The next press shows 24855, which
    // arrived with the read-back.
    EXPECT_EQ(m_host.intervalPresets.back(), 0);
    m_model.OnSetInterval();
    EXPECT_EQ(m_host.intervalPresets.back(), 24855);

    // The press above wrote 24855 once more, so its requests are cleared before the refused value
    // is tried.
    ClearWire();
    // 24856 x 86400 = 2147558400, which is past 2147483647.
    m_host.intervalAnswer = 24856;
    m_model.OnSetInterval();
    EXPECT_TRUE(Commands().empty()) << "beyond the dialog's range nothing is written";
}

// --- Sweep parameters, sweep, view and save ------------------------------------------------

TEST_F(TransmitterDiagModelTest, SweepParametersKeepTheirRanges) {
    constexpr const char* kCurrents = "Please enter a number between 3.6 and 20.";
    constexpr const char* kIncrements = "Please enter a number between 0.05 and 30.";
    struct Case {
        const char* start;
        const char* end;
        const char* increment;
        int bad;              // 0: taken
        const char* message;  // told when refused
    };
    // The limits themselves are accepted, and the start may lie above the end, as in 20 to 3.6.
    // Take care with types here: 3.6 as a float is about 3.5999999, just below 3.6 as a double, so
    // comparing the float with a double limit would refuse the first row. Empty text and trailing
    // characters are refused, not read as 0 or 4.
    for (const Case c : {Case{"3.6", "20", "0.05", 0, nullptr}, Case{"20", "3.6", "30", 0, nullptr},
                         Case{"3.59", "20", "1", diag_ctl::kStartCurrent, kCurrents},
                         Case{"4", "20.01", "1", diag_ctl::kEndCurrent, kCurrents},
                         Case{"4", "20", "0.04", diag_ctl::kIncrement, kIncrements},
                         Case{"4", "20", "30.5", diag_ctl::kIncrement, kIncrements},
                         Case{"", "20", "1", diag_ctl::kStartCurrent, kCurrents},
                         Case{"4x", "20", "1", diag_ctl::kStartCurrent, kCurrents}}) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end + " " + c.increment);
        const std::size_t boxes = BoxTexts().size();
        int bad = 0;
        // Each row gets a new model, whose start is 4.0. A shared one would carry an accepted 3.6
        // or 20 into the refused rows and spoil the check that nothing changed.
        TransmitterDiagModel model(m_host);
        const bool taken = model.TakeSweepParameters(c.start, c.end, c.increment, &bad);
        EXPECT_EQ(taken, c.bad == 0);
        EXPECT_EQ(bad, c.bad);
        if (c.message == nullptr) {
            EXPECT_EQ(BoxTexts().size(), boxes);
            // Parsing the same text with strtof gives the same float, so exact equality holds even
            // for 3.6.
            EXPECT_EQ(model.Sweep().start, std::strtof(c.start, nullptr));
        } else {
            ASSERT_EQ(BoxTexts().size(), boxes + 1);
            EXPECT_EQ(BoxTexts().back(), c.message);
            EXPECT_EQ(model.Sweep().start, 4.0F) << "the parameters stay as they were";
        }
    }
}

TEST_F(TransmitterDiagModelTest, SweepRunsAfterTheQuestionAndShowsTheGraph) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    // Answering No must stop the model before it reaches the host: no sweep is requested.
    m_notifier.QueueAnswer(IDNO);
    m_model.OnAoSweep("4", "20", "2");
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_EQ(BoxTexts().back(), kSweepQuestion);

    m_host.sweepResult = {{4, 6}, {4.01F, 6.02F}, {}, {}};
    m_notifier.QueueAnswer(IDYES);
    m_model.OnAoSweep("4", "20", "2");
    ASSERT_EQ(m_host.calls.size(), 1U);
    EXPECT_EQ(m_host.calls[0], "RunSweep(4.000000,20.000000,2.000000)");
    EXPECT_TRUE(m_host.saveAndView);
    ASSERT_EQ(m_host.graphs.size(), 1U);
    // Online the title is the device's tag without its trailing padding.
    EXPECT_EQ(m_host.graphs[0].title,
              kv::appkit::diag_text::TrimRight(kv::pallas::DeviceText("Tag")));
    EXPECT_EQ(m_host.graphs[0].x, "AO (mA)");
    EXPECT_EQ(m_host.graphs[0].y, "AO Read back (mA)");

    m_model.OnViewDiag();
    // The view writes "Back" with a capital and the sweep writes "back". Both are compared
    // exactly, so sharing one title between them would break a check.
    EXPECT_EQ(m_host.graphs.back().y, "AO Read Back (mA)");

    // A cancelled sweep hides Save and View again and shows no graph.
    m_host.sweepAnswer = false;
    m_notifier.QueueAnswer(IDYES);
    m_model.OnAoSweep("4", "20", "2");
    EXPECT_FALSE(m_host.saveAndView);
    // One graph from the finished sweep and one from the view; the cancelled sweep adds none.
    EXPECT_EQ(m_host.graphs.size(), 2U);
}

TEST_F(TransmitterDiagModelTest, SaveAppendsTheSweepRecordUnderTheDeviceTag) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    const auto path = m_folders.Root() / "sweep.dgn";
    m_host.chosenPath = path.string();
    SetSweepSeries({{4, 6}, {4.01F, 6.02F}, {1}, {2}});
    // Saving twice to the same path must extend the file, not replace it, and must not write a
    // second header.
    m_model.OnSaveDiag();
    m_model.OnSaveDiag();
    const std::string text = kv::launcher::test::ScratchFolders::Read(path);
    const std::string tag = kv::appkit::diag_text::TrimRight(kv::pallas::DeviceText("Tag"));
    EXPECT_EQ(text.substr(0, 16), "WLQ1.0  WLQ DATA");
    // The tag takes exactly eight characters: a longer one is cut, a shorter one is padded with
    // blanks on its left.
    EXPECT_EQ(text.substr(16, 8), kv::hartcmds::StringPrintf("%8s", tag.substr(0, 8).c_str()));
    // 50 characters of header and 89 for each record (27 + 40 + 11 + 11) give 50 + 2 x 89 = 228.
    EXPECT_EQ(text.size(), 50U + 2 * (27U + 40U + 11U + 11U));
    EXPECT_TRUE(BoxTexts().empty());

    // A file that cannot be written is told.
    m_host.chosenPath = (m_folders.Root() / "missing" / "x.dgn").string();
    m_model.OnSaveDiag();
    EXPECT_EQ(BoxTexts().back(), "Couldn't open file - 2");
}

TEST_F(TransmitterDiagModelTest, OfflineSweepLoadsARecordFromAFile) {
    const auto path = m_folders.Root() / "offline.dgn";
    {
        // A file written online by a device tagged "TANK1".
        kv::appkit::DgnFile file;
        std::string chosen;
        std::string fileTag;
        RecordingDiagHost writer;
        writer.chosenPath = path.string();
        // The file is written before StartPage runs, so this block has to set the settings path
        // and register the application by itself.
        kv::devframework::SetSettingsPath(m_folders.Settings());
        kv::devframework::RegisterApplication({kLevelSection, kLevelTitle});
        ASSERT_EQ(SaveDiagnosticData(file, true, writer, chosen, fileTag, "TANK1", 7), 1);
        // The two records differ in length and values, so the series loaded later shows which one
        // was taken.
        SetSweepSeries({{4, 8, 12}, {4.1F, 8.1F, 12.1F}, {5}, {6}});
        ASSERT_TRUE(AppendSweepRecord(file));
        SetSweepSeries({{1}, {2}, {}, {}});
        ASSERT_TRUE(AppendSweepRecord(file));
    }
    // StartPage also empties the shared series, so the points found after the pick can only have
    // come from the file.
    ASSERT_NO_FATAL_FAILURE(StartPage(true));
    m_host.chosenPath = path.string();
    // Cancel in the picker: nothing changes.
    m_model.OnAoSweep("4", "20", "1");
    // Each appended record gives one row, and both are offered although the pick is then
    // cancelled.
    EXPECT_EQ(m_host.pickRows.size(), 2U);
    EXPECT_TRUE(m_host.graphs.empty());
    EXPECT_FALSE(m_host.saveAndView);

    // Rows follow the order of writing, so row 0 is the three-point record.
    m_host.pickRow = 0;
    m_model.OnAoSweep("4", "20", "1");
    EXPECT_EQ(SweepSeries(), (DiagCurveSet{{4, 8, 12}, {4.1F, 8.1F, 12.1F}, {5}, {6}}));
    EXPECT_TRUE(m_host.saveAndView);
    ASSERT_EQ(m_host.graphs.size(), 1U);
    EXPECT_EQ(m_host.graphs[0].title, "TANK1") << "offline the file's tag is the title";
    EXPECT_EQ(m_model.FileTag(), "TANK1");
    EXPECT_TRUE(Commands().empty()) << "offline nothing is sent";
    EXPECT_TRUE(m_host.calls.empty()) << "and no sweep runs";
}

// --- Detail Diagnostics ---------------------------------------------------------------------

TEST(DiagDetailBars, HoursAndShares) {
    // Seconds are cut down to whole hours first, and the percentages are then shares of the summed
    // hours, not of the seconds. When no range reaches an hour the sum is 0 and all shares must be
    // 0 instead of a division by zero.
    struct Case {
        const char* name;
        std::array<float, kDetailBars> seconds;
        std::array<int, kDetailBars> percent;
        std::array<const char*, kDetailBars> captions;
    };
    // In the last case 5399 s gives 1 hour and 10800 s gives 3, so the shares are 1/4 = 25 and 3/4
    // = 75; raw seconds would give about 33 and 67. Shares are cut as well: three equal ranges
    // show 33 each and add up to 99.
    const Case cases[] = {
        {"AllBelowAnHour",
         {3599, 1, 0, 0, 3599, 0, 0, 0, 0, 2},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {"TwoHoursInOneRange",
         {0, 0, 7200, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 100, 0, 0, 0, 0, 0, 0, 0},
         {"0", "0", "2", "0", "0", "0", "0", "0", "0", "0"}},
        {"ThreeRangesOfAnHour",
         {3600, 0, 0, 0, 0, 3600, 0, 0, 0, 3600},
         {33, 0, 0, 0, 0, 33, 0, 0, 0, 33},
         {"1", "0", "0", "0", "0", "1", "0", "0", "0", "1"}},
        {"5399sIsOneHour",
         {5399, 0, 0, 0, 0, 0, 0, 0, 0, 10800},
         {25, 0, 0, 0, 0, 0, 0, 0, 0, 75},
         {"1", "0", "0", "0", "0", "0", "0", "0", "0", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DetailBars bars = DetailBarsOf(c.seconds);
        for (std::size_t i = 0; i < kDetailBars; ++i) {
            EXPECT_EQ(bars[i].percent, c.percent[i]) << i;
            EXPECT_EQ(bars[i].caption, c.captions[i]) << i;
        }
    }
}

TEST_F(TransmitterDiagModelTest, DetailReadsBothHalvesOrTellsTheFailure) {
    ASSERT_NO_FATAL_FAILURE(StartPage());
    DiagDetailModel detail;
    ASSERT_TRUE(detail.Read());
    EXPECT_EQ(CommandsWithFirstByte(), (Wire{{160, 1}, {160, 2}}));
    EXPECT_TRUE(BoxTexts().empty());

    ClearWire();
    // The leading default fault lets the first half through, and the four that follow exhaust the
    // second. Having one half is not enough: Read must report failure, with one message.
    m_line.ScriptFaults(0, {Fault{}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply},
                            Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}});
    EXPECT_FALSE(detail.Read());
    m_line.ScriptFaults(0, {});
    EXPECT_EQ(BoxTexts().size(), 1U);

    // OnDetail only asks the host to open the detail view.
    m_model.OnDetail();
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"RunDetail"});
}

}  // namespace
}  // namespace kv::level38900::transmitter_diag_model_test
