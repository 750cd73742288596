#pragma once
// The Monitor page's commands as menu items: the main sheet's Tools menu while the Monitor is
// shown, and the page's context menu (the same items without Update Configured Data), greyed by
// the displayed mode and the user level. UI thread only.

#include <functional>
#include <set>
#include <vector>

#include "overview/OverviewMenu.h"
#include "overview/OverviewModes.h"

class QMenu;

namespace kv::jvp4000 {

// The mode commands run the mode routines (OverviewModes::RunCommand).
inline constexpr int kCmdGoNormal = kv::pallas::kModeCmdGoNormal;
inline constexpr int kCmdFullOpen = kv::pallas::kModeCmdFullOpen;
inline constexpr int kCmdFullClosed = kv::pallas::kModeCmdFullClosed;
inline constexpr int kCmdSetupMode = kv::pallas::kModeCmdGoSetup;
inline constexpr int kCmdCancelTransfer = kv::pallas::kModeCmdCancelTransfer;
inline constexpr int kCmdSetToFailPosition = kv::pallas::kModeCmdSetToFailPosition;
inline constexpr int kCmdSetupWizard = 1163;

// The items in order; `tools` for the sheet's Tools menu.
std::vector<kv::pallas::OverviewMenuItem> MonitorMenuItems(bool tools);

// What greys the items.
struct MonitorMenuState {
    int displayMode = 0;
    int userLevel = 0;
    bool offline = false;
    bool trendDetached = false;
    bool tools = true;         // the sheet's Tools menu; false: the context menu
    bool writeProtect = false; // the bound "WriteProtect"
};

// The greyed command ids.
std::set<int> GreyedMonitorItems(const MonitorMenuState& state);

// Empties `menu` and fills it with the items, greyed as the state says. A chosen item calls
// `run` with its id.
void BuildMonitorMenu(QMenu& menu, const MonitorMenuState& state,
                      const std::function<void(int)>& run);

}  // namespace kv::jvp4000
