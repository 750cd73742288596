#pragma once
// The Status page's work without widgets: the current and history fault bits of the device
// variables shown in the selected tab, the clear commands (138 for the current or all faults,
// 197 for one fault, each after the sheet's password prompt, then 48), the fault number last
// entered, and the fail direction of the two user faults, editable in setup mode only (and
// with SIL configured only on the first firmware). UI thread only.

#include <cstdint>

#include "status/CUserFaultSetting.h"
#include "status/LevelFaultTable.h"

namespace kv::level38900 {

// The buttons, the fault-number edit and the fail-direction group as the page shows them.
struct LevelFaultsControls {
    bool clearButtonsEnabled = true;
    bool clearFaultShown = false;
    bool clearFaultEnabled = false;
    bool userFaultShown = false;
    bool recommendedShown = false;
    int selection = kSelectFailHigh;
    bool setEnabled = false;
    bool radiosEnabled = false;
};

class LevelFaultsHost {
public:
    virtual ~LevelFaultsHost() = default;
    virtual void SetWaitCursor(bool on) = 0;
    // The sheet's password prompt: 1 go on (the password is in the program's state), 0 declined.
    virtual int AskDevicePassword(std::uint8_t lockMask) = 0;
    // The Monitor shows lost communication.
    virtual bool CommunicationLost() = 0;
    virtual void ShowFaultView(int tab, const FaultTabView& view) = 0;
    virtual void ShowControls(const LevelFaultsControls& controls) = 0;
};

// Bit 2 of "HART Lock Options": clearing faults needs the password.
inline constexpr std::uint8_t kFaultClearLock = 4;

class LevelFaultsModel {
public:
    explicit LevelFaultsModel(LevelFaultsHost& host);

    // The page's set-up: both selections from the device variables, editing as last enabled.
    void Initialise();
    void RefreshStatus(bool full);
    void SelectTab(int tab);
    int SelectedTab() const { return m_tab; }

    void OnClearCurrentFaults();
    void OnClearAllFaults();
    void OnClearFault();
    // A fault number was stored from the edit.
    void SetLastFaultNumber(int fault);
    bool IsFaultActive(int fault) const;

    void OnFailHigh();
    void OnFailLow();
    void OnSet();
    void EnableEditing(bool flag);
    // After a restore: both directions written again from the restored variables.
    void RewriteUserFaults();

    const LevelFaultsControls& Controls() const { return m_controls; }
    const CUserFaultSetting& SelectedSetting() const { return *m_selected; }

private:
    void ClearFaults(int flag);
    // The clear command, then 48; false after a reported failure.
    bool SendClear(int command);
    void UpdateSetButton();

    LevelFaultsHost& m_host;
    FaultBits m_current{};
    FaultBits m_history{};
    int m_tab = kActiveFaultsTab;
    int m_lastFault = 0;
    bool m_editingAllowed = false;
    bool m_initialised = false;
    CUserFaultSetting m_userFault1{kUserFaults1};
    CUserFaultSetting m_userFault2{kUserFaults2};
    CUserFaultSetting* m_selected = &m_userFault1;
    LevelFaultsControls m_controls;
};

// The SIL faults' rows are hidden, and the fail directions locked, unless SIL is configured on
// a transmitter after the first firmware (hardware, transmitter and software revision 1).
bool SilRowsHidden();

}  // namespace kv::level38900
