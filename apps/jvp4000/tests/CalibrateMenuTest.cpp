// The Calibrate page's menus: the items in their groups, Update Configured Data only in the
// sheet's Tools menu, and the greying by editing state, user level, device mode and detached
// trend.

#include "calibrate/CalibrateMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kv::jvp4000::calibrate_menu_test {
namespace {

using kv::pallas::PageMenuItem;

// Keeps the menu's order, so the comparisons also check the sequence; the breaks between groups
// appear as id 0.
std::vector<int> CalMenuIds(const std::vector<PageMenuItem>& items) {
    std::vector<int> ids;
    for (const PageMenuItem& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

// A set ignores order, so the cases can list their ids freely; a greyed group break would add a 0
// and fail the comparison.
std::set<int> CalMenuGreyed(const std::vector<PageMenuItem>& items) {
    std::set<int> greyed;
    for (const PageMenuItem& item : items) {
        if (item.greyed) {
            greyed.insert(item.id);
        }
    }
    return greyed;
}

TEST(CalibrateMenuTest, ItemsInTheirGroupsAndUpdateOnlyInTheToolsMenu) {
    // Editing on, level 9, mode 0 and the trend attached: the state in which nothing is greyed,
    // used here for the item lists alone.
    const CalibrateMenuState state{true, 9, 0, false};
    // The two lists differ only in 32839 and one group break beside it.
    EXPECT_EQ(CalMenuIds(CalibrateMenuItems(true, state)),
              (std::vector<int>{32801, 32833, 32823, 0, 32802, 0, 32803, 32804, 32821, 0, 32809, 0,
                                32839, 0, 32824, 32812}));
    EXPECT_EQ(CalMenuIds(CalibrateMenuItems(false, state)),
              (std::vector<int>{32801, 32833, 32823, 0, 32802, 0, 32803, 32804, 32821, 0, 32809, 0,
                                32824, 32812}));
    // The indexes count the group breaks too: index 3 is a 0, so 32802 stands at 4 and 32809 at
    // 10.
    const std::vector<PageMenuItem> items = CalibrateMenuItems(true, state);
    EXPECT_TRUE(items[1].literal) << "Manual Find Stops is a fixed text";
    EXPECT_STREQ(items[1].textSymbol, "Manual Find Stops");
    EXPECT_STREQ(items[0].textSymbol, "sCL5_12");
    EXPECT_STREQ(items[4].textSymbol, "sCL5_14");
    EXPECT_STREQ(items[10].textSymbol, "sCL5_22");
}

TEST(CalibrateMenuTest, GreyingFollowsEditingLevelModeAndTrend) {
    struct GreyCase {
        const char* name;
        CalibrateMenuState state;
        std::set<int> greyed;  // in the Tools menu
    };
    // Lower levels only add greyed ids: level 3 loses three items, level 2 also 32833 and 32809,
    // and level 0 also 32803, 32804 and 32821. With editing off, level 9 does not help, and 32839
    // is greyed in mode 0 but stays available in mode 3.
    const GreyCase cases[] = {
        {"editableLevel9", {true, 9, 0, false}, {}},
        {"editableLevel4", {true, 4, 0, false}, {}},
        {"editableLevel3", {true, 3, 0, false}, {32801, 32823, 32802}},
        {"editableLevel2", {true, 2, 0, false}, {32801, 32823, 32802, 32833, 32809}},
        {"editableLevel0",
         {true, 0, 0, false},
         {32801, 32823, 32802, 32833, 32809, 32803, 32804, 32821}},
        {"notEditableInSetup",
         {false, 9, 0, false},
         {32801, 32833, 32823, 32802, 32803, 32804, 32821, 32809, 32839}},
        {"notEditableInNormal",
         {false, 9, 3, false},
         {32801, 32833, 32823, 32802, 32803, 32804, 32821, 32809}},
        {"trendDetached", {true, 9, 0, true}, {32824}},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalMenuGreyed(CalibrateMenuItems(true, c.state)), c.greyed);
    }
}

}  // namespace
}  // namespace kv::jvp4000::calibrate_menu_test
