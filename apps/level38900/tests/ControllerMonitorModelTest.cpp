/*
 * Drives the Controller Monitor model against a simulated transmitter and checks each action in
 * three places: the view, texts and calls recorded by the host, the commands on the wire, and the
 * values the device ends up with. A test types by writing into the host's edit map and then calls
 * the handler the page would call. Setpoint and output changes take two steps, because a move or
 * entry arms a timer and the write goes out in OnTimer, which the tests call by hand. Faults are
 * switched on after the set-up, so that they hit the action under test alone.
 */
#include "controller/ControllerMonitorModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControllerLineFixture.h"
#include "monitor/LevelModeCheck.h"

namespace kv::level38900::controller_monitor_model_test {
namespace {

// Shared set-up for the model tests. Open leaves an initialised, active model with an empty wire
// and no recorded timers, so a test can compare requests and timers exactly.
class ControllerMonitorModelTest : public test::ControllerLineTest {
protected:
    // Set up and activated as the sheet does it: the activation computes the setpoint scale
    // (the device's setpoint is scaled to level: 0..100 % is 0..14 in).
    void Open(std::uint8_t mode, kv::hartsim::Level38900Options options = {}) {
        // A fatal assertion returns only from the function it stands in. The macro makes Open
        // return too, and the tests wrap Open in the same way so as not to run on a half-started
        // line.
        ASSERT_NO_FATAL_FAILURE(StartController(mode, options));
        // Initialise comes before OnSetActive: it reads the output range over the line, and the
        // activation then works out the setpoint scale that the pointer and limit checks rely on.
        m_model.Initialise();
        m_model.OnSetActive();
        ClearWire();
        // The recorded host calls are not cleared here, so tests that compare the whole call list
        // also depend on the set-up making none.
        m_host.timers.clear();
    }
    // Reads the same map the tests type into, so the result is the last text written by either the
    // model or the test, and empty if neither wrote one.
    std::string Edit(ControllerEdit edit) const { return m_host.EditText(edit); }

