/*
 * Builds and runs the tabbed main sheet over the page objects that LevelPages holds, and sends the
 * shell's mode, report and detach commands on to LevelSheetHooks. The controller flag chooses the
 * page set, and a rebuild takes out the tabs and adds the chosen ones again without making new
 * pages. Notices from pages are queued to the sheet and answered through the page interfaces, and
 * a page that lacks the interface is passed over. g_pBaseSheet marks the sheet's lifetime for code
 * that holds no reference to it.
 */
#include "sheet/LevelSheet.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMetaObject>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "dialogs/CL1FirmwareInfoDlg.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/PallasSheet.h"
#include "startup/LevelStartup.h"
#include "trend/CTrendPage.h"
#include "ui/ExceptionBoundary.h"
#include "workers/HartCmdPasses.h"

namespace kv::level38900 {

LevelSheet* g_pBaseSheet = nullptr;

// The menu is rebuilt just before it opens, so the state of its entries fits the moment of the
// click. The event is accepted even when no menu is shown, which keeps it from going on to the
// parent widget.
void ShowPageContextMenu(const kv::ui::PropertyPage* page, QContextMenuEvent& event) {
    if (g_pBaseSheet != nullptr && g_pBaseSheet->GetActivePage() == page) {
        g_pBaseSheet->RebuildToolsMenu();
        g_pBaseSheet->ToolsMenu()->exec(event.globalPos());
    }
    event.accept();
}

namespace {

// The tab widget's frame on both sides of its tab bar.
constexpr int kTabFrameMargin = 8;

QString LevelSheetText(const char* symbol) {
    // The length goes along with the pointer because a string_view need not end in a null
    // character.
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The 38900's own settings of the shell over those of the running program.
kv::appkit::SheetOptions WithLevelOptions(kv::appkit::SheetOptions options,
                                          LevelSheetHooks& hooks) {
    options.productTitle = kLevelTitle;
    options.sharedTrendPage = false;
    // Both callbacks keep a reference to the hooks, so the hooks object must outlive the sheet.
    options.detachTrend = [&hooks] { hooks.DetachTrend(); };
    options.changeMode = [&hooks] { hooks.ChangeMode(); };
    options.trendHelpTopic = kTrendHelp;
    options.otherHelpTopic = kSheetHelp;
    options.helpMenuTopic = kSheetHelp;
    options.lampAfterStatusText = true;
    return options;
}

}  // namespace

kv::appkit::SheetOptions LevelSheetOptions() {
    kv::appkit::SheetOptions options = kv::pallas::CommonSheetOptions();
    options.firmwareInfo = [] {
        CL1FirmwareInfoDlg dialog;
        dialog.DoModal();
    };
    return options;
}

// WithLevelOptions works on a copy of the options, so the offline callback can still be asked in
// the body. The Monitor page must already be installed in the pages here, because an offline start
// loads its data through that page at once. With no Monitor interface nothing is loaded and the
// start does not count as failed.
LevelSheet::LevelSheet(const std::string& windowTitle, LevelPages& pages, LevelSheetHooks& hooks,
                       kv::appkit::SheetOptions options, QWidget* parent)
    : MainSheet(QString::fromStdString(windowTitle), pages, WithLevelOptions(options, hooks),
                parent),
      m_levelPages(pages),
      m_hooks(hooks),
      m_windowTitle(windowTitle) {
    g_pBaseSheet = this;
    pages.SetSheetMenu([this](QMenu& tools) { BuildSheetMenu(tools); });
    if (options.isOffline && options.isOffline()) {
        auto* monitor = pages.Find<MonitorPageHooks>(LevelPage::Monitor);
        m_offlineLoadFailed = monitor != nullptr && !monitor->LoadDeviceData();
    }
}

// The menu builder captures this sheet, and the pages object may live longer, so the builder is
// replaced by an empty one. The global is cleared only if it still points here, so another sheet's
// entry would stay.
LevelSheet::~LevelSheet() {
    m_levelPages.SetSheetMenu({});
    if (g_pBaseSheet == this) {
        g_pBaseSheet = nullptr;
    }
}

void LevelSheet::OnInitDialog() {
    MainSheet::OnInitDialog();
    // The first page's set-up brings the rest of the standard set.
    AddRemainingPages();
    // Flag 0 keeps the standard set just added; any other value needs the tabs built again.
    if (m_controllerFlag != 0) {
        RebuildPageSet();
    }
    FitTabs();
    // Set last, because LevelSheetLink::SheetReady lets the Monitor's passes through once this is
    // true.
    m_initialised = true;
}

void LevelSheet::FitTabs() {
    // The controller set has eight tabs: the sheet grows to show them all, none scrolls away.
    Tabs()->setUsesScrollButtons(false);
    const int tabsWidth = Tabs()->tabBar()->sizeHint().width() + kTabFrameMargin;
    // The minimum width only grows: a tab bar of 700 asks for 708, and a minimum that is already
    // 800 stays.
    Tabs()->setMinimumWidth(std::max(Tabs()->minimumWidth(), tabsWidth));
}

void LevelSheet::RebuildPageSet() {
    // A detached trend must come home before the tabs are emptied, since the new set may include
    // its page.
    if (m_hooks.DetachedTrendPage() != nullptr) {
        m_hooks.DestroyDetachedTrend();
    }
    // Taken before the removal, which changes what is active. The page is found again by its
    // pointer, so one that moves from index 3 to index 5 is still the active page afterwards.
    kv::ui::PropertyPage* const active = GetActivePage();
    const int activeIndex = GetActiveIndex();
    setUpdatesEnabled(false);
    while (GetPageCount() > 0) {
        RemovePage(GetPage(0));
    }
    for (const LevelPage page : LevelPageSet(m_controllerFlag, false)) {
        AddPage(m_levelPages.Page(page));
    }
    setUpdatesEnabled(true);
    SetActivePage(0);
    // A page that left the set leaves the first page active.
    if (activeIndex > 0 && active != nullptr && GetPageIndex(active) >= 0) {
        SetActivePage(active);
    }
    // This request wins over the page restored above and is used up by one rebuild.
    if (m_resetToFirstPage) {
        SetActivePage(0);
        m_resetToFirstPage = false;
    }
    FitTabs();
}

// Queued, so the page's own handler returns before the sheet reacts. With the sheet as context
// object, Qt drops the call if the sheet is destroyed first.
void LevelSheet::PostBasicSetupNotice(BasicSetupNotice notice) {
    QMetaObject::invokeMethod(
        this, kv::ui::Guarded("Basic Setup notice", [this, notice] { OnBasicSetupNotice(notice); }),
        Qt::QueuedConnection);
}

void LevelSheet::PostTagChanged() {
    QMetaObject::invokeMethod(this, kv::ui::Guarded("Tag changed", [this] { OnTagChanged(); }),
                              Qt::QueuedConnection);
}

void LevelSheet::OnBasicSetupNotice(BasicSetupNotice notice) {
    switch (notice) {
        case BasicSetupNotice::RescaleLevelAxis: {
            // The detached window's trend is preferred, and the sheet's Trend page is used only
            // when there is none.
            TrendPageHooks* trend = m_hooks.DetachedTrendPage();
            if (trend == nullptr) {
                trend = m_levelPages.Find<TrendPageHooks>(LevelPage::Trend);
            }
            if (trend != nullptr) {
                trend->RescaleLevelAxis();
            }
            break;
        }
        case BasicSetupNotice::ShowSgMeterValue:
            if (auto* advanced = m_levelPages.Find<AdvancedSetupHooks>(LevelPage::AdvancedSetup)) {
                advanced->ShowSgMeterValue();
            }
            break;
        case BasicSetupNotice::ShowZeroShiftSpan:
            if (auto* advanced = m_levelPages.Find<AdvancedSetupHooks>(LevelPage::AdvancedSetup)) {
                advanced->ShowZeroShiftSpan();
            }
            break;
    }
}

void LevelSheet::OnTagChanged() {
    const CKvVariable* tag = kv::devframework::FindDeviceVariable("Tag", false);
    // Without a "Tag" variable the caption is the program's title alone.
    SetTitleText(tag != nullptr ? tag->AsString(nullptr) : std::string());
}

void LevelSheet::SetTitleText(const std::string& text) {
    setWindowTitle(QString::fromStdString(m_windowTitle + text));
}

void LevelSheet::RefreshBasicSetup() {
    if (auto* basic = m_levelPages.Find<BasicSetupHooks>(LevelPage::BasicSetup)) {
        basic->UpdateControlsGuarded();
    }
}

kv::appkit::CTrendPage* LevelSheet::MainTrendPage() {
    // Null when no Trend page is installed or when it is not a CTrendPage.
    return dynamic_cast<kv::appkit::CTrendPage*>(m_levelPages.Page(LevelPage::Trend));
}

void LevelSheet::RemoveTrendTab() {
    RemovePage(m_levelPages.Page(LevelPage::Trend));
}

void LevelSheet::AddTrendPage() {
    // The same page object that RemoveTrendTab took out, so it returns with the state it holds.
    kv::ui::PropertyPage* trend = m_levelPages.Page(LevelPage::Trend);
    AddPage(trend);
    SetActivePage(trend);
}

void LevelSheet::BuildSheetMenu(QMenu& tools) {
    // Named, so that a page can put them among its own entries.
    tools
        .addAction(LevelSheetText("sCL5_34"), this,
                   kv::ui::Guarded("Report Setup", [this] { m_hooks.ReportSetup(); }))
        ->setObjectName(QStringLiteral("reportSetupAction"));
    tools
        .addAction(LevelSheetText("sCL5_35"), this,
                   kv::ui::Guarded("Report", [this] { m_hooks.Report(); }))
        ->setObjectName(QStringLiteral("reportAction"));
    tools.addSeparator();
    QAction* detach = tools.addAction(LevelSheetText("sCL5_28"), this,
                                      kv::ui::Guarded("Detach Trend", [this] { DetachTrend(); }));
    detach->setObjectName(QStringLiteral("detachTrendAction"));
    // Decided when the menu is built, so the menu must be rebuilt after the trend is detached or
    // returned.
    detach->setEnabled(m_hooks.DetachedTrendPage() == nullptr);
    tools
        .addAction(LevelSheetText("sCL5_23"), this,
                   kv::ui::Guarded("Help", [this] { ShowSheetHelp(); }))
        ->setObjectName(QStringLiteral("helpAction"));
}

}  // namespace kv::level38900
