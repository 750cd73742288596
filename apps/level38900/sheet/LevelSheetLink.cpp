/*
 * Passes calls between the Monitor's model, the setup-mode logic, the pages and the sheet, so that
 * none of them needs to know the others' classes. Attach must come after the sheet and the Monitor
 * page are made; until then calls that need the sheet do nothing or give a neutral answer. Page
 * calls look up an interface in LevelPages each time and skip a page that lacks it. Mode changes
 * and exit run through LevelSetupMode, which calls back into this object as its sheet side.
 */
#include "sheet/LevelSheetLink.h"

#include <QGuiApplication>
#include <QLabel>

#include "dialogs/CInputValueDlg.h"
#include "dialogs/CL1ExitDlg.h"
#include "dialogs/LevelChangeMode.h"
#include "dialogs/LevelInputValue.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "report/LevelReport.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "startup/LevelStartup.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"

namespace kv::level38900 {

LevelSheetLink::LevelSheetLink(LevelPages& pages) : m_pages(pages) {}

LevelSheetLink::~LevelSheetLink() = default;

// Only plain pointers are kept, so the sheet and the monitor must live as long as the link is used
// with them. The setup-mode object is made here because it needs the monitor as well as this link.
void LevelSheetLink::Attach(LevelSheet& sheet, LevelModeFunctions& monitor) {
    m_sheet = &sheet;
    m_monitor = &monitor;
    m_setupMode = std::make_unique<LevelSetupMode>(*this, monitor);
}

// The answer comes back indirectly: OnExit may call EndSheet on this link, which sets
// m_endConfirmed. Clearing it first keeps an earlier confirmation from ending the sheet now.
// Before Attach the answer is false.
bool LevelSheetLink::ConfirmExit() {
    m_endConfirmed = false;
    if (m_setupMode != nullptr) {
        m_setupMode->OnExit();
    }
    return m_endConfirmed;
}

// Also false until LevelSheet::OnInitDialog has finished, so no pass reaches a sheet whose tabs
// are still being set up.
bool LevelSheetLink::SheetReady() {
    // While the sheet is destroyed (it clears g_pBaseSheet first) a page's stopping worker may
    // still deliver a pass; it must not reach the half-destroyed sheet.
    return m_sheet != nullptr && g_pBaseSheet == m_sheet && m_sheet->Initialised();
}

void LevelSheetLink::SetWaitCursor(bool on) {
    m_waitCursors.Set(on);
}

void LevelSheetLink::ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) {
    if (m_sheet == nullptr) {
        return;
    }
    if (QLabel* label = m_sheet->StatusText()) {
        label->setText(QString::fromStdString(text));
    }
    if (kv::ui::IndicatorLamp* lamp = m_sheet->Lamp()) {
        // The colour is a COLORREF with red in the lowest byte, so 0x000000FF is red. It is set
        // even when the lamp is to be off.
        lamp->SetLitColor(kv::ui::ColorFromColorRef(colour));
        lamp->SetLit(!lampOff);
    }
}

void LevelSheetLink::AddTrendSamples() {
    // One trend page gets the samples: the detached one if there is one, else the sheet's.
    TrendPageHooks* trend = DetachedTrendPage();
    if (trend == nullptr) {
        trend = m_pages.Find<TrendPageHooks>(LevelPage::Trend);
    }
    if (trend != nullptr) {
        trend->AddSamples();
    }
}

// Unsaved edits are dropped and the device's values shown before the controls are locked. The
// Controller Setup page is not touched here.
void LevelSheetLink::DeviceLeftSetup() {
    BasicDiscardChanges();
    AdvancedShowDeviceValues();
    BasicEnableEditing(false);
    AdvancedEnableEditing(false);
    DiagnosticsEnableEditing(false);
    FaultsEnableEditing(false);
}

// Only locks the three pages; unlike DeviceLeftSetup it leaves edited values in place and does not
// touch the Status page.
void LevelSheetLink::DeviceInFailsafe() {
    BasicEnableEditing(false);
    AdvancedEnableEditing(false);
    DiagnosticsEnableEditing(false);
}

void LevelSheetLink::EnterSetupMode(bool readFromDevice) {
    if (m_setupMode != nullptr) {
        m_setupMode->EnterSetupMode(readFromDevice);
    }
}

bool LevelSheetLink::LeaveSetupMode() {
    // With no setup-mode object there is nothing to leave, which counts as success, as does any
    // nonzero result.
    return m_setupMode == nullptr || m_setupMode->LeaveSetupMode() != 0;
}

