/*
 * Keeps the ten page slots of the main sheet and builds the sheet over them. Jvp1Pages starts with
 * placeholders, which SetPage replaces by real pages with their menus; it also carries out the
 * sheet commands and adds, removes and activates tabs for the routines. CreateJvp1Sheet loads a
 * data file first when offline, then creates the sheet, makes it known to the pages, installs the
 * trend page and sets the routines, in that order. The sheet's callbacks refer to the pages
 * object, which must therefore outlive the sheet.
 */
#include "sheet/Jvp1Sheet.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "dialogs/Jvp1ModeChoices.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "report/Jvp1Report.h"
#include "settings/AboutBox.h"
#include "settings/CKvHelp.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "trend/CTrendPage.h"
#include "trend/Jvp1Trend.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp {

namespace {

// Indexed by Jvp1Page, as is kPageNames, so both must keep the enum's order: Calibrate is value 4
// and finds "Calibrate" and "calibratePage". A page inserted in only one place would shift the
// texts after it.
constexpr std::array<const char*, kPageCount> kPageTitles = {
    "Monitor", "Trend",  "Configure", "Controller Config", "Calibrate",
    "Diagnostics", "Status", "Check", "Controller", "Controller Settings",
};
constexpr std::array<const char*, kPageCount> kPageNames = {
    "monitorPage",     "trendPage",  "configurePage", "controllerConfigPage", "calibratePage",
    "diagnosticsPage", "statusPage", "checkPage",     "controllerPage", "controllerSettingsPage",
};

std::size_t Index(Jvp1Page page) {
    return static_cast<std::size_t>(page);
}

// A tab whose page is not built yet: it says so.
kv::ui::PropertyPage* PlaceholderPage(Jvp1Page which) {
    return kv::appkit::PlaceholderPage(QString::fromUtf8(kPageTitles[Index(which)]),
                                       QString::fromUtf8(kPageNames[Index(which)]));
}

void ShowNotAvailable(const std::string& what) {
    kv::platform::GetNotifier().MessageBox(what + " is " + kNotAvailableYet, kProgramTitle,
                                           MB_OK | MB_ICONINFORMATION);
}

// The sheet's own commands, offered in every page's Tools menu until the pages bring theirs.
struct SheetCommand {
    const char* text;
    int id;  // the sheet's command it runs
};
constexpr SheetCommand kSheetCommands[] = {
    {"Report", kSheetCommandReport},
    {"Report Setup", kSheetCommandReportSetup},
    {"Detach Trend", kSheetCommandDetachTrend},
};

}  // namespace

bool ConfirmJvp1Exit() {
    const std::string symbol = ExitQuestionSymbol(*BoundBytes("Mode"));
    // An empty symbol means that this mode needs no question, and the program may close at once.
    if (symbol.empty()) {
        return true;
    }
    return kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText(symbol.c_str())),
                                                  kProgramTitle, MB_OKCANCEL) == IDOK;
}

Jvp1Pages::Jvp1Pages() {
    // Fills every slot, so a page that is never installed still has a tab that can be shown.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i] = PlaceholderPage(static_cast<Jvp1Page>(i));
    }
}

Jvp1Pages::~Jvp1Pages() {
    for (const QPointer<kv::ui::PropertyPage>& page : m_pages) {
        // Only pages without a parent are deleted here; the others belong to their parent. A page
        // already destroyed reads as null through its QPointer, which prevents a second delete.
        if (page != nullptr && page->parent() == nullptr) {
            delete page.data();
        }
    }
}

kv::ui::PropertyPage* Jvp1Pages::Page(Jvp1Page page) const {
    return m_pages[Index(page)];
}

void Jvp1Pages::SetRoutines(std::unique_ptr<Jvp1SheetRoutines> routines) {
    m_routines = std::move(routines);
}

void Jvp1Pages::SetPage(Jvp1Page which, kv::ui::PropertyPage* page,
                        std::function<void(QMenu& menu)> toolsMenu) {
    QPointer<kv::ui::PropertyPage>& slot = m_pages[Index(which)];
    // The page being replaced is deleted only if no parent owns it. The sheet is not told of the
    // change, so a page must be set before its tab is added.
    if (slot != nullptr && slot->parent() == nullptr) {
        delete slot.data();
    }
    slot = page;
    m_menus[Index(which)] = std::move(toolsMenu);
}

void Jvp1Pages::RunSheetCommand(int id) {
    switch (id) {
        case kSheetCommandReportSetup:
            RunJvp1ReportSetup(m_sheet);
            return;
        case kSheetCommandReport:
            RunJvp1Report(m_sheet);
            return;
        case kSheetCommandDetachTrend:
            if (m_sheet != nullptr) {
                m_sheet->DetachTrend();
            }
            return;
        // Each id without a case above shows the help, so the pages can pass their own Help
        // commands without being listed here.
        default:
            if (m_sheet != nullptr) {
                m_sheet->ShowSheetHelp();
            }
            return;
    }
}

void Jvp1Pages::AddSheetCommand(QMenu& menu, int id, const char* symbol, bool greyed) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    // The menu is the context of the connection, so the action's handler goes with the menu. The
    // text is a string view and is passed with its length, since a view need not end in a zero.
    QAction* action =
        menu.addAction(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), &menu,
                       kv::ui::Guarded(symbol, [this, id] { RunSheetCommand(id); }));
    action->setObjectName(QStringLiteral("command%1").arg(id));
    action->setEnabled(!greyed);
}