    // The host is declared before the model because the model is constructed with a reference to
    // it, and members are destroyed in reverse order.
    test::RecordingControllerHost m_host;
    ControllerMonitorModel m_model{m_host};
};

// Calls the set-up steps itself instead of Open, which would clear the request that Initialise
// sends and hide the state before activation.
TEST_F(ControllerMonitorModelTest, SetUpReadsTheOutputRangeAndShowsTheDeviceValues) {
    ASSERT_NO_FATAL_FAILURE(StartController(0));
    m_model.Initialise();
    // One request is expected: the controller values shown below were already read by
    // StartController, and only the output range is still to be fetched.
    EXPECT_EQ(Requests(), (std::vector<test::LevelRequest>{{170, 242}}));
    EXPECT_FLOAT_EQ(m_model.OutputLow(), 4.0F);
    EXPECT_FLOAT_EQ(m_model.OutputHigh(), 20.0F);
    EXPECT_EQ(Edit(ControllerEdit::Setpoint), "50.00");
    // The device keeps P in hundredths, so a count of 150 is shown as 1.50.
    EXPECT_EQ(Edit(ControllerEdit::P), "1.50");
    EXPECT_EQ(Edit(ControllerEdit::I), "10.0");
    EXPECT_TRUE(m_host.view.manualLit);
    EXPECT_FALSE(m_host.view.autoLit);
    EXPECT_TRUE(m_host.view.outputEditEnabled);
    EXPECT_FALSE(m_host.view.setpointEditsEnabled);
    EXPECT_EQ(m_host.view.alarmType, "Absolute");
    // The activation scales the setpoint (50 %) to the gauge's units: half of 0..14 in.
    m_model.OnSetActive();
    EXPECT_EQ(Edit(ControllerEdit::Setpoint), "50.00");
    EXPECT_EQ(Edit(ControllerEdit::SetpointLevel), "7.00");
    // The gauge pointer follows the setpoint in level units, 7.00, not the 50.00 in the setpoint's
    // own units.
    EXPECT_DOUBLE_EQ(m_host.view.levelPointer, 7.0);
    // Without ratio control the two setpoint edits hold the same number.
    SetLevelByte("LC Flags", 0x01);
    // Writing 0x01 clears bit 0x20, which marks the setpoint as a ratio. ShowControllerValues must
    // look at the flags again and drop the scaling, so 50 appears unscaled in both edits.
    m_model.ShowControllerValues();
    EXPECT_EQ(Edit(ControllerEdit::Setpoint), "50.00");
    EXPECT_EQ(Edit(ControllerEdit::SetpointLevel), "50.00");
    EXPECT_TRUE(BoxTexts().empty());
}

// One typed setpoint with its expected fate. When taken is false the setpoint text is not
// compared.
struct SetpointEntryCase {
    const char* name;
    const char* text;  // level units
    bool taken;
    const char* setpoint;  // the setpoint edit's text when taken
};

class ControllerSetpointEntryTest : public ControllerMonitorModelTest,
                                    public ::testing::WithParamInterface<SetpointEntryCase> {};

// Level range 0..14 in, setpoint 0..100 % scaled to it, setpoint limits 5..50 %: in level units
// Lo = 0.70 and Hi = min(14, 7.00).
TEST_P(ControllerSetpointEntryTest, ATypedSetpointIsHeldWithinTheLimits) {
    // Follows one entry from the edit through the limit check to the pointer and the armed timer,
    // and stops short of the write.
    const SetpointEntryCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(3));
    // Set after the activation, so the check must use the present limit. The 95 % the device
    // starts with would put Hi at 13.30 and let 7.01 through.
    SetLevelFloat("Upper SP Limit", 50.0F);
    m_host.edits[ControllerEdit::SetpointLevel] = c.text;
    m_model.OnSetpointKillFocus();
    if (c.taken) {
        EXPECT_TRUE(BoxTexts().empty());
        // The pointer moves to the entry at once, before anything has been written to the device.
        EXPECT_DOUBLE_EQ(m_host.view.levelPointer, std::stod(c.text));
        // Exactly one timer: placing the pointer on the typed value must not arm a second write.
        // The size is asserted first because the next line indexes the list.
        ASSERT_EQ(m_host.timers.size(), 1U);
        EXPECT_EQ(m_host.timers[0].first, kSetpointWriteTimer);
        EXPECT_EQ(Edit(ControllerEdit::SetpointLevel), c.text);
        EXPECT_EQ(Edit(ControllerEdit::Setpoint), c.setpoint) << "in the setpoint's own units";
    } else {
        // Text that is not a number gets the same range message as a number outside the limits.
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Input Out of Range: 0.70<=Setpoint<=7.00"}));
        EXPECT_TRUE(m_host.timers.empty());
    }
    // Holds for both outcomes, since even an accepted entry waits for its timer before it is sent.
    EXPECT_TRUE(Requests().empty());
}

// The limits are inclusive, so each is tried exactly and 0.01 beyond. For the inside case, 3.25 /
// 14 * 100 = 23.214, shown as 23.21.
const SetpointEntryCase kSetpointEntries[] = {
    {"above the upper limit", "7.01", false, ""},
    {"on the upper limit", "7.00", true, "50.00"},
    {"on the lower limit", "0.70", true, "5.00"},
    {"below the lower limit", "0.69", false, ""},
    {"inside", "3.25", true, "23.21"},
    {"not a number", "-", false, ""},
};
INSTANTIATE_TEST_SUITE_P(Entries, ControllerSetpointEntryTest, ::testing::ValuesIn(kSetpointEntries),
                         test::CaseTestName<SetpointEntryCase>);

// The bounds in the message are those Initialise read from the device, 4 and 20, so 20.50 is
// refused and no write is armed.
TEST_F(ControllerMonitorModelTest, TheOutputEntryNamesTheOutputRange) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    m_host.edits[ControllerEdit::Output] = "20.50";
    m_model.OnOutputKillFocus();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Input Out of Range: 4.00<=Output<=20.00"}));
    EXPECT_TRUE(m_host.timers.empty());
}

