/*
 * Checks the power and time models against a device simulated on a test line. A model's read
 * brings device values into named configure variables, Show turns those variables into entries for
 * the panel, and ValidateEntries stores accepted entries back into them so that WriteToDevice can
 * send them. The tests therefore look at three places: the variables, the commands on the wire and
 * the boxes recorded by the notifier. Faults put on the line drive the failing paths, where a
 * failed write is told to the user and a failed read is not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "configure/ConfigureValues.h"
#include "configure/PowerModel.h"
#include "configure/TimeModel.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::pallas {
namespace power_time_model_test {

using Bytes = std::vector<std::uint8_t>;

// Starts with the variables already read from the device, so Show has real values to work from.
// The wire is cleared last, so that a test's command list holds just what the test itself caused.
class PowerModelTest : public test::ConfigureLineTest {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper returns from that helper alone. The wrapper carries
        // the failure out here, so no test runs without a device.
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        PowerModel::ReadFromDevice();
        ClearWire();
    }
    // Apply as the panel does: the entries checked, then written.
    static bool Apply(const PowerEntries& e) {
        // The order matters: ValidateEntries puts the accepted entries into the variables and
        // WriteToDevice sends what the variables hold. A refused entry stops at the && and nothing
        // is sent.
        return PowerModel::ValidateEntries(e) == PowerCheck::Valid && PowerModel::WriteToDevice();
    }
};

TEST_F(PowerModelTest, ReadsInItsOrderAndShowsTheDeviceValues) {
    PowerModel::ReadFromDevice();
    EXPECT_EQ(Commands(), (std::vector<int>{128, 146, 154}));
    const PowerEntries e = PowerModel::Show();
    EXPECT_EQ(e.adapterPower, 4);
    EXPECT_EQ(e.powerControl, 1);
    EXPECT_EQ(e.turnOnTime, "2");
    EXPECT_EQ(e.idleTime, "10");
    EXPECT_EQ(e.onPercent, "78.4314");  // 200 x 0.39215687
    EXPECT_EQ(e.cutoffEnable, 1);
    EXPECT_EQ(e.cutoffVoltage, "6.5");
    EXPECT_FALSE(PowerModel::IsModified(e));
}

// The variable counts 32000 to the second, so 80000 shows as 2.5 and must come back as 80000, not
// rounded to whole seconds.
TEST_F(PowerModelTest, AnUnchangedTurnOnTimeOfTwoAndAHalfSecondsIsWrittenBackAsItCame) {
    SetConfigNumber("loop_turn_on_time_setting", 80000);
    PowerEntries e = PowerModel::Show();
    EXPECT_EQ(e.turnOnTime, "2.5");
    ASSERT_TRUE(Apply(e));
    EXPECT_EQ(Commands(), (std::vector<int>{129, 147}));
    // 80000 is 0x00013880, stored with the high byte first.
    EXPECT_EQ(Stored("loop_turn_on_time_setting"), (Bytes{0x00, 0x01, 0x38, 0x80}));
    // Zeroing the variable proves that the 80000 seen after the read comes from the device and is
    // not left over from before the write.
    SetConfigNumber("loop_turn_on_time_setting", 0);
    PowerModel::ReadFromDevice();
    EXPECT_EQ(ConfigInteger("loop_turn_on_time_setting"), 80000U);
}

TEST_F(PowerModelTest, TheCutoffVoltageMustLieBetweenFiveAndAHalfAndThirtyTwo) {
    struct Case {
        const char* voltage;
        PowerCheck check;
    };
    // Both limits are themselves accepted. The order of the cases counts: 12 is the last valid
    // one, and the refused cases after it expect to find 12 still stored.
    const Case cases[] = {{"5.5", PowerCheck::Valid},
                          {"32.0", PowerCheck::Valid},
                          {"12", PowerCheck::Valid},
                          {"5.4", PowerCheck::CutoffOutOfRange},
                          {"32.1", PowerCheck::CutoffOutOfRange},
                          {"", PowerCheck::BadNumber},
                          {"v", PowerCheck::BadNumber}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voltage);
        // The notifier keeps its boxes across the cases, so each case compares with the count it
        // started from.
        const std::size_t boxes = m_notifier.Boxes().size();
        ClearWire();
        PowerEntries e = PowerModel::Show();
        e.cutoffVoltage = c.voltage;
        EXPECT_EQ(PowerModel::ValidateEntries(e), c.check);
        EXPECT_TRUE(Wire().empty()) << "checking sends nothing";
        if (c.check == PowerCheck::Valid) {
            EXPECT_EQ(m_notifier.Boxes().size(), boxes);
            // An accepted entry is already in the variable after the check, before any write.
            EXPECT_FLOAT_EQ(static_cast<float>(ConfigNumber("loop_switch_cutoff_voltage")),
                            std::stof(c.voltage));
            continue;
        }
        ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
        if (c.check == PowerCheck::CutoffOutOfRange) {
            EXPECT_EQ(m_notifier.Boxes().back().text, kCutoffRangeMessage);
            EXPECT_EQ(m_notifier.Boxes().back().type, static_cast<unsigned>(MB_OK | MB_ICONWARNING));
        }
        EXPECT_FLOAT_EQ(static_cast<float>(ConfigNumber("loop_switch_cutoff_voltage")), 12.0F)
            << "a refused entry stores nothing (the last good one, 12, stays)";
    }
}

// IsModified compares entries with the current variables and not with a record of edits, so a
// radio button moved and moved back counts as unchanged. The two decimal entries have a tolerance
// of 0.01: against a stored 2, an entry of 2.009 is unchanged and 2.02 is a change. Text that is
// no number counts as a change, without a box.
TEST_F(PowerModelTest, ChangesAreMeasuredAgainstTheVariables) {
    struct Case {
        const char* name;
        void (*edit)(PowerEntries&);
        bool modified;
    };
    const Case cases[] = {
        {"unchanged", [](PowerEntries&) {}, false},
        {"radio changed", [](PowerEntries& e) { e.adapterPower = 0; }, true},
        {"radio changed back", [](PowerEntries& e) { e.adapterPower = 4; }, false},
        {"power control", [](PowerEntries& e) { e.powerControl = 2; }, true},
        {"cutoff enable", [](PowerEntries& e) { e.cutoffEnable = 0; }, true},
        {"turn-on time within 0.01", [](PowerEntries& e) { e.turnOnTime = "2.009"; }, false},
        {"turn-on time beyond 0.01", [](PowerEntries& e) { e.turnOnTime = "2.02"; }, true},
        {"idle time", [](PowerEntries& e) { e.idleTime = "11"; }, true},
        {"voltage within 0.01", [](PowerEntries& e) { e.cutoffVoltage = "6.505"; }, false},
        {"voltage beyond 0.01", [](PowerEntries& e) { e.cutoffVoltage = "6.52"; }, true},
        {"on percent is not compared", [](PowerEntries& e) { e.onPercent = "1"; }, false},
        {"not a number", [](PowerEntries& e) { e.idleTime = ""; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Show gives a fresh copy for each case, so one edit does not carry into the next.
        PowerEntries e = PowerModel::Show();
        c.edit(e);
        EXPECT_EQ(PowerModel::IsModified(e), c.modified);
    }
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "measuring a change tells nothing";
}

// Show reports -1 for a value that has no choice in the list. ValidateEntries takes -1 as "leave
// the variable alone", so the 3 and the 2 survive until the user picks a choice.
TEST_F(PowerModelTest, AValueOutsideAListSelectsNothingAndIsWrittenBackUnchanged) {
    SetConfigNumber("loop_power_mode", 3);
    SetConfigNumber("loop_switch_cutoff_en", 2);
    PowerEntries e = PowerModel::Show();
    EXPECT_EQ(e.powerControl, -1);
    EXPECT_EQ(e.cutoffEnable, -1);
    EXPECT_FALSE(PowerModel::IsModified(e));
    ASSERT_EQ(PowerModel::ValidateEntries(e), PowerCheck::Valid);
    EXPECT_EQ(ConfigInteger("loop_power_mode"), 3U);
    EXPECT_EQ(ConfigInteger("loop_switch_cutoff_en"), 2U);
    e.powerControl = 0;  // the user picks one
    ASSERT_EQ(PowerModel::ValidateEntries(e), PowerCheck::Valid);
    EXPECT_EQ(ConfigInteger("loop_power_mode"), 0U);
}

TEST_F(PowerModelTest, AFailedWriteIsToldAndEndsTheWrite) {
    struct Case {
        const char* name;
        std::vector<kv::hartsim::Fault> script;
        double noReplyRate;
    };
    // The first case loses every reply through the fault rate, with an empty script. The second
    // scripts eight busy answers in a row and leaves the rate at zero.
    const Case cases[] = {
        {"reply lost", {}, 1.0},
        {"busy", std::vector<kv::hartsim::Fault>(8, {kv::hartsim::FaultKind::Busy}), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxes = m_notifier.Boxes().size();
        ClearWire();
        m_line.ScriptFaults(0, c.script);
        m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, c.noReplyRate);
        EXPECT_FALSE(Apply(PowerModel::Show()));
        // Both kinds of fault are taken off again before the next case, which would otherwise fail
        // for the wrong reason.
        m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
        m_line.ScriptFaults(0, {});
        ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
        EXPECT_EQ(m_notifier.Boxes().back().type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
        // The wire was cleared at the start of the case, so a frame counted here would come from
        // this write.
        EXPECT_EQ(FramesOf(147), 0U) << "147 follows only a written 129";
    }
}

// With every reply lost the read changes nothing: the 6.5 shown afterwards is the one SetUp read.
TEST_F(PowerModelTest, AFailedReadIsNotToldAndTheVariablesStay) {
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    PowerModel::ReadFromDevice();
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(PowerModel::Show().cutoffVoltage, "6.5");
}

// Unlike the power fixture this one does no read, because a test here needs the variables
// untouched and the wire still empty.
class TimeModelTest : public test::ConfigureLineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
    }
};

TEST_F(TimeModelTest, ReadsTheClockAndShowsWholeSeconds) {
    TimeModel::ReadFromDevice();
    EXPECT_EQ(Commands(), (std::vector<int>{138, 190}));
    const TimeEntries e = TimeModel::Show();
    EXPECT_FALSE(e.date.empty());
    // Eight characters fit two digits each for hours, minutes and seconds with two separators, and
    // leave no room for a fraction.
    EXPECT_EQ(e.time.size(), 8U) << e.time;
    // The new value shows without another read, since Show takes it from the variable.
    SetVariable("system_uptime", "1234");
    EXPECT_EQ(TimeModel::Show().uptime, "1234");
}

TEST_F(TimeModelTest, WithoutAReadTheVariablesAreShownAsTheyAre) {
    SetVariable("system_uptime", "77");
    EXPECT_EQ(TimeModel::Show().uptime, "77");
    EXPECT_TRUE(Wire().empty());
}

}  // namespace power_time_model_test
}  // namespace kv::pallas
