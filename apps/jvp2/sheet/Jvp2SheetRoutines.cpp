/*
 * Carries out mode changes and the save sequence through the page hooks, without touching widgets.
 * It keeps no mode of its own but reads the bound one when needed. A mode change is a chain of
 * Monitor commands that ends at the first refusal. Saving runs as validate, ask, store, write in
 * AskAndSave, whose outcome LeaveSetupMode and SaveChanges turn into 1 or 0.
 */
#include "sheet/Jvp2SheetRoutines.h"

#include <array>
#include <utility>

#include "hart/WaitWithMessages.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

// The switch covers every enumerator, so the return after it serves only a value outside the enum.
int HelpTopic(Jvp2Page page) {
    switch (page) {
        case Jvp2Page::Monitor:
            return kMonitorHelp;
        case Jvp2Page::Trend:
            return kTrendHelp;
        case Jvp2Page::Configure:
            return kConfigureHelp;
        case Jvp2Page::Calibrate:
            return kCalibrateHelp;
        case Jvp2Page::Diagnostics:
            return kDiagnosticsHelp;
        case Jvp2Page::Check:
            return kCheckHelp;
        case Jvp2Page::Status:
            return kStatusHelp;
    }
    return kOtherPageHelp;
}

// Only modes 4 and 5 have a question; 3 and 8, for example, give an empty string.
std::string ExitQuestionSymbol(int mode) {
    if (mode == kManualMode) {
        return "sCMON1";
    }
    if (mode == kSetupMode) {
        return "sCMON1a";
    }
    return {};
}

// The page pointers are copied and the view is held by reference, so both the pages and the view
// must outlive this object.
Jvp2SheetRoutines::Jvp2SheetRoutines(Jvp2PageSet pages, Jvp2SheetView& view,
                                     std::function<int(int mode)> chooseMode,
                                     std::function<int()> boundMode)
    : m_pages(pages),
      m_view(view),
      m_chooseMode(std::move(chooseMode)),
      m_boundMode(std::move(boundMode)) {}

void Jvp2SheetRoutines::OnChangeMode() {
    const int chosen = m_chooseMode(m_boundMode());
    MonitorHooks* monitor = m_pages.monitor;
    // This null test also covers RunSetupFromMode, which uses the Monitor without checking it.
    if (chosen == kNoModeChosen || monitor == nullptr) {
        return;
    }
    // Read again because the mode may have changed while the dialog was open.
    const int mode = m_boundMode();
    switch (chosen) {
        case kManualMode:
            // In mode 4 with display state 4 there is nothing to do; in mode 4 with display state
            // 56 the command is still sent, as a transfer is running.
            if (mode != kManualMode || monitor->DisplayState() == kTransferState) {
                (void)monitor->OnManualMode();
            }
            return;
        case kOperatingMode:
            if (mode == kOperatingMode) {
                return;
            }
            // From manual mode the operating command goes out directly. From setup (5) or failure
            // (8) the device must take manual mode first, and a refusal ends the change there.
            if (mode == kManualMode || monitor->OnManualMode()) {
                (void)monitor->OnOperatingMode();
            }
            return;
        case kSetupMode:
            RunSetupFromMode(mode);
            return;
        default:
            return;
    }
}

// From 3 or 8: manual mode, the 5000 ms pause, then setup. From 4 the manual command is skipped
// but the pause is kept. From 5 only the Configure tab is shown.
void Jvp2SheetRoutines::RunSetupFromMode(int mode) {
    if (mode != kSetupMode) {
        if (mode == kOperatingMode || mode == kFailureMode) {
            if (!m_pages.monitor->OnManualMode()) {
                return;
            }
        }
        kv::appkit::WaitWithMessages(static_cast<int>(kManualBeforeSetup.count()));
        (void)m_pages.monitor->OnSetupMode();
    }
    m_view.ActivatePage(Jvp2Page::Configure);
}

void Jvp2SheetRoutines::EnableSetupPages(bool enable) {
    for (EditPageHooks* page : {m_pages.configure, m_pages.calibrate}) {
        if (page != nullptr) {
            page->EnableControls(enable);
        }
    }
    // A second loop because the two hook classes share no base here; the array type is spelled out
    // since CheckHooks* and PageHooks* in a bare list have no common deduced type.
    for (PageHooks* page : std::array<PageHooks*, 2>{m_pages.check, m_pages.diagnostics}) {
        if (page != nullptr) {
            page->EnableControls(enable);
        }
    }
}

