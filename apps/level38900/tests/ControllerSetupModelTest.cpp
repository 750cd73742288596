/*
 * Takes the Controller Setup model from opening the dialog through applying and restoring. The
 * form is where both sides meet: the model pushes it to the host, a test edits the host's copy,
 * and the model pulls it back before it compares, checks or writes. Edits count as changes only
 * once the ready timer has run. Apply checks the entries first and then sends five writes in a
 * fixed order, going on after a failure, while the restore sends the same five but throws at the
 * first failure. The range rules, the rate caution and the count conversion are also tested as
 * plain functions without a line.
 */
#include "controller/ControllerSetupModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ControllerLineFixture.h"

namespace kv::level38900::controller_setup_model_test {
namespace {

// The controls as the page would hold them: Push shows the model's form, Pull hands back what
// the user changed in between.
class RecordingSetupHost : public ControllerSetupHost {
public:
    // The restore test clears this to show that restored values can be written while the page has
    // no window.
    bool hasWindow = true;
    ControllerSetupForm controls;
    std::vector<SetupEdit> focused;
    std::vector<std::chrono::milliseconds> readyTimers;
    int alarmRefreshes = 0;
    // The PID texts the model takes over from the monitor page. The defaults match the simulated
    // device, so an opened dialog starts without a change; a test that alters the device's P must
    // alter this too.
    test::PidTexts monitorPid = {"1.50", "10.0", "0", "10", "0"};

    bool HasWindow() const override { return hasWindow; }
    void PushForm(const ControllerSetupForm& form) override { controls = form; }
    void PullForm(ControllerSetupForm& form) override {
        // Copied before the form is overwritten, because the unit names are put back from it. The
        // enables and visibilities return as last pushed, since the tests edit nothing but texts.
        const ControllerSetupForm kept = form;
        form = controls;
        // Enables and visibility are the model's, not the user's.
        form.unitNames = kept.unitNames;
    }
    void FocusEdit(SetupEdit edit) override { focused.push_back(edit); }
    void SetWaitCursor(bool) override {}
    void StartReadyTimer(std::chrono::milliseconds delay) override { readyTimers.push_back(delay); }
    std::array<std::string, 5> MonitorPidTexts() override { return monitorPid; }
    void ShowMonitorAlarmIndicators() override { ++alarmRefreshes; }
};

// Shared set-up for the dialog tests. Open runs the dialog up to the point where edits count;
// tests that need the state before that call StartController themselves.
class ControllerSetupModelTest : public test::ControllerLineTest {
protected:
    void Open(std::uint8_t mode, kv::hartsim::Level38900Options options = {}) {
        ASSERT_NO_FATAL_FAILURE(StartController(mode, options));
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(false)->SendHartCmd(129, &block, 248);
        // The wire is cleared before the dialog opens, so a request made by the opening itself
        // would show up in the tests.
        ClearWire();
        m_model.OnInitDialog();
        m_model.OnReadyTimer();
    }
    // Returns a reference into the host's controls, so assigning to it stands for typing. The
    // model notices on the next call that pulls the form.
    std::string& Text(SetupEdit edit) { return m_host.controls.Text(edit); }
    // Alarms the absolute check accepts on the 0..14 in level range.
    void UsableAlarms() {
        Text(SetupEdit::LowAlarm) = "2.00";
        Text(SetupEdit::HighAlarm) = "12.00";
    }

