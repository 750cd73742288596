#pragma once
// Orlent JVP II XR's main sheet: the shared sheet shell over the positioner's pages (Monitor
// alone, then Trend, Configure, Calibrate, Diagnostics unless the diagnostics option level is 1,
// Status and Check) with the mode button, the exit questions, the close requests, help by page
// and Update Configured Data. The pages are filled by their own parts of the program through
// the hooks of Jvp2xrPageSet (tests fake them); the Trend tab is the shell's trend page (it can
// be detached), the Diagnostics tab says that it is not available yet until its page exists. UI
// thread only.

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sheet/Jvp2xrPageHooks.h"
#include "sheet/Jvp2xrSheetRoutines.h"
#include "sheet/PlaceholderPage.h"
#include "sheet/PollingMonitorPages.h"
#include "trend/Jvp2xrTrend.h"
#include "ui/PropertyPage.h"

namespace kv::appkit {
class MainSheet;
}

namespace kv::jvp2xr {

// The program's help pages: bin/Help/orlent-jvp2xr.
inline constexpr char kJvp2xrHelpBook[] = "orlent-jvp2xr";

// Help topics of the sheet's pages.
inline constexpr int kMonitorHelp = 81;
inline constexpr int kTrendHelp = 141;
inline constexpr int kConfigureHelp = 35;
inline constexpr int kCalibrateHelp = 15;
inline constexpr int kDiagnosticsHelp = 53;
inline constexpr int kCheckHelp = 28;
inline constexpr int kStatusHelp = 124;
inline constexpr int kOtherPageHelp = 149;

using kv::appkit::kNotAvailableYet;

class Jvp2xrPages : public kv::appkit::PollingMonitorPages {
public:
    Jvp2xrPages();
    ~Jvp2xrPages() override;
    Jvp2xrPages(const Jvp2xrPages&) = delete;
    Jvp2xrPages& operator=(const Jvp2xrPages&) = delete;

    void AttachSheet(kv::appkit::SheetHost& sheet) override;
    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override;
    int HelpTopic(kv::ui::PropertyPage* active) override;
    void ReadConfiguredData() override;
    void AfterConfiguredData() override;
    void RefreshPages() override;

    // The hooks of the pages built so far; a page not built yet is null.
    virtual Jvp2xrPageSet Hooks() {
        Jvp2xrPageSet set;
        set.monitor = m_monitorHooks;
        set.configure = m_configureHooks;
        set.calibrate = m_calibrateHooks;
        set.check = m_checkHooks;
        set.diagnostics = m_diagnosticsHooks;
        set.trend = &m_trendLink;
        return set;
    }
    // The offline start's device data file through the loader the program set: true loaded,
    // false cancelled; nullopt without a loader (the sheet then starts without data).
    virtual std::optional<bool> LoadStartDataFile();
    void SetStartDataLoader(std::function<bool()> loader) { m_startDataLoader = std::move(loader); }
    // The Change Mode dialog preset with `mode`; the chosen mode or kNoModeChosen.
    virtual int ChooseMode(int mode);

    Jvp2xrSheetRoutines* Routines() const { return m_routines.get(); }
    void SetRoutines(std::unique_ptr<Jvp2xrSheetRoutines> routines) {
        m_routines = std::move(routines);
    }

    // The program's Monitor page in place of the bare one (the sheet takes it over), with its
    // hooks and the builder of its pop-up for the menu bar.
    void UseMonitorPage(kv::ui::PropertyPage* monitor, MonitorHooks* hooks,
                        std::function<void(QMenu&)> monitorMenu);
    bool HasMonitorPage() const { return m_ownMonitor; }
    // The program's Calibrate page in place of the bare one, with its hooks and the builder of
    // its Tools menu.
    void UseCalibratePage(kv::ui::PropertyPage* calibrate, CalibrateHooks* hooks,
                          std::function<void(QMenu&)> calibrateMenu);
    kv::ui::PropertyPage* CalibrateTab() const { return m_calibrate; }
    // The program's Configure page in place of the bare one, with its hooks and the builder of
    // its Tools menu.
    void UseConfigurePage(kv::ui::PropertyPage* configure, ConfigureHooks* hooks,
                          std::function<void(QMenu&)> configureMenu);
    kv::ui::PropertyPage* ConfigureTab() const { return m_configure; }
    // The program's Status page in place of the bare one, with the builder of its Tools menu.
    void UseStatusPage(kv::ui::PropertyPage* status, std::function<void(QMenu&)> statusMenu);
    kv::ui::PropertyPage* StatusTab() const { return m_status; }

    // The program's Check page in place of the bare one, with its hooks and the builder of its
    // Tools menu.
    void UseCheckPage(kv::ui::PropertyPage* check, CheckHooks* hooks,
                      std::function<void(QMenu&)> checkMenu);
    kv::ui::PropertyPage* CheckTab() const { return m_check; }

    // The sheet's own trend page (null before the sheet exists).
    kv::ui::PropertyPage* TrendTab() const;
    kv::ui::PropertyPage* DiagnosticsTab() const { return m_diagnostics; }
    // The program's Diagnostics page in place of the placeholder, with its hooks and the builder
    // of its Tools menu.
    void UseDiagnosticsPage(kv::ui::PropertyPage* diagnostics, DiagnosticsHooks* hooks,
                            std::function<void(QMenu&)> diagnosticsMenu);

private:
    // Diagnostics sits between Calibrate and Status, unless the diagnostics option level is 1.
    std::vector<kv::ui::PropertyPage*> MiddleTabs() override;

    QPointer<kv::appkit::MainSheet> m_mainSheet;
    Jvp2xrTrendLink m_trendLink;
    std::unique_ptr<Jvp2xrSheetRoutines> m_routines;
    std::function<bool()> m_startDataLoader;
    // Freed, as the other tabs, unless the sheet holds it.
    QPointer<kv::ui::PropertyPage> m_diagnostics;
    bool m_ownMonitor = false;
    MonitorHooks* m_monitorHooks = nullptr;
    std::function<void(QMenu&)> m_monitorMenu;
    CalibrateHooks* m_calibrateHooks = nullptr;
    std::function<void(QMenu&)> m_calibrateMenu;
    ConfigureHooks* m_configureHooks = nullptr;
    std::function<void(QMenu&)> m_configureMenu;
    CheckHooks* m_checkHooks = nullptr;
    std::function<void(QMenu&)> m_checkMenu;
    std::function<void(QMenu&)> m_statusMenu;
    DiagnosticsHooks* m_diagnosticsHooks = nullptr;
    std::function<void(QMenu&)> m_diagnosticsMenu;
};

// The question before the sheet closes, asked by the bound "Mode" and "SubMode"; true when the
// sheet may close.
bool ConfirmJvp2xrExit();

// The sheet over `pages` with the program's title and texts; the caller runs it. Help topics go
// to `showHelp`, to the program's help pages when it is empty. In an offline start the pages
// load the start's data file first: loaded, the bound "Mode" becomes manual (1); not loaded, the
// program's noSheet flag is set and null comes back (the sheet never runs).
std::unique_ptr<kv::appkit::MainSheet> CreateJvp2xrSheet(
    Jvp2xrPages& pages, std::function<void(int topic)> showHelp = {});

}  // namespace kv::jvp2xr
