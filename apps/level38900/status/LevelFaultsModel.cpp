/*
 * Reads the fault bits from the device variables, sends the clear commands and keeps the fail
 * direction of two user faults, handing the result to the host as fault views and one controls
 * struct. Handlers change that struct and then pass it on whole. A tab change runs a full refresh,
 * which also picks the user fault the radio buttons act on; clearing the current or all faults
 * ends in a partial one that leaves that choice alone. A chosen direction waits in its setting
 * until OnSet applies it, and editing is gated by SilRowsHidden.
 */
#include "status/LevelFaultsModel.h"

#include <string>

#include "device/CHartDevice.h"
#include "helpers/HardwareRevision.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "mode/LevelPassword.h"
#include "monitor/LevelValues.h"
#include "sheet/ShellState.h"

namespace kv::level38900 {

namespace {

constexpr int kClearFaultsCmd = 138;
constexpr int kClearOneFaultCmd = 197;
constexpr int kReadStatusCmd = 48;
constexpr int kCurrentFaults = 0;
constexpr int kAllFaults = 1;
constexpr char kCompleted[] = "Completed Successfully";

// A variable that is not found leaves the bits zero, which reads as no fault set.
FaultBits ReadFaultBits(const char* name) {
    FaultBits bits{};
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(name)) {
        variable->GetValueAt(bits.data(), 0, kFaultBytes);
    }
    return bits;
}

bool FirstFirmware() {
    const kv::devframework::LaunchParameters& launch = kv::appkit::Shell().launch;
    using kv::pallas::DeviceByte;
    // The raw HWRev byte does not decide alone: it is first translated with the connection state
    // and mux type. A single revision other than 1 makes the result false.
    return kv::devframework::DisplayedHardwareRevision(DeviceByte("HWRev"),
                                                       launch.connectionState,
                                                       launch.muxType) == 1 &&
           DeviceByte("TxRev") == 1 && DeviceByte("SWRev") == 1;
}

bool FaultsOffline() {
    return kv::appkit::Shell().offlineMode != 0;
}

void ShowStatusText(const CmdCtrlBlock& block) {
    LevelMessageBox(CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd),
                    MB_OK | MB_ICONERROR);
}

}  // namespace

bool SilRowsHidden() {
    return kv::pallas::DeviceByte("SIL Configuration") == 0 || FirstFirmware();
}

LevelFaultsModel::LevelFaultsModel(LevelFaultsHost& host) : m_host(host) {
    // The callback holds this and is stored in members, and m_selected points at a member too, so
    // the model has to stay at one address.
    const auto waitCursor = [this](bool on) { m_host.SetWaitCursor(on); };
    m_userFault1.waitCursor = waitCursor;
    m_userFault2.waitCursor = waitCursor;
}

void LevelFaultsModel::Initialise() {
    // Set before EnableEditing, which passes the controls to the host only once the page is
    // initialised.
    m_initialised = true;
    EnableEditing(m_editingAllowed);
    m_userFault1.Refresh(false);
    m_userFault2.Refresh(false);
    m_controls.selection = m_selected->selection;
    m_host.ShowControls(m_controls);
}

// A number outside 0..kFaultTabs - 1 keeps the old tab but still refreshes. The check also keeps
// m_tab fit to index the tab table in RefreshStatus.
void LevelFaultsModel::SelectTab(int tab) {
    if (tab >= 0 && tab < kFaultTabs) {
        m_tab = tab;
    }
    RefreshStatus(true);
}

void LevelFaultsModel::RefreshStatus(bool full) {
    m_controls.clearButtonsEnabled = !m_host.CommunicationLost();
    m_current = ReadFaultBits("CurrentStatus");
    m_history = ReadFaultBits("HistoryStatus");
    const bool silHidden = SilRowsHidden();
    if (m_tab == kActiveFaultsTab) {
        const FaultTabView view = ActiveFaultsView(m_current, m_history, silHidden);
        m_controls.userFaultShown = false;
        m_controls.recommendedShown = false;
        m_controls.clearFaultShown = !view.rows.empty();
        // Judged on the bits just read, so a fault that went away since its number was entered
        // disables the button.
        m_controls.clearFaultEnabled = IsFaultActive(m_lastFault);
        m_host.ShowFaultView(m_tab, view);
        m_host.ShowControls(m_controls);
        return;
    }
    const FaultTabInfo& tab = FaultTabTable()[static_cast<std::size_t>(m_tab)];
    m_controls.clearFaultShown = false;
    m_host.ShowFaultView(m_tab, CategoryView(tab.category, m_current, m_history, silHidden, full));
    // A partial refresh stops before m_selected is chosen again, so the fail-direction group and
    // its Set button stay as they were.
    if (!full) {
        m_host.ShowControls(m_controls);
        return;
    }
    m_controls.userFaultShown = tab.userFault;
    if (tab.userFault) {
        m_selected = tab.category == kUserFaults2 ? &m_userFault2 : &m_userFault1;
        m_controls.recommendedShown = m_selected->IsUserFault1();
        m_controls.selection = m_selected->selection;
    } else {
        m_controls.recommendedShown = false;
    }
    UpdateSetButton();
}