    // Declared before the model, which holds a reference to it from construction on.
    RecordingSetupHost m_host;
    ControllerSetupModel m_model{m_host};
};

TEST_F(ControllerSetupModelTest, SetUpShowsTheConvertedCountsAndEditsOnlyInSetupMode) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    // The host only records the timer; Open then calls OnReadyTimer in its place.
    EXPECT_EQ(m_host.readyTimers, (std::vector<std::chrono::milliseconds>{kSetupReadyDelay}));
    EXPECT_EQ(Text(SetupEdit::ControllerRate), "0.30");
    // The limit is kept as 100 counts, which is about 0.610 % of the output; divided by the rate
    // of 0.30 s this gives 2.035. The text therefore depends on the controller rate as well as on
    // the count.
    EXPECT_EQ(Text(SetupEdit::RateLimit), "2.035");
    EXPECT_EQ(Text(SetupEdit::ResetBias), "50.00");
    EXPECT_EQ(Text(SetupEdit::DeadZone), "0.000");
    EXPECT_EQ(Text(SetupEdit::P), "1.50");
    EXPECT_EQ(m_host.controls.unitSelected, "%");
    EXPECT_EQ(m_host.controls.unitNames.size(), 13U);
    EXPECT_TRUE(m_host.controls.tracking);
    EXPECT_TRUE(m_host.controls.editsEnabled);
    EXPECT_FALSE(m_host.controls.applyEnabled);
    // Opening the dialog works from values already read and sends nothing.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ControllerSetupModelTest, EditsBeforeTheReadyTimerDoNotEnableApply) {
    // Open is not used because it would already have run the ready timer.
    ASSERT_NO_FATAL_FAILURE(StartController(0));
    m_model.OnInitDialog();
    Text(SetupEdit::Kd) = "20";
    m_model.UpdateModified();
    EXPECT_FALSE(m_host.controls.applyEnabled);
    EXPECT_FALSE(m_model.IsModified());
    // The typed 20 outlasts the timer and is compared with the device's 10, so the comparison base
    // is the device's value and not the text found when the timer ran.
    m_model.OnReadyTimer();
    m_model.UpdateModified();
    EXPECT_TRUE(m_host.controls.applyEnabled);
    EXPECT_TRUE(m_model.IsModified());
}

TEST_F(ControllerSetupModelTest, AShownCountThatWasNotTouchedIsNoChange) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    // Changes are judged by count, not by text: both 1.5 and 1.50 are 150 hundredths.
    Text(SetupEdit::P) = "1.5";  // the same count as "1.50"
    m_model.UpdateModified();
    EXPECT_FALSE(m_model.IsModified());
    // At about 164 counts per percent, 0.010 % rounds to 2 counts, which differs from the device's
    // 0.
    Text(SetupEdit::DeadZone) = "0.010";
    m_model.UpdateModified();
    EXPECT_TRUE(m_model.IsModified());
}

// The change function breaks a valid set of numbers, and lines is the complete expected output, so
// an extra line fails the test as well.
struct RangeCase {
    const char* name;
    void (*change)(ControllerSetupNumbers&);
    const char* lines;
};

// A set that passes each rule, as the first case confirms, so a case shows only what its own
// change breaks. Members not set here keep their defaults and have to be in range too.
ControllerSetupNumbers SetupValidNumbers() {
    ControllerSetupNumbers n;
    n.p = 1.5;
    n.i = 10;
    n.kd = 10;
    n.controllerRate = 0.3;
    n.resetBias = 50;
    n.rateLimit = 2;
    n.lowLimit = 5;
    n.highLimit = 10;
    n.lowValue = 0;
    n.highValue = 14;
    n.initialSp = 7;
    n.lowAlarm = 2;
    n.highAlarm = 12;
    // The level range sets the alarm bounds. With a span of 14, absolute alarms may go 10 % beyond
    // each end, from -1.40 to 15.40, and a deviation alarm may reach 14.00.
    n.pvLrv = 0;
    n.pvUrv = 14;
    return n;
}

class ControllerSetupRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ControllerSetupRangeTest, EveryFailedRuleAddsItsLine) {
    const RangeCase& c = GetParam();
    ControllerSetupNumbers n = SetupValidNumbers();
    c.change(n);
    EXPECT_EQ(ControllerSetupRangeLines(n), c.lines);
}

