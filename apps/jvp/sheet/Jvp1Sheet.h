#pragma once
// Orlent JVP's main sheet: the shared sheet shell with Monitor and Trend from the start, the
// pages the Monitor adds after its reads (Jvp1SheetRoutines::AddPages), the mode button, the exit
// questions, help by page and a Tools menu with the sheet's commands. The pages are filled by
// their own parts of the program through the hooks of Jvp1PageSet (tests fake them); until a
// page exists its tab and commands say that it is not available yet. UI thread only.

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "sheet/Jvp1PageHooks.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "sheet/PlaceholderPage.h"
#include "sheet/SelfReadingPages.h"
#include "ui/PropertyPage.h"

namespace kv::appkit {
class MainSheet;
}

namespace kv::jvp {

using kv::appkit::kNotAvailableYet;
inline constexpr int kPageCount = 10;
// The sheet's commands in the pages' menus.
inline constexpr int kSheetCommandReportSetup = 32900;
inline constexpr int kSheetCommandReport = 32780;
inline constexpr int kSheetCommandDetachTrend = 32824;

class Jvp1Pages : public kv::appkit::NoConfiguredDataPages, public Jvp1SheetView {
public:
    Jvp1Pages();
    ~Jvp1Pages() override;
    Jvp1Pages(const Jvp1Pages&) = delete;
    Jvp1Pages& operator=(const Jvp1Pages&) = delete;

    // SheetPages
    kv::ui::PropertyPage* OverviewPage() override { return Page(Jvp1Page::Monitor); }
    // The Monitor adds the rest itself (AddPages); the shell's own list stays empty.
    std::vector<kv::ui::PropertyPage*> RemainingPages() override { return {}; }
    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override;
    int HelpTopic(kv::ui::PropertyPage* active) override;
    void RefreshPages() override;

    // Jvp1SheetView
    void AddPage(Jvp1Page page) override;
    void RemovePage(Jvp1Page page) override;
    void ActivatePage(Jvp1Page page) override;
    bool TrendWindowExists() const override;

    // The hooks of the pages built so far; a page not built yet is null.
    virtual Jvp1PageSet Hooks() { return m_hooks; }
    Jvp1PageSet& MutableHooks() { return m_hooks; }
    // `page` takes the place of `which`'s placeholder before the sheet shows it; `toolsMenu`
    // fills the sheet's Tools menu while it is active (absent: the sheet's own items).
    void SetPage(Jvp1Page which, kv::ui::PropertyPage* page,
                 std::function<void(QMenu& menu)> toolsMenu = {});
    // The sheet's commands that pages offer in their menus: Report Setup, Report, Detach Trend
    // and the pages' Help items (kSheetCommand...).
    void RunSheetCommand(int id);
    // Appends the item of a sheet command with the text of `symbol` in the program's texts.
    void AddSheetCommand(QMenu& menu, int id, const char* symbol, bool greyed = false);
    // The offline start's device data file: true loaded, false cancelled or failed; nullopt
    // while the program has no data-file loader.
    virtual std::optional<bool> LoadDeviceDataFile() { return std::nullopt; }
    // The Change Mode dialog preset with `mode`; the chosen mode or kNoModeChosen.
    virtual int ChooseMode(int mode);

    kv::ui::PropertyPage* Page(Jvp1Page page) const;
    void SetSheet(kv::appkit::MainSheet* sheet) { m_sheet = sheet; }
    kv::appkit::MainSheet* Sheet() const { return m_sheet; }
    Jvp1SheetRoutines* Routines() const { return m_routines.get(); }
    void SetRoutines(std::unique_ptr<Jvp1SheetRoutines> routines);

private:
    kv::appkit::MainSheet* m_sheet = nullptr;
    std::unique_ptr<Jvp1SheetRoutines> m_routines;
    // The sheet owns the pages it holds; these free those it never took.
    std::array<QPointer<kv::ui::PropertyPage>, kPageCount> m_pages;
    std::array<std::function<void(QMenu& menu)>, kPageCount> m_menus;
    Jvp1PageSet m_hooks;
};

// The question before the sheet closes, by the bound "Mode"; true when the sheet may close.
bool ConfirmJvp1Exit();

// The sheet over `pages` with the program's caption and texts, Monitor and Trend added; the
// caller runs it. Help contexts go to `showHelp`, to the program's help pages when it is empty.
// In an offline start the pages load a device data file first: loaded, the bound "Mode" becomes
// manual (4); not loaded (or no loader yet), the program's start is given up and null comes back.
std::unique_ptr<kv::appkit::MainSheet> CreateJvp1Sheet(
    Jvp1Pages& pages, std::function<void(int context)> showHelp = {});

}  // namespace kv::jvp