// Separates two sources of pointer movement: a value placed by the page may lie outside the
// limits, while a move reported through OnLevelPointerChange is held inside them.
TEST_F(ControllerMonitorModelTest, TheOwnPlacementStandsAndALaterDragIsPutBackOnTheLimit) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    // The device's setpoint (98 %, 13.72 in) lies beyond the upper limit (95 %, Hi = 13.30 in):
    // the page's own placement is not clamped.
    SetLevelFloat("Local Setpoint", 98.0F);
    // With 0..100 % scaled to 0..14 in, 98 % is 13.72 in and the 95 % limit is 13.30 in, so a
    // clamp here would show up as 13.30.
    m_model.ShowControllerValues();
    EXPECT_NEAR(m_host.view.levelPointer, 13.72, 1e-4);
    EXPECT_TRUE(m_model.PointersSettled());
    m_model.OnLevelPointerChange(13.0);
    // A move beyond a limit puts the pointer back on that limit and arms nothing: 16.0 goes to
    // 13.30, and 0.5 below goes to 0.70.
    m_model.OnLevelPointerChange(16.0);
    EXPECT_NEAR(m_host.view.levelPointer, 13.3, 1e-4);
    m_model.OnLevelPointerChange(0.5);
    EXPECT_NEAR(m_host.view.levelPointer, 0.7, 1e-4);
    // Only the accepted move armed the write; the page's own placement armed none.
    EXPECT_EQ(m_host.timers.size(), 1U);
    EXPECT_TRUE(Requests().empty());
}

// The host only records timers, so nothing expires by itself and the burst of moves can be
// inspected before the write is triggered.
TEST_F(ControllerMonitorModelTest, ADragWritesOnceASecondAfterTheLastMove) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    for (const double level : {6.0, 7.0, 8.5}) {
        m_model.OnLevelPointerChange(level);
    }
    ASSERT_EQ(m_host.timers.size(), 3U);
    // Each move arms the same id with the full delay again, so a timer restarted under that id
    // runs out only after the last move.
    for (const auto& [id, delay] : m_host.timers) {
        EXPECT_EQ(id, kSetpointWriteTimer);
        EXPECT_EQ(delay, kControllerWriteDelay);
    }
    // The pending state lasts from the first move until OnTimer has run.
    EXPECT_FALSE(m_model.NoPendingWrite());
    EXPECT_TRUE(Requests().empty());
    m_model.OnTimer(kSetpointWriteTimer);
    // The write, 191, is followed by a read of the values, 3, so the page goes on with what the
    // device reports.
    EXPECT_EQ(Requests(), (std::vector<test::LevelRequest>{{191, -1}, {3, -1}}));
    // The setpoint is written in its own units: 8.5 in of 0..14 in is 60.71 %.
    EXPECT_FLOAT_EQ(m_level->FloatValue("Local Setpoint"), 60.71F);
    EXPECT_TRUE(m_model.NoPendingWrite());
    EXPECT_TRUE(BoxTexts().empty());
}

// Expected traffic for one and the same output move, depending on the controller mode the device
// is in.
struct OutputMoveCase {
    const char* name;
    std::uint8_t mode;
    std::vector<int> commands;
};

class ControllerOutputMoveTest : public ControllerMonitorModelTest,
                                 public ::testing::WithParamInterface<OutputMoveCase> {};

// The edit follows the pointer at once in both modes; the mode decides only what the timer sends.
TEST_P(ControllerOutputMoveTest, AnOutputMoveIsWrittenByTheMode) {
    const OutputMoveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(c.mode));
    m_model.OnOutputPointerChange(12.0);
    EXPECT_EQ(Edit(ControllerEdit::Output), "12.00");
    EXPECT_TRUE(Requests().empty());
    m_model.OnTimer(kOutputWriteTimer);
    EXPECT_EQ(Commands(), c.commands);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(m_model.NoPendingWrite());
}

// In manual the moved value goes out as command 40 and is read back with 2. In auto the controller
// drives the output, so the move is not sent and only the read takes place.
const OutputMoveCase kOutputMoves[] = {
    {"manual sends the fixed current then reads it", 0, {40, 2}},
    {"auto only reads", 3, {2}},
};
INSTANTIATE_TEST_SUITE_P(Moves, ControllerOutputMoveTest, ::testing::ValuesIn(kOutputMoves),
                         test::CaseTestName<OutputMoveCase>);

struct EditTopCase {
    const char* name;
    double mA;
    int top;
};

// Uses the plain test base because ControllerEditTop is a pure function and needs no line or
// model.
class ControllerEditTopTest : public ::testing::TestWithParam<EditTopCase> {};

// A gauge from y 10 to 210: the edit's top runs from 192 (bottom - 18) at 4 mA to 10 at 20 mA.
TEST_P(ControllerEditTopTest, TheOutputEditStaysBesideTheGauge) {
    // The factor 0.0625 is 1/16, turning the 16 mA span into a fraction from 0 to 1. At 12 mA the
    // fraction is 0.5, and 192 - 0.5 * 182 = 101.
    const EditTopCase& c = GetParam();
    EXPECT_EQ(ControllerEditTop(10, 210, (c.mA - 4) * 0.0625), c.top);
}

