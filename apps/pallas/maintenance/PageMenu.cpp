#include "maintenance/PageMenu.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <ostream>
#include <string_view>

#include "kv/rc/ProgramTexts.h"

namespace kv::pallas {

bool operator==(const PageMenuItem& a, const PageMenuItem& b) {
    const std::string_view textA = a.textSymbol != nullptr ? a.textSymbol : "";
    const std::string_view textB = b.textSymbol != nullptr ? b.textSymbol : "";
    return a.id == b.id && textA == textB && a.greyed == b.greyed;
}

std::ostream& operator<<(std::ostream& out, const PageMenuItem& item) {
    return out << item.id << " " << (item.textSymbol != nullptr ? item.textSymbol : "-")
               << (item.greyed ? " greyed" : "");
}

void FillPageMenu(QMenu& menu, const std::vector<PageMenuItem>& items,
                  const std::function<void(int)>& run) {
    menu.clear();
    for (const PageMenuItem& item : items) {
        if (item.id == kPageMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        const std::string_view text = kv::rc::ProgramText(item.textSymbol);
        QAction* action =
            menu.addAction(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        action->setData(item.id);
        action->setEnabled(!item.greyed);
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, &menu, [run, id] { run(id); });
    }
}

}  // namespace kv::pallas
