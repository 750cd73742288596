/*
 * Turns a snapshot of the displayed mode, access level and trend window into the complete item
 * list of the Tools and context menus. One table row per mode decides the graying, and a separate
 * rule covers Detach Trend. Nothing is kept between calls, so the list must be built again
 * whenever the state changes.
 */
#include "monitor/Jvp1MonitorMenu.h"

#include "dialogs/Jvp1ModeChoices.h"

namespace kv::jvp {

namespace {

constexpr int kValveAccess = 1;
constexpr int kDataAccess = 9;

struct Enabled {
    bool valve = false;     // Full Open, Full Closed
    bool transfer = false;  // Cancel Transfer
    bool reset = false;
    bool save = false;
    bool restore = false;
};

// Each row follows the field order of Enabled. In Manual mode, level 1 gives Full Open, Full
// Closed and Reset, and level 9 adds save and restore. Cancel Transfer depends on the running
// procedure alone, at whatever access level.
Enabled ByMode(const Jvp1MenuState& s) {
    const bool valve = s.accessLevel >= kValveAccess;
    const bool data = s.accessLevel >= kDataAccess;
    switch (s.displayedMode) {
        case kModeOperating:
            return {false, false, valve, data, false};
        case kModeManual:
            return {valve, false, valve, data, data};
        case kModeConfigure:
        case kModeCalibrate:
            return {valve, false, false, false, false};
        case kModeDiagnostic:
            return {};
        case kDisplayedProcedure:
            return {false, true, false, false, false};
        default:
            return {false, false, valve, false, false};
    }
}

// Detach Trend goes with a detached window in Normal and Manual mode only.
bool DetachEnabled(const Jvp1MenuState& s) {
    const bool runMode = s.displayedMode == kModeOperating || s.displayedMode == kModeManual;
    return runMode ? !s.trendDetached : s.trendDetached;
}

}  // namespace

std::vector<Jvp1MenuItem> Jvp1MonitorMenuItems(const Jvp1MenuState& state) {
    const Enabled e = ByMode(state);
    // An empty element keeps the default id 0 and so stands for a separator.
    return {
        {kIdFullOpen, "sCL5_15", e.valve},
        {kIdFullClosed, "sCL5_16", e.valve},
        {},
        {kIdCancelTransfer, "sCL5_32", e.transfer},
        {kIdReset, "sCL5_33", e.reset},
        {},
        {kIdReportSetup, "sCL5_34", true},
        {kIdReport, "sCL5_35", true},
        {},
        {kIdSaveJvpData, "sCL5_27", e.save},
        {kIdRestoreJvpData, "sCL5_27b", e.restore},
        {},
        {kIdDetachTrend, "sCL5_28", DetachEnabled(state)},
        {kIdHelp, "sCL5_23", true},
    };
}

}  // namespace kv::jvp
