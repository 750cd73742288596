/*
 * Fills a menu with the commands a data page offers, each wrapped so that an exception in it is
 * caught at the menu boundary. The report and trend commands are copied out of the page set when
 * the menu is filled, while Help looks up the page's sheet when it is chosen.
 */
#include "sheet/GlmxPageMenu.h"

#include <QAction>
#include <QMenu>
#include <functional>
#include <string_view>

#include "kv/rc/ProgramTexts.h"
#include "sheet/GlmxSheet.h"
#include "ui/ExceptionBoundary.h"

namespace kv::glmx {

namespace {

QString PageMenuMenuText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

void FillGlmxPageMenu(QMenu& menu, GlmxPages& pages, kv::ui::PropertyPage& page, int helpContext) {
    // Emptying first lets the same menu be filled again without doubled entries, which also brings
    // the greying of Detach Trend up to date.
    menu.clear();
    const auto add = [&menu](const char* symbol, std::function<void()> command) {
        return menu.addAction(PageMenuMenuText(symbol), &menu,
                              kv::ui::Guarded(symbol, [command = std::move(command)] {
                                  if (command) {
                                      command();
                                  }
                              }));
    };
    add("sCL5_34", pages.reportSetup);
    add("sCL5_35", pages.report);
    menu.addSeparator();
    QAction* detach = add("sCL5_28", pages.detachTrend);
    const GlmxTrendHooks* trend = pages.Hooks().trend;
    detach->setEnabled(trend == nullptr || !trend->IsDetached());
    // The menu may outlive the page, so Help holds a guarded pointer and does nothing once the
    // page is gone or sits in no GlmxSheet.
    QPointer<kv::ui::PropertyPage> target(&page);
    add("sCL5_23", [target, helpContext] {
        if (auto* sheet = target ? dynamic_cast<GlmxSheet*>(target->GetSheet()) : nullptr) {
            sheet->ShowHelp(helpContext);
        }
    });
}

}  // namespace kv::glmx
