#pragma once
// What the Monitor pages of the table-driven positioners show alike, as pure functions: the
// clamps of a poll reply's values, the pressure's text and the unit's nominal pressure slope,
// the sheet's caption by the tag and the offline state, and the scale's three limit markers by
// "ConfigFlags2", and the entries of a Monitor's menu.

#include <array>
#include <cstdint>
#include <string>

namespace kv::appkit {

// `value` within lo..hi; below lo, or not a number, gives lo.
float LimitReading(float value, float lo, float hi);

// A poll reply's position (%), signal (mA) and pressure within what the page shows: -100..200,
// 2..40 and -100..1000 (not a number gives the low end).
struct PositionerReading {
    float pos = 0.0F;
    float sig = 0.0F;
    float pres = 0.0F;
};
PositionerReading LimitPositionerReading(PositionerReading reading);

// "%.3f" for bar (7), "%.1f" for every other pressure unit.
std::string PressureReadout(float value, int unitCode);
// The device's nominal pressure slope of a unit before its own calibration: 0.0002758 for bar
// (7), 0.02758 for kPa (12), 0.004 (psi) for any other code.
float NominalPressureSlope(int unitCode);

// The main sheet's caption: online the program's title followed by the tag; offline the same
// when the title already says " - Offline ", else "<title> <tag> (Offline)".
std::string MonitorCaption(const std::string& title, const std::string& tag, bool offline);

// The texts of a Monitor's identity box.
struct MonitorIdentityTexts {
    std::string tag;
    std::string descriptor;
    std::string message;
    std::string date;
    std::string assembly;
};

struct MonitorMarker {
    bool enabled = false;
    float value = 0.0F;
    std::uint32_t colour = 0;  // 0xRRGGBB
    friend bool operator==(const MonitorMarker&, const MonitorMarker&) = default;
};
// The scale's markers: tight shutoff in blue ("ConfigFlags2" bit 7), the high and the low
// position limit in red (bits 3 and 2).
std::array<MonitorMarker, 3> PositionLimitMarkers(std::uint8_t configFlags2, float tightShutoff,
                                                  float highLimit, float lowLimit);

// The command ids that mean the same in every positioner's Monitor menu (the programs bring them
// into their own namespace with their other ids).
namespace monitor_ids {
inline constexpr int kIdFullOpen = 32776;
inline constexpr int kIdFullClosed = 32777;
inline constexpr int kIdReset = 32778;
inline constexpr int kIdReport = 32780;
inline constexpr int kIdSaveJvpData = 32781;
inline constexpr int kIdHelp = 32783;
inline constexpr int kIdCancelTransfer = 32822;
inline constexpr int kIdDetachTrend = 32824;
}  // namespace monitor_ids

// The valve and data-file commands of a Monitor's menu, by the program's command handlers.
class MonitorMenuCommands {
public:
    virtual ~MonitorMenuCommands() = default;
    virtual void OnFullOpen() = 0;
    virtual void OnFullClosed() = 0;
    virtual void OnCancelTransfer() = 0;
    virtual void OnReset() = 0;
    virtual void OnSaveJVPData() = 0;
    virtual void OnRestoreJVPData() = 0;
};
// Runs `id` on `commands` when it is one of theirs (Restore JVP Data under the program's own
// `restoreId`); false for any other id.
bool RunMonitorMenuCommand(MonitorMenuCommands& commands, int id, int restoreId);

// One entry of a Monitor's menu; id 0 is a separator.
inline constexpr int kMonitorMenuSeparator = 0;
struct MonitorMenuItem {
    int id = kMonitorMenuSeparator;
    std::string text;
    bool enabled = true;
    friend bool operator==(const MonitorMenuItem&, const MonitorMenuItem&) = default;
};

}  // namespace kv::appkit
