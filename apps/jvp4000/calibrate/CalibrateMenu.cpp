/*
 * Builds the page's menus as a plain list of items, without touching widgets or the device. A
 * table of constants gives each positioner command its text and the level it needs, CommandItem
 * turns an entry into a menu item for the given state, and CalibrateMenuItems puts the items in
 * order with separators between the groups.
 */
#include "calibrate/CalibrateMenu.h"

#include "maintenance/MaintenanceModel.h"
#include "maintenance/MaintenancePage.h"

namespace kv::jvp4000 {

namespace {

using kv::pallas::MaintenancePage;
using kv::pallas::PageMenuItem;

// A positioner command with the user level it needs while the page is editable; without
// editing every one of them is greyed.
struct CalibrateCommand {
    int id;
    const char* text;
    // True when `text` is the caption itself, false when it is the symbol of a program text.
    bool literal;
    int level;
};

constexpr CalibrateCommand kFindStops{MaintenancePage::kCmdFindStops, "sCL5_12", false, 4};
constexpr CalibrateCommand kManualFindStops{MaintenancePage::kCmdManualFindStops,
                                            "Manual Find Stops", true, 3};
constexpr CalibrateCommand kOpenStop{MaintenancePage::kCmdOpenStopAdjustment, "sCL5_13", false,
                                     4};
constexpr CalibrateCommand kAutoTune{MaintenancePage::kCmdAutoTune, "sCL5_14", false, 4};
constexpr CalibrateCommand kFullOpen{MaintenancePage::kCmdFullOpen, "sCL5_15", false, 1};
constexpr CalibrateCommand kFullClosed{MaintenancePage::kCmdFullClosed, "sCL5_16", false, 1};
constexpr CalibrateCommand kMidScale{MaintenancePage::kCmdSetMidScale, "sCL5_17", false, 1};
constexpr CalibrateCommand kReset{kv::pallas::kCmdResetToFactory, "sCL5_22", false, 3};
constexpr int kSetupDeviceMode = 0;

// At level 3 on an editable page, Manual Find Stops (3) is available and Find Stops (4) is greyed.
// The item takes greyed before literal; both are bool, so a swap would compile unnoticed.
PageMenuItem CommandItem(const CalibrateCommand& command, const CalibrateMenuState& state) {
    const bool greyed = !state.editable || state.userLevel < command.level;
    return {command.id, command.text, greyed, command.literal};
}

}  // namespace

// The context menu has 14 entries, separators included, and the Tools menu 16.
std::vector<PageMenuItem> CalibrateMenuItems(bool tools, const CalibrateMenuState& state) {
    const PageMenuItem separator{kv::pallas::kPageMenuSeparator, nullptr};
    std::vector<PageMenuItem> items{
        CommandItem(kFindStops, state),  CommandItem(kManualFindStops, state),
        CommandItem(kOpenStop, state),   separator,
        CommandItem(kAutoTune, state),   separator,
        CommandItem(kFullOpen, state),   CommandItem(kFullClosed, state),
        CommandItem(kMidScale, state),   separator,
        CommandItem(kReset, state),      separator,
    };
    if (tools) {
        // Greyed only when both conditions hold: a page that is not editable still offers it in a
        // device mode other than 0.
        items.push_back({kv::pallas::kCmdMaintenanceUpdateConfigured, "sMenu_1",
                         !state.editable && state.deviceMode == kSetupDeviceMode});
        items.push_back(separator);
    }
    items.push_back({kv::pallas::kCmdMaintenanceDetachTrend, "sCL5_28", state.trendDetached});
    items.push_back({kv::pallas::kCmdMaintenanceHelp, "sCL5_23"});
    return items;
}

}  // namespace kv::jvp4000