// 3.6 mA gives a fraction of -0.025 and 22 mA gives 1.125. The function has to clamp both, or the
// edit would leave the gauge.
const EditTopCase kEditTops[] = {
    {"below 4 mA at the bottom", 3.6, 192},
    {"4 mA", 4.0, 192},
    {"12 mA halfway", 12.0, 101},
    {"20 mA", 20.0, 10},
    {"above 20 mA at the top", 22.0, 10},
};
INSTANTIATE_TEST_SUITE_P(Tops, ControllerEditTopTest, ::testing::ValuesIn(kEditTops),
                         test::CaseTestName<EditTopCase>);

// In flags, 0x80 shows the high lamp, 0x40 shows the low lamp, and 0x04 compares the deviation
// from the setpoint instead of the level itself.
struct AlarmCase {
    const char* name;
    std::uint8_t flags;
    float position;
    std::optional<std::uint32_t> low;
    std::optional<std::uint32_t> high;
};

class ControllerAlarmTest : public ControllerMonitorModelTest,
                            public ::testing::WithParamInterface<AlarmCase> {};

// Setpoint 8, "Lower Alarm" -2 and "Upper Alarm" 3 (deviation) or 10 (absolute).
TEST_P(ControllerAlarmTest, TheLampsCompareTheLevel) {
    const AlarmCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(3));
    SetLevelByte("LC Flags", c.flags);
    SetLevelFloat("Local Setpoint", 8.0F);
    SetLevelFloat("Lower Alarm", -2.0F);
    SetLevelFloat("Upper Alarm", (c.flags & 0x04) != 0 ? 3.0F : 10.0F);
    SetLevelFloat("Position", c.position);
    m_model.ShowAlarmIndicators();
    EXPECT_EQ(m_host.view.lowAlarm.colour, c.low);
    EXPECT_EQ(m_host.view.highAlarm.colour, c.high);
    // Visibility comes from the flag bits alone; the colour is worked out even for a hidden lamp,
    // as the last case shows.
    EXPECT_EQ(m_host.view.lowAlarm.visible, (c.flags & 0x40) != 0);
    EXPECT_EQ(m_host.view.highAlarm.visible, (c.flags & 0x80) != 0);
    EXPECT_EQ(m_host.view.alarmType, (c.flags & 0x04) != 0 ? "Deviation" : "Absolute");
}

// In deviation, 5 - 8 = -3 lies below -2 and lights the low lamp, 6 - 8 = -2 equals the alarm and
// stays green, and 11.5 - 8 = 3.5 exceeds 3. In absolute, 5 is compared with -2 and 10, so both
// lamps stay green.
const AlarmCase kAlarms[] = {
    {"deviation three below the setpoint lights low red", 0xC4, 5.0F, kControllerRed, kControllerGreen},
    {"deviation two below stays green", 0xC4, 6.0F, kControllerGreen, kControllerGreen},
    {"deviation above the high alarm", 0xC4, 11.5F, kControllerGreen, kControllerRed},
    {"absolute compares the level itself", 0xC0, 5.0F, kControllerGreen, kControllerGreen},
    {"absolute above the upper alarm", 0xC0, 10.5F, kControllerGreen, kControllerRed},
    {"lamps hidden without their bits", 0x04, 5.0F, kControllerRed, kControllerGreen},
};
INSTANTIATE_TEST_SUITE_P(Alarms, ControllerAlarmTest, ::testing::ValuesIn(kAlarms),
                         test::CaseTestName<AlarmCase>);

// Relies on tracking being on in the device's starting flags. With it off, the change to auto
// first asks the bump question, as in the refused cases below.
TEST_F(ControllerMonitorModelTest, AutoWithTrackingAsksNothingAndWritesTheLevelAsSetpoint) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    // Gives the model its current mode, which the change starts from.
    m_model.SetModeDisplay(0);
    ASSERT_EQ(m_model.Mode(), 0);
    m_model.OnAuto();
    EXPECT_TRUE(BoxTexts().empty());
    // The mode change, 135, goes first and the setpoint write, 191, follows it.
    EXPECT_EQ(Commands(), (std::vector<int>{135, 191}));
    EXPECT_EQ(m_level->Mode(), 3);
    // The present level (in) written in the setpoint's units (%, 0..14 in is 0..100 %).
    EXPECT_NEAR(m_level->FloatValue("Local Setpoint"), LevelFloat("Position") * 100.0F / 14.0F,
                1e-3);
    EXPECT_EQ(m_model.Mode(), 3);
    EXPECT_TRUE(m_host.view.autoLit);
    // The accepted password is remembered once the mode change has gone through.
    EXPECT_TRUE(LevelState().devicePasswordAccepted);
    // The order matters: the sheet may still veto leaving setup mode, then the password is asked,
    // and both refreshes come after these questions.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"LeaveSetupMode", "AskDevicePassword",
                                                      "RefreshControllerSetup",
                                                      "RefreshTrendModeButtons"}));
}

