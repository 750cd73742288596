// The Calibration Tools dialog's decisions against the simulated transmitter through the real
// server, with a host that records what the window is asked to do: the gate, the trims' wire
// order and bounds, the loop check, the resets, the coupling lamp, the enabling and the closing
// rules, also with lost, busy and refused replies.

#include "caltools/CalibrationToolsModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CalibrationLineFixture.h"
#include "basicsetup/CL1SetupAccess.h"
#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Notifier.h"

namespace kv::level38900::calibration_tools_model_test {
namespace {

using kv::hartsim::FaultKind;
using Texts = std::vector<std::string>;
using CommandList = std::vector<int>;

// Records the model's calls; TakeEntries hands over what the test "typed".
class RecordingCalibrationHost final : public CalibrationToolsHost {
public:
    // A test fills these in before it calls a handler, because TakeEntries copies them out at the
    // moment the model asks.
    CalibrationToolsEntries typed;
    bool entriesValid = true;
    CalibrationToolsEnables enables;
    // Counts the calls, so a test can tell that the controls were refreshed even when the refresh
    // brought the same enables again.
    int enableUpdates = 0;
    std::vector<int> focus;
    bool lampLit = false;
    std::uint32_t lampColour = 0;
    std::string couplingText;
    int pollStarts = 0;
    int pollStops = 0;
    int shows = 0;
    int polledShows = 0;

    bool TakeEntries(CalibrationToolsEntries& entries) override {
        entries = typed;
        return entriesValid;
    }
    void ShowEntries(const CalibrationToolsEntries&, bool polledOnly) override {
        // The conditional picks one of the two counters and the increment applies to that one, so
        // a poll's refresh is never counted as a full one.
        ++(polledOnly ? polledShows : shows);
    }
    void ShowEnables(const CalibrationToolsEnables& e) override {
        enables = e;
        ++enableUpdates;
    }
    // Kept as a list so that a test can look at the latest move with back() or search all the
    // moves made so far. back() needs at least one move.
    void Focus(int control) override { focus.push_back(control); }
    void ShowLamp(bool lit, std::uint32_t colour) override {
        lampLit = lit;
        lampColour = colour;
    }
    void SetCouplingButtonText(std::string_view text) override { couplingText = text; }
    void StartCouplingPoll() override { ++pollStarts; }
    void StopCouplingPoll() override { ++pollStops; }
};

class CalibrationToolsModelTest : public test::CalibrationLineTest {
protected:
    // The order matters: OnDestroy may still send commands to release a fixed output, so it has to
    // run before the base class takes the line down. The model is null when Open failed before
    // creating it. A test that has already called OnDestroy itself gets a second call here, which
    // the model has to tolerate.
    void TearDown() override {
        if (m_model != nullptr) {
            m_model->OnDestroy();
        }
        m_model.reset();
        // The reset ticks live outside the model and would outlast it, so they are cleared here to
        // keep one test's ticks from showing up in the next.
        CalibrationResets() = {};
        test::CalibrationLineTest::TearDown();
    }
    // Brings the model to the state just after the dialog opened. The checks return from this
    // function alone when they fail, so callers wrap it in ASSERT_NO_FATAL_FAILURE; otherwise a
    // test would go on with a model that may be null.
    void Open(std::uint8_t mode, bool secondOutput) {
        ASSERT_NO_FATAL_FAILURE(StartCalibration(mode, secondOutput));
        m_model = std::make_unique<CalibrationToolsModel>(m_host);
        // The answer has to be waiting before OnInitDialog, which shows the opening warning during
        // the call.
        m_notifier.QueueAnswer(IDOK);
        m_model->OnInitDialog();
        ASSERT_EQ(BoxTexts(), (Texts{std::string(kCtOpeningWarning)}));
        ASSERT_EQ(m_notifier.Boxes()[0].type, MB_OK | MB_ICONWARNING);
        ClearWire();
        // Moves the mark past the opening warning, so the first NewBoxes of a test starts with the
        // boxes its own actions caused.
        m_boxes = m_notifier.Boxes().size();
    }
    // The boxes shown since the last call.
    Texts NewBoxes() {
        // The notifier keeps all its boxes and m_boxes marks how many were already handed out.
        // With 3 boxes recorded and a mark of 1, the boxes at 1 and 2 are returned and the mark
        // becomes 3.
        const auto boxes = m_notifier.Boxes();
        Texts texts;
        for (std::size_t i = m_boxes; i < boxes.size(); ++i) {
            texts.push_back(boxes[i].text);
        }
        m_boxes = boxes.size();
        return texts;
    }
    // Reads the notifier's full list rather than the part after the mark, so it still works right
    // after NewBoxes. At least one box must have been shown.
    unsigned LastBoxType() const { return m_notifier.Boxes().back().type; }
    void SelectSignal(int signal) {
        m_host.typed.signal = signal;
        m_model->OnChoiceChanged();
    }
    // The trim's button with its notice answered, the wire cleared afterwards.
    void Arm(bool twentyMa) {
        // Leaves the 4 mA or 20 mA trim waiting for its reading, with the output fixed. The notice
        // and the requests this took are dropped, so later expectations list just what follows.
        m_notifier.QueueAnswer(IDOK);
        twentyMa ? m_model->OnTwentyMa() : m_model->OnFourMa();
        NewBoxes();
        ClearWire();
    }
    // Replaces the handler of command 251 alone. Command 15 is still answered as before, so an
    // action passes its first check and is stopped at the second, before any fixed-current
    // command.
    void SetProcedureBusy() {
        m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
            device.SetCommand(251, [](kv::hartsim::SimDevice&, const kv::hartsim::CommandRequest&) {
                return kv::hartsim::CommandResult{0, {40, 1}};
            });
        });
    }

