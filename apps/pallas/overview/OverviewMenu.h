#pragma once
// The Overview page's commands as menu items: its context menu and the main sheet's Tools menu
// while the Overview is shown (the Tools menu adds Update Configured Data). UI thread only.

#include <functional>
#include <vector>

class QMenu;

namespace kv::pallas {

inline constexpr int kCmdReset = 32778;
inline constexpr int kCmdReportSetup = 65535;
inline constexpr int kCmdReport = 32780;
inline constexpr int kCmdSaveData = 32781;
inline constexpr int kCmdRestoreData = 32825;
inline constexpr int kCmdDetachTrend = 32824;
inline constexpr int kCmdHelp = 32783;
inline constexpr int kCmdUpdateConfigured = 32839;
inline constexpr int kMenuSeparator = 0;

struct OverviewMenuItem {
    int id;                  // kMenuSeparator for a separator
    const char* textSymbol;  // the item's text in the program's text library
    friend bool operator==(const OverviewMenuItem&, const OverviewMenuItem&) = default;
};

// The items in order; `tools` for the sheet's Tools menu.
std::vector<OverviewMenuItem> OverviewMenuItems(bool tools);

// Empties `menu` and fills it with the items; Detach Trend is greyed while the detached trend
// window exists. A chosen item calls `run` with its id.
void BuildOverviewToolsMenu(QMenu& menu, bool tools, const std::function<void(int)>& run);

}  // namespace kv::pallas
