#pragma once
// Orlent JVp4000's main sheet: the shared sheet shell over the positioner's pages (Monitor alone,
// then Trend, Configure, Calibrate, Status and Check). The pages are filled by their own parts of
// the program; here they are the tabs with their help topics. UI thread only.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheet/SheetPages.h"
#include "ui/PropertyPage.h"

namespace kv::appkit {
class MainSheet;
}

namespace kv::jvp4000 {

// Help topics of the sheet's pages.
inline constexpr int kMonitorHelp = 40;
inline constexpr int kTrendHelp = 42;
inline constexpr int kConfigureHelp = 39;
inline constexpr int kCalibrateHelp = 37;
inline constexpr int kCheckHelp = 38;
inline constexpr int kStatusHelp = 41;
inline constexpr int kOtherPageHelp = 31;

// "Device Mode" values.
inline constexpr int kSetupMode = 0;
inline constexpr int kManualMode = 1;

// The question asked before the sheet closes, by "Device Mode" and "Device Submode" (-1: the
// variable is missing); empty: none.
std::string ExitQuestion(int deviceMode, int deviceSubmode);

class JvpPages : public kv::appkit::SheetPages {
public:
    JvpPages();
    ~JvpPages() override;
    JvpPages(const JvpPages&) = delete;
    JvpPages& operator=(const JvpPages&) = delete;

    void AttachSheet(kv::appkit::SheetHost& sheet) override { m_sheet = &sheet; }
    kv::ui::PropertyPage* OverviewPage() override { return m_monitor; }
    std::vector<kv::ui::PropertyPage*> RemainingPages() override;
    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override;
    int HelpTopic(kv::ui::PropertyPage* active) override;
    void StopRefresh() override {}
    void ReadConfiguredData() override {}
    void StartRefresh() override {}
    void RefreshPages() override {}

    kv::appkit::SheetHost* Sheet() const { return m_sheet; }

private:
    kv::appkit::SheetHost* m_sheet = nullptr;
    // The sheet owns the pages it holds; these free those it never took.
    QPointer<kv::ui::PropertyPage> m_monitor;
    QPointer<kv::ui::PropertyPage> m_configure;
    QPointer<kv::ui::PropertyPage> m_calibrate;
    QPointer<kv::ui::PropertyPage> m_status;
    QPointer<kv::ui::PropertyPage> m_check;
};

// The sheet over `pages` with the program's title and texts; the caller runs it. Help topics go
// to `showHelp`, to the program's help pages when it is empty.
std::unique_ptr<kv::appkit::MainSheet> CreateJvpSheet(JvpPages& pages,
                                                      std::function<void(int topic)> showHelp = {});

}  // namespace kv::jvp4000
