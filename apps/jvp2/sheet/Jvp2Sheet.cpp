/*
 * Keeps the tab slots and builds the sheet around them. The constructor fills the slots with
 * placeholders, UsePage swaps in real pages, and CreateJvp2Sheet makes the MainSheet over them and
 * only then gives the pages their sheet pointer and routines. Before that, ActivatePage and
 * RefreshPages do nothing and the Trend page is null.
 */
#include "sheet/Jvp2Sheet.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <utility>

#include "dialogs/CChangeModeDlg.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2MonitorDisplay.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2Globals.h"
#include "trend/CTrendPage.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2 {

namespace {

// Indexed through Slot by the enum's value, so the order must match Jvp2Page: Monitor is 0, Check
// is 6. A new page needs an entry here, in the enum and in kPageCount.
constexpr std::array<const char*, 7> kPageTitles = {
    "Monitor", "Trend", "Configure", "Calibrate", "Diagnostics", "Status", "Check"};

std::size_t Slot(Jvp2Page page) {
    return static_cast<std::size_t>(page);
}

// A tab whose page is not built yet: it says so.
kv::ui::PropertyPage* PlaceholderPage(Jvp2Page which) {
    // Configure, slot 2, gives the title "Configure" and the second string "configurePage".
    const QString title = QString::fromUtf8(kPageTitles[Slot(which)]);
    return kv::appkit::PlaceholderPage(title, title.toLower() + QStringLiteral("Page"));
}

// A page with a Qt parent is deleted by that parent, so only a parentless one is freed here. The
// QPointer reads null when the page is already gone.
void FreeUnheldPage(const QPointer<kv::ui::PropertyPage>& page) {
    if (page != nullptr && page->parent() == nullptr) {
        delete page.data();
    }
}

}  // namespace

// An empty symbol closes at once, without a text lookup or a message box; otherwise only OK lets
// the sheet close.
bool ConfirmJvp2Exit(int mode) {
    const std::string symbol = ExitQuestionSymbol(mode);
    return symbol.empty() ||
           kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText(symbol.c_str())),
                                                  kProgramTitle, MB_OKCANCEL) == IDOK;
}

Jvp2Pages::Jvp2Pages() {
    for (std::size_t i = 0; i < kPageCount; ++i) {
        if (static_cast<Jvp2Page>(i) != Jvp2Page::Trend) {
            m_pages[i] = PlaceholderPage(static_cast<Jvp2Page>(i));
        }
    }
}

Jvp2Pages::~Jvp2Pages() {
    for (const QPointer<kv::ui::PropertyPage>& page : m_pages) {
        FreeUnheldPage(page);
    }
}

// Call this before the sheet takes the slot's page: an old page that already has a parent is left
// alone and only the slot changes. `page` must not be the one already in the slot, because the old
// page is freed first.
void Jvp2Pages::UsePage(Jvp2Page which, kv::ui::PropertyPage* page,
                        std::function<void(QMenu&)> tools) {
    QPointer<kv::ui::PropertyPage>& slot = m_pages[Slot(which)];
    FreeUnheldPage(slot);
    slot = page;
    m_tools[Slot(which)] = std::move(tools);
}

kv::ui::PropertyPage* Jvp2Pages::Page(Jvp2Page page) const {
    if (page == Jvp2Page::Trend) {
        return m_sheet != nullptr ? m_sheet->MainTrendPage() : nullptr;
    }
    return m_pages[Slot(page)];
}

// The reader is stored, not its value, so the option byte is read when RemainingPages runs. The
// sheet is kept as a bare pointer and may be used only while the sheet lives.
void Jvp2Pages::SetSheet(kv::appkit::MainSheet* sheet,
                         std::function<std::uint8_t()> optionConfig) {
    m_sheet = sheet;
    m_optionConfig = std::move(optionConfig);
}

void Jvp2Pages::SetRoutines(std::unique_ptr<Jvp2SheetRoutines> routines) {
    m_routines = std::move(routines);
}

std::vector<kv::ui::PropertyPage*> Jvp2Pages::RemainingPages() {
    // Without a reader the Diagnostics tab is shown. With one, 0x81 & 0x80 is non-zero and hides
    // it, while 0x7F & 0x80 is 0 and shows it.
    const bool diagnostics = !m_optionConfig || (m_optionConfig() & kNoDiagnosticsBit) == 0;
    std::vector<kv::ui::PropertyPage*> pages{Page(Jvp2Page::Configure), Page(Jvp2Page::Calibrate)};
    if (diagnostics) {
        pages.push_back(Page(Jvp2Page::Diagnostics));
    }
    pages.push_back(Page(Jvp2Page::Status));
    pages.push_back(Page(Jvp2Page::Check));
    return pages;
}

