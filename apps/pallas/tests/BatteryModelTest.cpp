/*
 * Checks BatteryModel against a simulated device line: entries go into Apply, and the tests
 * compare the commands sent, the boxes shown and the values left behind. The shared fixture reads
 * the battery with command 165, keeps the refreshed fields as a starting point and clears the wire
 * log, so a test sees just its own traffic. Two tables drive the date and range checks through
 * Apply. The last test calls the text functions directly and needs no device.
 */
#include "status/BatteryModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::pallas {
namespace battery_model_test {

class BatteryModelTest : public test::PallasLineTest {
protected:
    // The read has to come before Refresh, so that m_fields starts from the device's answer, and
    // ClearWire has to come last, or the 165 sent here would show up in the command lists the
    // tests compare.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
        ReadBattery();
        m_fields = m_battery.Refresh();
        ClearWire();
    }
    void ReadBattery() {
        CmdCtrlBlock block(false, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(165, &block, -1);
        ASSERT_EQ(block.m_Status, 1);
    }
    // Starts from the fields read in SetUp and replaces the four that Apply takes as entries, so
    // lastChanged keeps the device's date. The numbers lie inside the accepted ranges, which
    // leaves the date as the one possible reason for a refusal.
    BatteryFields Entries(const std::string& date) const {
        BatteryFields entries = m_fields;
        entries.capacity = "2500";
        entries.lowVoltage = "7.20";
        entries.criticalVoltage = "6.00";
        entries.changedDate = date;
        return entries;
    }

    BatteryModel m_battery;
    BatteryFields m_fields;
};

struct DateCase {
    const char* name;
    const char* text;
    bool accepted;
    // Left empty for refused dates, because the test returns before it compares the bytes. For
    // 2010 the year byte is 2010 - 1900 = 110.
    std::vector<std::uint8_t> stored;  // day, month, year - 1900
};

class BatteryDateTest : public BatteryModelTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(BatteryDateTest, ApplyTakesOnlyTheTwoDateForms) {
    const DateCase& c = GetParam();
    EXPECT_TRUE(m_battery.Apply(Entries(c.text)) == c.accepted);
    // A refused date must stop Apply before its first command, so the capacity and voltages
    // entered with it are not written either.
    if (!c.accepted) {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kBatteryDateMessage});
        EXPECT_TRUE(Wire().empty()) << "nothing is sent";
        return;
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
    // The order matters: 166 and 167 write, then 165 reads the battery back, so the values checked
    // below are those after the read.
    EXPECT_EQ(SentCommands(), (std::vector<int>{166, 167, 165}));
    EXPECT_EQ(m_model->Value("battery_last_changed_date"), c.stored);
    EXPECT_EQ(m_model->Value("battery_capacity").size(), 4U);
}

// Both accepted forms give the same three bytes. 31/02/2010 has a day and a month that are each in
// range, but February has no 31st, so the calendar has to be checked as well as the form.
const DateCase kDateCases[] = {
    {"NamedMonth", "05 MAR 2010", true, {5, 3, 110}},
    {"Numeric", "05/03/2010", true, {5, 3, 110}},
    {"NumericTwoDigitYear", "28/02/24", false, {}},  // 8 characters
    {"NoLeadingZeros", "5/3/2010", false, {}},
    {"MixedCaseMonth", "05 Mar 2010", false, {}},
    {"NoSuchDay", "31/02/2010", false, {}},
    {"DotsPassTheFormOnly", "05.03.2010", false, {}},
    {"Empty", "", false, {}},
    {"TrailingText", "05/03/2010x", false, {}},
};

