#pragma once
// The pages of Orlent 38900's main sheet in their tab order: the standard set, or, with the
// transmitter's controller function, the controller set led by the Controller Monitor. The trend
// page is left out while it is detached into its own window.

#include <string_view>
#include <vector>

namespace kv::level38900 {

enum class LevelPage {
    Monitor,
    Trend,
    ControllerMonitor,
    ControllerSetup,
    BasicSetup,
    AdvancedSetup,
    Diagnostics,
    Status,
    Check,
};

std::vector<LevelPage> LevelPageSet(int controllerFlag, bool trendDetached);

// The tab caption of a page.
std::string_view LevelPageCaption(LevelPage page);

}  // namespace kv::level38900