void LevelSheetLink::RefreshControllerSetpoint() {
    // The Controller Monitor page answers the same interface as Controller Setup, but it is a
    // separate page; RefreshControllerSetup serves the other one.
    if (auto* page = m_pages.Find<ControllerSetupModeHooks>(LevelPage::ControllerMonitor)) {
        page->ShowDeviceValues();
    }
}

void LevelSheetLink::RefreshControllerSetup() {
    ControllerShowDeviceValues();
}

// Reads and clears in one step, so each mark is reported to one caller only. Several rebuilds
// before the call give a single true.
bool LevelSheetLink::TakePageSetChanged() {
    if (m_sheet == nullptr || m_sheet->PageSetChanged() == 0) {
        return false;
    }
    m_sheet->SetPageSetChanged(0);
    return true;
}

LevelPage LevelSheetLink::ActivePage() const {
    // Monitor is also the answer while there is no sheet.
    LevelPage which = LevelPage::Monitor;
    if (m_sheet != nullptr) {
        m_pages.Which(m_sheet->GetActivePage(), which);
    }
    return which;
}

void LevelSheetLink::SetActivePage(LevelPage page) {
    if (m_sheet != nullptr) {
        m_sheet->SetActivePage(m_pages.Page(page));
    }
}

int LevelSheetLink::ControllerFlag() const {
    return m_sheet != nullptr ? m_sheet->ControllerFlag() : 0;
}

void LevelSheetLink::RebuildPageSet(int controllerFlag) {
    if (m_sheet == nullptr) {
        return;
    }
    // The mark and the flag go in before the rebuild, because LevelSheet::RebuildPageSet picks its
    // pages from the stored flag. The mark then stays until TakePageSetChanged fetches it.
    m_sheet->SetPageSetChanged(1);
    m_sheet->SetControllerFlag(controllerFlag);
    m_sheet->RebuildPageSet();
}

// Both trend pages are refreshed here, unlike the samples, which go to one of them.
void LevelSheetLink::RefreshTrendModeButtons() {
    if (auto* trend = m_pages.Find<TrendPageHooks>(LevelPage::Trend)) {
        trend->RefreshModeButtons();
    }
    if (TrendPageHooks* detached = DetachedTrendPage()) {
        detached->RefreshModeButtons();
    }
}

std::optional<std::string> LevelSheetLink::AskPassword() {
    CInputValueDlg dialog(m_sheet);
    dialog.setWindowTitle(QStringLiteral("Input Password"));
    dialog.m_Prompt = "Device Password: ";
    ConfigureLevelInputValue(dialog, LevelInputKind::Password);
    // A cancelled dialog gives no value, which the caller can tell from an empty text confirmed
    // with OK.
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    return dialog.m_Text;
}

int LevelSheetLink::RunExitDialog(const std::string& text) {
    return RunLevelExitDialog(text, m_sheet);
}

// Looked up at each call and not stored, because most pages are installed only after Attach.
BasicSetupModeHooks* LevelSheetLink::Basic() const {
    return m_pages.Find<BasicSetupModeHooks>(LevelPage::BasicSetup);
}
AdvancedSetupModeHooks* LevelSheetLink::Advanced() const {
    return m_pages.Find<AdvancedSetupModeHooks>(LevelPage::AdvancedSetup);
}
ControllerSetupModeHooks* LevelSheetLink::Controller() const {
    return m_pages.Find<ControllerSetupModeHooks>(LevelPage::ControllerSetup);
}

