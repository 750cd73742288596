/*
 * Keeps the pages' editing in step with the device's mode. The Enter methods open a page for
 * entries and show it; the Leave methods for Configure and Calibrate first settle those entries
 * through LeaveEditMode, which answers 0 to keep the mode. The mode button starts from the other
 * end: OnChangeMode runs the Monitor's commands and reads the bound "Mode" back to learn whether
 * they took effect. Hooks of pages not built are null, and the bound variables are shared by the
 * pages, which is why the order of stores, writes and put-backs matters.
 */
#include "sheet/Jvp1SheetRoutines.h"

#include <utility>

#include "dialogs/Jvp1ModeChoices.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

// Reads the bound byte afresh on each call, so a call after a Monitor command sees the mode that
// command left behind.
int BoundMode() {
    return *BoundBytes("Mode");
}

template <class Hooks, class Call>
void IfPresent(Hooks* hooks, Call call) {
    if (hooks != nullptr) {
        call(*hooks);
    }
}

// An absent page counts as valid here and as unmodified in Modified, so a null page never holds up
// a leave.
bool Validates(EditPageHooks* page) {
    return page == nullptr || page->ValidateEntries();
}

bool Modified(const EditPageHooks* page) {
    return page != nullptr && page->IsModified();
}

}  // namespace

// Both pages store before either writes, so the first write already finds the entries of both in
// the bound variables. True means that each page present was written.
bool StoreAndWrite(EditPageHooks* first, EditPageHooks* second) {
    IfPresent(first, [](EditPageHooks& p) { p.StoreVariables(); });
    IfPresent(second, [](EditPageHooks& p) { p.StoreVariables(); });
    // When the first write fails, the second page has stored its entries but its WriteToDevice is
    // never called. The mark is what lets a later DropUnwrittenStore put them back.
    const auto keepSecondUnwritten = [second] {
        IfPresent(second, [](EditPageHooks& p) { p.MarkUnwritten(); });
    };
    bool written = false;
    try {
        written = first == nullptr || first->WriteToDevice();
    } catch (...) {
        keepSecondUnwritten();
        throw;
    }
    if (!written) {
        keepSecondUnwritten();
        return false;
    }
    // If this write fails, the first page's write stays done; the caller learns only that not
    // everything was taken.
    return second == nullptr || second->WriteToDevice();
}

int HelpContext(Jvp1Page page) {
    switch (page) {
    case Jvp1Page::Monitor: return kMonitorHelp;
    case Jvp1Page::Trend: return kTrendHelp;
    case Jvp1Page::Configure: return kConfigureHelp;
    case Jvp1Page::Calibrate: return kCalibrateHelp;
    case Jvp1Page::Diagnostics: return kDiagnosticsHelp;
    case Jvp1Page::Check: return kCheckHelp;
    case Jvp1Page::Status: return kStatusHelp;
    case Jvp1Page::Controller: return kControllerHelp;
    case Jvp1Page::ControllerSettings: return kControllerSettingsHelp;
    case Jvp1Page::ControllerConfig: return kControllerConfigHelp;
    }
    return kOtherPageHelp;
}

std::string ExitQuestionSymbol(int mode) {
    switch (mode) {
    case kModeManual: return "sCMON1";
    case kModeConfigure:
    case kModeCalibrate:
    case kModeDiagnostic: return "sCMON1a";
    default: return {};
    }
}

Jvp1SheetRoutines::Jvp1SheetRoutines(Jvp1PageSet pages, Jvp1SheetView& view,
                                     std::function<int(int mode)> chooseMode)
    : m_pages(pages), m_view(view), m_chooseMode(std::move(chooseMode)) {}

bool Jvp1SheetRoutines::HasControllerOption() const {
    return BoundValue<std::uint8_t>("CtrlEnable") != 0;
}

void Jvp1SheetRoutines::AddPages() {
    // Two separate conditions: g_ControllerOn brings the Controller and Controller Settings tabs,
    // while the bound "CtrlEnable" brings Controller Config. The derived flag must therefore be up
    // to date before this runs.
    if (Jvp1().derived.g_ControllerOn != 0) {
        AddControllerPages();
    }
    m_view.AddPage(Jvp1Page::Configure);
    if (HasControllerOption()) {
        m_view.AddPage(Jvp1Page::ControllerConfig);
    }
    for (const Jvp1Page page :
         {Jvp1Page::Calibrate, Jvp1Page::Diagnostics, Jvp1Page::Status, Jvp1Page::Check}) {
        m_view.AddPage(page);
    }
    IfPresent(m_pages.configure, [](EditPageHooks& p) { p.LoadDeviceValues(); });
    IfPresent(m_pages.calibrate, [](EditPageHooks& p) { p.LoadDeviceValues(); });
    if (HasControllerOption()) {
        IfPresent(m_pages.controllerConfig, [](EditPageHooks& p) { p.LoadDeviceValues(); });
    }
}

