#pragma once
// What the older controller pages hand to the program's sheet: the menu commands the sheet
// handles (Report Setup, Report, Detach Trend), its help, whether the trend window is detached,
// and for the controller page the sheet's change to mode 3 (true when the device reached it) and
// the Monitor page's change to manual (its command 32772). A missing hook does nothing. UI thread
// only.

#include <functional>

namespace kv::appkit {

struct ControllerPageHooks {
    std::function<void(int command)> sheetCommand;
    std::function<void(int topic)> help;
    std::function<bool()> trendDetached;
    std::function<bool()> setOperatingMode;
    std::function<void()> postMonitorManual;
};

}  // namespace kv::appkit
