// The Calibration Tools' access object against the simulated transmitter through the real
// server: the fixed currents and their refusals, the trims' wire order and data, the loop check,
// the resets, the stop of a running procedure and the return to normal, with lost, refused and
// busy replies.

#include "caltools/CL1CalibrationAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CalibrationLineFixture.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Notifier.h"

namespace kv::level38900::cl1_calibration_access_test {
namespace {

using kv::hartsim::FaultKind;
using Texts = std::vector<std::string>;
using CommandList = std::vector<int>;

// Gives each test its own access object on the simulated line. Because GoogleTest builds a new
// fixture per test, a procedure state left behind by one case does not reach the next. The reset
// choices are the exception: they are reached through CalibrationResets() and not through the
// fixture, so TearDown has to clear them.
class CalibrationAccessTest : public test::CalibrationLineTest {
protected:
    void TearDown() override {
        // The ticked choices live outside m_access, so they would outlast the test. A failed or
        // declined reset keeps them on purpose, and the next test would then start with a reset
        // already chosen.
        CalibrationResets() = {};
        test::CalibrationLineTest::TearDown();
    }
    // The access object with a fixed output running in `state` on `signal`.
    void FixOutput(int signal, float mA) {
        // The state comes from the current, not from a parameter: from idle, 4 mA leaves
        // kCalProcedureFourMa and 20 mA leaves kCalProcedureTwentyMa. ASSERT_TRUE only returns
        // from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as
        // well.
        ASSERT_TRUE(m_access.SetFixedCurrent(signal, mA));
        // Calibrate4mA, Calibrate20mA and the return take no signal argument; they act on the one
        // stored here. It must match the output just fixed, or the release would go out with the
        // other signal's command.
        m_access.SetSignal(signal);
        // Drops the request that fixed the output, so the command lists checked later hold only
        // what the step under test sends.
        ClearWire();
    }