// The output rate limit's bound depends on the controller rate: at 1.02 s it is 100 / 1.02 =
// 98.039, but at 0.18 s, where the quotient would be 555.6, it is 500.000. Where one change would
// break a second rule, the case moves another number along; with both limits at 5, the initial
// setpoint goes to 5.
const RangeCase kRangeCases[] = {
    {"valid", [](ControllerSetupNumbers&) {}, ""},
    {"P", [](ControllerSetupNumbers& n) { n.p = 50.01; }, "0 <= P <= 50\n"},
    {"P on its bound", [](ControllerSetupNumbers& n) { n.p = 50; }, ""},
    {"I", [](ControllerSetupNumbers& n) { n.i = 100.1; }, "0 <= I <= 100\n"},
    {"D", [](ControllerSetupNumbers& n) { n.d = 5001; }, "0 <= D <= 5000\n"},
    {"Kd", [](ControllerSetupNumbers& n) { n.kd = 101; }, "0 <= Kd <= 100\n"},
    {"Beta", [](ControllerSetupNumbers& n) { n.beta = -10; }, "-9 <= Beta <= 9\n"},
    {"rate low", [](ControllerSetupNumbers& n) { n.controllerRate = 0.05; },
     "0.06 <= Controller Rate <= 10.2\n"},
    {"reset bias", [](ControllerSetupNumbers& n) { n.resetBias = 100.5; },
     "0 <= Manual Reset Bias <= 100\n"},
    {"dead zone", [](ControllerSetupNumbers& n) { n.deadZone = 20.001; },
     "0 <= Controller Dead Zone <= 20\n"},
    {"limits crossed", [](ControllerSetupNumbers& n) { n.highLimit = 5; n.initialSp = 5; },
     "Low Setpoint Limit < High Setpoint Limit\n"},
    {"low limit under low value", [](ControllerSetupNumbers& n) { n.lowValue = 6; },
     "Low Setpoint Value =< Low Setpoint Limit\n"},
    {"high limit over high value", [](ControllerSetupNumbers& n) { n.highValue = 9; },
     "High Setpoint Value >= High Setpoint Limit\n"},
    {"values crossed", [](ControllerSetupNumbers& n) { n.lowValue = 14; n.lowLimit = 14;
                                                        // The high limit of 14.5 keeps the limits in order
                                                        // but exceeds the high value of 14, which gives the
                                                        // first line. The second comes from 14 < 14 being
                                                        // false.
                                                        n.highLimit = 14.5; n.highValue = 14;
                                                        // Puts the initial setpoint inside 14..14.5, so that
                                                        // its own rule adds no third line.
                                                        n.initialSp = 14; },
     "High Setpoint Value >= High Setpoint Limit\nLow Setpoint Value < High Setpoint Value\n"},
    {"alarms crossed", [](ControllerSetupNumbers& n) { n.lowAlarm = 12; },
     "Low Controller Alarm < High Controller Alarm\n"},
    {"initial setpoint outside without a line end",
     [](ControllerSetupNumbers& n) { n.initialSp = 11; n.p = 51; },
     "0 <= P <= 50\nLow Setpoint Limit<= Initial SP <= High Setpoint Limit"},
    {"rate limit for 1.02 s", [](ControllerSetupNumbers& n) { n.controllerRate = 1.02; n.rateLimit = 98.04; },
     "0 <= Output Rate Limit <= 98.039\n"},
    {"rate limit on its bound", [](ControllerSetupNumbers& n) { n.controllerRate = 1.02; n.rateLimit = 98.039; }, ""},
    {"rate limit for 0.18 s is 500", [](ControllerSetupNumbers& n) { n.controllerRate = 0.18; n.rateLimit = 500.001; },
     "0 <= Output Rate Limit <= 500.000\n"},
    {"deviation high alarm over the span", [](ControllerSetupNumbers& n) { n.deviation = true; n.highAlarm = 14.5; },
     "0 <= High Controller Alarm <= 14.00\n"},
    {"absolute low alarm", [](ControllerSetupNumbers& n) { n.lowAlarm = -1.5; },
     "Low Controller Alarm >= -1.40\n"},
    {"absolute high alarm", [](ControllerSetupNumbers& n) { n.highAlarm = 15.5; },
     "High Controller Alarm <= 15.40\n"},
};
INSTANTIATE_TEST_SUITE_P(Rules, ControllerSetupRangeTest, ::testing::ValuesIn(kRangeCases),
                         test::CaseTestName<RangeCase>);

struct RateCase {
    const char* name;
    double rate;
    bool caution;
};

class ControllerRateCautionTest : public ::testing::TestWithParam<RateCase> {};

// The caution is for rates that are not whole multiples of 0.06 s.
TEST_P(ControllerRateCautionTest, OnlyRatesOffTheControllerPeriodCaution) {
    EXPECT_EQ(ControllerRateNeedsCaution(GetParam().rate), GetParam().caution);
}

// 0.12, 0.18 and 1.02 are 2, 3 and 17 periods; 0.1 is 1.67 and 0.5 is 8.33. These decimals are not
// exact in binary, so the check cannot rely on an exact remainder.
const RateCase kRates[] = {
    {"0.1", 0.1, true},   {"0.06", 0.06, false}, {"0.12", 0.12, false},
    {"0.18", 0.18, false}, {"1.02", 1.02, false}, {"0.5", 0.5, true},
};
INSTANTIATE_TEST_SUITE_P(Rates, ControllerRateCautionTest, ::testing::ValuesIn(kRates),
                         test::CaseTestName<RateCase>);

