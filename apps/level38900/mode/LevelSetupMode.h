#pragma once
// The main sheet's side of the device modes: the device password prompt and its two halves,
// the mode change by the Monitor's mode functions, the setup pages' entry into and exit from
// setup mode (collect, ask, validate, store, write), and the exit dialogue by mode. The pages
// and the sheet are reached through LevelSheetSide, the Monitor's mode functions through
// LevelModeFunctions; tests record both. UI thread only. The password never reaches a log.

#include <cstdint>
#include <optional>
#include <string>

#include "mode/LevelPassword.h"
#include "monitor/LevelMonitorModel.h"
#include "sheet/LevelPageSet.h"

namespace kv::level38900 {

// Lock-option bits that ask for the password: a mode change, clearing faults.
inline constexpr std::uint8_t kLockModeChange = 2;
inline constexpr std::uint8_t kLockFaultClearing = 4;

// What the sheet side needs of the sheet and its setup pages.
class LevelSheetSide {
public:
    virtual ~LevelSheetSide() = default;
    virtual void SetWaitCursor(bool on) = 0;
    virtual LevelPage ActivePage() const = 0;
    virtual void SetActivePage(LevelPage page) = 0;
    virtual int ControllerFlag() const = 0;
    // Page-set-changed flag 1, the controller flag, and the rebuild of the page set.
    virtual void RebuildPageSet(int controllerFlag) = 0;
    // The trend page and a detached trend window show their controller buttons by the flag.
    virtual void RefreshTrendModeButtons() = 0;
    // The password prompt ("Input Password", "Device Password: ", kind 3); nothing on Cancel.
    virtual std::optional<std::string> AskPassword() = 0;
    // The three-way exit dialog: 1 OK, 2 Exit, 0 Cancel.
    virtual int RunExitDialog(const std::string& text) = 0;
    // A detached trend window goes, then the sheet ends.
    virtual void EndSheet() = 0;

    // Basic Setup.
    virtual void BasicReadAllFromDevice() = 0;
    virtual void BasicDiscardChanges() = 0;
    virtual void BasicEnableEditing(bool on) = 0;
    virtual bool BasicCollectChanges() = 0;
    virtual bool BasicCheckSgConstraints() = 0;
    virtual void BasicStoreTagTexts() = 0;
    // False when the write failed: the page keeps its entries.
    virtual bool BasicWriteChanges() = 0;
    // Advanced Setup.
    virtual void AdvancedReadAllFromDevice() = 0;
    virtual void AdvancedShowDeviceValues() = 0;
    virtual void AdvancedEnableEditing(bool on) = 0;
    virtual bool AdvancedCollectChanges() = 0;
    virtual bool AdvancedValidateInputs() = 0;
    virtual void AdvancedStoreEditedValues() = 0;
    // True when it wrote.
    virtual bool AdvancedWriteChanges() = 0;
    // Controller Setup.
    virtual void ControllerShowDeviceValues() = 0;
    virtual void ControllerEnableEditing(bool on) = 0;
    virtual bool ControllerIsModified() = 0;
    virtual void ControllerWriteChanges() = 0;
    // Transmitter Diagnostics and Status.
    virtual void DiagnosticsEnableEditing(bool on) = 0;
    virtual void FaultsEnableEditing(bool on) = 0;
};

// The exit dialogue's text in setup mode.
extern const char kExitSetupText[];

class LevelSetupMode {
public:
    LevelSetupMode(LevelSheetSide& sheet, LevelModeFunctions& monitor)
        : m_sheet(sheet), m_monitor(monitor) {}

    // 1 go on, 0 the user cancelled.
    int AskDevicePassword(std::uint8_t lockMask);
    // 1 done or nothing to do, 0 the change failed or was refused.
    int SetDeviceMode(int mode);
    void EnterSetupMode(bool readFromDevice);
    // 1 setup mode may end, 0 stay in it.
    int LeaveSetupMode();
    // The exit by the current "Device Mode"; the sheet ends when the user confirms.
    void OnExit();
    // OK of the Change Mode dialog with `selected` (a device mode, or -1 for none): a mode
    // other than "Device Mode" asks for the password (lock mask 2) and writes its elements.
    // False keeps the dialog open (the password prompt was cancelled).
    bool ConfirmModeChoice(int selected);

private:
    void EnableEditing(bool on);
    // The page set of the controller status written, when the option is fitted.
    void RebuildForControllerStatus();

    LevelSheetSide& m_sheet;
    LevelModeFunctions& m_monitor;
};

}  // namespace kv::level38900