    CL1CalibrationAccess m_access;
};

// --- Fixed current ----------------------------------------------------------------------------

struct FixedCase {
    const char* name;
    // As the case names pair them: 0 is setup, 1 manual, 2 failsafe and 3 normal mode. The primary
    // output may be fixed in 0 and 1, the secondary in 0 alone.
    std::uint8_t mode;
    bool secondOutput;
    // kCalProcedureFixed stands for a running loop check. In that state the current limits are
    // tested; from idle the cases look at mode and option instead.
    int startState;
    int signal;
    float mA;
    bool accepted;
    // For a refused call this equals startState, since a refusal must leave the procedure as it
    // was.
    int endState;
};

// The check cases sit close to the limits: 3.59 and 23.01 mA are refused on the primary, while the
// secondary takes 22.0 and refuses 22.01. Zero is below the range but accepted, because it
// releases the output. From idle only 4 and 20 mA start a trim procedure, so 12 mA is sent and the
// state stays idle; during a check even 4 mA leaves the state at fixed.
const FixedCase kFixedCases[] = {
    {"PrimaryInSetup4mA", 0, false, kCalProcedureIdle, kCalPrimarySignal, 4.0F, true,
     kCalProcedureFourMa},
    {"PrimaryInManual20mA", 1, false, kCalProcedureIdle, kCalPrimarySignal, 20.0F, true,
     kCalProcedureTwentyMa},
    {"PrimaryOther", 0, false, kCalProcedureIdle, kCalPrimarySignal, 12.0F, true,
     kCalProcedureIdle},
    {"PrimaryInNormalMode", 3, false, kCalProcedureIdle, kCalPrimarySignal, 4.0F, false,
     kCalProcedureIdle},
    {"PrimaryInFailsafe", 2, false, kCalProcedureIdle, kCalPrimarySignal, 12.0F, false,
     kCalProcedureIdle},
    {"SecondaryWithoutOption", 0, false, kCalProcedureIdle, kCalSecondarySignal, 4.0F, false,
     kCalProcedureIdle},
    {"SecondaryInManual", 1, true, kCalProcedureIdle, kCalSecondarySignal, 4.0F, false,
     kCalProcedureIdle},
    {"SecondaryInSetup", 0, true, kCalProcedureIdle, kCalSecondarySignal, 20.0F, true,
     kCalProcedureTwentyMa},
    {"CheckPrimary2mA", 0, false, kCalProcedureFixed, kCalPrimarySignal, 2.0F, false,
     kCalProcedureFixed},
    {"CheckPrimary3_59", 0, false, kCalProcedureFixed, kCalPrimarySignal, 3.59F, false,
     kCalProcedureFixed},
    {"CheckPrimary23_01", 0, false, kCalProcedureFixed, kCalPrimarySignal, 23.01F, false,
     kCalProcedureFixed},
    {"CheckPrimaryZero", 0, false, kCalProcedureFixed, kCalPrimarySignal, 0.0F, true,
     kCalProcedureFixed},
    {"CheckPrimary4mAKeepsTheCheck", 0, false, kCalProcedureFixed, kCalPrimarySignal, 4.0F, true,
     kCalProcedureFixed},
    {"CheckSecondary22", 0, true, kCalProcedureFixed, kCalSecondarySignal, 22.0F, true,
     kCalProcedureFixed},
    {"CheckSecondary22_01", 0, true, kCalProcedureFixed, kCalSecondarySignal, 22.01F, false,
     kCalProcedureFixed},
    {"CheckSecondaryZero", 0, true, kCalProcedureFixed, kCalSecondarySignal, 0.0F, true,
     kCalProcedureFixed},
};

class FixedCurrentTest : public CalibrationAccessTest,
                         public ::testing::WithParamInterface<FixedCase> {};

// Runs one row of the table through SetFixedCurrent and compares the result, the new state and the
// wire together, so a refusal that still sends something fails.
TEST_P(FixedCurrentTest, SendsTheSignalsCommandOrRefusesWithoutARequest) {
    const FixedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartCalibration(c.mode, c.secondOutput));
    // Puts the object in the state directly, without fixing an output first. This adds nothing to
    // the wire, which is why a refused case can expect an empty command list.
    m_access.SetProcedureState(c.startState);
    EXPECT_EQ(m_access.SetFixedCurrent(c.signal, c.mA), c.accepted);
    EXPECT_EQ(m_access.ProcedureState(), c.endState);
    // The two outputs are driven by different commands: 40 for the primary and 243 for the
    // secondary.
    const int command = c.signal == kCalPrimarySignal ? 40 : 243;
    EXPECT_EQ(Commands(), c.accepted ? (CommandList{command}) : (CommandList{}));
    if (c.accepted) {
        EXPECT_EQ(FloatsSent(command), (std::vector<float>{c.mA}));
        // Sending 0 mA means leaving fixed-current mode, so the device must not report a fixed
        // output after CheckPrimaryZero or CheckSecondaryZero, although the call succeeded.
        EXPECT_EQ(OutputFixed(), c.mA != 0.0F);
    }
    // SetFixedCurrent tells its caller of a refusal by the return value alone; it shows the user
    // nothing.
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedCurrentTest, ::testing::ValuesIn(kFixedCases),
                         test::CaseTestName<FixedCase>);

// --- Trims ------------------------------------------------------------------------------------

struct TrimCase {
    const char* name;
    int signal;
    // Picks three things that must agree: the current fixed beforehand, the trim method called and
    // the confirmation text expected.
    bool twentyMa;
    float reading;
    int trimCommand;
    // Commands 45 and 46 start with the float, so the offset is 0. Command 226 serves both trim
    // points of the secondary and puts a type byte first, which moves the float to offset 1.
    std::size_t valueOffset;  // of "Cal Value" in the trim's data
    // The command that releases the output after the trim, the same one that fixed it.
    int fixedCommand;
};

const TrimCase kTrimCases[] = {
    {"Primary4mA", kCalPrimarySignal, false, 3.98F, 45, 0, 40},
    {"Primary20mA", kCalPrimarySignal, true, 20.03F, 46, 0, 40},
    {"Secondary4mA", kCalSecondarySignal, false, 4.01F, 226, 1, 243},
    {"Secondary20mA", kCalSecondarySignal, true, 19.97F, 226, 1, 243},
};

class TrimTest : public CalibrationAccessTest, public ::testing::WithParamInterface<TrimCase> {};

// Follows a whole trim: the question, the trim command with the meter reading, the release with 0
// mA, then the notice that the output has returned.
TEST_P(TrimTest, AskedThenSentThenTheOutputReturnsToNormal) {
    const TrimCase& c = GetParam();
    // The second output is fitted in the primary cases too, so choosing the right commands must
    // depend on the signal and not on the option.
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, true));
    ASSERT_NO_FATAL_FAILURE(FixOutput(c.signal, c.twentyMa ? 20.0F : 4.0F));
    // Answers are used in the order queued: Yes for the trim question, OK for the return notice.
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    EXPECT_TRUE(c.twentyMa ? m_access.Calibrate20mA(c.reading) : m_access.Calibrate4mA(c.reading));
    // The order matters: the trim has to arrive while the device still holds the fixed current
    // that was measured, so the release comes second.
    EXPECT_EQ(Commands(), (CommandList{c.trimCommand, c.fixedCommand}));
    const auto trim = DataSent(c.trimCommand);
    // An ASSERT, because the next checks index trim[0] and would read past an empty vector.
    ASSERT_EQ(trim.size(), 1U);
    // Exact comparison is right here: the reading is only encoded and decoded as a float, never
    // calculated with.
    EXPECT_EQ(FloatAt(trim[0], c.valueOffset), c.reading);
    if (c.trimCommand == 226) {
        EXPECT_EQ(trim[0][0], c.twentyMa ? 1 : 0);  // "Cal Type"
    }
    // The variable map gets the type for primary trims as well, although 45 and 46 are not checked
    // for such a byte on the wire.
    EXPECT_EQ(kv::pallas::DeviceByte("Cal Type"), c.twentyMa ? 1 : 0);
    EXPECT_EQ(FloatsSent(c.fixedCommand), (std::vector<float>{0.0F}));
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureIdle);
    EXPECT_FALSE(OutputFixed());
    EXPECT_EQ(BoxTexts(), (Texts{std::string(c.twentyMa ? kCalTwentyMaConfirm : kCalFourMaConfirm),
                                 std::string(kCalReturnNotice)}));
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(m_notifier.Boxes()[1].type, MB_OK | MB_ICONWARNING);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimTest, ::testing::ValuesIn(kTrimCases),
                         test::CaseTestName<TrimCase>);