    // Declared before the model, so it is destroyed after it and outlives the model that was
    // constructed with it.
    RecordingCalibrationHost m_host;
    std::unique_ptr<CalibrationToolsModel> m_model;
    std::size_t m_boxes = 0;
};

// --- Trims ------------------------------------------------------------------------------------

struct ModelTrimCase {
    const char* name;
    int signal;
    bool twentyMa;
    float reading;
    // Used twice in a trim: with 4 or 20 to hold the output at that current, and with 0 to let it
    // go again.
    int fixedCommand;
    // The primary signal has one command for each end, 45 and 46. The secondary uses 226 for both,
    // with one byte ahead of the reading.
    int trimCommand;
};

const ModelTrimCase kModelTrims[] = {
    {"Primary4mA", kCalPrimarySignal, false, 4.03F, 40, 45},
    {"Primary20mA", kCalPrimarySignal, true, 19.96F, 40, 46},
    {"Secondary4mA", kCalSecondarySignal, false, 3.97F, 243, 226},
    {"Secondary20mA", kCalSecondarySignal, true, 20.04F, 243, 226},
};

class ModelTrimTest : public CalibrationToolsModelTest,
                      public ::testing::WithParamInterface<ModelTrimCase> {};

// Runs a whole trim in two halves. The button fixes the output and arms the trim; Set then sends
// the typed reading, releases the output and disarms. The wire is cleared in between, so each half
// has its own list of commands.
TEST_P(ModelTrimTest, ButtonThenSetGoOverTheWireInOrder) {
    const ModelTrimCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(0, true));
    SelectSignal(c.signal);
    m_notifier.QueueAnswer(IDOK);
    c.twentyMa ? m_model->OnTwentyMa() : m_model->OnFourMa();
    // The fixed current must come last: 15 and 251 are the checks that can still refuse the action
    // while the output is untouched.
    EXPECT_EQ(Commands(), (CommandList{15, 251, c.fixedCommand}));
    EXPECT_EQ(FloatsSent(c.fixedCommand), (std::vector<float>{c.twentyMa ? 20.0F : 4.0F}));
    EXPECT_EQ(NewBoxes(), (Texts{std::string(c.twentyMa ? kCtTwentyMaReadText : kCtFourMaReadText)}));
    EXPECT_EQ(LastBoxType(), MB_OK | MB_ICONWARNING);
    EXPECT_EQ(c.twentyMa ? m_model->TwentyMaArmed() : m_model->FourMaArmed(), true);
    EXPECT_EQ(c.twentyMa ? m_host.enables.twentyMaEntry : m_host.enables.fourMaEntry, true);
    // Arming swaps the two: the entry for the reading opens while the button that started the trim
    // is disabled.
    EXPECT_EQ(c.twentyMa ? m_host.enables.twentyMa : m_host.enables.fourMa, false);
    EXPECT_FALSE(m_host.enables.primary);  // a procedure runs: the signal stays
    EXPECT_TRUE(m_host.enables.cancel);
    ClearWire();

    (c.twentyMa ? m_host.typed.twentyMaReading : m_host.typed.fourMaReading) = c.reading;
    // Answers are used in the order the boxes appear, so the Yes has to be queued ahead of the OK.
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    c.twentyMa ? m_model->OnSetTwentyMa() : m_model->OnSetFourMa();
    // The trim has to reach the device before the release, while the output is still held at the
    // current that was measured. Command 251 is not asked again in this half.
    EXPECT_EQ(Commands(), (CommandList{15, c.trimCommand, c.fixedCommand}));
    // For 226 the float starts at offset 1. Reading it at 0 would mix the leading byte into the
    // value.
    EXPECT_EQ(FloatsSent(c.trimCommand, c.trimCommand == 226 ? 1 : 0),
              (std::vector<float>{c.reading}));
    // A current of 0 is the request that ends the fixed output, which the OutputFixed check below
    // confirms on the device itself.
    EXPECT_EQ(FloatsSent(c.fixedCommand), (std::vector<float>{0.0F}));
    EXPECT_EQ(kv::pallas::DeviceByte("Cal Type"), c.twentyMa ? 1 : 0);
    EXPECT_FALSE(m_model->FourMaArmed());
    EXPECT_FALSE(m_model->TwentyMaArmed());
    EXPECT_EQ(m_model->Access().ProcedureState(), kCalProcedureIdle);
    EXPECT_FALSE(OutputFixed());
    // The focus leads through the sequence: after the 4 mA trim to the 20 mA button, after the 20
    // mA trim to Close.
    EXPECT_EQ(m_host.focus.back(), c.twentyMa ? kCtCloseButton : kCtTwentyMaButton);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelTrimTest, ::testing::ValuesIn(kModelTrims),
                         test::CaseTestName<ModelTrimCase>);