// Each case refuses at a different question. The flags decide whether the bump question comes up:
// 0x01 has tracking on and skips it, 0x00 asks it.
struct RefusedModeCase {
    const char* name;
    bool leaveSetup;
    int password;
    std::uint8_t flags;
    std::vector<int> answers;
};

class ControllerRefusedModeTest : public ControllerMonitorModelTest,
                                  public ::testing::WithParamInterface<RefusedModeCase> {};

// Whichever question stops the change, the device, the model and the program's own copy of the
// mode must still agree on 0.
TEST_P(ControllerRefusedModeTest, ARefusedChangeToAutoSendsNothing) {
    const RefusedModeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(0));
    m_model.SetModeDisplay(0);
    SetLevelByte("LC Flags", c.flags);
    m_host.leaveSetupResult = c.leaveSetup;
    m_host.passwordAnswer = c.password;
    // Answers have to be queued beforehand because the question is asked and answered inside
    // OnAuto.
    for (const int answer : c.answers) {
        m_notifier.QueueAnswer(answer);
    }
    m_model.OnAuto();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_level->Mode(), 0);
    EXPECT_EQ(m_model.Mode(), 0);
    EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), 0);
}

const RefusedModeCase kRefusedModes[] = {
    {"cancel at the sheet's save question", false, 1, 0x01, {}},
    {"bump question answered no", true, 1, 0x00, {IDNO}},
    {"password prompt cancelled", true, 0, 0x01, {}},
};
INSTANTIATE_TEST_SUITE_P(Refused, ControllerRefusedModeTest, ::testing::ValuesIn(kRefusedModes),
                         test::CaseTestName<RefusedModeCase>);

// Going to manual needs no setpoint write, so 135 is the only command. The password is asked
// before the sheet enters setup mode.
TEST_F(ControllerMonitorModelTest, ManualEntersSetupModeWithoutAQuestion) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    m_model.SetModeDisplay(3);
    m_model.OnManual();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Commands(), (std::vector<int>{135}));
    EXPECT_EQ(m_level->Mode(), 0);
    EXPECT_EQ(m_model.Mode(), 0);
    EXPECT_TRUE(m_host.view.manualLit);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"AskDevicePassword", "EnterSetupMode",
                                                      "RefreshTrendModeButtons"}));
}

// The failure is reported in a single box, and no mode is shown that the device has not confirmed.
TEST_F(ControllerMonitorModelTest, AModeChangeOnAGoneLineShowsTheStatusAndKeepsTheMode) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    m_model.SetModeDisplay(3);
    LineGone();
    m_model.OnManual();
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(m_model.Mode(), 3);
    EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), 3);
    // A failed change leaves this flag false, unlike the successful change to auto above.
    EXPECT_FALSE(LevelState().devicePasswordAccepted);
}

// Checks that good answers do not reset the timeout count: six timeouts, each followed by an
// answer, change nothing, and the seventh still switches to the lost-line display.
TEST_F(ControllerMonitorModelTest, TheSeventhTimeoutShowsTheOfflineTextGoodAnswersBetween) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    m_model.SetModeDisplay(3);
    // The set-up has already shown the mode, so the check below compares with this starting count
    // and not with zero.
    const int displays = m_host.modeDisplays;
    for (int i = 0; i < 6; ++i) {
        m_model.CheckDeviceMode(kPollTimeout, 0);
        m_model.CheckDeviceMode(kPollAnswered, 0);
    }
    EXPECT_EQ(m_host.modeDisplays, displays);
    EXPECT_EQ(m_model.Mode(), 3);
    m_model.CheckDeviceMode(kPollTimeout, 0);
    EXPECT_EQ(m_model.Mode(), kModeCommLost);
    EXPECT_EQ(m_host.modeText, std::string(kv::rc::ProgramText("sCL107")));
    EXPECT_TRUE(m_host.modeLampOff);
}

