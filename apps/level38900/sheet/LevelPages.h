#pragma once
// The pages of Orlent 38900's main sheet, one object per page whether or not the current page
// set shows it, and what the shared sheet shell asks of them: the first page, the pages after
// it, the Tools menu of the active page and the help topic of each page. A page that is not
// built yet is a placeholder that says so; the program's parts put their pages in with Install
// before the sheet is built. UI thread only.

#include <QPointer>

class QAction;
class QMenu;
#include <functional>
#include <map>
#include <vector>

#include "sheet/LevelPageSet.h"
#include "sheet/SelfReadingPages.h"
#include "ui/PropertyPage.h"

namespace kv::level38900 {

// The program's help pages: bin/Help/orlent-38900.
inline constexpr char kLevelHelpBook[] = "orlent-38900";

// Help topics of the pages.
inline constexpr int kMonitorHelp = 52;
inline constexpr int kTrendHelp = 114;
inline constexpr int kBasicSetupHelp = 14;
inline constexpr int kAdvancedSetupHelp = 3;
inline constexpr int kControllerSetupHelp = 115;
inline constexpr int kDiagnosticsHelp = 98;
inline constexpr int kCheckHelp = 26;
inline constexpr int kControllerMonitorHelp = 127;
inline constexpr int kOtherStatusTabHelp = 90;
// The Help menu's Help and any page without a topic.
inline constexpr int kSheetHelp = 107;

// The Status page's help topic by its selected tab.
int StatusTabHelpTopic(int tab);

// The sheet's own Tools entries, as a page's menu places them among its own.
struct SheetMenuActions {
    QAction* reportSetup = nullptr;
    QAction* report = nullptr;
    QAction* detachTrend = nullptr;
    QAction* help = nullptr;
};
// Takes the sheet's entries out of `tools` and empties it for the page's own.
SheetMenuActions TakeSheetActions(QMenu& tools);
// Puts a taken entry back at the end (nothing for an entry the sheet did not give).
void AddSheetAction(QMenu& tools, QAction* action);
// The end of every page's menu: a separator, Detach Trend and Help.
void AddTrendAndHelp(QMenu& tools, const SheetMenuActions& sheet);

class LevelPages : public kv::appkit::SelfReadingPages {
public:
    LevelPages();
    ~LevelPages() override;
    LevelPages(const LevelPages&) = delete;
    LevelPages& operator=(const LevelPages&) = delete;

    // `page` takes the place of `which` (before the sheet is built; the sheet owns it once it
    // shows it, these pages free it otherwise). It answers the sheet through the interfaces of
    // LevelPageHooks.h that it implements.
    void Install(LevelPage which, kv::ui::PropertyPage* page);
    kv::ui::PropertyPage* Page(LevelPage which) const;
    // The interface `Hooks` of the page `which`; null when the page does not implement it.
    template <class Hooks>
    Hooks* Find(LevelPage which) const {
        return dynamic_cast<Hooks*>(Page(which));
    }
    // Which page `page` is; false when it is none of these.
    bool Which(const kv::ui::PropertyPage* page, LevelPage& which) const;

    // The sheet's own Tools entries, put before the active page's.
    void SetSheetMenu(std::function<void(QMenu&)> build) { m_sheetMenu = std::move(build); }

    // SheetPages
    kv::ui::PropertyPage* OverviewPage() override { return Page(LevelPage::Monitor); }
    // The standard set after the Monitor.
    std::vector<kv::ui::PropertyPage*> RemainingPages() override;
    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override;
    int HelpTopic(kv::ui::PropertyPage* active) override;

private:
    std::map<LevelPage, QPointer<kv::ui::PropertyPage>> m_pages;
    std::function<void(QMenu&)> m_sheetMenu;
};

}  // namespace kv::level38900