void Jvp1Pages::BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) {
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        // The null test matters because the slot of a destroyed page is null too and would
        // otherwise match a missing active page. A page without a menu of its own falls through to
        // the general one below.
        if (active != nullptr && m_pages[i] == active && m_menus[i]) {
            m_menus[i](tools);
            return;
        }
    }
    tools.addAction(QStringLiteral("Help"), &tools, kv::ui::Guarded("Help", [this] {
                        if (m_sheet != nullptr) {
                            m_sheet->ShowSheetHelp();
                        }
                    }));
    for (const SheetCommand& command : kSheetCommands) {
        QAction* action = tools.addAction(
            QString::fromUtf8(command.text), &tools,
            kv::ui::Guarded(command.text, [this, id = command.id] { RunSheetCommand(id); }));
        // Detach Trend is greyed while the detached window exists.
        action->setEnabled(command.id != kSheetCommandDetachTrend ||
                           kv::appkit::DetachedTrend() == nullptr);
    }
}

int Jvp1Pages::HelpTopic(kv::ui::PropertyPage* active) {
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i] == active) {
            return HelpContext(static_cast<Jvp1Page>(i));
        }
    }
    return 0;
}

void Jvp1Pages::RefreshPages() {
    // The pages get their refresh link before the routines are set; a call in between does
    // nothing.
    if (m_routines != nullptr) {
        m_routines->RefreshPages();
    }
}

void Jvp1Pages::AddPage(Jvp1Page page) {
    // A page already in the sheet is not added twice, so the routines may ask again without
    // checking; before SetSheet the call does nothing.
    if (m_sheet != nullptr && m_sheet->GetPageIndex(Page(page)) < 0) {
        m_sheet->AddPage(Page(page));
    }
}

void Jvp1Pages::RemovePage(Jvp1Page page) {
    if (m_sheet != nullptr && m_sheet->GetPageIndex(Page(page)) >= 0) {
        m_sheet->RemovePage(Page(page));
    }
}

void Jvp1Pages::ActivatePage(Jvp1Page page) {
    if (m_sheet != nullptr) {
        m_sheet->SetActivePage(Page(page));
    }
}

bool Jvp1Pages::TrendWindowExists() const {
    // The trend page in use: the detached window's while it exists.
    const kv::ui::PropertyPage* trend = kv::appkit::CurrentTrendPage();
    // With no trend page in use, the one in the slot answers; a page that was never shown counts
    // as having no window.
    if (trend == nullptr) {
        trend = Page(Jvp1Page::Trend);
    }
    return trend != nullptr && trend->HasWindow();
}

int Jvp1Pages::ChooseMode(int mode) {
    const Jvp1PageSet hooks = Hooks();
    // The dialog starts from what the Monitor shows, which may be 56 during a procedure or 100
    // without answer; without a Monitor the given mode stands for both.
    const int displayed = hooks.monitor != nullptr ? hooks.monitor->DisplayedMode() : mode;
    return ChooseJvpMode(displayed, mode, Jvp1().launch.userLevel, QApplication::activeWindow());
}

std::unique_ptr<kv::appkit::MainSheet> CreateJvp1Sheet(Jvp1Pages& pages,
                                                       std::function<void(int context)> showHelp) {
    Jvp1Globals& g = Jvp1();
    if (IsOffline()) {
        // Three outcomes: no value means that loading is not available and is told to the user,
        // false is a cancelled dialog, true goes on. The first two both end the start with
        // startAborted set and no sheet.
        const std::optional<bool> loaded = pages.LoadDeviceDataFile();
        if (!loaded.has_value()) {
            ShowNotAvailable("Opening a device data file");
        }
        if (!loaded.value_or(false)) {
            g.startAborted = true;
            return nullptr;
        }
        *BoundBytes("Mode") = kModeManual;
    }
    kv::appkit::SheetOptions options;
    options.productTitle = kProgramTitle;
    options.detachedTrendTitle = std::string(kv::rc::ProgramText("sBASE5"));
    options.trendSetup = Jvp1TrendSetup(pages);
    options.trendHelpTopic = kTrendHelp;
    options.otherHelpTopic = kOtherPageHelp;
    options.isOffline = [] { return IsOffline(); };
    options.showHelp = showHelp ? std::move(showHelp)
                                : [](int context) { CKvHelp::Instance()->ShowHelp(context); };
    options.firmwareInfoItem = false;
    options.about = [] { kv::devframework::ShowAboutBox(); };
    // Runs only on the user's command, after the routines are set below.
    options.changeMode = [&pages] {
        // Without the Monitor's mode commands a chosen mode could not be carried out.
        if (pages.Hooks().monitor == nullptr) {
            ShowNotAvailable("Changing the mode");
            return;
        }
        pages.Routines()->OnChangeMode();
    };
    options.confirmExit = ConfirmJvp1Exit;
    auto sheet = std::make_unique<kv::appkit::MainSheet>(QString::fromStdString(g.sheetCaption),
                                                         pages, std::move(options));
    // Must come before AddPage further down, which does nothing while the pages have no sheet. The
    // pages get only a pointer; the caller owns the sheet.
    pages.SetSheet(sheet.get());
    InstallJvp1TrendPage(pages, *sheet);
    // The routines receive the hooks filled so far, so the pages are installed before this point.
    pages.SetRoutines(std::make_unique<Jvp1SheetRoutines>(
        pages.Hooks(), pages, [&pages](int mode) { return pages.ChooseMode(mode); }));
    pages.AddPage(Jvp1Page::Trend);
    return sheet;
}

}  // namespace kv::jvp