TEST_F(ControllerMonitorModelTest, TheDeviceLeavingSetupModeEndsEditingAndRefreshesWithTracking) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    m_model.SetModeDisplay(0);
    // Changes the mode at the simulated device itself, so the page learns of it through the next
    // poll alone.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(3); });
    // The poll brings the new mode in and OnLiveValues then acts on it, so the order of these two
    // lines is fixed.
    const auto [status, rspWord] = PollCycle();
    m_model.OnLiveValues(status, rspWord);
    EXPECT_EQ(m_model.Mode(), 3);
    EXPECT_EQ(m_model.LastMode(), 3);
    // Searches for the one call instead of comparing the list, because other refreshes may be
    // recorded beside it.
    EXPECT_NE(std::find(m_host.calls.begin(), m_host.calls.end(), "DeviceLeftSetup"),
              m_host.calls.end());
    EXPECT_TRUE(m_host.view.autoLit);
    // The enabled edits swap with the mode: output can be typed in manual, the setpoints in auto.
    EXPECT_FALSE(m_host.view.outputEditEnabled);
    EXPECT_TRUE(m_host.view.setpointEditsEnabled);
}

TEST_F(ControllerMonitorModelTest, ARefreshThatWasNotAnsweredChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    // A copy, because each ShowView overwrites the host's view.
    const ControllerMonitorView before = m_host.view;
    LineGone();
    const auto [status, rspWord] = PollCycle();
    // Makes sure the poll really failed; an answered one would make the comparisons below
    // meaningless.
    ASSERT_NE(status, kPollAnswered);
    m_model.OnLiveValues(status, rspWord);
    EXPECT_EQ(m_host.view.statusText, before.statusText);
    EXPECT_EQ(m_host.view.outputBar, before.outputBar);
    EXPECT_EQ(m_host.view.levelBar, before.levelBar);
}

// The faults differ in where the exchange breaks. With deviceRunsIt the device may already hold
// the new setpoint although the page sees an error.
struct WriteFaultCase {
    const char* name;
    kv::hartsim::FaultKind fault;
    bool deviceRunsIt;  // the device ran the write but its answer did not reach the page
};

class ControllerWriteFaultTest : public ControllerMonitorModelTest,
                                 public ::testing::WithParamInterface<WriteFaultCase> {};

// The move is made before the fault is set, and the rate of 1.0 makes each attempt at the write
// fail.
TEST_P(ControllerWriteFaultTest, AFailedSetpointWriteIsReportedAndTheDeviceValueShown) {
    const WriteFaultCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(3));
    const float before = m_level->FloatValue("Local Setpoint");
    m_model.OnLevelPointerChange(9.0);
    m_line.SetFaultRate(c.fault, 1.0);
    m_model.OnTimer(kSetpointWriteTimer);
    m_line.SetFaultRate(c.fault, 0.0);
    EXPECT_FALSE(BoxTexts().empty());
    if (!c.deviceRunsIt) {
        EXPECT_FLOAT_EQ(m_level->FloatValue("Local Setpoint"), before);
    }
    // The page shows the last setpoint the device reported, not the refused entry.
    EXPECT_FLOAT_EQ(LevelFloat("Local Setpoint"), before);
    EXPECT_EQ(Edit(ControllerEdit::Setpoint), test::Format2(before));
    // A failed write is dropped and not kept for another try, so the pending state ends here too.
    EXPECT_TRUE(m_model.NoPendingWrite());
}

const WriteFaultCase kWriteFaults[] = {
    {"reply lost", kv::hartsim::FaultKind::NoReply, false},
    {"device busy", kv::hartsim::FaultKind::Busy, false},
    {"wrong address", kv::hartsim::FaultKind::WrongAddress, true},
};
INSTANTIATE_TEST_SUITE_P(Faults, ControllerWriteFaultTest, ::testing::ValuesIn(kWriteFaults),
                         test::CaseTestName<WriteFaultCase>);

// An empty command list means the entries were refused before anything was sent.
struct PidCase {
    const char* name;
    test::PidTexts texts;
    std::vector<std::string> boxes;
    std::vector<int> commands;
};

class ControllerPidTest : public ControllerMonitorModelTest,
                          public ::testing::WithParamInterface<PidCase> {};

