/*
 * Checks the trend page's setup for the positioner: what its channels plot, how they are labelled,
 * and when its scale may move the manual setpoint. Tests start a device through the line fixture,
 * put values into the device variables, then call the functions held in the setup or the free
 * trend functions. Those functions look up the variables, the user level and the mode when called,
 * so one setup can serve a whole table of cases. Tests of setpoint writes start online and compare
 * the commands on the wire; the others start offline.
 */
#include "monitor/JvpTrend.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp4000::jvp_trend_test {

// Changes the program's own copy of the variable and marks it initialized, since offline no device
// read would do so. Online it can therefore make the page's mode differ from the device's, which
// the busy test needs.
void SetTrendVar(const char* name, const char* value) {
    CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
    variable->UpdateAt(0, value);
    variable->SetInitialized(true);
}

// The unit is the device's unit code as text. The channel numbers count from one, so channel4 is
// compared with channels[3].
struct PressureCase {
    const char* name;
    const char* units;
    const char* pressure;
    const char* pressure2;
    float channel4;
    float channel5;
};

class JvpTrendTest : public test::JvpLineTest {};

TEST_F(JvpTrendTest, ThePressureChannelsAreScaledByTheUnit) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    const kv::appkit::TrendSetup setup = JvpTrendSetup();
    // Each unit has its own scale, with no conversion to a common unit: 3.0 bar, 300 kPa and 30
    // psi must all plot as 40, though 30 psi is only about 2.07 bar. A third of the pressure gives
    // a quarter of the height (10 against 40), so do not assume one plain factor for both
    // channels.
    const PressureCase cases[] = {
        {"bar", "7", "3.0", "1.0", 40.0F, 10.0F},
        {"kPa", "12", "300", "100", 40.0F, 10.0F},
        {"psi", "6", "30", "10", 40.0F, 10.0F},
    };
    for (const PressureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetTrendVar("Pressure Units", c.units);
        SetTrendVar("Pressure", c.pressure);
        SetTrendVar("Actuator Pressure 2", c.pressure2);
        EXPECT_NEAR(setup.channels[3].value(), c.channel4, 1e-4F);
        EXPECT_NEAR(setup.channels[4].value(), c.channel5, 1e-4F);
    }
}

// The three values differ, so two swapped channels would fail here.
TEST_F(JvpTrendTest, TheChannelsAndTheRangeAreThePositioners) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    SetTrendVar("Position", "42.5");
    SetTrendVar("Manual Setpoint", "40");
    SetMonitorSignalSetpoint(55.5F);
    const kv::appkit::TrendSetup setup = JvpTrendSetup();

    EXPECT_FLOAT_EQ(setup.channels[0].value(), 42.5F);
    EXPECT_FLOAT_EQ(setup.channels[1].value(), 40.0F);
    EXPECT_FLOAT_EQ(setup.channels[2].value(), 55.5F);
    // Position and the two setpoints start visible; both pressures start hidden.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(setup.channels[static_cast<std::size_t>(i)].shown, i < 3) << i;
    }
    EXPECT_FLOAT_EQ(setup.options.rangeMax, 100.0F);
    EXPECT_FLOAT_EQ(setup.options.topLow, 99.99F);
    EXPECT_EQ(setup.options.rightAxis, kv::appkit::RightAxisMode::Off);
    EXPECT_FALSE(setup.options.resetRangesOnCopy) << "detach and re-attach keep the range";
    EXPECT_EQ(setup.options.detachedHelpContext, 35);
    // Proves only that a callback is set; the scale tests call it without asking.
    ASSERT_TRUE(setup.setpointChanged);
}

// An empty wire list means that not even the busy query 251 may go out.
struct ScaleCase {
    const char* name;
    const char* mode;
    int level;
    float value;
    std::vector<int> wire;
    bool refused = false;  // the sQ2MON8 box
};

