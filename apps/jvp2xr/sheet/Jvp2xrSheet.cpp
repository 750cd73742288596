/*
 * Holds the positioner's tabs and builds the main sheet over them. Bare tabs exist from
 * construction; the Use...Page methods swap in real pages together with their hooks and menu
 * builders, and the sheet's requests for menus, help and data refreshes are then answered from
 * those members. CreateJvp2xrSheet ties it together: it settles the offline data, creates the
 * routines from the hooks known by then, and last builds the sheet with callbacks that refer back
 * to the pages. So the pages must be in place before that call and must outlive the sheet.
 */
#include "sheet/Jvp2xrSheet.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/CChangeModeDlg.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorDisplay.h"
#include "settings/AboutBox.h"
#include "settings/CKvHelp.h"
#include "sheet/MainSheet.h"
#include "sheet/SetupExitQuestion.h"
#include "startup/Jvp2xrGlobals.h"
#include "status/Jvp2xrFirmwareInfo.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2xr {

namespace {

constexpr std::uint8_t kDiagLevelWithoutDiagnostics = 1;

kv::ui::PropertyPage* Jvp2xrPage(const char* title) {
    auto* page = new kv::ui::PropertyPage(QString::fromUtf8(title));
    // The object name is the title in lower case plus "Page": "Monitor" gives "monitorPage".
    page->setObjectName(QString::fromUtf8(title).toLower() + QStringLiteral("Page"));
    return page;
}

// A tab whose page is not built yet: it says so.
kv::ui::PropertyPage* PlaceholderPage(const char* title) {
    return kv::appkit::PlaceholderPage(QString::fromUtf8(title),
                                       QString::fromUtf8(title).toLower() + QStringLiteral("Page"));
}

// Puts `page` in place of the bare tab in `slot`, freeing the bare one unless the sheet holds it.
void ReplacePage(QPointer<kv::ui::PropertyPage>& slot, kv::ui::PropertyPage* page) {
    // A page with a parent is left to that parent. The null test also covers a page destroyed
    // elsewhere, since the QPointer then reads as null.
    if (slot != nullptr && slot->parent() == nullptr) {
        delete slot.data();
    }
    slot = page;
}

}  // namespace

bool ConfirmJvp2xrExit() {
    const std::string question =
        kv::appkit::SetupExitQuestion(*BoundBytes("Mode"), *BoundBytes("SubMode"));
    // An empty question means that nothing has to be confirmed, and the sheet closes without a
    // message box.
    return question.empty() ||
           kv::platform::GetNotifier().MessageBox(question, kProgramTitle, MB_OKCANCEL) == IDOK;
}

// Only the Diagnostics tab is this class's own member; the others are inherited, so they are
// assigned in the body. No Trend tab is made, as the sheet brings its own.
Jvp2xrPages::Jvp2xrPages() : m_diagnostics(PlaceholderPage("Diagnostics")) {
    m_monitor = Jvp2xrPage("Monitor");
    m_configure = Jvp2xrPage("Configure");
    m_calibrate = Jvp2xrPage("Calibrate");
    m_status = Jvp2xrPage("Status");
    m_check = Jvp2xrPage("Check");
}

void Jvp2xrPages::AttachSheet(kv::appkit::SheetHost& sheet) {
    PollingMonitorPages::AttachSheet(sheet);
    // The cast gives null for a host that is not a MainSheet; TrendTab then returns null and
    // Detach Trend does nothing.
    m_mainSheet = dynamic_cast<kv::appkit::MainSheet*>(&sheet);
    m_trendLink.SetSheet(m_mainSheet);
}

kv::ui::PropertyPage* Jvp2xrPages::TrendTab() const {
    return m_mainSheet != nullptr ? m_mainSheet->MainTrendPage() : nullptr;
}

Jvp2xrPages::~Jvp2xrPages() {
    FreeUnheld(m_diagnostics);
}

// The hooks are kept as a plain pointer and not owned, so they must live as long as they can be
// called. Call this, like the other Use...Page methods, before CreateJvp2xrSheet: the routines
// receive a copy of the hook pointers there, and a page added later would stay null for them.
void Jvp2xrPages::UseMonitorPage(kv::ui::PropertyPage* monitor, MonitorHooks* hooks,
                                 std::function<void(QMenu&)> monitorMenu) {
    ReplacePage(m_monitor, monitor);
    m_ownMonitor = true;
    m_monitorHooks = hooks;
    m_monitorMenu = std::move(monitorMenu);
}