// Takes three ways to a refused trim in turn, with the same 4 mA output running throughout. None
// may send a command, end the output or change the state.
TEST_F(CalibrationAccessTest, ATrimIsRefusedInTheWrongStateOrWhenTheUserSaysNo) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    ASSERT_NO_FATAL_FAILURE(FixOutput(kCalPrimarySignal, 4.0F));
    EXPECT_FALSE(m_access.Calibrate20mA(20.0F));  // the 4 mA output runs
    // The state is tested before the user is asked, so a trim for the wrong current raises no
    // question.
    EXPECT_TRUE(m_notifier.Boxes().empty());
    m_notifier.QueueAnswer(IDNO);
    EXPECT_FALSE(m_access.Calibrate4mA(4.0F));
    EXPECT_EQ(BoxTexts(), (Texts{std::string(kCalFourMaConfirm)}));
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureFourMa);
    // The secondary signal chosen on a transmitter without it.
    m_access.SetSignal(kCalSecondarySignal);
    EXPECT_FALSE(m_access.Calibrate4mA(4.0F));
    // Still the one box from the answer No: a missing secondary output is also found before the
    // question.
    EXPECT_EQ(BoxTexts().size(), 1U);
    // The primary output fixed at the start is still on, since no refusal releases it.
    EXPECT_TRUE(OutputFixed());
}

// --- Loop check -------------------------------------------------------------------------------