struct ReadingCase {
    const char* name;
    bool twentyMa;
    float reading;
    bool accepted;
};

// Both edges belong to the scope: 3.5 to 8 for the 4 mA trim and 16 to 22 for the 20 mA trim. The
// refused values lie 0.01 outside, so a bound that moved or became exclusive fails a case.
const ReadingCase kReadings[] = {
    {"FourMaLowEdge", false, 3.5F, true},     {"FourMaHighEdge", false, 8.0F, true},
    {"FourMaBelow", false, 3.49F, false},     {"FourMaAbove", false, 8.01F, false},
    {"TwentyMaLowEdge", true, 16.0F, true},   {"TwentyMaHighEdge", true, 22.0F, true},
    {"TwentyMaBelow", true, 15.99F, false},   {"TwentyMaAbove", true, 22.01F, false},
};

class ReadingBoundsTest : public CalibrationToolsModelTest,
                          public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(ReadingBoundsTest, AReadingOutsideItsScopeIsRefusedBeforeAnyTrim) {
    const ReadingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    ASSERT_NO_FATAL_FAILURE(Arm(c.twentyMa));
    (c.twentyMa ? m_host.typed.twentyMaReading : m_host.typed.fourMaReading) = c.reading;
    // A refused reading never gets as far as these two boxes, so answers queued for it would be
    // left for the wrong box.
    if (c.accepted) {
        m_notifier.QueueAnswer(IDYES);
        m_notifier.QueueAnswer(IDOK);
    }
    c.twentyMa ? m_model->OnSetTwentyMa() : m_model->OnSetFourMa();
    const int trim = c.twentyMa ? 46 : 45;
    // A refused reading still costs command 15, since the gate comes before the range check. The
    // output stays fixed, so the user can correct the entry and press Set again.
    EXPECT_EQ(Commands(), c.accepted ? (CommandList{15, trim, 40}) : (CommandList{15}));
    if (!c.accepted) {
        EXPECT_EQ(NewBoxes(), (Texts{std::string(c.twentyMa ? kCtTwentyMaRangeText
                                                             : kCtFourMaRangeText)}));
        EXPECT_EQ(LastBoxType(), MB_OK | MB_ICONWARNING);
        EXPECT_EQ(m_host.focus.back(), c.twentyMa ? kCtTwentyMaEdit : kCtFourMaEdit);
        EXPECT_TRUE(OutputFixed());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingBoundsTest, ::testing::ValuesIn(kReadings),
                         test::CaseTestName<ReadingCase>);

TEST_F(CalibrationToolsModelTest, TwentyMaWhileTheFourMaTrimWaitsAsksToStopItFirst) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    ASSERT_NO_FATAL_FAILURE(Arm(false));
    const std::string question =
        "The procedure(4mA Calibration) is going on, Please confirm to stop this procedure(Y/N)?";
    // First round: the No must leave the 4 mA trim as it was, armed and with its output still
    // fixed.
    m_notifier.QueueAnswer(IDNO);
    const int updates = m_host.enableUpdates;
    m_model->OnTwentyMa();
    EXPECT_EQ(NewBoxes(), (Texts{question}));
    // Both checks go out before the question, and after the No no fixed-current command follows
    // them.
    EXPECT_EQ(Commands(), (CommandList{15, 251}));
    EXPECT_TRUE(m_model->FourMaArmed());
    EXPECT_GT(m_host.enableUpdates, updates);  // the controls are updated after a No as well
    EXPECT_TRUE(OutputFixed());
    ClearWire();

    // Three boxes follow one another: the question, the notice that the 4 mA trim has ended, and
    // the notice of the 20 mA trim.
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);
    m_model->OnTwentyMa();
    EXPECT_EQ(NewBoxes(), (Texts{question, "The procedure of the 4mA Calibration has been ended.",
                                 std::string(kCtTwentyMaReadText)}));
    // The 0 ends the 4 mA trim's fixed output before the 20 starts the new one.
    EXPECT_EQ(FloatsSent(40), (std::vector<float>{0.0F, 20.0F}));
    EXPECT_FALSE(m_model->FourMaArmed());
    EXPECT_TRUE(m_model->TwentyMaArmed());
    EXPECT_EQ(m_model->Access().ProcedureState(), kCalProcedureTwentyMa);
}

