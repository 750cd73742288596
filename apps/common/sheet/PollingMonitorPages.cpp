/*
 * Lists the tabs in order and frees at the end those without a parent; a tab already deleted
 * elsewhere has set its QPointer to null and is skipped.
 */
#include "sheet/PollingMonitorPages.h"

#include <QMenu>
#include <QString>

#include "sheet/SheetHost.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

PollingMonitorPages::~PollingMonitorPages() {
    for (const QPointer<kv::ui::PropertyPage>& page :
         {m_monitor, m_configure, m_calibrate, m_status, m_check}) {
        FreeUnheld(page);
    }
}

void PollingMonitorPages::FreeUnheld(const QPointer<kv::ui::PropertyPage>& page) {
    if (page != nullptr && page->parent() == nullptr) {
        delete page.data();
    }
}

std::vector<kv::ui::PropertyPage*> PollingMonitorPages::RemainingPages() {
    // An unset tab goes into the list as null, so the program sets them first.
    std::vector<kv::ui::PropertyPage*> pages{m_configure, m_calibrate};
    for (kv::ui::PropertyPage* page : MiddleTabs()) {
        pages.push_back(page);
    }
    pages.push_back(m_status);
    pages.push_back(m_check);
    return pages;
}

void PollingMonitorPages::AddUpdateConfiguredData(QMenu& tools) {
    tools.addAction(QStringLiteral("Update Configured Data"), &tools,
                    kv::ui::Guarded("Update Configured Data", [this] {
                        // Read at the click, so a menu built before AttachSheet works once a sheet
                        // is attached.
                        if (m_sheet != nullptr) {
                            m_sheet->UpdateConfiguredData();
                        }
                    }));
}

}  // namespace kv::appkit
