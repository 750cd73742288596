#pragma once
// The Check page's device work without widgets: the readings of each timer tick (command 141 on
// the page's own quiet block), Set I/P and UnSet I/P (command 160), Full Open and Full Closed
// (commands 155 then 154) and the page's menus with their greying. The page shows what these
// return. UI thread only: every command runs on the caller's thread, without the HART lock.

#include <chrono>
#include <string>
#include <vector>

#include "kv/hartio/CmdCtrlBlock.h"
#include "maintenance/PageMenu.h"
#include "overview/OverviewModes.h"

namespace kv::pallas {

inline constexpr int kCmdSetIP = 32815;
inline constexpr int kCmdUnSetIP = 32816;
inline constexpr int kCmdCheckFullOpen = 32817;
inline constexpr int kCmdCheckFullClosed = 32818;
inline constexpr int kCmdCheckDetachTrend = 32824;
inline constexpr int kCmdCheckHelp = 32820;
inline constexpr int kCheckTimer = 7;
inline constexpr auto kCheckPeriod = std::chrono::milliseconds{4000};
inline constexpr auto kCheckBusyRetry = std::chrono::milliseconds{1000};
inline constexpr int kIPLowest = 500;
inline constexpr int kIPHighest = 65000;

// The page's fields as texts.
struct CheckReadings {
    std::string position, lowerStop, rawPosition, upperStop, signal, rawSignal;
    std::string boardTemp, minTemp, maxTemp, pwm, pressure;
    std::string timeOpen, timeClosed, timeNear;
    friend bool operator==(const CheckReadings&, const CheckReadings&) = default;
};

struct CheckMenuState {
    bool controlsEnabled = false;
    int userLevel = 0;
    bool trendDetached = false;
};
// The Tools menu and the context menu carry the same items.
std::vector<PageMenuItem> CheckMenuItems(const CheckMenuState& state);

class CheckModel {
public:
    // `device` replaces the program's device object (without the HART lock) for Full Open and
    // Full Closed.
    explicit CheckModel(ModeDevice* device = nullptr);
    CheckModel(const CheckModel&) = delete;
    CheckModel& operator=(const CheckModel&) = delete;

    // The readings from the variables; `resetPressure` zeroes "Pressure" first when the device
    // has no pressure sensors (element 0 of "OptionConfig" without bit 0x01 or 0x02).
    CheckReadings Read(bool resetPressure) const;
    // One timer tick: command 141 and the readings. Returns when the next tick comes: 1000 ms
    // after a busy server (the readings are then left as they were), else 4000 ms.
    std::chrono::milliseconds Tick(CheckReadings& readings);

    // Set I/P from the entry's text: refused with a box when it is no integer or outside
    // 500..65000; asks before the valve moves. True when the device took the value.
    bool SetIP(const std::string& entry);
    void UnSetIP();
    bool IPSet() const { return m_ipSet; }
    void FullOpen();
    void FullClosed();

private:
    DeviceObjectModes m_programDevice{DeviceObjectModes::Locking::None};
    ModeDevice& m_device;
    CmdCtrlBlock m_tickBlock;
    bool m_ipSet = false;
};

}  // namespace kv::pallas