// Here text is what the edit holds now, shown is what the page first put there, and device is the
// count behind it.
struct CountCase {
    const char* name;
    const char* text;
    const char* shown;
    std::int32_t device;
    double factor;
    std::int32_t count;
};

class ControllerCountTest : public ::testing::TestWithParam<CountCase> {};

// A text equal to the shown one returns the device's count without converting it, since the shown
// text has lost digits; any other text is multiplied by the factor and rounded.
TEST_P(ControllerCountTest, UntouchedTextsKeepTheirCountAndChangedOnesRound) {
    const CountCase& c = GetParam();
    EXPECT_EQ(ControllerCount(c.text, c.shown, c.device, c.factor), c.count);
}

// 0.620 % comes to about 101.6 counts and rounds to 102, where cutting off would give 101.
const CountCase kCounts[] = {
    {"dead zone untouched", "0.610", "0.610", 100, kPercentToCount, 100},
    {"dead zone typed", "0.620", "0.610", 100, kPercentToCount, 102},
    {"P typed rounds", "0.53", "1.50", 150, 100, 53},
    {"rate limit untouched at a slow rate", "0.048", "0.048", 100, 170 * kRateLimitFactor, 100},
};
INSTANTIATE_TEST_SUITE_P(Counts, ControllerCountTest, ::testing::ValuesIn(kCounts),
                         test::CaseTestName<CountCase>);

TEST_F(ControllerSetupModelTest, ApplyWritesInOrderWithPausesAndKeepsUntouchedCounts) {
    // The values have to be changed before the dialog opens, so the steps of Open are done one by
    // one here.
    ASSERT_NO_FATAL_FAILURE(StartController(0));
    // Counts that a truncating conversion would lower on every write.
    kv::pallas::SetDeviceNumber("Dead Band", 100);
    kv::pallas::SetDeviceNumber("P", 53);
    kv::pallas::SetDeviceNumber("Reset Bias", 8191);
    // Alarms of 2 and 12 pass the absolute range check, which would otherwise stop the Apply
    // before its first write.
    kv::pallas::SetDeviceNumber("Lower Alarm", 2);
    kv::pallas::SetDeviceNumber("Upper Alarm", 12);
    CmdCtrlBlock block(true, 1, 0);
    // Sends the prepared values to the simulated device, so that it and the program's variables
    // start from the same counts.
    CHartDevice::GetInstance(false)->SendHartCmd(185, &block, -1);
    CHartDevice::GetInstance(false)->SendHartCmd(187, &block, -1);
    // Has to show the prepared P count of 53, or P itself would appear as a change.
    m_host.monitorPid = {"0.53", "10.0", "0", "10", "0"};
    m_model.OnInitDialog();
    m_model.OnReadyTimer();
    ClearWire();
    std::vector<std::chrono::system_clock::time_point> times;
    std::mutex timesMutex;
    // The sink adds the arrival times and also fills m_frames and m_wire, from which Commands and
    // RepeatsTheOneBefore work.
    m_line.SetLogSink([&](const kv::hartsim::FrameLogEntry& entry) {
        if (entry.direction == kv::hartsim::Direction::Received) {
            // The log may be written from the line's own thread while the test reads the times, so
            // both sides take the lock.
            std::lock_guard guard(timesMutex);
            times.push_back(entry.wallTime);
            m_frames.push_back(entry.bytes);
            m_wire.emplace_back(kv::pallas::test::DecodeRequest(entry.bytes).command, -1);
        }
    });
    // The one change. The values left alone have to come back from the writes with their counts
    // intact.
    Text(SetupEdit::HighAlarm) = "12.50";
    m_model.UpdateModified();
    ASSERT_TRUE(m_host.controls.applyEnabled);
    EXPECT_TRUE(m_model.WriteChanges());
    // One changed alarm still sends the whole set, in this order.
    EXPECT_EQ(Commands(), (std::vector<int>{183, 181, 185, 187, 189}));
    {
        std::lock_guard guard(timesMutex);
        for (std::size_t i = 1; i < times.size(); ++i) {
            // A request that merely repeats the one before it is exempt from the pause between
            // writes.
            if (!RepeatsTheOneBefore(i)) {
                EXPECT_GE(times[i] - times[i - 1], kSetupWritePause) << i;
            }
        }
    }
    EXPECT_FLOAT_EQ(m_level->FloatValue("Upper Alarm"), 12.5F);
    // Shown as 0.610 %, this count converts to slightly under 100, so cutting off would write 99
    // and lose a count with each Apply.
    EXPECT_EQ(SimCount("Dead Band"), 100);
    EXPECT_EQ(SimCount("P"), 53);
    EXPECT_EQ(SimCount("Reset Bias"), 8191);
    EXPECT_EQ(SimCount("Output Rate Limit"), 100);
    // The controller rate is kept as a number of 0.06 s periods: 0.30 / 0.06 = 5.
    EXPECT_EQ(SimCount("P Count"), 5);
    // Setpoint units (%) other than the level's (in) make the setpoint a ratio.
    EXPECT_EQ(SimCount("LC Flags") & 0x20, 0x20);
    EXPECT_FALSE(m_model.IsModified());
    EXPECT_FALSE(m_host.controls.applyEnabled);
    EXPECT_EQ(m_host.alarmRefreshes, 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ControllerSetupModelTest, ApplyRefusesEmptyAndOutOfRangeEntriesBeforeSending) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    // With usable alarms, the entries changed below are the only reason for a refusal.
    UsableAlarms();
    // An empty edit is reported first and receives the focus; no range message comes with it.
    Text(SetupEdit::DeadZone) = "";
    EXPECT_FALSE(m_model.WriteChanges());
    EXPECT_EQ(m_host.focused, (std::vector<SetupEdit>{SetupEdit::DeadZone}));
    Text(SetupEdit::DeadZone) = "0.000";
    Text(SetupEdit::ControllerRate) = "1.02";
    // The bound must follow the rate typed in the same form. At the device's 0.30 s it would be
    // about 333, and 98.040 would pass.
    Text(SetupEdit::RateLimit) = "98.040";
    EXPECT_FALSE(m_model.WriteChanges());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Input can't be null.",
                              "Input out of Range:\n0 <= Output Rate Limit <= 98.039\n"}));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ControllerSetupModelTest, DeviationMakesTheLowAlarmSymmetric) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    Text(SetupEdit::HighAlarm) = "3.00";
    // In deviation the low alarm is no longer the user's to set: its box is ticked, and both box
    // and value are locked.
    m_model.OnDeviation();
    EXPECT_FALSE(m_host.controls.lowAlarmBoxEnabled);
    EXPECT_FALSE(m_host.controls.lowAlarmValueEnabled);
    EXPECT_TRUE(m_host.controls.lowAlarm);
    EXPECT_TRUE(m_model.WriteChanges());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kSymmetricAlarmNotice}));
    // The low alarm is written as the negated high alarm, and the user is told so in the notice.
    EXPECT_FLOAT_EQ(m_level->FloatValue("Lower Alarm"), -3.0F);
    // 0x80 and 0x40 switch on the high and low alarm, and 0x04 selects deviation.
    EXPECT_EQ(SimCount("LC Flags") & 0xC4, 0xC4);
}

