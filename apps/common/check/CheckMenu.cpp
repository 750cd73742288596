/*
 * Rebuilds a menu from the model's items, looking up each text by its symbol and tying each action
 * to the caller's function.
 */
#include "check/CheckMenu.h"

#include <QAction>
#include <QMenu>
#include <string_view>

#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

void FillCheckMenu(QMenu& menu, const std::vector<CheckMenuItem>& items, QObject* context,
                   const std::function<void(int id)>& run) {
    menu.clear();
    for (const CheckMenuItem& item : items) {
        if (item.id == kCheckMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        const std::string_view text = kv::rc::ProgramText(item.textSymbol);
        QAction* action =
            menu.addAction(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        action->setObjectName(QStringLiteral("check%1").arg(item.id));
        action->setEnabled(!item.greyed);
        const int id = item.id;
        // The lambda copies both the function and the id, because the caller may pass a temporary
        // that is gone when the action triggers.
        QObject::connect(action, &QAction::triggered, context, [run, id] { run(id); });
    }
}

}  // namespace kv::appkit
