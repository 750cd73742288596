#pragma once
// The items of the Monitor page's Tools menu and context menu (the same list) and which are
// grayed by the displayed mode, the access level and the detached trend window. Pure.

#include <vector>

namespace kv::jvp {

inline constexpr int kIdFullOpen = 32776;
inline constexpr int kIdFullClosed = 32777;
inline constexpr int kIdReset = 32778;
inline constexpr int kIdReport = 32780;
inline constexpr int kIdSaveJvpData = 32781;
inline constexpr int kIdHelp = 32783;
inline constexpr int kIdCancelTransfer = 32822;
inline constexpr int kIdDetachTrend = 32824;
inline constexpr int kIdRestoreJvpData = 32840;
inline constexpr int kIdAbout = 32841;
inline constexpr int kIdReportSetup = 32900;
inline constexpr int kMenuSeparator = 0;

struct Jvp1MenuItem {
    int id = kMenuSeparator;
    const char* symbol = nullptr;  // the item's text in the program's texts
    bool enabled = true;
};

struct Jvp1MenuState {
    int displayedMode = 0;
    int accessLevel = 0;
    bool trendDetached = false;
};

std::vector<Jvp1MenuItem> Jvp1MonitorMenuItems(const Jvp1MenuState& state);

}  // namespace kv::jvp
