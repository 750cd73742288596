/*
 * Checks which items of the monitor menu are greyed for a given state, and which items the menu
 * holds at all. The state combines display mode, user level and a few flags, and the result
 * follows from it alone, so no device or fixture is started. The sheet's menu and the context menu
 * share this logic but differ in a few items.
 */
#include "monitor/MonitorMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "monitor/MonitorModel.h"

namespace kv::jvp4000::monitor_menu_test {

using kv::pallas::kCmdDetachTrend;
using kv::pallas::kCmdReset;
using kv::pallas::kCmdRestoreData;
using kv::pallas::kCmdSaveData;
using kv::pallas::kCmdUpdateConfigured;

// After mode and level the state's flags are, in order, offline, trend detached, sheet menu and
// protected; the sheet menu is the default. The wanted set is complete, so an item greyed in
// excess fails just as a missing one does.
struct GreyCase {
    const char* name;
    MonitorMenuState state;
    std::set<int> want;
};

TEST(MonitorMenuTest, GreysTheItemsByModeAndLevel) {
    const int open = kCmdFullOpen;
    const int closed = kCmdFullClosed;
    const int fail = kCmdSetToFailPosition;
    const int cancel = kCmdCancelTransfer;
    // Cancel is live only during a transfer. In Setup, level 0 greys everything listed, level 1
    // frees open and closed, and level 9 also frees save and restore. Protection greys restore in
    // the context menu but not in the sheet's. Offline keeps save live even at level 0 without
    // communication.
    const GreyCase cases[] = {
        {"normal level 9", {kShowNormal, 9}, {open, closed, fail, cancel, kCmdRestoreData}},
        {"normal level 0",
         {kShowNormal, 0},
         {open, closed, fail, cancel, kCmdRestoreData, kCmdReset, kCmdSaveData}},
        {"manual level 9", {kShowManual, 9}, {cancel, kCmdRestoreData}},
        {"manual level 0",
         {kShowManual, 0},
         {open, closed, fail, cancel, kCmdReset, kCmdSaveData, kCmdRestoreData}},
        {"setup level 9", {kShowSetup, 9}, {fail, cancel, kCmdReset}},
        {"setup level 1",
         {kShowSetup, 1},
         {fail, cancel, kCmdReset, kCmdSaveData, kCmdRestoreData}},
        {"setup level 0",
         {kShowSetup, 0},
         {open, closed, fail, cancel, kCmdReset, kCmdSaveData, kCmdRestoreData}},
        {"setup protected, sheet menu", {kShowSetup, 9, false, false, true, true},
         {fail, cancel, kCmdReset}},
        {"setup protected, context menu", {kShowSetup, 9, false, false, false, true},
         {fail, cancel, kCmdReset, kCmdRestoreData}},
        {"transfer, sheet menu",
         {kShowTransfer, 9},
         {open, closed, fail, kCmdReset, kCmdSaveData, kCmdRestoreData, kCmdUpdateConfigured}},
        {"transfer, context menu",
         {kShowTransfer, 9, false, false, false},
         {open, closed, fail, kCmdReset, kCmdSaveData, kCmdRestoreData}},
        {"lost level 9",
         {kShowNoComm, 9},
         {open, closed, fail, cancel, kCmdSaveData, kCmdRestoreData, kCmdUpdateConfigured}},
        {"failsafe level 0",
         {kShowFailSafe, 0},
         {open, closed, fail, cancel, kCmdReset, kCmdSaveData, kCmdRestoreData,
          kCmdUpdateConfigured}},
        {"offline saves in any mode",
         {kShowNoComm, 0, true},
         {open, closed, fail, cancel, kCmdReset, kCmdRestoreData, kCmdUpdateConfigured}},
        {"detached trend", {kShowManual, 9, false, true}, {cancel, kCmdRestoreData,
                                                            kCmdDetachTrend}},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GreyedMonitorItems(c.state), c.want);
    }
}

TEST(MonitorMenuTest, TheContextMenuLacksUpdateConfiguredData) {
    // Searches the whole list, so the answer does not depend on an item's place.
    const auto has = [](bool tools, int id) {
        for (const auto& item : MonitorMenuItems(tools)) {
            if (item.id == id) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(true, kCmdUpdateConfigured));
    EXPECT_FALSE(has(false, kCmdUpdateConfigured));
    // Must stop the test on an empty list, since front and back below are undefined for one.
    ASSERT_FALSE(MonitorMenuItems(false).empty());
    EXPECT_EQ(MonitorMenuItems(false).front().id, kCmdFullOpen);
    EXPECT_EQ(MonitorMenuItems(false).back().id, kv::pallas::kCmdHelp);
}

}  // namespace kv::jvp4000::monitor_menu_test
