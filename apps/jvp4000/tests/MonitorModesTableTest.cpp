/*
 * Checks the Monitor's pure mapping functions against tables, with no device or window. Device
 * mode and submode first become a display code, by one function for polling and another for the
 * start, and DescribeMode() then turns such a code into text, colour and control states. The
 * spring range scale is checked separately, by unit code.
 */
#include <gtest/gtest.h>

#include <string>

#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorModel.h"

namespace kv::jvp4000::monitor_modes_table_test {

struct CodeCase {
    int deviceMode;
    int submode;
    int polled;
    int atStart;
};

TEST(MonitorModesTableTest, DerivesTheDisplayedModeFromModeAndSubmode) {
    // For device mode 0 the submode decides. 0x0A (0x08 and 0x02 together) is Failure when polled
    // but FailSafe at the start, while 0x04 alone is Setup when polled but Failure at the start.
    // 0x81 shows that bit 0x01 wins over 0x80. Mode 1 stays Manual even with 0x02.
    const CodeCase cases[] = {
        {0, 0x00, kShowSetup, kShowSetup},       {0, 0x0A, kShowFailure, kShowFailSafe},
        {0, 0x02, kShowFailSafe, kShowFailSafe}, {0, 0x01, kShowLowPower, kShowLowPower},
        {0, 0x81, kShowLowPower, kShowLowPower}, {0, 0x04, kShowSetup, kShowFailure},
        {0, 0x80, kShowSetup, kShowSetup},       {0, 0x08, kShowSetup, kShowSetup},
        {1, 0x02, kShowManual, kShowManual},     {3, 0x00, kShowNormal, kShowNormal},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceMode) + "/" + std::to_string(c.submode));
        EXPECT_EQ(PolledModeCode(c.deviceMode, c.submode), c.polled);
        EXPECT_EQ(StartModeCode(c.deviceMode, c.submode), c.atStart);
    }
}

struct LookCase {
    const char* name;
    int code;
    int submode;
    int level;
    bool marginal;
    ModeLook want;
};

TEST(MonitorModesTableTest, DescribesEachModesTextColourAndControls) {
    // The texts are shared by the whole process, so they are loaded only if no earlier test did;
    // the lookups below need them.
    if (kv::rc::ProgramTexts() == nullptr) {
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvptmr", error)) << error;
    }
    using S = ModeLook::Setpoint;
    const std::string transfer(kv::rc::ProgramText("sQ2MON5"));
    const std::string lost(kv::rc::ProgramText("sQ2MON6"));
    const LookCase cases[] = {
        {"setup", 0, 0, 2, false, {"Setup", kModeYellow, S::Enabled, true, false}},
        {"setup with a submode", 0, 0x80, 2, true,
         {"Setup / Marginal Power", kModeYellow, S::Disabled, true, false}},
        {"setup at level 0", 0, 0, 0, false, {"Setup", kModeYellow, S::Disabled, false, false}},
        {"manual level 1", 1, 0, 1, false, {"Manual", kModeYellow, S::Enabled, false, false}},
        {"normal marginal", 3, 0x80, 9, true,
         {"Normal / Marginal Power", kModeGreen, S::Disabled, true, false}},
        {"failsafe", 8, 0x02, 9, true, {"FailSafe", kModeRed, S::Disabled, false, true}},
        {"low power keeps its text", 9, 0x81, 9, true,
         {"Low Power", kModeRed, S::Disabled, false, true}},
        {"failure", 10, 0x0A, 9, false, {"Failure", kModeRed, S::Disabled, false, true}},
        {"transfer", 56, 0, 9, false, {transfer, kModeRed, S::Disabled, false, false}},
        {"lost", 100, 0, 9, true, {lost, kModeRed, S::Unchanged, false, true}},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribeMode(c.code, c.submode, c.level, c.marginal), c.want);
    }
}

TEST(MonitorModesTableTest, SpringRangeScaleIsFourThousandthsOfAPsi) {
    // 6, 7 and 12 are the HART unit codes for psi, bar and kPa: 0.004 x 0.06895 = 0.0002758 and
    // 0.004 x 6.895 = 0.02758. Code 57 gets the psi value.
    EXPECT_DOUBLE_EQ(SpringRangeScale(6), 0.004);
    EXPECT_DOUBLE_EQ(SpringRangeScale(7), 0.0002758);
    EXPECT_DOUBLE_EQ(SpringRangeScale(12), 0.02758);
    EXPECT_DOUBLE_EQ(SpringRangeScale(57), 0.004);
}

}  // namespace kv::jvp4000::monitor_modes_table_test