void Jvp2xrPages::UseCalibratePage(kv::ui::PropertyPage* calibrate, CalibrateHooks* hooks,
                                   std::function<void(QMenu&)> calibrateMenu) {
    ReplacePage(m_calibrate, calibrate);
    m_calibrateHooks = hooks;
    m_calibrateMenu = std::move(calibrateMenu);
}

void Jvp2xrPages::UseConfigurePage(kv::ui::PropertyPage* configure, ConfigureHooks* hooks,
                                   std::function<void(QMenu&)> configureMenu) {
    ReplacePage(m_configure, configure);
    m_configureHooks = hooks;
    m_configureMenu = std::move(configureMenu);
}

void Jvp2xrPages::UseCheckPage(kv::ui::PropertyPage* check, CheckHooks* hooks,
                               std::function<void(QMenu&)> checkMenu) {
    ReplacePage(m_check, check);
    m_checkHooks = hooks;
    m_checkMenu = std::move(checkMenu);
}

void Jvp2xrPages::UseDiagnosticsPage(kv::ui::PropertyPage* diagnostics, DiagnosticsHooks* hooks,
                                     std::function<void(QMenu&)> diagnosticsMenu) {
    ReplacePage(m_diagnostics, diagnostics);
    m_diagnosticsHooks = hooks;
    m_diagnosticsMenu = std::move(diagnosticsMenu);
}

// Status takes no hooks because Jvp2xrPageSet has no entry for it.
void Jvp2xrPages::UseStatusPage(kv::ui::PropertyPage* status,
                                std::function<void(QMenu&)> statusMenu) {
    ReplacePage(m_status, status);
    m_statusMenu = std::move(statusMenu);
}

std::vector<kv::ui::PropertyPage*> Jvp2xrPages::MiddleTabs() {
    // The tab is only left out of the list; the page itself still exists, which is why the
    // destructor has to free it when no sheet took it.
    if (Jvp2xr().diagOptionLevel == kDiagLevelWithoutDiagnostics) {
        return {};
    }
    return {m_diagnostics};
}

// A page with its own builder gets nothing but what that builder adds, so the builder must also
// supply the common entries if the page is to have them. The Trend tab, and a page without a
// builder, fall through to the entries at the end.
void Jvp2xrPages::BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) {
    if (active == m_monitor && m_monitorMenu) {
        m_monitorMenu(tools);
        return;
    }
    if (active == m_calibrate && m_calibrateMenu) {
        m_calibrateMenu(tools);
        return;
    }
    if (active == m_configure && m_configureMenu) {
        m_configureMenu(tools);
        return;
    }
    if (active == m_check && m_checkMenu) {
        m_checkMenu(tools);
        return;
    }
    if (active == m_status && m_statusMenu) {
        m_statusMenu(tools);
        return;
    }
    if (active == m_diagnostics && m_diagnosticsMenu) {
        m_diagnosticsMenu(tools);
        return;
    }
    // Each page's own Tools entries come with the page; these two every page offers.
    AddUpdateConfiguredData(tools);
    QAction* detach = tools.addAction(QStringLiteral("Detach Trend"), &tools,
                                      kv::ui::Guarded("Detach Trend", [this] {
                                          // The sheet is tested at the click, since the QPointer
                                          // turns null once the sheet is destroyed.
                                          if (m_mainSheet != nullptr) {
                                              m_mainSheet->DetachTrend();
                                          }
                                      }));
    // Decided while the menu is built, so it stays right only if the menu is built anew after the
    // trend is detached or closed.
    detach->setEnabled(kv::appkit::DetachedTrend() == nullptr);
}

int Jvp2xrPages::HelpTopic(kv::ui::PropertyPage* active) {
    // Built on each call because the Use...Page methods can replace the tabs and the Trend tab
    // exists only with the sheet.
    const std::pair<kv::ui::PropertyPage*, int> topics[] = {
        {m_monitor, kMonitorHelp},         {TrendTab(), kTrendHelp},
        {m_configure, kConfigureHelp},     {m_calibrate, kCalibrateHelp},
        {m_diagnostics, kDiagnosticsHelp}, {m_check, kCheckHelp},
        {m_status, kStatusHelp},
    };
    for (const auto& [page, topic] : topics) {
        if (page == active) {
            return topic;
        }
    }
    return 0;
}