TEST_P(ControllerPidTest, ApplyPidChecksThenWritesAndReadsBack) {
    const PidCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(0));
    // Same order as the texts in PidTexts: P, I, D, Kd, Beta.
    const ControllerEdit edits[] = {ControllerEdit::P, ControllerEdit::I, ControllerEdit::D,
                                    ControllerEdit::Kd, ControllerEdit::Beta};
    for (std::size_t k = 0; k < 5; ++k) {
        m_host.edits[edits[k]] = c.texts[k];
    }
    m_model.OnApplyPid();
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(Commands(), c.commands);
    if (!c.commands.empty()) {
        EXPECT_FALSE(m_host.view.applyPidEnabled);
        // The edit is filled again after the read-back, so the table has to give P in the page's
        // own two-decimal form.
        EXPECT_EQ(Edit(ControllerEdit::P), c.texts[0]);
    }
}

// The bounds themselves are accepted, and the message names only the rule that failed. The
// all-zero case is a warning: its box appears and the write still goes out.
const PidCase kPidCases[] = {
    {"upper bounds pass", {"50.00", "100.0", "5000", "100", "-9"}, {}, {185, 184}},
    {"beta nine passes", {"1.00", "1.0", "0", "0", "9"}, {}, {185, 184}},
    {"P above its bound", {"50.01", "100.0", "5000", "100", "-9"},
     {"PID Input out of Range:\n0 <= P <= 50\n"}, {}},
    {"all zero warns and writes", {"0.00", "0.0", "0", "0", "0"},
     {"It's better not to set All PID to 0 at the same time."}, {185, 184}},
    {"empty edit", {"1.00", "", "0", "0", "0"}, {"Input can't be null."}, {}},
};
INSTANTIATE_TEST_SUITE_P(Pid, ControllerPidTest, ::testing::ValuesIn(kPidCases),
                         test::CaseTestName<PidCase>);

TEST_F(ControllerMonitorModelTest, ARefusedPidWriteIsReportedAndTheDeviceValuesKept) {
    ASSERT_NO_FATAL_FAILURE(Open(3));  // the device takes 185 only in setup mode
    m_host.edits[ControllerEdit::P] = "2.00";
    m_model.OnApplyPid();
    // The closing message is checked with back(), since a box about the failed command may come
    // before it.
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Apply PID failed.");
    // 2.00 would have been 200 counts; both the program's value and the device still hold 150.
    EXPECT_EQ(kv::pallas::DeviceNumber("P"), 150);
    EXPECT_EQ(SimCount("P"), 150);
    // The buttons stay on and the typed text stays in place, so the user can apply again or
    // cancel.
    EXPECT_TRUE(m_host.view.applyPidEnabled);
    EXPECT_TRUE(m_host.view.cancelPidEnabled);
    EXPECT_EQ(Edit(ControllerEdit::P), "2.00");
}

TEST_F(ControllerMonitorModelTest, PidButtonsFollowTheEditsAndStayOffInFailsafe) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    m_host.edits[ControllerEdit::Kd] = "11";
    m_model.OnPidEditChange();
    EXPECT_TRUE(m_host.view.applyPidEnabled);
    EXPECT_TRUE(m_host.view.cancelPidEnabled);
    m_model.OnCancelPid();
    // Cancel puts back the device's value, 10, and with no difference left Apply is switched off.
    EXPECT_EQ(Edit(ControllerEdit::Kd), "10");
    EXPECT_FALSE(m_host.view.applyPidEnabled);
    // Mode 2 is the failsafe mode. The next edit differs from the device's value as well, yet it
    // must not enable the buttons.
    SetLevelByte("Device Mode", 2);
    m_host.edits[ControllerEdit::Kd] = "12";
    m_model.OnPidEditChange();
    EXPECT_FALSE(m_host.view.applyPidEnabled);
    EXPECT_FALSE(m_host.view.cancelPidEnabled);
}

TEST_F(ControllerMonitorModelTest, ResetSendsResetModeAndValuesReads) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    m_notifier.QueueAnswer(IDOK);
    m_model.OnReset();
    // After the reset, 42, the mode and then the values are read again, since the page cannot
    // assume that either survived.
    EXPECT_EQ(Commands(), (std::vector<int>{42, 249, 3}));
    m_notifier.QueueAnswer(IDCANCEL);
    // Drops the first reset's traffic, so the empty list below speaks for the cancelled one alone.
    ClearWire();
    m_model.OnReset();
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace kv::level38900::controller_monitor_model_test
