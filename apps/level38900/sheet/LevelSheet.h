#pragma once
// Orlent 38900's main sheet: the shared sheet shell (status row with the mode button, the mode
// text and lamp, Exit and Help; Tools and Help menus; Firmware Info only online) over the pages
// of the page set that the controller flag chooses. The set is rebuilt at once when a part of
// the program changes the flag (RebuildPageSet); the active page stays active when it is still
// in the set, else, or when the reset-to-first-page flag is set, the first page is. The Basic
// Setup page's notices and a changed tag arrive as queued calls. Offline, building the sheet
// first asks the Monitor page for the device data file; when none is loaded the program ends
// without showing the sheet. UI thread only.

#include <string>

#include "sheet/LevelPageSet.h"
#include "sheet/MainSheet.h"

class QContextMenuEvent;

namespace kv::ui {
class PropertyPage;
}

namespace kv::level38900 {

class LevelPages;
class LevelSheetHooks;

// The window messages of the sheet, by their numbers.
inline constexpr int kWmUser = 0x0400;
inline constexpr int kRebuildPageSetMessage = kWmUser + 100;
inline constexpr int kBasicSetupNotifyMessage = kWmUser + 300;
inline constexpr int kTagChangedMessage = kWmUser + 301;

// What the Basic Setup page tells the sheet (kBasicSetupNotifyMessage).
enum class BasicSetupNotice {
    RescaleLevelAxis = 1,   // the current trend page
    ShowSgMeterValue = 2,   // Advanced Setup
    ShowZeroShiftSpan = 3,  // Advanced Setup
};

class LevelSheet : public kv::appkit::MainSheet {
    Q_OBJECT

public:
    // `windowTitle`: the program's title, which the caption starts with. `options`: the shell's
    // settings that are not the 38900's own (help, firmware info, about, offline); see
    // LevelSheetOptions.
    LevelSheet(const std::string& windowTitle, LevelPages& pages, LevelSheetHooks& hooks,
               kv::appkit::SheetOptions options, QWidget* parent = nullptr);
    ~LevelSheet() override;

    // The offline start found no device data file: the sheet must not run.
    bool OfflineLoadFailed() const { return m_offlineLoadFailed; }

    int ControllerFlag() const { return m_controllerFlag; }
    void SetControllerFlag(int flag) { m_controllerFlag = flag; }
    // Set by the parts that change the controller flag before they rebuild; the Monitor page
    // reads and clears it.
    int PageSetChanged() const { return m_pageSetChanged; }
    void SetPageSetChanged(int changed) { m_pageSetChanged = changed; }
    void SetResetToFirstPage(bool on) { m_resetToFirstPage = on; }
    bool Initialised() const { return m_initialised; }

    // The page set of the controller flag, at once (the sender continues after it).
    void RebuildPageSet();
    // Queued: the Basic Setup page's notice, and the caption again from "Tag".
    void PostBasicSetupNotice(BasicSetupNotice notice);
    void PostTagChanged();
    // Caption = the program's title followed directly by `text`.
    void SetTitleText(const std::string& text);
    // The Basic Setup page's controls again from the device variables.
    void RefreshBasicSetup();
    // The trend tab leaves the sheet (detach) and comes back as the active page (re-attach).
    void RemoveTrendTab();
    void AddTrendPage();

    LevelPages& Pages() const { return m_levelPages; }

    // TrendHost: the trend page is the Trend entry of the pages (the shell's own is not used),
    // and re-attaching makes it the active page again.
    kv::appkit::CTrendPage* MainTrendPage() override;
    void RemoveTrendPage() override { RemoveTrendTab(); }
    void AttachTrendPage() override { AddTrendPage(); }

protected:
    void OnInitDialog() override;

private:
    void BuildSheetMenu(QMenu& tools);
    void FitTabs();
    void OnBasicSetupNotice(BasicSetupNotice notice);
    void OnTagChanged();

    LevelPages& m_levelPages;
    LevelSheetHooks& m_hooks;
    std::string m_windowTitle;
    int m_controllerFlag = 0;
    int m_pageSetChanged = 0;
    bool m_resetToFirstPage = false;
    bool m_initialised = false;
    bool m_offlineLoadFailed = false;
};

// The shell's settings of the running program: help from the program's help pages, Firmware
// Information, the About box and the process-wide offline flag.
kv::appkit::SheetOptions LevelSheetOptions();

// The sheet while it exists (set by its constructor, cleared by its destructor).
extern LevelSheet* g_pBaseSheet;

// A page's right click: the sheet's Tools menu at the click point while `page` is the active
// page.
void ShowPageContextMenu(const kv::ui::PropertyPage* page, QContextMenuEvent& event);

}  // namespace kv::level38900
