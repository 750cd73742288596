#pragma once
// The items of the Monitor page's Tools menu and context menu (the same list) and which are
// grayed by the displayed mode, the access level and the detached trend window. Pure.

#include <vector>

#include "positioner/PositionerMonitor.h"

namespace kv::jvp {

// The ids every Monitor shares (Full Open, Reset, Report, Help and the others).
using namespace kv::appkit::monitor_ids;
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
