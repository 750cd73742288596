/*
 * Holds one page object per LevelPage, starting with placeholders that Install replaces, and
 * answers menu and help requests for the active page. Ownership follows the Qt parent: a page
 * without one is deleted here, a page with one is left to it, and the guarded pointers turn null
 * when a page dies elsewhere. The Tools menu is built in two steps, the sheet's entries first, so
 * that a page can take them out by name and put them back in its own order.
 */
#include "sheet/LevelPages.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "sheet/LevelPageHooks.h"

namespace kv::level38900 {

namespace {

// Must list every enumerator: a page left out gets no placeholder, and Page returns null for it
// until one is installed.
constexpr std::array<LevelPage, 9> kAllLevelPages = {
    LevelPage::Monitor,       LevelPage::Trend,       LevelPage::ControllerMonitor,
    LevelPage::ControllerSetup, LevelPage::BasicSetup, LevelPage::AdvancedSetup,
    LevelPage::Diagnostics,   LevelPage::Status,      LevelPage::Check,
};

// Indexed by the Status page's tab: tab 0 gives topic 2, tab 3 gives 105.
constexpr std::array<int, 6> kStatusTabTopics = {2, 60, 7, 105, 46, 104};

// A page whose work comes later: its caption and a line that says so.
kv::ui::PropertyPage* MakeLevelPlaceholder(LevelPage page) {
    const std::string_view caption = LevelPageCaption(page);
    // Created without a parent, so it belongs to LevelPages until something gives it one. The size
    // is passed because a string_view need not end in a null character.
    auto* widget = new kv::ui::PropertyPage(
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    widget->setObjectName(QStringLiteral("placeholderPage"));
    auto* layout = new QVBoxLayout(widget);
    auto* text = new QLabel(QStringLiteral("This page is not available yet."), widget);
    text->setObjectName(QStringLiteral("notAvailableText"));
    layout->addWidget(text);
    layout->addStretch();
    return widget;
}

// Status has no fixed topic, as it depends on the selected tab; HelpTopic deals with that page
// before calling this.
int PageHelpTopic(LevelPage page) {
    switch (page) {
        case LevelPage::Monitor:
            return kMonitorHelp;
        case LevelPage::Trend:
            return kTrendHelp;
        case LevelPage::BasicSetup:
            return kBasicSetupHelp;
        case LevelPage::AdvancedSetup:
            return kAdvancedSetupHelp;
        case LevelPage::ControllerSetup:
            return kControllerSetupHelp;
        case LevelPage::Diagnostics:
            return kDiagnosticsHelp;
        case LevelPage::Check:
            return kCheckHelp;
        case LevelPage::ControllerMonitor:
            return kControllerMonitorHelp;
        case LevelPage::Status:
            break;
    }
    return 0;
}

}  // namespace

// Tabs 0 to 5 are in the table; -1, 6 and beyond get the common topic.
int StatusTabHelpTopic(int tab) {
    if (tab < 0 || tab >= static_cast<int>(kStatusTabTopics.size())) {
        return kOtherStatusTabHelp;
    }
    return kStatusTabTopics[static_cast<std::size_t>(tab)];
}

LevelPages::LevelPages() {
    for (const LevelPage page : kAllLevelPages) {
        m_pages[page] = MakeLevelPlaceholder(page);
    }
}

LevelPages::~LevelPages() {
    for (auto& [which, page] : m_pages) {
        if (page != nullptr && page->parent() == nullptr) {
            delete page.data();
        }
    }
}

// A replaced page that has a parent is only dropped from the slot; its parent still deletes it.
void LevelPages::Install(LevelPage which, kv::ui::PropertyPage* page) {
    QPointer<kv::ui::PropertyPage>& slot = m_pages[which];
    if (slot != nullptr && slot->parent() == nullptr) {
        delete slot.data();
    }
    slot = page;
}

kv::ui::PropertyPage* LevelPages::Page(LevelPage which) const {
    const auto found = m_pages.find(which);
    return found != m_pages.end() ? found->second.data() : nullptr;
}

// Leaves `which` untouched when it returns false. The null test matters because a slot whose page
// was destroyed compares equal to null and would otherwise match.
bool LevelPages::Which(const kv::ui::PropertyPage* page, LevelPage& which) const {
    for (const auto& [candidate, held] : m_pages) {
        if (page != nullptr && held == page) {
            which = candidate;
            return true;
        }
    }
    return false;
}

// Uses the standard set with the trend attached, whatever the current mode, and skips its leading
// Monitor: six entries, Trend to Check. An entry is null if its page is gone.
std::vector<kv::ui::PropertyPage*> LevelPages::RemainingPages() {
    std::vector<kv::ui::PropertyPage*> pages;
    const std::vector<LevelPage> set = LevelPageSet(0, false);
    for (auto it = set.begin() + 1; it != set.end(); ++it) {
        pages.push_back(Page(*it));
    }
    return pages;
}

namespace {

QAction* TakeSheetAction(QMenu& tools, const QString& name) {
    for (QAction* action : tools.actions()) {
        if (action->objectName() == name) {
            tools.removeAction(action);
            return action;
        }
    }
    return nullptr;
}

}  // namespace

// Takes the four named actions off the menu without deleting them, so the caller has to add back
// those it wants shown; one that is not found stays null. The menu ends up empty.
SheetMenuActions TakeSheetActions(QMenu& tools) {
    SheetMenuActions actions;
    actions.reportSetup = TakeSheetAction(tools, QStringLiteral("reportSetupAction"));
    actions.report = TakeSheetAction(tools, QStringLiteral("reportAction"));
    actions.detachTrend = TakeSheetAction(tools, QStringLiteral("detachTrendAction"));
    actions.help = TakeSheetAction(tools, QStringLiteral("helpAction"));
    // actions() returns a list by value, so removing entries does not disturb the loop.
    for (QAction* rest : tools.actions()) {
        tools.removeAction(rest);
        // Only actions the menu itself owns are deleted, and not before control returns to the
        // event loop; the others belong to someone else.
        if (rest->parent() == &tools) {
            rest->deleteLater();
        }
    }
    return actions;
}

void AddSheetAction(QMenu& tools, QAction* action) {
    if (action != nullptr) {
        tools.addAction(action);
    }
}

void AddTrendAndHelp(QMenu& tools, const SheetMenuActions& sheet) {
    tools.addSeparator();
    AddSheetAction(tools, sheet.detachTrend);
    AddSheetAction(tools, sheet.help);
}

void LevelPages::BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) {
    if (m_sheetMenu) {
        m_sheetMenu(tools);
    }
    // A null page, or one without a menu part, fails the cast and leaves just the sheet's entries.
    if (auto* menu = dynamic_cast<LevelPageMenu*>(active)) {
        menu->BuildPageMenu(tools);
    }
}

int LevelPages::HelpTopic(kv::ui::PropertyPage* active) {
    LevelPage which{};
    if (!Which(active, which)) {
        return 0;
    }
    if (which == LevelPage::Status) {
        // A Status page without the interface, such as the placeholder, counts as showing tab 0
        // and gets topic 2.
        const auto* status = dynamic_cast<const StatusPageHooks*>(active);
        return StatusTabHelpTopic(status != nullptr ? status->SelectedTab() : 0);
    }
    return PageHelpTopic(which);
}

}  // namespace kv::level38900