TEST_F(CalibrationToolsModelTest, SetBeforeItsButtonAsksForTheButtonFirst) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    // A reading inside the scope, so the missing button press is the one reason left for the
    // refusal.
    m_host.typed.fourMaReading = 4.0F;
    m_model->OnSetFourMa();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kCtFourMaFirstText)}));
    EXPECT_EQ(m_host.focus.back(), kCtFourMaButton);
    m_host.typed.twentyMaReading = 20.0F;
    m_model->OnSetTwentyMa();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kCtTwentyMaFirstText)}));
    EXPECT_EQ(m_host.focus.back(), kCtTwentyMaButton);
    // Two equal frames in a row: counted with repeats (this line drops nothing).
    EXPECT_EQ(Requests(true), (std::vector<test::LevelRequest>{{15, -1}, {15, -1}}));
}

// --- The gate ---------------------------------------------------------------------------------

struct GateCase {
    const char* name;
    void (CalibrationToolsModel::*action)();
    // The handlers do not share one box style: the two 20 mA ones show the setup-mode text without
    // the error icon. The write-protection box has the icon for all five.
    unsigned setupBoxType;
};

const GateCase kGates[] = {
    {"FourMa", &CalibrationToolsModel::OnFourMa, MB_OK | MB_ICONERROR},
    {"FourMaSet", &CalibrationToolsModel::OnSetFourMa, MB_OK | MB_ICONERROR},
    {"SetCurrent", &CalibrationToolsModel::OnSetCurrent, MB_OK | MB_ICONERROR},
    {"TwentyMa", &CalibrationToolsModel::OnTwentyMa, MB_OK},
    {"TwentyMaSet", &CalibrationToolsModel::OnSetTwentyMa, MB_OK},
};

