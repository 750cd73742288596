/*
 * Makes the item list first and then one Qt action or separator per entry, so both menus keep the
 * same order and differ only in the update command that tools adds. Detach Trend's state is read
 * while building, so the menu has to be rebuilt to follow the trend window.
 */
#include "overview/OverviewMenu.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include "kv/rc/ProgramTexts.h"
#include "trend/TrendGlobals.h"

namespace kv::pallas {

std::vector<OverviewMenuItem> OverviewMenuItems(bool tools) {
    std::vector<OverviewMenuItem> items = {
        {kCmdReset, "sCL5_33"},        {kMenuSeparator, nullptr}, {kCmdReportSetup, "sCL5_34"},
        {kCmdReport, "sCL5_35"},       {kMenuSeparator, nullptr}, {kCmdSaveData, "sCL5_27"},
        {kCmdRestoreData, "sCL5_27b"}, {kMenuSeparator, nullptr},
    };
    if (tools) {
        items.push_back({kCmdUpdateConfigured, "sMenu_1"});
        items.push_back({kMenuSeparator, nullptr});
    }
    items.push_back({kCmdDetachTrend, "sCL5_28"});
    items.push_back({kCmdHelp, "sCL5_23"});
    return items;
}

void BuildOverviewToolsMenu(QMenu& menu, bool tools, const std::function<void(int)>& run) {
    menu.clear();
    for (const OverviewMenuItem& item : OverviewMenuItems(tools)) {
        if (item.id == kMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(
            QString::fromUtf8(kv::rc::ProgramText(item.textSymbol).data(),
                              static_cast<int>(kv::rc::ProgramText(item.textSymbol).size())));
        action->setData(item.id);
        if (item.id == kCmdDetachTrend) {
            action->setEnabled(kv::appkit::DetachedTrend() == nullptr);
        }
        const int id = item.id;
        // The handler keeps copies of run and id, since both the item list and the caller's
        // function may be gone when the item is chosen.
        QObject::connect(action, &QAction::triggered, &menu, [run, id] { run(id); });
    }
}

}  // namespace kv::pallas
