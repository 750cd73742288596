/*
 * Carries out the user's mode changes and the exit from the sheet: it asks for the password where
 * the device's lock bits demand it, has the Monitor switch the device, and moves the setup pages
 * into and out of editing. AskDevicePassword just stores an entry in LevelState(); its callers
 * then run WriteDevicePasswordElements, so that the variables hold the password before a mode
 * command goes out. LeaveSetupMode settles unsaved edits and locks the pages but sends no mode
 * command itself. OnExit combines these steps by the current "Device Mode", and a 0 from one of
 * them keeps the sheet open.
 */
#include "mode/LevelSetupMode.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelValues.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {

namespace level_setup_mode {

using kv::pallas::DeviceByte;

// Compared with the whole first byte of "Factory Options", not tested as a bit: 185 does not count
// as fitted.
constexpr std::uint8_t kControllerOptionFitted = 184;
constexpr std::uint8_t kWriteProtected = 1;

// These two must match what RunExitDialog returns; OnExit takes any other result, 0 included, as
// Cancel.
constexpr int kExitOk = 1;
constexpr int kExitInSetup = 2;

constexpr char kModeWriteProtectText[] = "Write protect mode";
constexpr char kExitFailsafeText[] =
    "If you exit in Failsafe Mode, the Orlent 38900 will\r\nremain in Failsafe Mode and will "
    "not respond to the\r\ninput signal. Do you still want to exit?";
constexpr char kExitNormalText[] =
    "Click OK to exit Orlent 38900.\r\n\r\nClick Cancel to return to Orlent 38900.\r\n";

// Pages on which setup mode may begin; any other gives way to Basic Setup.
constexpr LevelPage kSetupEntryPages[] = {
    LevelPage::BasicSetup,  LevelPage::AdvancedSetup,
    LevelPage::Diagnostics, LevelPage::ControllerMonitor,
    LevelPage::Monitor,     LevelPage::ControllerSetup,
    LevelPage::Trend,
};

int OkCancel(const std::string& text) {
    return LevelMessageBox(text, MB_OKCANCEL);
}

}  // namespace level_setup_mode

using namespace level_setup_mode;

const char kExitSetupText[] =
    "Click OK to change to Normal mode and exit Orlent 38900.\r\n\r\nClick Exit in Setup mode to "
    "remain in Setup mode (not recommended).\r\n\r\nClick Cancel to return to Orlent 38900.";

// The lock options are fetched on each call, so a lock changed on the device meanwhile counts.
// With options 6 and mask 2 the user is asked; with options 4 and mask 2 the call returns 1 at
// once. After a mode change has succeeded, devicePasswordAccepted spares further prompts.
int LevelSetupMode::AskDevicePassword(std::uint8_t lockMask) {
    const std::uint8_t options = m_monitor.ReadHartLockOptions();
    if ((options & lockMask) == 0 || LevelState().devicePasswordAccepted) {
        return 1;
    }
    const std::optional<std::string> entry = m_sheet.AskPassword();
    if (!entry) {
        return 0;
    }
    // The groups are stored swapped and padded: the entry "12 ab" becomes "000000AB00000012". The
    // entry is not checked here; a wrong one shows up when the device answers the command.
    LevelState().devicePasswordText = DevicePasswordTextOf(*entry);
    return 1;
}