void Jvp1SheetRoutines::AddControllerPages() {
    if (m_controllerPagesAdded) {
        return;
    }
    // Set before the controls are enabled, because EnableControllerSettings does nothing while the
    // flag is false.
    m_controllerPagesAdded = true;
    m_view.AddPage(Jvp1Page::Controller);
    m_view.AddPage(Jvp1Page::ControllerSettings);
    IfPresent(m_pages.controller, [](PageHooks& p) { p.EnableControls(true); });
    EnableControllerSettings(true);
    if (m_view.TrendWindowExists()) {
        IfPresent(m_pages.trend, [](TrendHooks& t) { t.ShowControllerAxis(); });
    }
}

void Jvp1SheetRoutines::RemoveControllerPages() {
    if (!m_controllerPagesAdded) {
        return;
    }
    // With the flag cleared, EnableControllerSettings would do nothing, so the settings page is
    // disabled through its hook directly, before its tab goes.
    m_controllerPagesAdded = false;
    IfPresent(m_pages.controller, [](PageHooks& p) { p.EnableControls(false); });
    IfPresent(m_pages.controllerSettings, [](PageHooks& p) { p.EnableControls(false); });
    m_view.RemovePage(Jvp1Page::Controller);
    m_view.RemovePage(Jvp1Page::ControllerSettings);
    if (m_view.TrendWindowExists()) {
        IfPresent(m_pages.trend, [](TrendHooks& t) { t.HideControllerAxis(); });
    }
}

void Jvp1SheetRoutines::RefreshPages() {
    IfPresent(m_pages.trend, [](TrendHooks& t) { t.RefreshTag(); });
    IfPresent(m_pages.monitor, [](MonitorHooks& m) { m.ShowIdentity(); });
    IfPresent(m_pages.diagnostics, [](PageHooks& p) { p.RefreshValues(); });
    for (EditPageHooks* page : {m_pages.configure, m_pages.calibrate}) {
        IfPresent(page, [](EditPageHooks& p) { p.RefreshValues(); });
    }
    IfPresent(m_pages.check, [](PageHooks& p) { p.RefreshValues(); });
    // These two are refreshed whether or not their tabs are on the sheet at the moment.
    for (PageHooks* page : {m_pages.controller, m_pages.controllerSettings}) {
        IfPresent(page, [](PageHooks& p) { p.RefreshValues(); });
    }
    IfPresent(m_pages.controllerConfig, [](EditPageHooks& p) { p.RefreshValues(); });
}

void Jvp1SheetRoutines::EnableControllerSettings(bool enable) {
    if (m_controllerPagesAdded) {
        IfPresent(m_pages.controllerSettings, [enable](PageHooks& p) { p.EnableControls(enable); });
    }
}

void Jvp1SheetRoutines::EnterConfigureMode() {
    IfPresent(m_pages.configure, [](EditPageHooks& p) { p.EnableControls(true); });
    if (HasControllerOption()) {
        IfPresent(m_pages.controllerConfig, [](EditPageHooks& p) { p.EnableControls(true); });
    }
    // Controller Settings is closed to entries while the device is in Configure mode;
    // LeaveEditMode opens it again.
    EnableControllerSettings(false);
    m_view.ActivatePage(Jvp1Page::Configure);
}

void Jvp1SheetRoutines::EnterCalibrateMode() {
    IfPresent(m_pages.calibrate, [](EditPageHooks& p) { p.EnableControls(true); });
    IfPresent(m_pages.check, [](PageHooks& p) { p.EnableControls(true); });
    EnableControllerSettings(false);
    m_view.ActivatePage(Jvp1Page::Calibrate);
}

void Jvp1SheetRoutines::EnterDiagnosticMode() {
    IfPresent(m_pages.diagnostics, [](PageHooks& p) { p.EnableControls(true); });
    m_view.ActivatePage(Jvp1Page::Diagnostics);
    EnableControllerSettings(false);
}

// There are no entries to save here, so this leave cannot be refused.
int Jvp1SheetRoutines::LeaveDiagnosticMode() {
    IfPresent(m_pages.diagnostics, [](PageHooks& p) { p.EnableControls(false); });
    m_view.ActivatePage(Jvp1Page::Monitor);
    EnableControllerSettings(true);
    return 1;
}

// The save question over `main` and `extra` (either may be null): Cancel stays, No drops the
// changes, Yes stores and writes them. A write the device did not answer keeps the entries and
// the mode, so that nothing the user typed is lost unseen.
int Jvp1SheetRoutines::LeaveEditMode(EditPageHooks* main, EditPageHooks* extra) {
    // Validation comes before the check for changes, so invalid entries hold the mode even on a
    // page that reports no modification.
    if (!Validates(main) || !Validates(extra)) {
        return 0;
    }
    // Without changes the answer stays IDNO: there is no question, no write and no reload, since
    // DropChanges runs only inside the branch below.
    int answer = IDNO;
    if (Modified(main) || Modified(extra)) {
        answer = kv::platform::GetNotifier().MessageBox(
            std::string(kv::rc::ProgramText("sCL5_42")), kProgramTitle,
            MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            return 0;
        }
        if (answer == IDNO) {
            DropChanges(main, extra);
        }
    }
    if (answer == IDYES) {
        // Validated again once the box has closed, directly before the entries are stored.
        if (!Validates(main) || !Validates(extra)) {
            return 0;
        }
        if (!StoreAndWrite(main, extra)) {
            return 0;
        }
    }
    // Reached only when there was nothing to save, or the changes were dropped or written. Each
    // refusal above returns with the controls still enabled, so the user can go on editing.
    IfPresent(main, [](EditPageHooks& p) { p.EnableControls(false); });
    IfPresent(extra, [](EditPageHooks& p) { p.EnableControls(false); });
    m_view.ActivatePage(Jvp1Page::Monitor);
    EnableControllerSettings(true);
    return 1;
}

