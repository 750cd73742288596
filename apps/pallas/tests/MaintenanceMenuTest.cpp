// The Maintenance page's menus: items in order and their greying over the user level, the
// controls-enabled flag, "wireless_mode" and the detached trend.

#include <gtest/gtest.h>

#include <vector>

#include "maintenance/MaintenanceModel.h"

namespace kv::pallas {
namespace maintenance_menu_test {

struct GreyCase {
    const char* name;
    MaintenanceMenuState state;
    bool resetGreyed;
    bool updateGreyed;
    bool detachGreyed;
};

// The state's fields are the controls-enabled flag, the user level, "wireless_mode" and the
// detached trend, in that order. Reset is greyed when the controls are disabled or the level is
// below 3. Update is greyed only when the controls are disabled and "wireless_mode" is 0: {false,
// 9, 4} leaves it usable, {false, 9, 0} does not. Detach depends on the last field alone.
const GreyCase kGreyCases[] = {
    {"level3Enabled", {true, 3, 0, false}, false, false, false},
    {"level2Enabled", {true, 2, 0, false}, true, false, false},
    {"level9Disabled", {false, 9, 4, false}, true, false, false},
    {"disabledNotOnNetwork", {false, 9, 0, false}, true, true, false},
    {"enabledNotOnNetwork", {true, 9, 0, false}, false, false, false},
    {"trendDetached", {true, 9, 4, true}, false, false, true},
};

class MaintenanceMenuGreyTest : public ::testing::TestWithParam<GreyCase> {};

TEST_P(MaintenanceMenuGreyTest, ToolsMenuGreysByTheRules) {
    const GreyCase& c = GetParam();
    // Whole items are compared, so a changed order, separator or text id fails the test just as a
    // wrong greying does.
    const std::vector<PageMenuItem> want{
        {kCmdResetToFactory, "sCL5_22", c.resetGreyed},
        {kPageMenuSeparator, nullptr},
        {kCmdMaintenanceUpdateConfigured, "sMenu_1", c.updateGreyed},
        {kPageMenuSeparator, nullptr},
        {kCmdMaintenanceDetachTrend, "sCL5_28", c.detachGreyed},
        {kCmdMaintenanceHelp, "sCL5_23", false},
    };
    EXPECT_EQ(MaintenanceMenuItems(true, c.state), want);
}

TEST_P(MaintenanceMenuGreyTest, ContextMenuHasNoUpdateAndTheSameGreying) {
    const GreyCase& c = GetParam();
    const std::vector<PageMenuItem> want{
        {kCmdResetToFactory, "sCL5_22", c.resetGreyed},
        {kPageMenuSeparator, nullptr},
        {kCmdMaintenanceDetachTrend, "sCL5_28", c.detachGreyed},
        {kCmdMaintenanceHelp, "sCL5_23", false},
    };
    EXPECT_EQ(MaintenanceMenuItems(false, c.state), want);
}

INSTANTIATE_TEST_SUITE_P(States, MaintenanceMenuGreyTest, ::testing::ValuesIn(kGreyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaintenanceControlsTest, TheSheetsSwitchCountsFromUserLevel2) {
    struct Case {
        bool on;
        int level;
        bool enabled;
    };
    // Both conditions must hold: level 2 with the switch on is enough, level 1 is too low, and
    // level 9 does not help while the switch is off.
    for (const Case& c : {Case{true, 2, true}, Case{true, 1, false}, Case{false, 9, false},
                          Case{true, 9, true}, Case{true, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.on << "/" << c.level);
        EXPECT_EQ(MaintenanceControlsEnabled(c.on, c.level), c.enabled);
    }
}

}  // namespace maintenance_menu_test
}  // namespace kv::pallas