int LevelSetupMode::SetDeviceMode(int mode) {
    const kv::ui::HostWaitCursor cursor(m_sheet);
    const int current = DeviceByte("Device Mode");
    // A mode equal to "Device Mode" returns 1 before anything is sent. A value outside the three
    // cases sends nothing either, but still refreshes the trend buttons and counts as done.
    switch (mode) {
        case kLevelModeSetup:
            if (current == kLevelModeSetup) {
                return 1;
            }
            if (m_monitor.GoToSetupMode() == 0) {
                return 0;
            }
            break;
        case kLevelModeManual:
            if (current == kLevelModeManual) {
                return 1;
            }
            if (m_monitor.GoToManualMode() == 0) {
                return 0;
            }
            // The page moves just when the display has followed the change; the ActivePage test
            // avoids activating the Monitor page again while it is already in front.
            if (m_monitor.ShownMode() == kLevelModeManual &&
                m_sheet.ActivePage() != LevelPage::Monitor) {
                m_sheet.SetActivePage(LevelPage::Monitor);
            }
            break;
        case kLevelModeNormal:
            if (current == kLevelModeNormal) {
                return 1;
            }
            if (m_monitor.GoToNormalMode() == 0) {
                return 0;
            }
            if (m_monitor.ShownMode() == kLevelModeNormal &&
                m_sheet.ActivePage() != LevelPage::Monitor) {
                m_sheet.SetActivePage(LevelPage::Monitor);
            }
            break;
        default:
            break;
    }
    m_sheet.RefreshTrendModeButtons();
    return 1;
}

void LevelSetupMode::EnableEditing(bool on) {
    m_sheet.BasicEnableEditing(on);
    m_sheet.AdvancedEnableEditing(on);
    m_sheet.ControllerEnableEditing(on);
    m_sheet.DiagnosticsEnableEditing(on);
    m_sheet.FaultsEnableEditing(on);
}

// With `readFromDevice` false the pages show the values already held, which suits a mode change
// made after they were read. Editing is enabled after the pages show device values, so that no
// entry typed in between is overwritten.
void LevelSetupMode::EnterSetupMode(bool readFromDevice) {
    const kv::ui::HostWaitCursor cursor(m_sheet);
    if (readFromDevice) {
        m_sheet.BasicReadAllFromDevice();
        m_sheet.AdvancedReadAllFromDevice();
    }
    m_sheet.BasicDiscardChanges();
    m_sheet.AdvancedShowDeviceValues();
    m_sheet.ControllerShowDeviceValues();
    EnableEditing(true);
    const LevelPage active = m_sheet.ActivePage();
    if (std::find(std::begin(kSetupEntryPages), std::end(kSetupEntryPages), active) ==
        std::end(kSetupEntryPages)) {
        m_sheet.SetActivePage(LevelPage::BasicSetup);
    }
}

void LevelSetupMode::RebuildForControllerStatus() {
    // Zeroed so that a missing "Factory Options" leaves options[0] at 0, which differs from 184
    // and means no rebuild.
    std::uint8_t options[16] = {};
    if (const CKvHartVariable* factory = kv::pallas::DeviceValue("Factory Options");
        factory != nullptr) {
        factory->GetValue(options, static_cast<std::int32_t>(sizeof options));
    }
    const int controllerStatus = DeviceByte("controller status");
    // The rebuild runs just on a real difference: status 1 with flag 0 rebuilds for 1, while
    // status 1 with flag 1 leaves the pages alone.
    if (options[0] == kControllerOptionFitted && controllerStatus != m_sheet.ControllerFlag()) {
        m_sheet.RebuildPageSet(controllerStatus);
    }
}

