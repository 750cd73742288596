/*
 * Decides which pages the sheet shows, in tab order, and what their tabs are called.
 */
#include "sheet/LevelPageSet.h"

namespace kv::level38900 {

// Any nonzero flag selects the controller set. With flag 0 and the trend attached the result has
// seven pages, starting Monitor, Trend, Basic Setup; with flag 1 and the trend detached also
// seven, starting Controller Monitor, Controller Setup, Basic Setup.
std::vector<LevelPage> LevelPageSet(int controllerFlag, bool trendDetached) {
    std::vector<LevelPage> pages;
    pages.push_back(controllerFlag != 0 ? LevelPage::ControllerMonitor : LevelPage::Monitor);
    if (!trendDetached) {
        pages.push_back(LevelPage::Trend);
    }
    if (controllerFlag != 0) {
        pages.push_back(LevelPage::ControllerSetup);
    }
    for (const LevelPage page : {LevelPage::BasicSetup, LevelPage::AdvancedSetup,
                                 LevelPage::Diagnostics, LevelPage::Status, LevelPage::Check}) {
        pages.push_back(page);
    }
    return pages;
}

std::string_view LevelPageCaption(LevelPage page) {
    switch (page) {
        case LevelPage::Monitor:
            return "Monitor";
        case LevelPage::Trend:
            return "Trend";
        case LevelPage::ControllerMonitor:
            return "Controller Monitor";
        case LevelPage::ControllerSetup:
            return "Controller Setup";
        case LevelPage::BasicSetup:
            return "Basic Setup";
        case LevelPage::AdvancedSetup:
            return "Advanced Setup";
        case LevelPage::Diagnostics:
            return "Transmitter Diagnostics";
        case LevelPage::Status:
            return "Status";
        case LevelPage::Check:
            return "Check";
    }
    // Reached only by a value outside the enumeration. With no default label, compilers can warn
    // when a new page lacks a caption.
    return {};
}

}  // namespace kv::level38900
