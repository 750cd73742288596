#pragma once
// What a device application's main sheet needs of the application's pages: the Overview, the
// pages added after the Overview's first synchronisation, the Tools menu each page builds, the
// help topic of each page and the steps of Update Configured Data. The application implements
// it over its pages; tests use a recording fake. UI thread only.

#include <vector>

class QMenu;

namespace kv::ui {
class PropertyPage;
}

namespace kv::appkit {

class SheetHost;

class SheetPages {
public:
    virtual ~SheetPages() = default;

    // The sheet hands itself over when it is built, before it adds the Overview; the pages keep
    // it for their calls into the sheet while it lives.
    virtual void AttachSheet(SheetHost& /*sheet*/) {}
    virtual kv::ui::PropertyPage* OverviewPage() = 0;
    // The pages after the trend page, in tab order (the sheet owns them once added).
    virtual std::vector<kv::ui::PropertyPage*> RemainingPages() = 0;
    // Rebuilds `tools` for the active page (the trend page builds its own).
    virtual void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) = 0;
    // The help topic of a page that is not the trend page; 0 for an unlisted page.
    virtual int HelpTopic(kv::ui::PropertyPage* active) = 0;
    // Update Configured Data: the Overview's refresh stops around a read of the configuration.
    virtual void StopRefresh() = 0;
    virtual void ReadConfiguredData() = 0;
    virtual void StartRefresh() = 0;
    // After the read and the pages' refresh: the pages put the data read into their fields.
    virtual void AfterConfiguredData() {}
    // The device information of the pages after a data update.
    virtual void RefreshPages() = 0;
};

}  // namespace kv::appkit