TEST_F(ControllerSetupModelTest, TheControllerRateCautionComesOnlyOffThePeriod) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    // Two periods of 0.06 s, so no caution comes, but it differs from the device's 0.30 and counts
    // as a change.
    Text(SetupEdit::ControllerRate) = "0.12";
    m_model.OnControllerRateKillFocus();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(m_model.IsModified());
    Text(SetupEdit::ControllerRate) = "0.10";
    m_model.OnControllerRateKillFocus();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kRateCaution}));
}

TEST_F(ControllerSetupModelTest, AnApplyOnAGoneLineSendsEveryWriteAndKeepsTheChange) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    // The range check runs before the line is used, so without usable alarms no write would be
    // tried at all.
    UsableAlarms();
    Text(SetupEdit::Kd) = "20";
    m_model.UpdateModified();
    LineGone();
    // The result says that the entries were acceptable and the writes were attempted, not that the
    // device took them. It is false only for refused entries in these tests.
    EXPECT_TRUE(m_model.WriteChanges());
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    // A failure does not stop the writes after it.
    EXPECT_EQ(Commands(), (std::vector<int>{183, 181, 185, 187, 189}));
    // Nothing shows the entry as set: the variables keep the device's values, the page the entry
    // and its change for another Apply.
    EXPECT_EQ(kv::pallas::DeviceNumber("Kd"), 10);
    EXPECT_EQ(SimCount("Kd"), 10);
    EXPECT_TRUE(m_model.IsModified());
    EXPECT_TRUE(m_host.controls.applyEnabled);
    EXPECT_EQ(Text(SetupEdit::Kd), "20");
}