TEST_F(JvpTrendTest, TheScaleMovesTheSetpointOnlyInManualOrSetup) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    const kv::appkit::TrendSetup setup = JvpTrendSetup();
    // The mode and level check comes first, then the range, then the busy query 251, and last the
    // write 155. Hence 160.5 in Normal gives no box, while in Manual it gives the box but no
    // traffic. Both limits are inclusive: 160 and -5 are sent, 160.5 and -5.5 are not.
    const ScaleCase cases[] = {
        {"normal does nothing", "3", 9, 40.0F, {}},
        {"manual writes", "1", 1, 40.0F, {251, 155}},
        {"setup at level 1 writes", "0", 1, 40.0F, {251, 155}},
        {"setup at level 0 does nothing", "0", 0, 40.0F, {}},
        {"manual 160 writes", "1", 9, 160.0F, {251, 155}},
        {"manual 160.5 is refused", "1", 9, 160.5F, {}, true},
        {"manual -5 writes", "1", 9, -5.0F, {251, 155}},
        {"manual -5.5 is refused", "1", 9, -5.5F, {}, true},
        {"normal 160.5 does nothing, not even the box", "3", 9, 160.5F, {}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetTrendVar("Device Mode", c.mode);
        kv::appkit::Shell().launch.userLevel = c.level;
        ClearWire();
        // Boxes pile up over the rows, so only those from this index on belong to the current one.
        const std::size_t boxes = m_notifier.Boxes().size();

        setup.setpointChanged(c.value);

        EXPECT_EQ(Commands(), c.wire);
        // (The simulated device itself refuses a manual setpoint above 110 % with a box.)
        int refusals = 0;
        for (std::size_t i = boxes; i < m_notifier.Boxes().size(); ++i) {
            refusals += m_notifier.Boxes()[i].text == kv::rc::ProgramText("sQ2MON8") ? 1 : 0;
        }
        EXPECT_EQ(refusals, c.refused ? 1 : 0);
        // At 160 the command goes out but the simulated device refuses it, so the stored setpoint
        // is compared only up to 110.
        if (!c.wire.empty() && c.value <= 110.0F) {
            EXPECT_FLOAT_EQ(
                static_cast<float>(*kv::devframework::FindDeviceVariable("Manual Setpoint", false)),
                c.value);
        }
    }
}

TEST_F(JvpTrendTest, WhileTheDeviceIsBusyTheScaleWritesNothing) {
    // The input asks for 100 % while the valve is at 50 %: the transfer to Normal keeps the
    // device busy for seconds.
    kv::hartsim::Jvp4000Options options;
    options.signal = 20.0F;
    m_deviceTime.Hold();  // the transfer runs until the scale has been tried
    ASSERT_NO_FATAL_FAILURE(StartJvp(false, options));
    // The mode must be in the variable before command 135 is sent, as this is what asks the device
    // for Normal.
    SetTrendVar("Device Mode", "3");
    CmdCtrlBlock write(false, 1, 1);
    CHartDevice::GetInstance(true)->SendHartCmd(135, &write, -1);
    // Without a busy device the missing 155 below would prove nothing.
    ASSERT_TRUE(m_jvp->Busy());
    // The page still shows Manual: the scale's own mode check lets the value through.
    SetTrendVar("Device Mode", "1");
    ClearWire();

    JvpTrendSetup().setpointChanged(40.0F);

    EXPECT_EQ(Commands(), std::vector<int>{251}) << "Busy Flag 1: no 155";
    // The reply to 251 has brought the flag into the variable; the argument of Value only selects
    // the type to read.
    EXPECT_EQ(kv::devframework::FindDeviceVariable("Busy Flag", false)->Value(std::uint8_t{}), 1);
}

struct EnabledCase {
    const char* name;
    const char* mode;
    const char* submode;
    int level;
    bool enabled;
};

TEST_F(JvpTrendTest, TheScaleIsMovableInManualOrInSetupWithoutASubmode) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    // Both modes need level 1 or higher. Manual ignores the submode, while Setup needs it to be 0.
    // The refused submodes and other modes run at level 9, so that the level cannot be the cause.
    const EnabledCase cases[] = {
        {"manual, level 1", "1", "0", 1, true},
        {"manual, level 0", "1", "0", 0, false},
        {"manual with a submode", "1", "2", 1, true},
        {"setup, level 1", "0", "0", 1, true},
        {"setup, level 0", "0", "0", 0, false},
        {"setup in fail-safe", "0", "2", 9, false},
        {"setup with marginal power", "0", "128", 9, false},
        {"normal", "3", "0", 9, false},
        {"no communication", "100", "0", 9, false},
    };
    for (const EnabledCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetTrendVar("Device Mode", c.mode);
        SetTrendVar("Device Submode", c.submode);
        kv::appkit::Shell().launch.userLevel = c.level;
        EXPECT_EQ(TrendSetpointEnabled(), c.enabled);
    }
}

