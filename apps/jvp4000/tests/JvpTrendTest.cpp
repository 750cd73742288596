#include "monitor/JvpTrend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp4000::jvp_trend_test {

void SetTrendVar(const char* name, const char* value) {
    CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
    variable->UpdateAt(0, value);
    variable->SetInitialized(true);
}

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

TEST_F(JvpTrendTest, TheChannelsAndTheRangeAreThePositioners) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    SetTrendVar("Position", "42.5");
    SetTrendVar("Manual Setpoint", "40");
    SetMonitorSignalSetpoint(55.5F);
    const kv::appkit::TrendSetup setup = JvpTrendSetup();

    EXPECT_FLOAT_EQ(setup.channels[0].value(), 42.5F);
    EXPECT_FLOAT_EQ(setup.channels[1].value(), 40.0F);
    EXPECT_FLOAT_EQ(setup.channels[2].value(), 55.5F);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(setup.channels[static_cast<std::size_t>(i)].shown, i < 3) << i;
    }
    EXPECT_FLOAT_EQ(setup.options.rangeMax, 100.0F);
    EXPECT_FLOAT_EQ(setup.options.topLow, 99.99F);
    EXPECT_EQ(setup.options.rightAxis, kv::appkit::RightAxisMode::Off);
    EXPECT_FALSE(setup.options.resetRangesOnCopy) << "detach and re-attach keep the range";
    EXPECT_EQ(setup.options.detachedHelpContext, 35);
    ASSERT_TRUE(setup.setpointChanged);
}

struct ScaleCase {
    const char* name;
    const char* mode;
    int level;
    float value;
    std::vector<int> wire;
};

TEST_F(JvpTrendTest, TheScaleMovesTheSetpointOnlyInManualOrSetup) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    const kv::appkit::TrendSetup setup = JvpTrendSetup();
    const ScaleCase cases[] = {
        {"normal does nothing", "3", 9, 40.0F, {}},
        {"manual writes", "1", 1, 40.0F, {251, 155}},
        {"setup at level 1 writes", "0", 1, 40.0F, {251, 155}},
        {"setup at level 0 does nothing", "0", 0, 40.0F, {}},
        {"manual 160 writes", "1", 9, 160.0F, {251, 155}},
        {"manual 160.5 is refused", "1", 9, 160.5F, {}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetTrendVar("Device Mode", c.mode);
        kv::pallas::Pallas().launch.userLevel = c.level;
        ClearWire();

        setup.setpointChanged(c.value);

        EXPECT_EQ(Commands(), c.wire);
    }
}

}  // namespace kv::jvp4000::jvp_trend_test