TEST_F(CalibrationAccessTest, ACheckFixesTheCurrentAsksForTheMeterAndReturns) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    m_notifier.QueueAnswer(IDOK);
    // VerifyCurrent covers the whole check in one call. It fixes 12.5 mA, waits in the box while
    // the user reads the meter, and sends 0 once the box is closed, hence the two floats below.
    EXPECT_TRUE(m_access.VerifyCurrent(kCalPrimarySignal, 12.5F));
    EXPECT_EQ(FloatsSent(40), (std::vector<float>{12.5F, 0.0F}));
    EXPECT_EQ(BoxTexts(), (Texts{"Please verify the current is 12.500 mA with a milliammeter in "
                                 "series\nwith the output of Primary (or Secondary) signal.\n"}));
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureIdle);
    EXPECT_FALSE(OutputFixed());
}

TEST_F(CalibrationAccessTest, ASecondaryCheckOfZeroEndsTheOutputWithTheReturnNotice) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, true));
    m_notifier.QueueAnswer(IDOK);
    EXPECT_TRUE(m_access.VerifyCurrent(kCalSecondarySignal, 0.0F));
    // The fixed 0 and the return both send 0: two equal frames, told apart from a server's
    // retry only because this line drops nothing.
    EXPECT_EQ(Requests(true), (std::vector<test::LevelRequest>{{243, -1}, {243, -1}}));
    // One value for two requests: FloatsSent folds equal frames in a row into one, which is why
    // the count above is taken with Requests(true).
    EXPECT_EQ(FloatsSent(243), (std::vector<float>{0.0F}));
    EXPECT_EQ(BoxTexts(), (Texts{"The fixed output on Secondary Signal  return to the value "
                                 "representing the Primary or (Secondary) Variable."}));
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureIdle);
}

// --- Reset ------------------------------------------------------------------------------------

TEST_F(CalibrationAccessTest, ResetOfBothSendsEachIdAndReportsBothLines) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, true));
    // The order is primary, secondary, resetAll.
    CalibrationResets() = {1, 1, 1};
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    EXPECT_TRUE(m_access.ResetCalibration());
    const auto sent = DataSent(230);
    ASSERT_EQ(sent.size(), 2U);
    // Both resets use command 230 and differ only in this id: 229 for the primary and 230 for the
    // secondary. That the second id equals the command number means nothing for the first.
    EXPECT_EQ(sent[0], (std::vector<std::uint8_t>{229}));
    EXPECT_EQ(sent[1], (std::vector<std::uint8_t>{230}));
    // A single report follows the last reset, with a line for each signal, instead of a box after
    // each request.
    EXPECT_EQ(BoxTexts(), (Texts{std::string(kCalResetConfirm),
                                 "Primary Signal \tSucceeded\nSecondary Signal \tSucceeded\n"}));
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(m_notifier.Boxes()[1].type, static_cast<unsigned>(MB_OK));
    // A completed reset clears all three choices, so pressing reset again without choosing does
    // nothing.
    const CalibrationResetChoices& after = CalibrationResets();
    EXPECT_EQ(after.primary, 0);
    EXPECT_EQ(after.secondary, 0);
    EXPECT_EQ(after.resetAll, 0);
}

// Covers the three refusals in the order the code meets them: no choice, a running procedure, then
// the user's No. Only the last one gets as far as a question.
TEST_F(CalibrationAccessTest, ResetRefusesWithoutAChoiceDuringAProcedureOrOnNo) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    EXPECT_FALSE(m_access.ResetCalibration());  // no box chosen
    CalibrationResets() = {1, 0, 0};
    m_access.SetProcedureState(kCalProcedureFourMa);
    EXPECT_FALSE(m_access.ResetCalibration());
    // Checked before the idle state is restored, to show that neither of the first two refusals
    // raised a box.
    EXPECT_TRUE(m_notifier.Boxes().empty());
    m_access.SetProcedureState(kCalProcedureIdle);
    m_notifier.QueueAnswer(IDNO);
    EXPECT_FALSE(m_access.ResetCalibration());
    EXPECT_EQ(BoxTexts(), (Texts{std::string(kCalResetConfirm)}));
    EXPECT_TRUE(Commands().empty());
    // Answering No leaves the choice ticked, so the user can try again without choosing anew.
    EXPECT_EQ(CalibrationResets().primary, 1);
}