// The routines are null until CreateJvp2xrSheet sets them; until then this and the next two
// methods do nothing.
void Jvp2xrPages::ReadConfiguredData() {
    if (m_routines != nullptr) {
        m_routines->ReadConfiguredData();
    }
}

void Jvp2xrPages::AfterConfiguredData() {
    if (m_routines != nullptr) {
        m_routines->AfterConfiguredData();
    }
}

void Jvp2xrPages::RefreshPages() {
    if (m_routines != nullptr) {
        m_routines->RefreshAllPages();
    }
}

std::optional<bool> Jvp2xrPages::LoadStartDataFile() {
    if (!m_startDataLoader) {
        return std::nullopt;
    }
    return m_startDataLoader();
}

int Jvp2xrPages::ChooseMode(int mode) {
    // The display code can differ from the mode: by default it is 56 during a bumpless transfer.
    // Without a Monitor page the mode stands in for it.
    const int display = m_monitorHooks != nullptr ? m_monitorHooks->DisplayCode() : mode;
    kv::appkit::ChangeModeOptions options;
    options.helpTopic = kChangeModeHelp;
    options.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    return kv::appkit::ChooseMode(ChangeModeChoices(display, mode, Jvp2xr().launch.userLevel),
                                  std::move(options), QApplication::activeWindow());
}

std::unique_ptr<kv::appkit::MainSheet> CreateJvp2xrSheet(Jvp2xrPages& pages,
                                                         std::function<void(int topic)> showHelp) {
    Jvp2xrGlobals& g = Jvp2xr();
    if (IsOffline()) {
        const std::optional<bool> loaded = pages.LoadStartDataFile();
        // Three outcomes: false gives up the sheet, true goes on in manual mode, and nullopt, when
        // no loader was set, goes on with "Mode" untouched.
        if (loaded.has_value() && !*loaded) {
            g.noSheet = true;
            return nullptr;
        }
        if (loaded.has_value()) {
            *BoundBytes("Mode") = kManualMode;
        }
    }
    // Set before the sheet is created, because its changeMode callback uses the routines without a
    // null test.
    pages.SetRoutines(std::make_unique<Jvp2xrSheetRoutines>(
        pages.Hooks(), [&pages](int mode) { return pages.ChooseMode(mode); }));
    kv::appkit::SheetOptions options;
    options.productTitle = kProgramTitle;
    options.detachedTrendTitle = std::string(kv::rc::ProgramText("sBASE5"));
    options.trendSetup = Jvp2xrTrendSetup([&pages](float percent) {
        // The hook is looked up at each entry, so the setpoint goes to the Monitor page of that
        // moment and is dropped when there is none.
        if (MonitorHooks* monitor = pages.Hooks().monitor) {
            monitor->SetManualSetpoint(percent);
        }
    });
    options.trendHelpTopic = kTrendHelp;
    options.otherHelpTopic = kOtherPageHelp;
    options.abortQuestion = kv::appkit::AbortToOfflineQuestion(kProgramTitle);
    options.isOffline = [] { return IsOffline(); };
    options.goOffline = [] {
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        if (server) {
            // The server is switched before the flag is set: when the call fails, the exception
            // leaves the flag as it was, so the program does not count as offline over a server
            // that is still online. Without a server only the flag changes.
            KvThrowIfFailed(server->SetOfflineMode(1), "SetOfflineMode");
        }
        Jvp2xr().frameworkGlobals.Offline = 1;
    };
    // Composed at each call, so the title carries the tag held at that time.
    options.offlineTitle = [] {
        return Jvp2xr().sheetTitle + " " + Jvp2xr().parameters.Text("Tag") + " (Offline)";
    };
    options.showHelp = showHelp ? std::move(showHelp)
                                : [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    options.firmwareInfo = [] {
        if (!IsOffline()) {
            ShowJvp2xrFirmwareInfo();
        }
    };
    options.about = [] { kv::devframework::ShowAboutBox(); };
    options.changeMode = [&pages] { pages.Routines()->OnChangeMode(); };
    options.confirmExit = ConfirmJvp2xrExit;
    return std::make_unique<kv::appkit::MainSheet>(QString::fromStdString(g.sheetTitle), pages,
                                                   std::move(options));
}

}  // namespace kv::jvp2xr