// Compares with the slots themselves, so the sheet's trend page, whose slot is empty, matches none
// and gets the single command below, as does a placeholder without a builder.
void Jvp2Pages::BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) {
    for (std::size_t i = 0; i < kPageCount; ++i) {
        if (active == m_pages[i] && m_tools[i]) {
            m_tools[i](tools);
            return;
        }
    }
    // A page not built yet still offers the command every page has.
    tools.addAction(QStringLiteral("Detach Trend"), &tools, kv::ui::Guarded("Detach Trend", [this] {
                        if (m_sheet != nullptr) {
                            m_sheet->DetachTrend();
                        }
                    }));
}

// Goes through Page() so that the sheet's own trend page is found too. The null test matters
// because Page(Trend) is null without a sheet and would match a null `active`.
int Jvp2Pages::HelpTopic(kv::ui::PropertyPage* active) {
    for (std::size_t i = 0; i < kPageCount; ++i) {
        if (active != nullptr && active == Page(static_cast<Jvp2Page>(i))) {
            // The qualified name is needed: inside the class, HelpTopic means this method.
            return kv::jvp2::HelpTopic(static_cast<Jvp2Page>(i));
        }
    }
    return 0;
}

void Jvp2Pages::RefreshPages() {
    if (m_routines != nullptr) {
        m_routines->RefreshPages();
    }
}

void Jvp2Pages::ActivatePage(Jvp2Page page) {
    if (m_sheet != nullptr && Page(page) != nullptr) {
        m_sheet->SetActivePage(Page(page));
    }
}

int Jvp2Pages::ChooseMode(int mode) {
    const MonitorHooks* monitor = Hooks().monitor;
    // The display state can be one the bound mode lacks, such as 56 during a transfer; without a
    // Monitor the mode stands in for it.
    const int display = monitor != nullptr ? monitor->DisplayState() : mode;
    return kv::appkit::ChooseMode(Jvp2ModeChoices(display, mode, Jvp2().launch.userLevel), {},
                                  QApplication::activeWindow(), Jvp2ModeRadios());
}

std::unique_ptr<kv::appkit::MainSheet> CreateJvp2Sheet(Jvp2Pages& pages, Jvp2SheetContext context) {
    if (context.isOffline()) {
        // nullopt passes both tests below: the sheet starts without data and the mode stays as it
        // was.
        const std::optional<bool> loaded = pages.LoadStartDataFile();
        if (loaded.has_value() && !*loaded) {
            return nullptr;
        }
        if (loaded.has_value()) {
            context.setMode(kManualMode);
        }
    }
    kv::appkit::SheetOptions options;
    options.productTitle = kProgramTitle;
    options.detachedTrendTitle = std::string(kv::rc::ProgramText("sBASE5"));
    if (context.trendSetup) {
        options.trendSetup = context.trendSetup(pages);
    }
    options.trendHelpTopic = kTrendHelp;
    options.otherHelpTopic = kOtherPageHelp;
    options.abortQuestion = kv::appkit::AbortToOfflineQuestion(kProgramTitle);
    options.closeOnAbortDeclined = false;
    options.lampAfterStatusText = true;
    options.isOffline = context.isOffline;
    options.goOffline = context.goOffline;
    // Title and tag reader are copied into the lambda because `context` ends with this function;
    // the tag is read anew for each caption.
    options.offlineTitle = [title = context.appTitle, tag = context.tag] {
        return title + " " + tag() + " (Offline)";
    };
    options.showHelp = context.showHelp;
    options.firmwareInfoItem = false;
    options.about = context.about;
    // Fetches the routines when the button is used, since they are set only after the sheet is
    // made.
    options.changeMode = [&pages] { pages.Routines()->OnChangeMode(); };
    options.confirmExit = [mode = context.mode] { return ConfirmJvp2Exit(mode()); };
    auto sheet = std::make_unique<kv::appkit::MainSheet>(QString::fromStdString(context.title),
                                                         pages, std::move(options));
    pages.SetSheet(sheet.get(), context.optionConfig);
    // The routines copy Hooks() here, so a page put in later does not reach them.
    pages.SetRoutines(std::make_unique<Jvp2SheetRoutines>(
        pages.Hooks(), pages, [&pages](int mode) { return pages.ChooseMode(mode); },
        context.mode));
    return sheet;
}

}  // namespace kv::jvp2
