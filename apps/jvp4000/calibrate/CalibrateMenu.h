#pragma once
// The Calibrate page's Tools and context menus as data: the positioner commands in their
// groups, Update Configured Data (Tools menu only), Detach Trend and Help, each greyed by the
// page's editing state, the user level, the device mode and the detached trend. Pure.

#include <vector>

#include "maintenance/PageMenu.h"

namespace kv::jvp4000 {

inline constexpr int kCalibrateTimer = 3;

// What the greying depends on.
struct CalibrateMenuState {
    bool editable = false;
    int userLevel = 0;
    int deviceMode = 0;  // first byte of "Device Mode"
    bool trendDetached = false;
};

// The sheet's Tools menu (`tools`) or the page's context menu.
std::vector<kv::pallas::PageMenuItem> CalibrateMenuItems(bool tools,
                                                         const CalibrateMenuState& state);

}  // namespace kv::jvp4000