class GateTest : public CalibrationToolsModelTest,
                 public ::testing::WithParamInterface<GateCase> {};

// The device stays in mode 3 for the second half as well, so both reasons to refuse apply then.
// Getting the write-protection text shows that it is decided ahead of the setup mode.
TEST_P(GateTest, WriteProtectionThenSetupModeStopTheActionAfterCommand15) {
    const GateCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(3, false));
    (m_model.get()->*c.action)();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kCtNotInSetupText)}));
    EXPECT_EQ(LastBoxType(), c.setupBoxType);
    SetWriteProtected(true);
    (m_model.get()->*c.action)();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kSetupWriteProtectText)}));
    EXPECT_EQ(LastBoxType(), MB_OK | MB_ICONERROR);
    // Two equal frames in a row: counted with repeats (this line drops nothing).
    EXPECT_EQ(Requests(true), (std::vector<test::LevelRequest>{{15, -1}, {15, -1}}));
    EXPECT_FALSE(OutputFixed());
}

INSTANTIATE_TEST_SUITE_P(Cases, GateTest, ::testing::ValuesIn(kGates),
                         test::CaseTestName<GateCase>);

TEST_F(CalibrationToolsModelTest, ABusyDeviceRefusesTheTrimAndTheCheck) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    SetProcedureBusy();
    m_model->OnFourMa();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kSetupBusyText)}));
    EXPECT_EQ(LastBoxType(), MB_OK | MB_ICONERROR);
    m_model->OnTwentyMa();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kSetupBusyText)}));
    EXPECT_EQ(LastBoxType(), static_cast<unsigned>(MB_OK));
    // A current inside the range, so the check gets past its bounds and is stopped by the reply to
    // 251.
    m_host.typed.fixedCurrent = 12.0F;
    m_model->OnSetCurrent();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kSetupBusyText)}));
    // Each of the three actions ends after 251. A 40 in this list would mean that an output was
    // fixed on a busy device.
    EXPECT_EQ(Commands(), (CommandList{15, 251, 15, 251, 15, 251}));
    EXPECT_FALSE(m_model->FourMaArmed());
    EXPECT_FALSE(OutputFixed());
}

// --- Loop check -------------------------------------------------------------------------------

TEST_F(CalibrationToolsModelTest, ZeroIsRefusedOnThePrimaryAndEndsTheSecondaryOutput) {
    // The same entry of 0 has two meanings: on the primary it is out of range, on the secondary it
    // is the way to end the fixed output.
    ASSERT_NO_FATAL_FAILURE(Open(0, true));
    m_host.typed.fixedCurrent = 0.0F;
    m_model->OnSetCurrent();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kCtPrimaryRangeText)}));
    EXPECT_EQ(LastBoxType(), MB_OK | MB_ICONWARNING);
    EXPECT_EQ(m_host.focus.back(), kCtCurrentEdit);
    EXPECT_EQ(Commands(), (CommandList{15}));
    ClearWire();

    SelectSignal(kCalSecondarySignal);
    m_notifier.QueueAnswer(IDOK);
    m_model->OnSetCurrent();
    EXPECT_EQ(NewBoxes(), (Texts{"The fixed output on Secondary Signal  return to the value "
                                 "representing the Primary or (Secondary) Variable."}));
    // Requests(true) keeps repeated frames, so both 243 requests are counted even if they are
    // equal. Commands() could fold them into one.
    EXPECT_EQ(Requests(true), (std::vector<test::LevelRequest>{{15, -1}, {251, -1}, {243, -1},
                                                                {243, -1}}));
    EXPECT_EQ(m_host.focus.back(), kCtCloseButton);
    EXPECT_EQ(m_model->Access().ProcedureState(), kCalProcedureIdle);
}

TEST_F(CalibrationToolsModelTest, ACheckOutsideTheSecondarysRangeIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Open(0, true));
    SelectSignal(kCalSecondarySignal);
    // Above the secondary's upper bound. The refusal comes straight after command 15, before 251
    // and 243.
    m_host.typed.fixedCurrent = 22.5F;
    m_model->OnSetCurrent();
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kCtSecondaryRangeText)}));
    EXPECT_EQ(Commands(), (CommandList{15}));
}

