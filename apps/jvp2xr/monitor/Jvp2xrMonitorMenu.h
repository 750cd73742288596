#pragma once
// The Monitor pop-up of Orlent JVP II XR (right click on the page, and the first pop-up of the
// main sheet's menu bar): its items in order and which are greyed, by the display code, the
// access level, the connection and the device. A pure function; the page builds the QMenu.

#include <string>
#include <vector>

#include "positioner/PositionerMonitor.h"

namespace kv::jvp2xr {

// Command ids of the pop-up; 0 is a separator.
// The ids every Monitor shares (Full Open, Reset, Report, Help and the others).
using namespace kv::appkit::monitor_ids;
inline constexpr int kMenuSeparator = kv::appkit::kMonitorMenuSeparator;
inline constexpr int kIdSetToFailPosition = 32831;
inline constexpr int kIdReportSetup = 65535;
inline constexpr int kIdRestoreJvpData = 32825;
inline constexpr int kIdBackupNvm = 32840;
inline constexpr int kIdChangeHartRev = 32846;
inline constexpr int kIdUpdateConfiguredData = 32839;

struct MonitorMenuState {
    int displayMode = 0;
    int accessLevel = 0;
    bool offline = false;
    bool trendDetached = false;
    bool menuBar = false;  // the main sheet's menu bar, not the page's pop-up
    bool writeProtect = false;
    unsigned firmwareNumber = 0;
    int connectionState = 0;
    int cmdRev = 0;
};

using kv::appkit::MonitorMenuItem;

std::vector<MonitorMenuItem> MonitorMenuItems(const MonitorMenuState& state);

}  // namespace kv::jvp2xr