bool LevelFaultsModel::IsFaultActive(int fault) const {
    return FaultBitSet(m_current, fault);
}

void LevelFaultsModel::SetLastFaultNumber(int fault) {
    m_lastFault = fault;
    m_controls.clearFaultEnabled = IsFaultActive(fault);
    m_host.ShowControls(m_controls);
}

void LevelFaultsModel::OnClearCurrentFaults() {
    ClearFaults(kCurrentFaults);
}

void LevelFaultsModel::OnClearAllFaults() {
    ClearFaults(kAllFaults);
}

void LevelFaultsModel::ClearFaults(int flag) {
    if (m_host.AskDevicePassword(kFaultClearLock) == 0) {
        return;
    }
    WriteDevicePasswordElements();
    kv::pallas::DeviceValue("Fault Flag")->Update(std::to_string(flag).c_str());
    m_host.SetWaitCursor(true);
    SendClear(kClearFaultsCmd);
    m_host.SetWaitCursor(false);
    RefreshStatus(false);
}

void LevelFaultsModel::OnClearFault() {
    if (m_host.AskDevicePassword(kFaultClearLock) == 0) {
        return;
    }
    WriteDevicePasswordElements();
    SendClear(kClearOneFaultCmd);
}

bool LevelFaultsModel::SendClear(int command) {
    CmdCtrlBlock block(true, 1, 0);
    CHartDevice* device = CHartDevice::GetInstance(true);
    try {
        device->SendHartCmd(command, &block, -1);
        // Stored before the refusal is handled, so a refused clear also withdraws an earlier
        // acceptance.
        LevelState().devicePasswordAccepted = block.IsResponseOk();
        // A clear the device refused (wrong password, busy) is said so, not passed over.
        if (!block.IsResponseOk()) {
            ShowStatusText(block);
            return false;
        }
        device->SendHartCmd(kReadStatusCmd, &block, -1);
        return true;
    } catch (CKvHartException& error) {
        error.SetReported(true);
        ShowStatusText(block);
    }
    return false;
}

void LevelFaultsModel::UpdateSetButton() {
    m_controls.setEnabled = m_editingAllowed && m_controls.userFaultShown && m_selected->Differs();
    m_controls.radiosEnabled = m_editingAllowed;
    m_host.ShowControls(m_controls);
}

void LevelFaultsModel::OnFailHigh() {
    m_selected->selection = kSelectFailHigh;
    if (m_selected->Differs()) {
        m_selected->ConfirmFailHigh();
    }
    // Taken after ConfirmFailHigh, so the radio buttons show whatever selection the confirmation
    // left.
    m_controls.selection = m_selected->selection;
    UpdateSetButton();
}

void LevelFaultsModel::OnFailLow() {
    m_selected->selection = kSelectFailLow;
    m_controls.selection = m_selected->selection;
    UpdateSetButton();
}

void LevelFaultsModel::OnSet() {
    const bool online = !FaultsOffline();
    // A zero from Apply skips both the refresh and the completion box. The controls are shown
    // before that box goes up, so Set is already disabled by then.
    const bool applied = m_selected->Apply(online) != 0;
    if (applied) {
        m_selected->Refresh(online);
    }
    m_controls.selection = m_selected->selection;
    m_controls.setEnabled = false;
    m_host.ShowControls(m_controls);
    if (applied) {
        LevelMessageBox(kCompleted, MB_OK | MB_ICONINFORMATION);
    }
}

void LevelFaultsModel::EnableEditing(bool flag) {
    // With SIL configured on a later firmware, a true flag still ends as false. Before Initialise
    // only the result is kept, to be shown later.
    m_editingAllowed = flag && SilRowsHidden();
    if (m_initialised) {
        UpdateSetButton();
    }
}

void LevelFaultsModel::RewriteUserFaults() {
    for (CUserFaultSetting* setting : {&m_userFault1, &m_userFault2}) {
        // The flag is up during both calls, which marks them as part of a restore. Refresh comes
        // first to take over the restored variable; without it Apply would work from the old
        // selection.
        setting->restoring = true;
        setting->Refresh(false);
        setting->Apply(true);
        setting->restoring = false;
    }
    if (m_initialised) {
        m_controls.selection = m_selected->selection;
        m_host.ShowControls(m_controls);
    }
}

}  // namespace kv::level38900