TEST_F(CalibrationToolsModelTest, ACheckClearsBothArmedFlagsAfterTheStop) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    ASSERT_NO_FATAL_FAILURE(Arm(false));
    m_host.typed.fixedCurrent = 12.0F;
    m_notifier.QueueAnswer(IDYES);  // stop the 4 mA trim
    m_notifier.QueueAnswer(IDOK);   // its end
    m_notifier.QueueAnswer(IDOK);   // the meter box
    m_model->OnSetCurrent();
    EXPECT_FALSE(m_model->FourMaArmed());
    // The first 0 ends the 4 mA trim, 12 holds the current for the meter reading, and the last 0
    // releases it once the meter box is answered.
    EXPECT_EQ(FloatsSent(40), (std::vector<float>{0.0F, 12.0F, 0.0F}));
    EXPECT_FALSE(OutputFixed());
}

// --- Reset ------------------------------------------------------------------------------------

TEST_F(CalibrationToolsModelTest, ResetOfBothSendsEachIdAndClearsTheBoxes) {
    ASSERT_NO_FATAL_FAILURE(Open(0, true));
    // Stands for the window having stored the "Reset All" tick before it calls the handler, which
    // then sets the other two.
    CalibrationResets() = {0, 0, 1};
    m_model->OnResetAll();
    EXPECT_EQ(CalibrationResets().primary, 1);
    EXPECT_EQ(CalibrationResets().secondary, 1);
    EXPECT_TRUE(m_host.enables.reset);
    EXPECT_FALSE(m_host.enables.resetPrimary);  // "Reset All" holds them
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    // Taken before the reset, so that a higher count afterwards shows the boxes were redrawn and
    // not just cleared in memory.
    const int shows = m_host.shows;
    m_model->OnResetToFactory();
    EXPECT_EQ(Commands(), (CommandList{15, 230, 230}));
    const auto sent = DataSent(230);
    // Fatal on a wrong count, because the next lines index both entries.
    ASSERT_EQ(sent.size(), 2U);
    // The first data byte selects what is reset: 229 goes out first, then 230. That second id
    // merely equals the number of the command carrying it.
    EXPECT_EQ(sent[0].front(), 229);
    EXPECT_EQ(sent[1].front(), 230);
    EXPECT_EQ(NewBoxes(), (Texts{std::string(kCalResetConfirm),
                                 "Primary Signal \tSucceeded\nSecondary Signal \tSucceeded\n"}));
    EXPECT_EQ(CalibrationResets().primary, 0);
    EXPECT_EQ(CalibrationResets().secondary, 0);
    EXPECT_EQ(CalibrationResets().resetAll, 0);
    EXPECT_GT(m_host.shows, shows);
    EXPECT_FALSE(m_host.enables.reset);
}

TEST_F(CalibrationToolsModelTest, ResetAllLeavesTheSecondaryOffWithoutTheOption) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    CalibrationResets() = {0, 1, 1};
    m_model->OnResetAll();
    // "Reset All" ticks the primary but writes 0 for the secondary, since this transmitter was
    // started without the second output.
    EXPECT_EQ(CalibrationResets().primary, 1);
    EXPECT_EQ(CalibrationResets().secondary, 0);
    EXPECT_FALSE(m_host.enables.resetSecondary);
}

// --- Coupling ---------------------------------------------------------------------------------

TEST_F(CalibrationToolsModelTest, TheLampIsGreenOnlyStrictlyInsideFivePercent) {
    // The limit itself is already red: 4.99 is green and 5.0 is not, on both sides of zero. The
    // last case shows that an invalid value is red even at 0, where a valid one would be green.
    const struct {
        float value;
        bool valid;
        std::uint32_t colour;
    } cases[] = {{0.0F, true, kCtLampGreen},  {4.99F, true, kCtLampGreen},
                 {-4.99F, true, kCtLampGreen}, {5.0F, true, kCtLampRed},
                 {-5.0F, true, kCtLampRed},   {12.0F, true, kCtLampRed},
                 {0.0F, false, kCtLampRed}};
    for (const auto& c : cases) {
        EXPECT_EQ(CouplingLampColour(c.value, c.valid), c.colour) << c.value << " " << c.valid;
    }
}

