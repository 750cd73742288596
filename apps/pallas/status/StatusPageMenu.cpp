/*
 * Fills the pages' menus and carries their commands to the main sheet. Each item captures its page
 * and command id, and triggering it calls RunStatusPageCommand, which finds the sheet through the
 * page. The builders clear the menu first, so one menu can be filled again and again.
 */
#include "status/StatusPageMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QString>

#include "kv/rc/ProgramTexts.h"
#include "overview/OverviewMenu.h"
#include "sheet/MainSheet.h"
#include "trend/TrendGlobals.h"
#include "ui/PropertyPage.h"

namespace kv::pallas {

namespace {

QString MenuText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void AddItem(QMenu& menu, kv::ui::PropertyPage& page, const QString& text, int id) {
    QAction* action = menu.addAction(text);
    action->setData(id);
    // The menu is the connection's context, so the link ends with the menu. The page is captured
    // by reference and must outlive the menu's items.
    QObject::connect(action, &QAction::triggered, &menu,
                     [&page, id] { RunStatusPageCommand(page, id); });
}

}  // namespace

void BuildStatusPageToolsMenu(QMenu& menu, kv::ui::PropertyPage& page) {
    menu.clear();
    AddItem(menu, page, MenuText("sMenu_1"), kCmdUpdateConfigured);
    menu.addSeparator();
    AddItem(menu, page, MenuText("sCL5_28"), kCmdDetachTrend);
    // This works on the item just appended, so it must stay directly after its AddItem. The state
    // is taken while building and changes only when the menu is built again.
    menu.actions().back()->setEnabled(kv::appkit::DetachedTrend() == nullptr);
    AddItem(menu, page, QStringLiteral("Help"), kCmdIdHelp);
}

void BuildHelpMenu(QMenu& menu, kv::ui::PropertyPage& page, const char* helpText) {
    menu.clear();
    AddItem(menu, page, QString::fromUtf8(helpText), kCmdIdHelp);
}

void ShowHelpMenu(kv::ui::PropertyPage& page, const QContextMenuEvent& event,
                  const char* helpText) {
    QMenu menu(&page);
    BuildHelpMenu(menu, page, helpText);
    menu.exec(event.globalPos());
}

void RunStatusPageCommand(kv::ui::PropertyPage& page, int id) {
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(page.GetSheet());
    // A page without a sheet, or on another kind of sheet, gives null here, and the command is
    // dropped silently.
    if (sheet == nullptr) {
        return;
    }
    switch (id) {
        case kCmdUpdateConfigured:
            sheet->UpdateConfiguredData();
            break;
        case kCmdDetachTrend:
            sheet->DetachTrend();
            break;
        case kCmdIdHelp:
            sheet->ShowSheetHelp();
            break;
        default:
            break;
    }
}

}  // namespace kv::pallas