// Settles the edits of three pages in the order collect, ask, validate, store, write. Each return
// of 0 comes before editing is switched off, so the user can go on working on the pages.
int LevelSetupMode::LeaveSetupMode() {
    if (DeviceByte("Write Protect Code") == kWriteProtected) {
        LevelMessageBox(kModeWriteProtectText, MB_OK | MB_ICONERROR);
        return 0;
    }
    // Each page is asked into its own variable first; calls placed straight in the || below would
    // stop at the first changed page and leave the others uncollected.
    const bool basicChanged = m_sheet.BasicCollectChanges();
    const bool advancedChanged = m_sheet.AdvancedCollectChanges();
    const bool controllerChanged = m_sheet.ControllerIsModified();
    bool write = false;
    if (basicChanged || advancedChanged || controllerChanged) {
        const int answer =
            LevelMessageBox(std::string(kv::rc::ProgramText("sCL5_42")), MB_YESNOCANCEL);
        if (answer == IDCANCEL) {
            return 0;
        }
        write = answer == IDYES;
        if (!write) {
            m_sheet.BasicDiscardChanges();
            m_sheet.AdvancedShowDeviceValues();
            m_sheet.ControllerShowDeviceValues();
        }
    }
    // Created after the question, so that the message box does not appear under the wait cursor.
    const kv::ui::HostWaitCursor cursor(m_sheet);
    bool basicWritten = true;
    bool advancedWritten = true;
    if (write) {
        // Both checks run before the first store, so a rejected input leaves the device variables
        // without a part of the edits. A failed Basic Setup check skips the Advanced Setup one.
        if (!m_sheet.BasicCheckSgConstraints() || !m_sheet.AdvancedValidateInputs()) {
            return 0;
        }
        m_sheet.BasicStoreTagTexts();
        m_sheet.AdvancedStoreEditedValues();
        // A failed write keeps the page's entries for another try.
        basicWritten = m_sheet.BasicWriteChanges();
        if (basicWritten) {
            m_sheet.BasicDiscardChanges();
        }
        // Runs even when the Basic Setup write failed. It returns no result, so a Controller Setup
        // write cannot hold the user in setup mode through the test below.
        m_sheet.ControllerWriteChanges();
        m_sheet.ControllerShowDeviceValues();
        // A failed Advanced Setup write (an alarm write too) keeps its entries and setup mode,
        // and the page set follows only a controller status the device took.
        advancedWritten = m_sheet.AdvancedWriteChanges();
        if (advancedWritten) {
            m_sheet.AdvancedShowDeviceValues();
            RebuildForControllerStatus();
        }
    }
    if (!basicWritten || !advancedWritten) {
        // The changes were neither written nor dropped: setup mode goes on with them.
        return 0;
    }
    EnableEditing(false);
    m_sheet.SetActivePage(LevelPage::Monitor);
    return 1;
}

// Choosing the mode the device already has needs no password and closes the dialog. Otherwise the
// elements are written even when no prompt was needed, from the text stored earlier.
bool LevelSetupMode::ConfirmModeChoice(int selected) {
    if (selected != DeviceByte("Device Mode")) {
        if (AskDevicePassword(kLockModeChange) == 0) {
            return false;
        }
        WriteDevicePasswordElements();
    }
    return true;
}

// Every refusal returns out of the switch, and whatever leaves it by break ends the sheet. Only
// the OK choice in setup mode changes the device's mode; the manual, failsafe and normal cases ask
// and leave the mode as it is. A mode outside the four ends the sheet without a question.
void LevelSetupMode::OnExit() {
    switch (DeviceByte("Device Mode")) {
        case kLevelModeSetup: {
            const int choice = m_sheet.RunExitDialog(kExitSetupText);
            if (choice == kExitOk) {
                if (AskDevicePassword(kLockModeChange) == 0) {
                    return;
                }
                WriteDevicePasswordElements();
                if (SetDeviceMode(kLevelModeNormal) == 0) {
                    return;
                }
            } else if (choice == kExitInSetup) {
                // On a write-protected device LeaveSetupMode would show its message and return 0,
                // so it is skipped and the exit goes ahead without writing the edits.
                if (DeviceByte("Write Protect Code") != kWriteProtected && LeaveSetupMode() != 1) {
                    return;
                }
            } else {
                return;
            }
            break;
        }
        case kLevelModeManual:
            if (OkCancel(std::string(kv::rc::ProgramText("sCMON1c"))) != IDOK) {
                return;
            }
            break;
        case kLevelModeFailsafe:
            if (OkCancel(kExitFailsafeText) != IDOK) {
                return;
            }
            break;
        case kLevelModeNormal:
            if (OkCancel(kExitNormalText) != IDOK) {
                return;
            }
            break;
        default:
            break;
    }
    m_sheet.EndSheet();
}

}  // namespace kv::level38900