TEST_F(CalibrationToolsModelTest, CouplingStartsAndStopsThePollAndLeavesATrimRunning) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    ASSERT_NO_FATAL_FAILURE(Arm(false));
    m_model->OnCouplingMethod();
    EXPECT_EQ(m_host.pollStarts, 1);
    EXPECT_TRUE(m_host.lampLit);
    // Red at the start, because no coupling value has been read yet.
    EXPECT_EQ(m_host.lampColour, kCtLampRed);
    EXPECT_EQ(m_host.couplingText, kCtCouplingStop);
    // Puts in the value a poll pass would have read. 1.5 is inside the limit of 5, so the lamp
    // turns green when the pass is reported.
    SetLevelFloat("Coupling Value", 1.5F);
    m_model->OnCouplingPollDone();
    EXPECT_EQ(m_host.polledShows, 1);
    EXPECT_EQ(m_host.lampColour, kCtLampGreen);
    m_model->OnCouplingMethod();
    EXPECT_EQ(m_host.couplingText, kCtCouplingStart);
    EXPECT_FALSE(m_host.lampLit);
    // Stopping also marks the value as not read, so the old 1.5 cannot light the lamp green at the
    // next start.
    EXPECT_FALSE(kv::pallas::DeviceValue("Coupling Value")->IsInitialized());
    // There was one start and there are at least two stops by now, so a host has to accept a stop
    // while no poll is running.
    EXPECT_GE(m_host.pollStops, 2);
    // A pass that ended while the poll stopped lights nothing again.
    m_model->OnCouplingPollDone();
    EXPECT_FALSE(m_host.lampLit);
    // The trim's fixed output still counts: the window's end returns it to normal.
    EXPECT_EQ(m_model->Access().ProcedureState(), kCalProcedureFourMa);
    m_model->OnDestroy();
    // The wire was last cleared in Arm, so this also shows that starting and stopping the coupling
    // sent nothing of its own.
    EXPECT_EQ(Commands(), (CommandList{15, 40}));
    EXPECT_FALSE(OutputFixed());
}

// --- Enabling ---------------------------------------------------------------------------------

TEST_F(CalibrationToolsModelTest, OutsideSetupModeEveryActionIsDisabledAtTheNextTick) {
    ASSERT_NO_FATAL_FAILURE(Open(0, true));
    EXPECT_TRUE(m_host.enables.primary);
    EXPECT_TRUE(m_host.enables.secondary);
    EXPECT_TRUE(m_host.enables.fourMa);
    EXPECT_TRUE(m_host.enables.setupControls);
    EXPECT_FALSE(m_host.enables.fourMaEntry);
    EXPECT_FALSE(m_host.enables.cancel);
    EXPECT_FALSE(m_host.enables.reset);
    // Changes the value in the variable map, not on the device. The tick works from that value
    // alone, which is why no command is expected at the end.
    SetLevelByte("Device Mode", 3);
    m_model->OnTimer();
    EXPECT_FALSE(m_host.enables.primary);
    EXPECT_FALSE(m_host.enables.fourMa);
    EXPECT_FALSE(m_host.enables.twentyMa);
    EXPECT_FALSE(m_host.enables.setupControls);
    EXPECT_FALSE(m_host.enables.resetPrimary);
    EXPECT_TRUE(Commands().empty());
}

// --- Closing ----------------------------------------------------------------------------------