// The entries of a Leave answered No: what an earlier store left in the bound variables without
// a taken write is put back first, the later store's first (both may hold the same flag byte),
// so that the pages, the program's globals and a data file saved afterwards hold the device's
// values; then the pages load them.
void Jvp1SheetRoutines::DropChanges(EditPageHooks* main, EditPageHooks* extra) {
    bool putBack = false;
    // The call stands left of the ||, so it runs whatever putBack holds. The other way round, a
    // put-back on `extra` would skip the one on `main`.
    IfPresent(extra, [&putBack](EditPageHooks& p) { putBack = p.DropUnwrittenStore() || putBack; });
    IfPresent(main, [&putBack](EditPageHooks& p) { putBack = p.DropUnwrittenStore() || putBack; });
    IfPresent(main, [](EditPageHooks& p) { p.LoadDeviceValues(); });
    IfPresent(extra, [](EditPageHooks& p) { p.LoadDeviceValues(); });
    if (putBack) {
        // The identity shown on the other pages came from the entries too.
        RefreshPages();
    }
}

int Jvp1SheetRoutines::LeaveConfigureMode() {
    // Without the controller option the second page is passed as null and takes no part in the
    // validation, the question or the write.
    return LeaveEditMode(m_pages.configure,
                         HasControllerOption() ? m_pages.controllerConfig : nullptr);
}

int Jvp1SheetRoutines::LeaveCalibrateMode() {
    // The Check page was opened together with Calibrate, so it is closed only after the leave is
    // granted; a refusal leaves both open.
    if (LeaveEditMode(m_pages.calibrate, nullptr) == 0) {
        return 0;
    }
    IfPresent(m_pages.check, [](PageHooks& p) { p.EnableControls(false); });
    return 1;
}

// Needs a Monitor hook; OnChangeMode has checked it. Manual is handled there, and a mode not
// listed here does nothing.
void Jvp1SheetRoutines::RunModeCommand(int mode) {
    MonitorHooks& monitor = *m_pages.monitor;
    switch (mode) {
    case kModeOperating: monitor.OnSetNormalMode(); break;
    case kModeConfigure: monitor.OnSetConfigureMode(); break;
    case kModeCalibrate: monitor.OnSetCalibrateMode(); break;
    case kModeDiagnostic: monitor.OnSetDiagnosticMode(); break;
    default: break;
    }
}

// A change between two modes other than Manual takes two commands. With the device in Configure
// and Calibrate chosen, OnSetManualMode runs first; once "Mode" reads Manual, OnSetCalibrateMode
// runs, and the Calibrate page is shown when "Mode" reads Calibrate.
void Jvp1SheetRoutines::OnChangeMode() {
    const int chosen = m_chooseMode ? m_chooseMode(BoundMode()) : kNoModeChosen;
    // Any negative result counts as no choice. The dialog has already run by the time a missing
    // Monitor ends the command.
    if (chosen < 0 || m_pages.monitor == nullptr) {
        return;
    }
    MonitorHooks& monitor = *m_pages.monitor;
    if (chosen == kModeManual) {
        // "Mode" can already be Manual while the Monitor displays a procedure; the command is then
        // still run.
        if (BoundMode() != kModeManual || monitor.DisplayedMode() == kDisplayedProcedure) {
            monitor.OnSetManualMode();
        }
        if (BoundMode() == kModeManual) {
            m_view.ActivatePage(Jvp1Page::Monitor);
        }
        return;
    }
    if (BoundMode() == chosen) {
        return;
    }
    if (BoundMode() != kModeManual) {
        // Every other mode is reached from Manual; a refused leave keeps the device where it is.
        monitor.OnSetManualMode();
        if (BoundMode() != kModeManual) {
            return;
        }
    }
    RunModeCommand(chosen);
    // The commands return nothing, so the bound mode is the only sign of success. If it differs,
    // the current tab stays.
    if (BoundMode() != chosen) {
        return;
    }
    switch (chosen) {
    case kModeOperating: m_view.ActivatePage(Jvp1Page::Monitor); break;
    case kModeConfigure: m_view.ActivatePage(Jvp1Page::Configure); break;
    case kModeCalibrate: m_view.ActivatePage(Jvp1Page::Calibrate); break;
    case kModeDiagnostic: m_view.ActivatePage(Jvp1Page::Diagnostics); break;
    default: break;
    }
}

}  // namespace kv::jvp