// The restore depends on three conditions together: the firmware number, the controller option and
// the controller status. An empty command list means it was skipped.
struct RestoreCase {
    const char* name;
    std::uint16_t firmware;
    std::uint8_t option;
    std::uint8_t controllerStatus;
    std::vector<int> commands;
};

class ControllerRestoreTest : public ControllerSetupModelTest,
                              public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(ControllerRestoreTest, TheRestoreWritesOnlyWithTheControllerOnNewFirmware) {
    const RestoreCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    // Set before the start, because StartController reads the firmware number from the device into
    // the program's state.
    options.firmware = c.firmware;
    ASSERT_NO_FATAL_FAILURE(Open(0, options));
    CKvHartVariable* factory = kv::pallas::DeviceValue("Factory Options");
    ASSERT_NE(factory, nullptr);
    std::uint8_t bytes[16] = {};
    factory->GetValue(bytes, 16);
    // Confirms the starting value, so that a case with 184 leaves the option as the device
    // reported it and a case with 0 really takes it away.
    EXPECT_EQ(bytes[0], 184);
    std::uint8_t option = c.option;
    factory->SetValueAt(option, 0);
    SetLevelByte("controller status", c.controllerStatus);
    m_host.hasWindow = false;
    // The argument is the setpoint's unit code, which the check below finds in the device after
    // the writes.
    m_model.WriteRestoredValues(49);
    EXPECT_EQ(Commands(), c.commands);
    if (!c.commands.empty()) {
        EXPECT_EQ(SimCount("LocalSP Units"), 49);
    }
}

// The firmware bound lies between 10102 and 10103. The last two cases use a newer number, so that
// only the option or the status can be what stops them.
const RestoreCase kRestores[] = {
    {"controller on 10103", 10103, 184, 1, {183, 181, 185, 187, 189}},
    {"firmware 10102", 10102, 184, 1, {}},
    {"without the controller option", 10104, 0, 1, {}},
    {"controller status 0", 10104, 184, 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Restores, ControllerRestoreTest, ::testing::ValuesIn(kRestores),
                         test::CaseTestName<RestoreCase>);

// The counterpart of the failed Apply: a restore reports its failure by exception, and nothing is
// sent after the first write, 183.
TEST_F(ControllerSetupModelTest, ARestoreWriteThatFailsThrowsAndStops) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    LineGone();
    EXPECT_THROW(m_model.WriteRestoredValues(57), CKvHartException);
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    EXPECT_EQ(Commands(), (std::vector<int>{183}));
}

TEST_F(ControllerSetupModelTest, HiddenUnitsLeaveTheListAndTheRatioFollowsTheSetpointValues) {
    ASSERT_NO_FATAL_FAILURE(StartController(0));
    CKvHartVariable* units = kv::pallas::DeviceValue("Eng Units Options");
    ASSERT_NE(units, nullptr);
    // The options hold one bit for each unit code, and a set bit hides the unit. Code 49 is bit 1
    // of byte 6, so the mask is 0x02.
    std::uint8_t hidden = static_cast<std::uint8_t>(1U << (49 % 8));
    units->SetValueAt(hidden, 49 / 8);
    // The unit list is built here, so the bit has to be set beforehand.
    m_model.OnInitDialog();
    const std::vector<std::string>& names = m_host.controls.unitNames;
    EXPECT_EQ(std::find(names.begin(), names.end(), "mm"), names.end());
    EXPECT_EQ(m_host.controls.unitSelected, "%");
    m_model.OnSetActive();
    EXPECT_TRUE(m_host.controls.ratioBoxVisible);
    EXPECT_TRUE(m_host.controls.ratio);
    // The ratio follows from the units and ranges, so the box is shown ticked but cannot be
    // changed.
    EXPECT_FALSE(m_host.controls.ratioBoxEnabled);
    // The gain is the level span over the setpoint span: 14 in / 100 % = 0.14.
    EXPECT_EQ(Text(SetupEdit::RatioGain), "0.14");
    // Giving the setpoint the level's units and both ends of its range removes the ratio, and the
    // next activation hides its controls.
    SetLevelByte("LocalSP Units", kv::pallas::DeviceByte("PV_Units"));
    SetLevelFloat("Lower SP", LevelFloat("PV_LRV"));
    SetLevelFloat("Upper SP", LevelFloat("PV_URV"));
    m_model.OnSetActive();
    EXPECT_FALSE(m_host.controls.ratioBoxVisible);
    EXPECT_FALSE(m_host.controls.ratioControlsVisible);
}

}  // namespace
}  // namespace kv::level38900::controller_setup_model_test