// Prepares the pages only; no mode command is sent from here.
void Jvp2SheetRoutines::EnterSetupMode() {
    EnableSetupPages(true);
    for (EditPageHooks* page : {m_pages.calibrate, m_pages.configure}) {
        if (page != nullptr) {
            page->LoadDeviceValues();
        }
    }
    m_view.ActivatePage(Jvp2Page::Configure);
}

// Stops at the first refusal, so Calibrate is not checked once Configure has refused.
bool Jvp2SheetRoutines::ValidateEditPages() {
    for (EditPageHooks* page : {m_pages.configure, m_pages.calibrate}) {
        if (page != nullptr && !page->ValidateEntries()) {
            return false;
        }
    }
    return true;
}

// Saved means the caller may go on, which includes nothing changed and the answer No. Entries are
// validated even when no page is modified, so a refused entry stops the caller before any
// question.
Jvp2SheetRoutines::SaveOutcome Jvp2SheetRoutines::AskAndSave(const std::string& question) {
    if (!ValidateEditPages()) {
        return SaveOutcome::Stopped;
    }
    const std::array<EditPageHooks*, 2> pages{m_pages.configure, m_pages.calibrate};
    bool modified = false;
    for (const EditPageHooks* page : pages) {
        modified = modified || (page != nullptr && page->IsModified());
    }
    if (!modified) {
        return SaveOutcome::Saved;
    }
    const int answer = kv::platform::GetNotifier().MessageBox(question, kProgramTitle,
                                                              MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) {
        return SaveOutcome::Stopped;
    }
    // Any answer but Yes and Cancel reloads both pages and so drops the edits; Cancel has left
    // them as typed.
    if (answer != IDYES) {
        for (EditPageHooks* page : pages) {
            if (page != nullptr) {
                page->LoadDeviceValues();
            }
        }
        return SaveOutcome::Saved;
    }
    // Checked again after the question, so that what is stored has just passed.
    if (!ValidateEditPages()) {
        return SaveOutcome::Stopped;
    }
    // Both pages store before the first write, so all variables are in place when writing starts.
    for (EditPageHooks* page : pages) {
        if (page != nullptr) {
            page->StoreVariables();
        }
    }
    // Configure first; the tuning values only after its write was taken, so a failed write
    // leaves the rest unsent and the user sees the device as it is.
    for (EditPageHooks* page : pages) {
        if (page != nullptr && !page->WriteToDevice()) {
            return SaveOutcome::Stopped;
        }
    }
    return SaveOutcome::Saved;
}

// The I/P output is released only once saving has not been stopped: if the Configure write fails,
// 0 comes back, the output stays as set and the pages stay editable.
int Jvp2SheetRoutines::LeaveSetupMode() {
    if (AskAndSave(std::string(kv::rc::ProgramText("sCL5_42"))) == SaveOutcome::Stopped) {
        return 0;
    }
    if (m_pages.check != nullptr) {
        m_pages.check->UnsetIPIfSet();
    }
    return LeaveSetupModeNoSave();
}

int Jvp2SheetRoutines::LeaveSetupModeNoSave() {
    EnableSetupPages(false);
    m_view.ActivatePage(Jvp2Page::Monitor);
    return 1;
}

// Shares the sequence of LeaveSetupMode but leaves the controls, the shown tab and the I/P output
// alone.
int Jvp2SheetRoutines::SaveChanges() {
    return AskAndSave(kSaveChangesQuestion) == SaveOutcome::Saved ? 1 : 0;
}

void Jvp2SheetRoutines::RefreshPages() {
    if (m_pages.monitor != nullptr) {
        m_pages.monitor->ShowIdentity();
    }
    if (m_pages.diagnostics != nullptr) {
        m_pages.diagnostics->ReadInfoFields();
    }
    // The editing pages get ReadInfoFields here, not the LoadDeviceValues used on entering setup
    // mode.
    for (EditPageHooks* page : {m_pages.configure, m_pages.calibrate}) {
        if (page != nullptr) {
            page->ReadInfoFields();
        }
    }
    if (m_pages.check != nullptr) {
        m_pages.check->ReadInfoFields();
    }
}

}  // namespace kv::jvp2
