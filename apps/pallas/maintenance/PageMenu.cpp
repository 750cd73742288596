/*
 * Turns a page's list of menu items into a Qt menu, hands a few commands on to the sheet that
 * holds the page, and copies the maintenance information into line edits. The item lists are plain
 * data that can be compared and printed, so they can be checked without a menu. A chosen action
 * comes back as its id through the callback given when the menu was filled.
 */
#include "maintenance/PageMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <ostream>
#include <string_view>

#include "kv/rc/ProgramTexts.h"
#include "maintenance/MaintenanceModel.h"
#include "sheet/MainSheet.h"
#include "ui/PropertyPage.h"

namespace kv::pallas {

// Texts are compared by content, not by address, so equal strings at different places match. A
// null text counts as an empty one.
bool operator==(const PageMenuItem& a, const PageMenuItem& b) {
    const std::string_view textA = a.textSymbol != nullptr ? a.textSymbol : "";
    const std::string_view textB = b.textSymbol != nullptr ? b.textSymbol : "";
    return a.id == b.id && textA == textB && a.greyed == b.greyed && a.literal == b.literal;
}

std::ostream& operator<<(std::ostream& out, const PageMenuItem& item) {
    return out << item.id << " " << (item.textSymbol != nullptr ? item.textSymbol : "-")
               << (item.literal ? " literal" : "") << (item.greyed ? " greyed" : "");
}

void FillPageMenu(QMenu& menu, const std::vector<PageMenuItem>& items,
                  const std::function<void(int)>& run) {
    menu.clear();
    for (const PageMenuItem& item : items) {
        if (item.id == kPageMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        // A literal item needs a non-null textSymbol, because a string_view cannot be built from a
        // null pointer.
        const std::string_view text =
            item.literal ? std::string_view(item.textSymbol) : kv::rc::ProgramText(item.textSymbol);
        QAction* action =
            menu.addAction(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        action->setData(item.id);
        action->setEnabled(!item.greyed);
        // The handler keeps copies of the id and the callback: both references are gone by the
        // time the user chooses an item.
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, &menu, [run, id] { run(id); });
    }
}

void ForwardToSheet(kv::ui::PropertyPage& page, SheetCommand command) {
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(page.GetSheet());
    if (sheet == nullptr) {
        return;
    }
    switch (command) {
        case SheetCommand::DetachTrend:
            sheet->DetachTrend();
            break;
        case SheetCommand::Help:
            sheet->ShowSheetHelp();
            break;
        case SheetCommand::UpdateConfiguredData:
            sheet->UpdateConfiguredData();
            break;
    }
}

void ShowInfoFields(const std::array<QLineEdit*, 5>& fields) {
    const MaintenanceInfo info = ReadMaintenanceInfo();
    // This order must match the order of the fields the page passes in, since they are paired by
    // index.
    const std::array<const std::string*, 5> texts{&info.tag, &info.descriptor, &info.message,
                                                  &info.date, &info.assembly};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        fields[i]->setText(QString::fromStdString(*texts[i]));
    }
}

}  // namespace kv::pallas