INSTANTIATE_TEST_SUITE_P(Dates, BatteryDateTest, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An entry equal to lastChanged counts as no change of date: 167 is left out, while 166 and the
// closing 165 still go out.
TEST_F(BatteryModelTest, AnUnchangedDateSendsNo167) {
    ASSERT_TRUE(m_battery.Apply(Entries(m_fields.lastChanged)));
    EXPECT_EQ(SentCommands(), (std::vector<int>{166, 165}));
    EXPECT_TRUE(m_notifier.Boxes().empty());
    // Apply has already read the battery back, so Refresh alone shows the new values; no further
    // command is sent for them here.
    const BatteryFields shown = m_battery.Refresh();
    EXPECT_EQ(shown.capacity, "2500");
    EXPECT_EQ(shown.lowVoltage, "7.20");
    EXPECT_EQ(shown.criticalVoltage, "6.00");
}

struct RangeCase {
    const char* name;
    const char* capacity;
    const char* low;
    const char* critical;
    const char* message;
};

class BatteryRangeTest : public BatteryModelTest,
                         public ::testing::WithParamInterface<RangeCase> {};

TEST_P(BatteryRangeTest, AnEntryOutOfRangeStopsApply) {
    const RangeCase& c = GetParam();
    // A valid date keeps the date check from being the cause, so the single box must come from the
    // number under test.
    BatteryFields entries = Entries("05/03/2010");
    entries.capacity = c.capacity;
    entries.lowVoltage = c.low;
    entries.criticalVoltage = c.critical;
    EXPECT_FALSE(m_battery.Apply(entries));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(Wire().empty());
}

// An entry that is no number gets a different message from one out of range: 12a asks for an
// integer, while 4294968, one above the limit, names the limits.
const RangeCase kRangeCases[] = {
    {"CapacityTooHigh", "4294968", "7", "6", "Please enter an integer between 0 and 4294967."},
    {"CapacityNegative", "-1", "7", "6", "Please enter an integer between 0 and 4294967."},
    {"CapacityNotANumber", "12a", "7", "6", "Please enter an integer."},
    {"LowVoltageTooLow", "100", "5.4", "6", "Please enter a number between 5.5 and 32."},
    {"CriticalVoltageTooHigh", "100", "7", "32.5", "Please enter a number between 5.5 and 32."},
    {"VoltageNotANumber", "100", "seven", "6", "Please enter a number."},
};

INSTANTIATE_TEST_SUITE_P(Ranges, BatteryRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatteryModelTest, AShortDateVariableShowsAnErrorAndSendsNothing) {
    // The date needs three bytes, day, month and year. With a count of two Apply has to give up
    // before it sends 166, although the entries themselves are valid.
    kv::devframework::FindDeviceVariable("battery_last_changed_date", true)->SetActualCount(2);
    EXPECT_FALSE(m_battery.Apply(Entries("05/03/2010")));
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_NE(m_notifier.Boxes()[0].text.find("incomplete"), std::string::npos);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(BatteryModelTest, AFailedWriteEndsTheSequenceWithOneBox) {
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    // Apply returns true although the write fails: the result tells that the entries were
    // accepted, not that the device took them. The failure shows in the box alone.
    EXPECT_TRUE(m_battery.Apply(Entries("05/03/2010")));
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    EXPECT_EQ(SentCommands(), std::vector<int>{166}) << "the commands after it are not sent";
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Timeout");
}

TEST_F(BatteryModelTest, ReadBatteryInfoShowsTheDevicesBatteryStatus) {
    m_battery.ReadBatteryInfo();
    EXPECT_EQ(SentCommands(), std::vector<int>{165});
    const BatteryFields fields = m_battery.Refresh();
    EXPECT_EQ(fields.powerStatus, "Nominal");
    EXPECT_EQ(fields.consumptionRate, "0.96");
    // After a read the editable date equals the last changed one, so applying the fields untouched
    // sends no 167. Its 11 characters are the length of the named month form, as in 05 MAR 2010.
    EXPECT_EQ(fields.changedDate, fields.lastChanged);
    EXPECT_EQ(fields.changedDate.size(), 11U) << fields.changedDate;
}

TEST(BatteryTextsTest, PowerStatusAndConversions) {
    // Codes 0 to 4 have a text; the cases 5 and 255 show that a code beyond them appears as its
    // plain number.
    const std::pair<int, const char*> statuses[] = {
        {0, "Nominal"},           {1, "Low"}, {2, "Critically Low"}, {3, "Recharging - Low"},
        {4, "Recharging - High"}, {5, "5"},   {255, "255"},
    };
    for (const auto& [status, text] : statuses) {
        EXPECT_EQ(PowerStatusText(status), text) << status;
    }
    // One blank or tab may separate the parts of a named month date, but two blanks fail. In the
    // numeric form a slash or a dash passes and a colon does not.
    const std::pair<const char*, bool> forms[] = {
        {"05 MAR 2010", true}, {"05\tDEC 2010", true}, {"05 MAR  2010", false},
        {"5 MAR 2010", false}, {"05/03/2010", true},   {"31-12-1999", true},
        {"1.1.2010", false},   {"01.1.2010", false},   {"1/10/10", false},
        {"01/10/10", false},   {"001/10/2010", false}, {"32/12/1999", false},
        {"30/13/1999", false}, {"|5/03/2010", true},   {"3|/03/2010", true},
        {"00/03/2010", false}, {"05/00/2010", false},  {"05/03/201", false},
        {"05:03:2010", false}, {"05/03/20100", false},
    };
    for (const auto& [text, matches] : forms) {
        EXPECT_EQ(BatteryDateFormatMatches(text), matches) << text;
    }
}

}  // namespace battery_model_test
}  // namespace kv::pallas
