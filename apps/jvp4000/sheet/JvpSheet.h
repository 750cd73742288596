#pragma once
// Orlent JVp4000's main sheet: the shared sheet shell over the positioner's pages (Monitor alone,
// then Trend, Configure, Calibrate, Status and Check) with the mode button, Update Configured
// Data and the offline start's data file. The pages are filled by their own parts of the
// program, which also provide the Monitor's mode routines, the editing pages and the data-file
// loader (tests fake them); here they are the tabs with their help topics. UI thread only.

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mode/ModeChange.h"
#include "sheet/JvpModePages.h"
#include "sheet/JvpSheetRoutines.h"
#include "sheet/PollingMonitorPages.h"
#include "ui/PropertyPage.h"

namespace kv::appkit {
class MainSheet;
}

namespace kv::jvp4000 {

class CQ2Config;
class JvpSetupTaskRunner;

// The program's help pages: bin/Help/orlent-jvp4000.
inline constexpr char kJvpHelpBook[] = "orlent-jvp4000";

// Help topics of the sheet's pages.
inline constexpr int kMonitorHelp = 40;
inline constexpr int kTrendHelp = 42;
inline constexpr int kConfigureHelp = 39;
inline constexpr int kCalibrateHelp = 37;
inline constexpr int kCheckHelp = 38;
inline constexpr int kStatusHelp = 41;
inline constexpr int kOtherPageHelp = 31;

class JvpPages : public kv::appkit::PollingMonitorPages {
public:
    // The Monitor tab is the page `makeMonitor` builds (the program's Monitor), else a plain
    // page.
    explicit JvpPages(const std::function<kv::ui::PropertyPage*(JvpPages&)>& makeMonitor = {});
    ~JvpPages() override;
    JvpPages(const JvpPages&) = delete;
    JvpPages& operator=(const JvpPages&) = delete;

    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override;
    int HelpTopic(kv::ui::PropertyPage* active) override;
    void ReadConfiguredData() override;
    void AfterConfiguredData() override;
    // The Configure page's information fields read again.
    void RefreshPages() override;

    // What the program's pages provide: the Monitor's mode routines, the editing pages and the
    // offline start's data file (true loaded, false failed or cancelled). None while the
    // program has no such page: the sheet then shows no mode button and an offline start
    // opens without data.
    virtual kv::pallas::ModeRoutines* MonitorModes() { return m_monitorModes; }
    virtual JvpEditPages* EditPages() { return &m_modePages; }
    // The offline start's data file: the start file of "-o" read as a device data file; none
    // when the start names no file.
    virtual std::optional<bool> LoadStartDataFile();
    // The Change Mode dialog (with the program's help topic) and "Device Mode".
    virtual kv::pallas::ModeChangeHooks ModeHooks();

    // The Monitor page's mode routines (the page's builder sets them).
    void SetMonitorModes(kv::pallas::ModeRoutines* modes) { m_monitorModes = modes; }
    // The Monitor page's Tools menu (the page's builder sets it).
    void SetMonitorMenu(std::function<void(QMenu&)> build) { m_monitorMenu = std::move(build); }

    CQ2Config* ConfigurePage() const;
    JvpModePages& EditPageHooks() { return m_modePages; }
    // The Monitor's configuration read: the Configure page reads its values from the device.
    void ReadConfiguration();
    // The sheet's routines (mode change, save questions, editing controls); null until
    // CreateJvpSheet built them over the Monitor's routines and the editing pages.
    JvpSheetRoutines* Routines() const { return m_routines.get(); }
    void SetRoutines(std::unique_ptr<JvpSheetRoutines> routines) {
        m_routines = std::move(routines);
    }

private:
    // The Calibrate and Check pages' part of the mode pages.
    void ConnectModePages();

    std::unique_ptr<JvpSheetRoutines> m_routines;
    // The Calibrate page's Find Stops and Auto Tune run in the set-up runner over these pages.
    std::unique_ptr<JvpSetupTaskRunner> m_taskRunner;
    kv::pallas::ModeRoutines* m_monitorModes = nullptr;
    std::function<void(QMenu&)> m_monitorMenu;
    JvpModePages m_modePages{[this] { return ConfigurePage(); }};
};

// The sheet over `pages` with the program's title and texts; the caller runs it. Help topics go
// to `showHelp`, to the program's help pages when it is empty. In an offline start the pages
// load the start's data file first; null when that failed (the start is abandoned and the sheet
// never runs).
std::unique_ptr<kv::appkit::MainSheet> CreateJvpSheet(JvpPages& pages,
                                                      std::function<void(int topic)> showHelp = {});

}  // namespace kv::jvp4000
