/*
 * Carries the mode button's request through to the device and keeps the pages' editing in step
 * with the result. Leaving setup for normal mode runs through AskAndSave, which validates, asks,
 * writes and then locks the pages, before the monitor page is asked for normal mode. If the device
 * still reports setup afterwards, UpdatePagesForMode opens the pages again as far as write
 * protection allows. Page pointers may be null, and a missing page is skipped. The bound bytes are
 * the shared state: they are read back after server commands to learn where the device stands.
 */
#include "sheet/Jvp2xrSheetRoutines.h"

#include <cstdint>
#include <utility>

#include "helpers/Jvp2xrCommandRules.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

constexpr int kCmdReadWriteProtect = 15;
constexpr int kCmdReadLockState = 207;

// Reads the byte anew on each call, so a caller can compare the mode before and after a command.
int BoundMode() {
    return *BoundBytes("Mode");
}

int Ask(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, type);
}

}  // namespace

Jvp2xrSheetRoutines::Jvp2xrSheetRoutines(Jvp2xrPageSet pages,
                                         std::function<int(int mode)> chooseMode)
    : m_pages(pages), m_chooseMode(std::move(chooseMode)) {}

void Jvp2xrSheetRoutines::OnChangeMode() {
    if (m_pages.monitor != nullptr && m_pages.monitor->InBumplessTransfer()) {
        Ask(kBumplessTransferText, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Without a chooser the result is the same as a dialog closed with nothing chosen.
    const int chosen = m_chooseMode ? m_chooseMode(BoundMode()) : kNoModeChosen;
    if (chosen == kNoModeChosen || m_pages.monitor == nullptr) {
        return;
    }
    // Read again once the dialog has closed, so the comparisons below use the mode as it is now
    // and not the one the dialog was preset with. Choosing the mode already in force matches no
    // branch and does nothing.
    const int mode = BoundMode();
    if (chosen == kManualMode && mode != kManualMode) {
        m_pages.monitor->OnManualMode();
    } else if (chosen == kSetupMode && mode != kSetupMode) {
        m_pages.monitor->OnSetupMode();
    } else if (chosen == kNormalMode && mode != kNormalMode) {
        // Only the way out of setup asks about changes; manual to normal goes straight on. A
        // result of 0 returns before the mode request, with the pages still editable.
        if (mode == kSetupMode && SaveChanges() == 0) {
            return;
        }
        m_pages.monitor->OnNormalMode();
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        // Still in setup: the device refused, so the pages stay editable as it says.
        if (mode == kSetupMode && BoundMode() == kSetupMode && server) {
            // SaveChanges has already disabled the pages, so without this call they would stay
            // locked while the device is still in setup.
            UpdatePagesForMode(*server);
        }
    }
}

// A missing page counts as valid. The calibrate page is not checked when the configure page fails.
bool Jvp2xrSheetRoutines::ValidatePages() {
    return (m_pages.configure == nullptr || m_pages.configure->ValidateEdits()) &&
           (m_pages.calibrate == nullptr || m_pages.calibrate->ValidateTuning());
}

void Jvp2xrSheetRoutines::ReloadPages() {
    if (m_pages.configure != nullptr) {
        m_pages.configure->LoadDeviceValues();
    }
    if (m_pages.calibrate != nullptr) {
        m_pages.calibrate->LoadTuningValues();
    }
}

// Returns 0 for invalid fields, Cancel or a failed write, and 1 otherwise. The answer starts as
// IDNO, so unchanged pages pass through without a question, a write or a reload.
int Jvp2xrSheetRoutines::AskAndSave(const std::string& question, SaveEnd end) {
    if (!ValidatePages()) {
        return 0;
    }
    int answer = IDNO;
    // The flag is used up here, after validation, so a call that stops at invalid fields leaves it
    // set for the next one. Unlike a No given in the box, this path does not reload the pages.
    if (m_skipSaveQuestion) {
        m_skipSaveQuestion = false;
    } else if ((m_pages.configure != nullptr && m_pages.configure->IsModified()) ||
               (m_pages.calibrate != nullptr && m_pages.calibrate->IsTuningChanged())) {
        answer = Ask(question, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            return 0;
        }
        if (answer == IDNO) {
            ReloadPages();
        }
    }
    if (answer == IDYES) {
        if (!ValidatePages()) {
            return 0;
        }
        // Both pages store before either writes. If the configure write then fails, the calibrate
        // edits are stored but WriteTuning is not called.
        if (m_pages.configure != nullptr) {
            m_pages.configure->StoreEdits();
        }
        if (m_pages.calibrate != nullptr) {
            m_pages.calibrate->StoreTuningValues();
        }
        // A failed write leaves the rest unwritten: the user sees the device as it is.
        if ((m_pages.configure != nullptr && !m_pages.configure->WriteDeviceValues()) ||
            (m_pages.calibrate != nullptr && !m_pages.calibrate->WriteTuning())) {
            return 0;
        }
    }
    // Reached after a successful write, after No, after a skipped question and with nothing
    // changed. The check page's UnsetIPIfSet runs before its controls are disabled.
    if (end == SaveEnd::Disable) {
        if (m_pages.check != nullptr) {
            m_pages.check->UnsetIPIfSet();
        }
        DisablePageEditing();
    }
    return 1;
}

int Jvp2xrSheetRoutines::SaveChanges() {
    return AskAndSave(std::string(kv::rc::ProgramText("sCL5_42")), SaveEnd::Disable);
}

// SaveEnd::Keep leaves editing and the check page untouched, since saving a file does not take the
// device out of setup.
int Jvp2xrSheetRoutines::SaveChangesForDataFile() {
    return AskAndSave(kDataFileSaveQuestion, SaveEnd::Keep);
}

// The check page is left out on purpose of the write protection: UpdatePagesForMode enables it
// separately, while DisablePageEditing does turn it off.
void Jvp2xrSheetRoutines::EnablePages(bool enable) {
    if (m_pages.configure != nullptr) {
        m_pages.configure->EnableEditing(enable);
    }
    if (m_pages.calibrate != nullptr) {
        m_pages.calibrate->EnableControls(enable);
    }
    if (m_pages.diagnostics != nullptr) {
        m_pages.diagnostics->EnableTests(enable);
    }
}

int Jvp2xrSheetRoutines::DisablePageEditing() {
    if (m_pages.configure != nullptr) {
        m_pages.configure->EnableEditing(false);
    }
    if (m_pages.calibrate != nullptr) {
        m_pages.calibrate->EnableControls(false);
    }
    if (m_pages.check != nullptr) {
        m_pages.check->EnableControls(false);
    }
    if (m_pages.diagnostics != nullptr) {
        m_pages.diagnostics->EnableTests(false);
    }
    return 1;
}

// Both commands come before any page is touched, so a throw leaves the pages' editing as it was.
// With "WriteProtect" at 0 the configure, calibrate and diagnostics pages open; with 1 they close,
// yet the check page is enabled either way.
void Jvp2xrSheetRoutines::UpdatePagesForMode(IKVHartIO& server) {
    CmdCtrlBlock block(1, 1);
    KvThrowIfFailed(server.HartCmd(kCmdReadWriteProtect, &block), "HartCmd(15)");
    PostProcessCommandData(kCmdReadWriteProtect);
    if (IsCommandSupported(kCmdReadLockState) != 0) {
        KvThrowIfFailed(server.HartCmd(kCmdReadLockState, &block), "HartCmd(207)");
        PostProcessCommandData(kCmdReadLockState);
    }
    EnablePages(*BoundBytes("WriteProtect") == 0);
    if (m_pages.check != nullptr) {
        m_pages.check->EnableControls(true);
    }
    if (m_pages.calibrate != nullptr) {
        m_pages.calibrate->LoadTuningValues();
    }
    if (m_pages.configure != nullptr) {
        m_pages.configure->LoadDeviceValues();
    }
}

void Jvp2xrSheetRoutines::RefreshAllPages() {
    if (m_pages.trend != nullptr) {
        m_pages.trend->RefreshUnits();
    }
    if (m_pages.monitor != nullptr) {
        m_pages.monitor->ShowDeviceIdentity();
    }
    if (m_pages.diagnostics != nullptr) {
        m_pages.diagnostics->ShowDeviceIdentity();
    }
    if (m_pages.configure != nullptr) {
        m_pages.configure->RefreshIdentity();
    }
    if (m_pages.calibrate != nullptr) {
        m_pages.calibrate->LoadInfoFields();
    }
    if (m_pages.check != nullptr) {
        m_pages.check->LoadInfoFields();
    }
}

void Jvp2xrSheetRoutines::ReadConfiguredData() {
    if (m_pages.configure != nullptr) {
        m_pages.configure->ReadDeviceValues();
    }
}

void Jvp2xrSheetRoutines::AfterConfiguredData() {
    if (m_pages.calibrate != nullptr) {
        m_pages.calibrate->LoadTuningValues();
    }
    if (m_pages.configure != nullptr) {
        m_pages.configure->LoadDeviceValues();
    }
}

}  // namespace kv::jvp2xr
