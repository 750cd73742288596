/*
 * Turns a snapshot of the Monitor's state into a filled menu. MonitorMenuItems gives the ordered
 * commands, GreyedMonitorItems works out from the same state which ids are unavailable, and
 * BuildMonitorMenu joins the two into Qt actions that hand the chosen id to the caller's function.
 * Nothing is kept between calls, so a menu shows the state it was built with and has to be built
 * again when the mode or user level changes.
 */
#include "monitor/MonitorMenu.h"

#include <QAction>
#include <QMenu>
#include <initializer_list>

#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorModel.h"

namespace kv::jvp4000 {

namespace {

using kv::pallas::kCmdDetachTrend;
using kv::pallas::kCmdHelp;
using kv::pallas::kCmdReport;
using kv::pallas::kCmdReportSetup;
using kv::pallas::kCmdReset;
using kv::pallas::kCmdRestoreData;
using kv::pallas::kCmdSaveData;
using kv::pallas::kCmdUpdateConfigured;
using kv::pallas::kMenuSeparator;

// Saving and restoring data need at least this user level; lower levels find them greyed.
constexpr int kFullLevel = 9;

}  // namespace

std::vector<kv::pallas::OverviewMenuItem> MonitorMenuItems(bool tools) {
    std::vector<kv::pallas::OverviewMenuItem> items = {
        {kCmdFullOpen, "sCL5_15"},
        {kCmdFullClosed, "sCL5_16"},
        {kCmdSetToFailPosition, "sCL5_16a"},
        {kMenuSeparator, nullptr},
        {kCmdCancelTransfer, "sCL5_32"},
    };
    // From Reset on the items are the Overview's.
    for (const kv::pallas::OverviewMenuItem& item : kv::pallas::OverviewMenuItems(tools)) {
        items.push_back(item);
    }
    return items;
}

// The rules only add ids, so a command is enabled when no rule names it. In Normal at user level
// 5, for example, Reset stays enabled while Save Data is greyed, because 5 is below 9.
std::set<int> GreyedMonitorItems(const MonitorMenuState& s) {
    const bool noLevel = s.userLevel <= 0;
    const bool belowFull = s.userLevel < kFullLevel;
    std::set<int> greyed;
    const auto greyIf = [&greyed](bool condition, std::initializer_list<int> ids) {
        if (condition) {
            greyed.insert(ids);
        }
    };
    switch (s.displayMode) {
        case kShowNormal:
            greyIf(true, {kCmdFullOpen, kCmdFullClosed, kCmdSetToFailPosition, kCmdCancelTransfer,
                          kCmdRestoreData});
            greyIf(noLevel, {kCmdReset});
            greyIf(belowFull, {kCmdSaveData});
            break;
        case kShowManual:
            greyIf(noLevel, {kCmdFullOpen, kCmdFullClosed, kCmdSetToFailPosition, kCmdReset});
            greyIf(true, {kCmdCancelTransfer, kCmdRestoreData});
            greyIf(belowFull, {kCmdSaveData});
            break;
        case kShowSetup:
            greyIf(noLevel, {kCmdFullOpen, kCmdFullClosed});
            greyIf(true, {kCmdSetToFailPosition, kCmdCancelTransfer, kCmdReset});
            greyIf(belowFull, {kCmdSaveData, kCmdRestoreData});
            // This matters only in the context menu from level 9 up, since the rule above has
            // already greyed Restore Data for lower levels.
            greyIf(!s.tools && !belowFull && s.writeProtect, {kCmdRestoreData});
            break;
        case kShowTransfer:
            greyIf(true, {kCmdFullOpen, kCmdFullClosed, kCmdSetToFailPosition, kCmdReset,
                          kCmdSaveData, kCmdRestoreData});
            greyIf(s.tools, {kCmdUpdateConfigured});
            break;
        // Fail-safe, low power, failure, no communication and unknown codes all end here.
        default:
            greyIf(true, {kCmdFullOpen, kCmdFullClosed, kCmdSetToFailPosition, kCmdCancelTransfer,
                          kCmdSaveData, kCmdRestoreData});
            greyIf(noLevel, {kCmdReset});
            greyIf(s.tools, {kCmdUpdateConfigured});
            break;
    }
    greyIf(s.trendDetached, {kCmdDetachTrend});
    // Has to follow every rule above: offline, Save Data is enabled whatever the mode or user
    // level, even at level 0.
    if (s.offline) {
        greyed.erase(kCmdSaveData);
    }
    return greyed;
}

void BuildMonitorMenu(QMenu& menu, const MonitorMenuState& state,
                      const std::function<void(int)>& run) {
    menu.clear();
    const std::set<int> greyed = GreyedMonitorItems(state);
    for (const kv::pallas::OverviewMenuItem& item : MonitorMenuItems(state.tools)) {
        if (item.id == kMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        const std::string_view text = kv::rc::ProgramText(item.textSymbol);
        QAction* action =
            menu.addAction(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        action->setData(item.id);
        action->setEnabled(greyed.count(item.id) == 0);
        // The id is copied because the handler runs long after the loop and its list of items are
        // gone.
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, &menu, [run, id] { run(id); });
    }
}

}  // namespace kv::jvp4000