TEST_F(CalibrationToolsModelTest, IdleTheCloseButtonAndBoxCloseAndEscDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    // The result says whether the window may close. Esc with nothing running gives false and shows
    // no box, unlike the other two ways out.
    EXPECT_FALSE(m_model->OnCancel());
    EXPECT_TRUE(m_model->OnCloseBox());
    EXPECT_TRUE(m_model->OnCloseButton());
    EXPECT_TRUE(NewBoxes().empty());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(CalibrationToolsModelTest, DuringATrimEachWayOutAsksToStopFirst) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    ASSERT_NO_FATAL_FAILURE(Arm(false));
    m_notifier.QueueAnswer(IDNO);
    EXPECT_FALSE(m_model->OnCloseButton());
    m_notifier.QueueAnswer(IDNO);
    EXPECT_FALSE(m_model->OnCloseBox());
    m_notifier.QueueAnswer(IDNO);
    EXPECT_FALSE(m_model->OnCancel());
    // One box for each way out: after a No none of them goes on to a second question.
    EXPECT_EQ(NewBoxes().size(), 3U);
    EXPECT_TRUE(OutputFixed());
    // Esc: the stop is confirmed, then the close question answered No: the window stays.
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    // The third answer belongs to the close question, which follows once the trim has been
    // stopped.
    m_notifier.QueueAnswer(IDNO);
    EXPECT_FALSE(m_model->OnCancel());
    EXPECT_EQ(NewBoxes().back(), kCtCloseQuestion);
    EXPECT_EQ(LastBoxType(), MB_YESNO | MB_ICONQUESTION);
    // The trim is over even though the window stays: the No refused the closing, not the stop.
    EXPECT_FALSE(OutputFixed());
    EXPECT_FALSE(m_model->OnCancel());  // idle again: Esc does nothing
}

TEST_F(CalibrationToolsModelTest, ClosingWhileTheLineFailsStillReturnsTheLoopToNormal) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    ASSERT_NO_FATAL_FAILURE(Arm(false));
    // Set after the trim was armed, so that the failure hits the release of the output and not its
    // start.
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    m_notifier.QueueAnswer(IDYES);
    EXPECT_TRUE(m_model->OnCloseButton());  // the failure is shown and the window closes
    const Texts boxes = NewBoxes();
    // The stop question and the failure.
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(LastBoxType(), MB_OK | MB_ICONERROR);
    // Looks at the simulated device directly, so it works while the line is dead. The release
    // never took effect and the loop is still held.
    EXPECT_TRUE(OutputFixed());
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    ClearWire();
    // The second chance to release the output: with the line back, OnDestroy sends the 0 that the
    // close button could not get through. It does so without any box.
    m_model->OnDestroy();
    EXPECT_EQ(Commands(), (CommandList{15, 40}));
    EXPECT_EQ(FloatsSent(40), (std::vector<float>{0.0F}));
    EXPECT_FALSE(OutputFixed());
    EXPECT_TRUE(NewBoxes().empty());
}

struct ButtonFaultCase {
    const char* name;
    FaultKind kind;
};

const ButtonFaultCase kButtonFaults[] = {{"LineGone", FaultKind::NoReply},
                                         {"Busy", FaultKind::Busy},
                                         {"WrongAddress", FaultKind::WrongAddress}};

class ButtonFaultTest : public CalibrationToolsModelTest,
                        public ::testing::WithParamInterface<ButtonFaultCase> {};

TEST_P(ButtonFaultTest, AFailedFixedCurrentIsShownAndNothingIsArmed) {
    ASSERT_NO_FATAL_FAILURE(Open(0, false));
    m_line.SetFaultRate(GetParam().kind, 1.0);
    m_model->OnFourMa();
    // The fault is lifted before the checks, so that the line works again for the teardown.
    m_line.SetFaultRate(GetParam().kind, 0.0);
    const Texts boxes = NewBoxes();
    // The text and number of the boxes are left open for the three faults. At least one is needed,
    // or LastBoxType would read from an empty list.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(LastBoxType(), MB_OK | MB_ICONERROR);
    EXPECT_FALSE(m_model->FourMaArmed());
    EXPECT_FALSE(m_host.enables.fourMaEntry);
    // Searches all moves and not just the last, since the entry must not have had the focus even
    // for a moment.
    EXPECT_EQ(std::find(m_host.focus.begin(), m_host.focus.end(), kCtFourMaEdit),
              m_host.focus.end());
    EXPECT_FALSE(OutputFixed());
}

INSTANTIATE_TEST_SUITE_P(Faults, ButtonFaultTest, ::testing::ValuesIn(kButtonFaults),
                         test::CaseTestName<ButtonFaultCase>);

}  // namespace
}  // namespace kv::level38900::calibration_tools_model_test
