#pragma once
// The Maintenance page's decisions without widgets: its Tools and context menus with their
// greying, Reset to Factory, the information fields, the signal and pressure-units texts, and
// which procedure buttons may be pressed. The page shows what these return. UI thread only:
// Reset to Factory sends on the caller's thread under the application's HART lock.

#include <string>
#include <vector>

#include "maintenance/PageMenu.h"

namespace kv::pallas {

inline constexpr int kCmdResetToFactory = 32809;
inline constexpr int kCmdMaintenanceDetachTrend = 32824;
inline constexpr int kCmdMaintenanceHelp = 32812;
inline constexpr int kCmdMaintenanceUpdateConfigured = 32839;
inline constexpr int kMaintenanceTimer = 3;
inline constexpr int kMaintenanceTimerMs = 4000;

// What the greying depends on.
struct MaintenanceMenuState {
    bool controlsEnabled = false;
    int userLevel = 0;
    int wirelessMode = 0;  // first byte of "wireless_mode"
    bool trendDetached = false;
};

// The sheet's Tools menu (`tools`) or the page's context menu.
std::vector<PageMenuItem> MaintenanceMenuItems(bool tools, const MaintenanceMenuState& state);
// The state as the program holds it now.
MaintenanceMenuState CurrentMaintenanceMenuState(bool controlsEnabled);

// The controls-enabled flag the sheet's `on` gives at the program's user level.
bool MaintenanceControlsEnabled(bool on, int userLevel);

// Asks first; then command 183 under the lock (failures in the device object's box) and the
// closing notice.
void ResetToFactory();

struct MaintenanceInfo {
    std::string tag, descriptor, message, date, assembly;
    friend bool operator==(const MaintenanceInfo&, const MaintenanceInfo&) = default;
};
MaintenanceInfo ReadMaintenanceInfo();
// "Signal" as "%6.2f".
std::string SignalText();
// The unit name of "Pressure Units".
std::string PressureUnitsText();

}  // namespace kv::pallas