void LevelSheetLink::BasicReadAllFromDevice() {
    if (auto* page = Basic()) {
        page->ReadAllFromDevice();
    }
}
void LevelSheetLink::BasicDiscardChanges() {
    if (auto* page = Basic()) {
        page->DiscardChanges();
    }
}
void LevelSheetLink::BasicEnableEditing(bool on) {
    if (auto* page = Basic()) {
        page->EnableEditing(on);
    }
}
// A missing page has no changes, so the answer is false; the check and write calls answer true
// instead, so that a missing page does not hold up the caller.
bool LevelSheetLink::BasicCollectChanges() {
    auto* page = Basic();
    return page != nullptr && page->CollectChanges();
}
// True means the constraints hold or there is no page to check.
bool LevelSheetLink::BasicCheckSgConstraints() {
    auto* page = Basic();
    return page == nullptr || page->CheckSgConstraints();
}
void LevelSheetLink::BasicStoreTagTexts() {
    if (auto* page = Basic()) {
        page->StoreTagTexts();
    }
}
bool LevelSheetLink::BasicWriteChanges() {
    auto* page = Basic();
    return page == nullptr || page->WriteChanges();
}
void LevelSheetLink::AdvancedReadAllFromDevice() {
    if (auto* page = Advanced()) {
        page->ReadAllFromDevice();
    }
}
void LevelSheetLink::AdvancedShowDeviceValues() {
    if (auto* page = Advanced()) {
        page->ShowDeviceValues();
    }
}
void LevelSheetLink::AdvancedEnableEditing(bool on) {
    if (auto* page = Advanced()) {
        page->EnableEditing(on);
    }
}
bool LevelSheetLink::AdvancedCollectChanges() {
    auto* page = Advanced();
    return page != nullptr && page->CollectChanges();
}
// True means the inputs are valid or there is no page to validate.
bool LevelSheetLink::AdvancedValidateInputs() {
    auto* page = Advanced();
    return page == nullptr || page->ValidateInputs();
}
void LevelSheetLink::AdvancedStoreEditedValues() {
    if (auto* page = Advanced()) {
        page->StoreEditedValues();
    }
}
bool LevelSheetLink::AdvancedWriteChanges() {
    // No page is nothing to write, not a failed write (the end of setup mode goes on).
    auto* page = Advanced();
    return page == nullptr || page->WriteChanges();
}
void LevelSheetLink::ControllerShowDeviceValues() {
    if (auto* page = Controller()) {
        page->ShowDeviceValues();
    }
}
void LevelSheetLink::ControllerEnableEditing(bool on) {
    if (auto* page = Controller()) {
        page->EnableEditing(on);
    }
}
// A missing page counts as unmodified.
bool LevelSheetLink::ControllerIsModified() {
    auto* page = Controller();
    return page != nullptr && page->IsModified();
}
void LevelSheetLink::ControllerWriteChanges() {
    if (auto* page = Controller()) {
        page->WriteChanges();
    }
}
void LevelSheetLink::DiagnosticsEnableEditing(bool on) {
    if (auto* page = m_pages.Find<SetupEditingHooks>(LevelPage::Diagnostics)) {
        page->EnableEditing(on);
    }
}
void LevelSheetLink::FaultsEnableEditing(bool on) {
    // The fault controls are on the page installed as Status.
    if (auto* page = m_pages.Find<SetupEditingHooks>(LevelPage::Status)) {
        page->EnableEditing(on);
    }
}

// The device's mode is checked first, so that the dialog opens with the mode shown after that
// check selected. ConfirmModeChoice is handed to the dialog to judge a choice, and SetDeviceMode
// runs only after the dialog has returned a mode. With kNoMode nothing is changed.
void LevelSheetLink::ChangeMode() {
    if (m_monitor == nullptr || m_setupMode == nullptr) {
        return;
    }
    m_monitor->CheckDeviceModeNow();
    LevelSetupMode& setup = *m_setupMode;
    const int chosen = kv::appkit::ChooseMode(
        LevelModeRadios(), LevelModeSelection(m_monitor->ShownMode()),
        LevelChangeModeOptions([&setup](int mode) { return setup.ConfirmModeChoice(mode); },
                               [this](int topic) { m_sheet->ShowHelp(topic); }),
        m_sheet);
    if (chosen != kv::appkit::kNoMode) {
        setup.SetDeviceMode(chosen);
    }
}

void LevelSheetLink::Report() {
    RunLevelReport(m_sheet);
}
void LevelSheetLink::ReportSetup() {
    RunLevelReportSetup(m_sheet);
}
void LevelSheetLink::DetachTrend() {
    if (m_sheet == nullptr) {
        return;
    }
    const std::string_view title = kv::rc::ProgramText("sBASE5");
    // A null result means no window was made, and the menu stays as it is. Otherwise it is
    // rebuilt, which greys the Detach Trend entry.
    if (kv::appkit::DetachTrendPage(
            *m_sheet, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()))) !=
        nullptr) {
        m_sheet->RebuildToolsMenu();
    }
}

TrendPageHooks* LevelSheetLink::DetachedTrendPage() {
    kv::appkit::CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    // The window holds a general trend page, so the cast gives null if that page does not
    // implement the hooks; callers then act as if nothing were detached.
    return window != nullptr ? dynamic_cast<TrendPageHooks*>(&window->Page()) : nullptr;
}

// LevelSheet::RebuildPageSet calls this before it empties the tabs. Without a detached window it
// does nothing.
void LevelSheetLink::DestroyDetachedTrend() {
    if (kv::appkit::CQ2TrendDetached* window = kv::appkit::DetachedTrend()) {
        window->ReturnTrend();
    }
}

}  // namespace kv::level38900
