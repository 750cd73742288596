#pragma once
// The tabs of a positioner's sheet whose Monitor polls on: the Monitor as the Overview, then
// Configure, Calibrate, the program's tabs between (none by default), Status and Check. Update
// Configured Data neither stops nor restarts the Monitor. The program puts its pages into the
// tabs when it builds them; the sheet owns the tabs it holds, and these free those it never
// took. UI thread only.

#include <QPointer>
#include <vector>

#include "sheet/SheetPages.h"
#include "ui/PropertyPage.h"

namespace kv::appkit {

class PollingMonitorPages : public SheetPages {
public:
    PollingMonitorPages() = default;
    ~PollingMonitorPages() override;
    PollingMonitorPages(const PollingMonitorPages&) = delete;
    PollingMonitorPages& operator=(const PollingMonitorPages&) = delete;

    void AttachSheet(SheetHost& sheet) override { m_sheet = &sheet; }
    kv::ui::PropertyPage* OverviewPage() override { return m_monitor; }
    // Configure, Calibrate, MiddleTabs(), Status, Check.
    std::vector<kv::ui::PropertyPage*> RemainingPages() override;
    void StopRefresh() override {}
    void StartRefresh() override {}

    SheetHost* Sheet() const { return m_sheet; }

protected:
    // The program's tabs between Calibrate and Status.
    virtual std::vector<kv::ui::PropertyPage*> MiddleTabs() { return {}; }
    // Adds Update Configured Data of the attached sheet to a page's Tools menu.
    void AddUpdateConfiguredData(QMenu& tools);
    // A tab that may be freed: unless the sheet holds it, the page is deleted.
    static void FreeUnheld(const QPointer<kv::ui::PropertyPage>& page);

    SheetHost* m_sheet = nullptr;
    QPointer<kv::ui::PropertyPage> m_monitor;
    QPointer<kv::ui::PropertyPage> m_configure;
    QPointer<kv::ui::PropertyPage> m_calibrate;
    QPointer<kv::ui::PropertyPage> m_status;
    QPointer<kv::ui::PropertyPage> m_check;
};

}  // namespace kv::appkit
