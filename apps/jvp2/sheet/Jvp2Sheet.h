#pragma once
// Orlent JVP2's main sheet: the shared sheet shell with the Monitor alone until the Monitor has
// identified the device, then Trend, Configure, Calibrate, Diagnostics (not when bit 7 of
// "OptionConfig" is set), Status and Check; the mode button, the close questions by the bound
// "Mode", the server's Abort (offline work or nothing), help by page, the detachable trend page
// and the setup-mode routines (Jvp2SheetRoutines). The pages are filled by their own parts of the
// program through the hooks of Jvp2PageSet (tests fake them); until a page exists its tab says
// that it is not available yet. UI thread only.

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sheet/Jvp2PageHooks.h"
#include "sheet/Jvp2SheetRoutines.h"
#include "sheet/PlaceholderPage.h"
#include "sheet/SelfReadingPages.h"
#include "trend/TrendSetup.h"
#include "ui/PropertyPage.h"

namespace kv::appkit {
class MainSheet;
}

namespace kv::jvp2 {

class Jvp2Pages;

using kv::appkit::kNotAvailableYet;
inline constexpr std::uint8_t kNoDiagnosticsBit = 0x80;  // "OptionConfig" byte 0

// What the sheet reads and changes of the program: its title, the bound values it looks at, the
// offline switch, help and About. The program fills it from its globals (Jvp2SheetContextOf);
// tests fill it with their own values.
struct Jvp2SheetContext {
    std::string title;     // the sheet's caption as the start-up made it
    std::string appTitle;  // the product and model name: "<appTitle> <tag> (Offline)" offline
    std::function<int()> mode;
    std::function<void(int mode)> setMode;
    std::function<std::uint8_t()> optionConfig;
    std::function<std::string()> tag;
    std::function<bool()> isOffline;
    // The server in offline work and the program's offline flag set.
    std::function<void()> goOffline;
    std::function<void(int topic)> showHelp;
    std::function<void()> about;
    // The trend page's set-up over the sheet's pages (its scale reaches the Monitor); empty: the
    // plain trend.
    std::function<kv::appkit::TrendSetup(Jvp2Pages& pages)> trendSetup;
};

class Jvp2Pages : public kv::appkit::NoConfiguredDataPages, public Jvp2SheetView {
public:
    Jvp2Pages();
    ~Jvp2Pages() override;
    Jvp2Pages(const Jvp2Pages&) = delete;
    Jvp2Pages& operator=(const Jvp2Pages&) = delete;

    // SheetPages
    void AttachSheet(kv::appkit::SheetHost& sheet) override { m_host = &sheet; }
    kv::ui::PropertyPage* OverviewPage() override { return Page(Jvp2Page::Monitor); }
    // After the shared trend page: Configure, Calibrate, Diagnostics (unless the device says it
    // has none), Status, Check.
    std::vector<kv::ui::PropertyPage*> RemainingPages() override;
    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override;
    int HelpTopic(kv::ui::PropertyPage* active) override;
    // Update Configured Data is not a command of this sheet: only the pages' refresh.
    void RefreshPages() override;

    // Jvp2SheetView
    void ActivatePage(Jvp2Page page) override;

    // The hooks of the pages built so far; a page not built yet is null.
    virtual Jvp2PageSet Hooks() { return {}; }
    // The offline start's device data file: true loaded, false cancelled; nullopt while the
    // program has no loader (the sheet then starts without data).
    virtual std::optional<bool> LoadStartDataFile() { return std::nullopt; }
    // A Configure or Calibrate page without a window over the bound values (the data file's
    // restore writes through it); null while the program has no such page.
    virtual std::unique_ptr<EditPageHooks> WindowlessPage(Jvp2Page /*page*/) { return nullptr; }
    // The Change Mode dialog (operating, manual, setup) preset with `mode` by the Monitor's
    // display state; the chosen mode or kNoModeChosen.
    virtual int ChooseMode(int mode);
    // Puts the program's own page in place of a bare tab (the sheet takes it over when added),
    // with the builder of its Tools menu.
    void UsePage(Jvp2Page which, kv::ui::PropertyPage* page, std::function<void(QMenu&)> tools);

    kv::ui::PropertyPage* Page(Jvp2Page page) const;
    void SetSheet(kv::appkit::MainSheet* sheet, std::function<std::uint8_t()> optionConfig);
    kv::appkit::MainSheet* Sheet() const { return m_sheet; }
    Jvp2SheetRoutines* Routines() const { return m_routines.get(); }
    void SetRoutines(std::unique_ptr<Jvp2SheetRoutines> routines);

private:
    static constexpr std::size_t kPageCount = 7;

    kv::appkit::SheetHost* m_host = nullptr;
    kv::appkit::MainSheet* m_sheet = nullptr;
    std::function<std::uint8_t()> m_optionConfig;
    std::unique_ptr<Jvp2SheetRoutines> m_routines;
    // The sheet owns the pages it holds; these free those it never took. The trend slot stays
    // empty: the sheet's own trend page serves.
    std::array<QPointer<kv::ui::PropertyPage>, kPageCount> m_pages;
    std::array<std::function<void(QMenu&)>, kPageCount> m_tools;
};

// The question before the sheet closes, by `mode`; true when the sheet may close.
bool ConfirmJvp2Exit(int mode);

// The sheet over `pages`; the caller runs it. In an offline start the pages load the start's data
// file first: loaded, the bound "Mode" becomes manual (4); cancelled, null comes back and the
// sheet never runs.
std::unique_ptr<kv::appkit::MainSheet> CreateJvp2Sheet(Jvp2Pages& pages,
                                                       Jvp2SheetContext context);

}  // namespace kv::jvp2