// The other 14 elements become 0, and all 16 are written, so nothing is left from the previous
// row.
void SetTrendOptions(std::uint8_t first, std::uint8_t second) {
    std::uint8_t options[16] = {first, second};
    kv::devframework::FindDeviceVariable("OptionConfig", true)->SetValue(options, 16);
}

struct PressureLookCase {
    const char* name;
    std::uint8_t sensors;  // "OptionConfig" element 0
    std::uint8_t single;   // element 1
    std::uint16_t firmware;
    bool available1, available2;
    const char* caption1;
    const char* caption2;
    bool shown2;
    bool drawn2;
};

TEST_F(JvpTrendTest, ThePressureChannelsFollowTheSensorsAndTheUnit) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    // Three rules are kept apart. Availability follows the sensor bits alone: 0x01 for the first,
    // 0x02 for the second. Caption and visibility of the second pressure depend on bit 0x02 of
    // element 1 and on firmware 30105 or later. Drawing depends on that bit alone, so firmware
    // 30104 hides the channel yet still reports it as drawn.
    const PressureLookCase cases[] = {
        {"two sensors", 0x03, 0x00, 30105, true, true, "Pressure 1 (bar)", "Pressure 2 (bar)", true,
         true},
        {"single-pressure device", 0x03, 0x02, 30105, true, true, "Pressure (bar)", "Pressure 2",
         false, false},
        {"firmware before 30105", 0x03, 0x00, 30104, true, true, "Pressure (bar)", "Pressure 2",
         false, true},
        {"no second sensor", 0x01, 0x00, 30105, true, false, "Pressure 1 (bar)", "Pressure 2 (bar)",
         true, true},
        {"no sensor", 0x00, 0x00, 30105, false, false, "Pressure 1 (bar)", "Pressure 2 (bar)", true,
         true},
    };
    for (const PressureLookCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetTrendOptions(c.sensors, c.single);
        kv::appkit::Shell().deviceRevisionCode = c.firmware;
        // Built anew for each row, because relabelling changes captions and shown flags in place.
        kv::appkit::TrendSetup setup = JvpTrendSetup();

        EXPECT_EQ(TrendPressureAvailable(3), c.available1);
        EXPECT_EQ(TrendPressureAvailable(4), c.available2);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_TRUE(TrendPressureAvailable(ch)) << ch;
            EXPECT_TRUE(TrendChannelDrawn(ch)) << ch;
        }
        // Shown here, so that a hidden second pressure is the labels' doing.
        setup.channels[4].shown = true;
        // The unit comes in as an argument, 7 for bar, and not from the "Pressure Units" variable,
        // which this test leaves unset.
        setup.relabelChannels(7, setup.channels);
        EXPECT_EQ(setup.channels[3].caption, c.caption1);
        EXPECT_EQ(setup.channels[4].caption, c.caption2);
        EXPECT_FALSE(setup.channels[3].shown) << "the pressures stay hidden";
        EXPECT_EQ(setup.channels[4].shown, c.shown2);
        EXPECT_EQ(TrendChannelDrawn(4), c.drawn2);
    }
}

TEST_F(JvpTrendTest, TheScaleShowsPositionAndManualSetpointAndThePageStartsWithTheDevicesUnit) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    SetTrendVar("Position", "42.5");
    SetTrendVar("Manual Setpoint", "40");
    SetTrendVar("Pressure Units", "12");
    const kv::appkit::TrendSetup setup = JvpTrendSetup();

    // The order is position, then setpoint. Exact comparison works because both numbers are exact
    // in binary; the outer parentheses keep the macro from splitting at the comma.
    EXPECT_EQ(setup.scaleValues(), (std::array<float, 2>{42.5F, 40.0F}));
    EXPECT_EQ(setup.startPressureUnits(), 12);
    EXPECT_EQ(setup.options.drawnChannels, 5) << "the second pressure by its own rule";
}

}  // namespace kv::jvp4000::jvp_trend_test