TEST_F(CalibrationAccessTest, AFailedResetKeepsTheChoicesNotYetDoneAndShowsNoReport) {
    // Without the secondary output the transmitter refuses id 230.
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    CalibrationResets() = {1, 1, 1};
    // One answer is enough, because the exception leaves ResetCalibration before the report box
    // would be shown.
    m_notifier.QueueAnswer(IDYES);
    EXPECT_THROW(m_access.ResetCalibration(), CKvHartException);
    EXPECT_EQ(BoxTexts(), (Texts{std::string(kCalResetConfirm)}));
    const CalibrationResetChoices& after = CalibrationResets();
    // Each choice is cleared as soon as its own reset succeeds. Id 229 is accepted and primary
    // drops to 0; id 230 is refused, so secondary and resetAll keep their 1 and a second attempt
    // would not repeat the primary.
    EXPECT_EQ(after.primary, 0);
    EXPECT_EQ(after.secondary, 1);
    EXPECT_EQ(after.resetAll, 1);
}

// --- Stopping and the return to normal --------------------------------------------------------

TEST_F(CalibrationAccessTest, StopAnsweredNoKeepsTheOutputAndYesEndsIt) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    // False here means there was nothing to stop, the same result as an answer of No, so a caller
    // cannot tell the two apart from the return value.
    EXPECT_FALSE(m_access.ConfirmStopProcedure());  // nothing runs: no question
    EXPECT_TRUE(m_notifier.Boxes().empty());
    ASSERT_NO_FATAL_FAILURE(FixOutput(kCalPrimarySignal, 4.0F));
    m_notifier.QueueAnswer(IDNO);
    EXPECT_FALSE(m_access.ConfirmStopProcedure());
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureFourMa);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(OutputFixed());
    // Yes answers the repeated question and OK closes the notice that follows the release.
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    EXPECT_TRUE(m_access.ConfirmStopProcedure());
    EXPECT_EQ(FloatsSent(40), (std::vector<float>{0.0F}));
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureIdle);
    EXPECT_FALSE(OutputFixed());
    const std::string question =
        "The procedure(4mA Calibration) is going on, Please confirm to stop this procedure(Y/N)?";
    // The question stands twice because both attempts asked it; the ending notice belongs to the
    // second attempt alone.
    EXPECT_EQ(BoxTexts(), (Texts{question, question,
                                 "The procedure of the 4mA Calibration has been ended."}));
    EXPECT_EQ(m_notifier.Boxes()[2].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(CalibrationAccessTest, TheProcedureNamesAreAsShownToTheUser) {
    const std::pair<int, const char*> names[] = {{kCalProcedureFourMa, "4mA Calibration"},
                                                 {kCalProcedureTwentyMa, "20mA Calibration"},
                                                 {kCalProcedureFixed, "Fix current outputing"},
                                                 {kCalProcedureCoupling, "Coupling"},
                                                 {kCalProcedureIdle, ""}};
    for (const auto& [state, name] : names) {
        // The state is added to the message because all the names share one test and a failure
        // would not show which entry was wrong.
        EXPECT_EQ(CalibrationProcedureName(state), name) << state;
    }
}

TEST_F(CalibrationAccessTest, ReturnToNormalReadsTheProtectionThenEndsTheFixedOutput) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    m_access.ReturnToNormal();  // idle: nothing to do
    EXPECT_TRUE(Commands().empty());
    ASSERT_NO_FATAL_FAILURE(FixOutput(kCalPrimarySignal, 20.0F));
    m_access.ReturnToNormal();
    // Command 15 reads the write protection first; 40 with 0 mA follows only when the device can
    // accept it.
    EXPECT_EQ(Commands(), (CommandList{15, 40}));
    EXPECT_EQ(FloatsSent(40), (std::vector<float>{0.0F}));
    EXPECT_FALSE(OutputFixed());
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureIdle);
    // Unlike ConfirmStopProcedure, a successful ReturnToNormal is silent; it shows a box only on
    // failure.
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(CalibrationAccessTest, AWriteProtectedDeviceIsReportedAsNotResumed) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    ASSERT_NO_FATAL_FAILURE(FixOutput(kCalPrimarySignal, 4.0F));
    // Protection is switched on after the output was fixed, so ReturnToNormal has to find it with
    // its own read.
    SetWriteProtected(true);
    m_access.ReturnToNormal();
    // The release is not even tried on a protected device. The output stays fixed, as the last
    // check shows, and the user is told so.
    EXPECT_EQ(Commands(), (CommandList{15}));
    EXPECT_EQ(BoxTexts(), (Texts{std::string(kCalResumeFailedText)}));
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(OutputFixed());
}

TEST_F(CalibrationAccessTest, ADeviceThatLeftSetupModeCannotTakeTheSecondarysReturn) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, true));
    ASSERT_NO_FATAL_FAILURE(FixOutput(kCalSecondarySignal, 4.0F));
    // The secondary can be released only in setup mode. With the mode at 3, command 243 is held
    // back after the protection read and the state stays at 4 mA, so a later return is still
    // possible.
    SetLevelByte("Device Mode", 3);
    m_access.ReturnToNormal();
    EXPECT_EQ(Commands(), (CommandList{15}));
    EXPECT_EQ(BoxTexts(), (Texts{std::string(kCalResumeFailedText)}));
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureFourMa);
}

// --- Failed requests --------------------------------------------------------------------------

struct AccessFaultCase {
    const char* name;
    FaultKind kind;
};

const AccessFaultCase kAccessFaults[] = {{"LineGone", FaultKind::NoReply},
                                         {"Busy", FaultKind::Busy},
                                         {"WrongAddress", FaultKind::WrongAddress}};

class AccessFaultTest : public CalibrationAccessTest,
                        public ::testing::WithParamInterface<AccessFaultCase> {};

// Shows that a lost, busy or misaddressed reply leaves the object able to finish later: the state
// is kept until a release has really succeeded.
TEST_P(AccessFaultTest, AFailedRequestThrowsAndTheStateStaysForTheReturn) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    ASSERT_NO_FATAL_FAILURE(FixOutput(kCalPrimarySignal, 4.0F));
    // A rate of 1.0 spoils every reply, so the server's own retries cannot rescue the request.
    m_line.SetFaultRate(GetParam().kind, 1.0);
    m_notifier.QueueAnswer(IDYES);
    // The trim request fails and the exception passes through Calibrate4mA, unlike ReturnToNormal
    // below, which turns the same failure into a box.
    EXPECT_THROW(m_access.Calibrate4mA(4.02F), CKvHartException);
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureFourMa);
    // The return to normal on a line that still fails: reported, never taken for done.
    m_access.ReturnToNormal();
    // Only the last box is compared, because the trim's question was shown before it.
    EXPECT_EQ(BoxTexts().back(), kCalResumeFailedText);
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureFourMa);
    m_line.SetFaultRate(GetParam().kind, 0.0);
    EXPECT_TRUE(OutputFixed());
    // The same object tries again on the repaired line. This works only because the failed
    // attempts left kCalProcedureFourMa in place; with an idle state the call would do nothing and
    // the output would stay fixed.
    m_access.ReturnToNormal();
    EXPECT_FALSE(OutputFixed());
    EXPECT_EQ(m_access.ProcedureState(), kCalProcedureIdle);
}

INSTANTIATE_TEST_SUITE_P(Faults, AccessFaultTest, ::testing::ValuesIn(kAccessFaults),
                         test::CaseTestName<AccessFaultCase>);

}  // namespace
}  // namespace kv::level38900::cl1_calibration_access_test
