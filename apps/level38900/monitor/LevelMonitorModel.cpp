/*
 * Drives the Monitor page: it reads the device at the start, handles each poll cycle and carries
 * out the changes to setup, manual and normal mode. Initialise comes first, since it sets the
 * firmware number by which the read tables are gated and the last stable mode by which m_modes
 * recognises a device leaving setup. OnLiveValues then passes each cycle to the mode check, and
 * m_return holds whether the line is lost and must be read again. LevelState().monitorBusy keeps
 * poll notices out while a change or an earlier notice is still running.
 */
#include "monitor/LevelMonitorModel.h"

#include <array>
#include <cstdio>
#include <optional>

#include "device/CHartDevice.h"
#include "helpers/UnitsCode.h"
#include "io/CHartIoLinkBase.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "mode/LevelPassword.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelModeWrite.h"
#include "monitor/LevelValues.h"
#include "settings/FrameworkLog.h"
#include "sheet/ShellState.h"

namespace kv::level38900 {

namespace level_monitor_model {

namespace df = kv::devframework;
using kv::pallas::DeviceByte;

constexpr int kNoSub = -1;
constexpr int kAdditionalStatus = 0x10;

// 135 and 191 are sent by WriteLevelDeviceMode and WriteLevelTrackingSetpoint; the numbers serve
// here to choose the status text when one of them fails.
constexpr int kCmdWriteMode = 135;
constexpr int kMonitorWriteSetpoint = 191;
constexpr int kCmdReadOptions = 170;
constexpr int kCmdReadMode = 249;
constexpr int kSubLockOptions = 30;
// The setpoint steps of GoToNormalMode need exactly this status, while the gate for the controller
// reads accepts any nonzero one.
constexpr std::uint8_t kControllerActive = 1;

// "Factory Options" bits that gate reads: the secondary output and the discrete outputs.
constexpr unsigned kOptionSecondOutput = 4;
constexpr unsigned kOptionDiscreteOutputs = 3;


// When a step of a read sequence runs.
enum class ReadGate : std::uint8_t {
    Always,
    AboveFirstFirmware,  // firmware number above 10101
    SecondOutput,        // "Factory Options" bit 4
    DiscreteOutputs,     // "Factory Options" bit 3
    ControllerReads,     // "controller status" nonzero, firmware 10103 or more
    FullRead,            // firmware 10104 or more
};

// A non-null `canned` wins, and `command` and `sub` are then ignored. So {0, 0, "zRead AO1
// Direction"} does not send command 0, whereas {0, kNoSub, nullptr} does.
struct ReadStep {
    int command;
    int sub;
    const char* canned;  // null: command and sub
    ReadGate gate = ReadGate::Always;
};

// Sent from top to bottom, both at the start and when a lost device returns. The mode command 249
// is not among them (the 249 here is a sub of 129), so a caller that needs the mode must send it
// as well.
constexpr ReadStep kConfigurationReads[] = {
    {12, kNoSub, nullptr},
    {13, kNoSub, nullptr},
    {16, kNoSub, nullptr},
    {15, kNoSub, nullptr},
    {129, 248, nullptr},
    {129, 249, nullptr},
    {148, 0, nullptr},
    {148, 1, nullptr},
    {148, 2, nullptr},
    {148, 4, nullptr},
    {148, 5, nullptr},
    {148, 6, nullptr},
    {151, 0, nullptr},
    {151, 1, nullptr},
    {151, 10, nullptr},
    {151, 11, nullptr},
    {151, 20, nullptr},
    {151, 21, nullptr},
    {157, 1, nullptr},
    {157, 2, nullptr},
    {170, 1, nullptr},
    {170, 20, nullptr, ReadGate::AboveFirstFirmware},
    {170, 2, nullptr},
    {0, 0, "Read All Level Alarm Settings"},
    {170, 5, nullptr},
    {0, 0, "zRead AO1 Direction"},
    {0, 0, "zRead AO0 Direction", ReadGate::SecondOutput},
    {170, 157, nullptr},
    {170, 158, nullptr},
    {170, 243, nullptr, ReadGate::AboveFirstFirmware},
    {170, 30, nullptr},
    {0, 0, "zRead AO1 Current Subrange"},
    {0, 0, "zRead AO0 Current Subrange", ReadGate::SecondOutput},
    {202, kNoSub, nullptr},
    {0, 0, "zRead User Fault1 Category"},
    {0, 0, "zRead User Fault2 Category"},
    {180, kNoSub, nullptr, ReadGate::ControllerReads},
    {182, kNoSub, nullptr, ReadGate::ControllerReads},
    {184, kNoSub, nullptr, ReadGate::ControllerReads},
    {186, kNoSub, nullptr, ReadGate::ControllerReads},
    {188, kNoSub, nullptr, ReadGate::ControllerReads},
    {210, kNoSub, nullptr, ReadGate::FullRead},
};

// Contains 249, so that after a complete run Initialise takes a freshly read mode as the last
// stable one.
constexpr ReadStep kDeviceStateReads[] = {
    {0, kNoSub, nullptr},
    {2, kNoSub, nullptr},
    {15, kNoSub, nullptr},
    {48, kNoSub, nullptr},
    {136, kNoSub, nullptr},
    {152, kNoSub, nullptr},
    {160, 0, nullptr},
    {160, 1, nullptr},
    {160, 2, nullptr},
    {142, kNoSub, nullptr, ReadGate::DiscreteOutputs},
    {0, 0, "zRead Output Switch DO1 Config", ReadGate::DiscreteOutputs},
    {0, 0, "zRead Output Switch DO2 Config", ReadGate::DiscreteOutputs},
    {220, kNoSub, nullptr},
    {221, kNoSub, nullptr},
    {249, kNoSub, nullptr},
    {143, kNoSub, nullptr},
};

bool MonitorOffline() {
    return kv::appkit::Shell().offlineMode != 0;
}

// A missing variable counts as an option that is not set, so the reads gated by it are left out.
bool FactoryOption(unsigned bit) {
    const CKvHartVariable* options = kv::pallas::DeviceValue("Factory Options");
    return options != nullptr && options->GetBit(bit) != 0;
}

// Firmware 10101 does not open AboveFirstFirmware, which needs a greater number. Firmware 10103
// with a nonzero controller status opens ControllerReads but not FullRead. The number comes from
// LevelState(), so it must be stored before a table is run.
bool GateOpen(ReadGate gate) {
    const std::uint16_t firmware = LevelState().firmwareVersion;
    switch (gate) {
        case ReadGate::Always:
            return true;
        case ReadGate::AboveFirstFirmware:
            return firmware > kFirmwareExtendedReads;
        case ReadGate::SecondOutput:
            return FactoryOption(kOptionSecondOutput);
        case ReadGate::DiscreteOutputs:
            return FactoryOption(kOptionDiscreteOutputs);
        case ReadGate::ControllerReads:
            return DeviceByte("controller status") != 0 && firmware >= kFirmwareSetpointTracking;
        case ReadGate::FullRead:
            return firmware >= kFirmwareFullRead;
    }
    return false;
}

// The steps in order; the first failure throws out of it (the block keeps its command).
template <std::size_t N>
void RunReads(const ReadStep (&steps)[N], CmdCtrlBlock& block) {
    CHartDevice* device = CHartDevice::GetInstance(false);
    for (const ReadStep& step : steps) {
        // Tested when the step's turn comes, not for the whole table beforehand, so a gate judges
        // the variables as the earlier answers left them.
        if (!GateOpen(step.gate)) {
            continue;
        }
        if (step.canned != nullptr) {
            device->SendCannedCmd(step.canned, &block);
        } else {
            device->SendHartCmd(step.command, &block, step.sub);
        }
    }
}

std::string Text(const char* name) {
    return std::string(kv::rc::ProgramText(name));
}

// g_monitorBusy for the life of a change; cleared however the change ends.
class MonitorBusyScope {
public:
    // The flag is a plain bool and not a counter: with nested scopes, the end of the inner one
    // would clear it for the outer one too.
    MonitorBusyScope() { LevelState().monitorBusy = true; }
    ~MonitorBusyScope() { LevelState().monitorBusy = false; }
    // A copy would clear the flag in its own destructor while the change is still running.
    MonitorBusyScope(const MonitorBusyScope&) = delete;
    MonitorBusyScope& operator=(const MonitorBusyScope&) = delete;
};

}  // namespace level_monitor_model

using namespace level_monitor_model;

// The shown mode starts at -1, which equals no device mode, so the first comparison finds a
// difference and fills the display.
LevelMonitorModel::LevelMonitorModel(LevelMonitorHost& host) : m_host(host), m_modes(host, -1) {}

std::string LevelMonitorModel::UnitsName() const {
    return df::FormatUnitsCode(DeviceByte("PV_Units"));
}

void TakeStartIdentity(kv::appkit::LineReturn& lineReturn) {
    // Offline or without a link there is no device to remember, and the identity stays unset.
    if (const CHartIoLinkBase* link = CHartDevice::GetInstance(false)->GetIoLink();
        link != nullptr && !MonitorOffline()) {
        lineReturn.SetIdentity({link->m_MfgID, link->m_DeviceType, link->m_DeviceID});
    }
}

// Back() is reached just when the whole configuration and the mode have been read. A failure on
// the way returns false without it, so the next answered cycle tries again from the first step.
// Nothing is shown to the user, since this can repeat with each cycle.
bool ReadReturnedLevelDevice(kv::appkit::LineReturn& lineReturn) {
    const KvComPtr<IKVHartIO> server = df::ProcessHartIO();
    if (!server || !lineReturn.CheckReturn(*server)) {
        return false;
    }
    // The device may have restarted with other values: everything is read again, quietly (a
    // line that fails again keeps the Monitor lost).
    CmdCtrlBlock block(true, 1, 0);
    try {
        RunReads(kConfigurationReads, block);
        // The configuration table does not read the mode, and the mode check that follows in
        // OnLiveValues compares "Device Mode".
        CHartDevice::GetInstance(false)->SendHartCmd(level_monitor_model::kCmdReadMode, &block,
                                                     level_monitor_model::kNoSub);
    } catch (CKvHartException& error) {
        df::FrameworkLog(kLogError, "Reading the returned device: %s",
                         CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd));
        error.SetReported(true);
        return false;
    }
    lineReturn.Back();
    return true;
}

// The identity is taken before the reads, so that a line lost later can be compared with it. When
// the host reports a changed page set both read sequences are skipped and the values already held
// are used.
void LevelMonitorModel::Initialise() {
    TakeStartIdentity(m_return);
    StoreLevelPollingAddress();
    LevelState().firmwareVersion = ReadLevelFirmwareNumber();
    if (!m_host.TakePageSetChanged()) {
        ReadAllConfiguration();
        ReadDeviceState();
    }
    // The tracker starts with 0, which is setup mode. Without this line a device found in normal
    // mode would look as if it had just left setup.
    m_modes.SetLastStableMode(DeviceByte("Device Mode"));
    m_unitsText = "(" + UnitsName() + ")";
    m_host.ShowUnits(m_unitsText);
    m_host.ShowValues(false);
}

bool LevelMonitorModel::TakeReturnedDevice() {
    if (!ReadReturnedLevelDevice(m_return)) {
        return false;
    }
    m_unitsText = "(" + UnitsName() + ")";
    m_host.ShowUnits(m_unitsText);
    m_host.ShowValues(false);
    return true;
}

// Judges the kept result of the last cycle again, with "Device Mode" as it is now; the lost count
// moves as it would for a new cycle.
void LevelMonitorModel::CheckDeviceModeNow() {
    CheckDeviceMode(m_lastPollStatus, m_lastPollRspWord);
}

void LevelMonitorModel::OnLiveValues(int status, int rspWord) {
    // A notice that arrives during a mode change or inside another notice is dropped whole, before
    // its status is kept, so it neither counts as a lost cycle nor disturbs the change.
    if (LevelState().monitorBusy) {
        return;
    }
    const MonitorBusyScope busy;
    m_lastPollStatus = status;
    m_lastPollRspWord = rspWord;
    // The first answer after a loss is not shown straight away: the device must be recognised and
    // read again first. Until that succeeds the cycle ends here, and the display stays on lost
    // communication.
    if (status == kPollAnswered && m_return.IsLost() && !TakeReturnedDevice()) {
        return;
    }
    CheckDeviceMode(status, rspWord);
    // Runs once per loss, because SetLost makes the second condition false on later cycles. The
    // old values are cleared so that they are not taken for live ones.
    if (m_modes.ShownMode() == kModeCommLost && !m_return.IsLost()) {
        m_return.SetLost();
        m_statusText.clear();
        m_host.ShowStatus(m_statusText, false);
        m_host.ClearValues();
    }
    // A cycle that was not answered leaves the last values standing until the loss is declared, so
    // a few time-outs do not blank the page.
    if (status != kPollAnswered || m_return.IsLost()) {
        return;
    }
    m_statusText = HartStatusText(rspWord);
    // The flag looks at bit 4 of the low byte, below the response code: 0x0010 sets it, 0x0020
    // does not.
    m_host.ShowStatus(m_statusText, (rspWord & kAdditionalStatus) != 0);
    m_host.AddTrendSamples();
    m_unitsText = "(" + UnitsName() + ")";
    m_host.ShowUnits(m_unitsText);
    m_host.ShowValues(true);
}

int LevelMonitorModel::CheckDeviceMode(int status, int rspWord) {
    return m_modes.Check(status, rspWord);
}

void LevelMonitorModel::ShowDeviceMode(int mode) {
    m_modes.Show(mode);
}

void LevelMonitorModel::OnReset() {
    m_modes.Reset("Reset");
}

void LevelMonitorModel::ShowModeChangeFailure(bool stateText, int status, int rspWord,
                                              int command) {
    ShowLevelModeChangeFailure(stateText, status, rspWord, command);
}

// Called before the mode command goes out, so that a refusal, such as Cancel at the question about
// unsaved changes, ends the mode change with nothing sent to switch the mode.
bool LevelMonitorModel::LeaveSetupForChange() {
    m_unitsText = UnitsName();
    m_host.ShowUnits(m_unitsText);
    return m_host.LeaveSetupMode();
}

int LevelMonitorModel::GoToSetupMode() {
    // The shown mode is first brought into line with "Device Mode", so that an outdated display
    // can neither suppress a needed write nor cause a needless one.
    m_modes.SetShownMode(DeviceByte("Device Mode"));
    if (m_modes.ShownMode() == kLevelModeSetup) {
        return 1;
    }
    const MonitorBusyScope busy;
    try {
        // The device can answer without an error and still be in another mode. That is a warning
        // and a 0, and the display is left for the next mode check to correct.
        if (WriteLevelDeviceMode(kLevelModeSetup) != kLevelModeSetup) {
            LevelMessageBox(Text("sCL5_39b"), MB_OK | MB_ICONWARNING);
            return 0;
        }
    } catch (CKvHartException& error) {
        ShowModeChangeFailure(true, error.GetStatus(), error.GetRspWord(), kCmdWriteMode);
        error.SetReported(true);
        return 0;
    }
    // Show comes first so that setup becomes the last stable mode; a later change found by polling
    // is then recognised as leaving setup. The pages are opened with false, without reading the
    // device again.
    ShowDeviceMode(kLevelModeSetup);
    m_host.EnterSetupMode(false);
    LevelState().devicePasswordAccepted = true;
    return 1;
}

// What must be settled first depends on the shown mode: normal asks the user, setup has the pages'
// changes dealt with, and failsafe or lost communication goes straight to the write. Each refusal
// returns 0 before 135 is sent.
int LevelMonitorModel::GoToManualMode() {
    // The sheet's message boxes dispatch window messages: the poll's notices wait until the
    // change is over.
    const MonitorBusyScope busy;
    switch (m_modes.ShownMode()) {
        case kLevelModeManual:
            return 1;
        case kLevelModeNormal:
            if (LevelMessageBox(Text("sLNOR1"), MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
                return 0;
            }
            break;
        case kLevelModeSetup:
            if (!LeaveSetupForChange()) {
                return 0;
            }
            break;
        default:
            break;
    }
    try {
        if (WriteLevelDeviceMode(kLevelModeManual) != kLevelModeManual) {
            LevelMessageBox(Text("sCL5_40"), MB_OK | MB_ICONWARNING);
            return 0;
        }
    } catch (CKvHartException& error) {
        ShowModeChangeFailure(false, error.GetStatus(), error.GetRspWord(), kCmdWriteMode);
        error.SetReported(true);
        return 0;
    }
    ShowDeviceMode(kLevelModeManual);
    // Set after the device has taken the mode, which shows that it accepted the password sent;
    // from then on AskDevicePassword no longer prompts.
    LevelState().devicePasswordAccepted = true;
    return 1;
}

// The controller display is refreshed just when 191 went out; when the level could not be
// converted the user has already had a notice. A failed 191 passes through to the caller.
void LevelMonitorModel::WriteTrackingSetpoint() {
    if (WriteLevelTrackingSetpoint()) {
        m_host.RefreshControllerSetpoint();
    }
}

int LevelMonitorModel::GoToNormalMode() {
    const std::uint16_t firmware = LevelState().firmwareVersion;
    // This and `tracking` are functions and not stored values, because leaving setup mode further
    // down may write new settings; each use reads the variables as they are then.
    const auto controllerActive = [] {
        return DeviceByte("controller status") == kControllerActive;
    };
    const auto tracking = [] { return (DeviceByte("LC Flags") & kLcTracking) != 0; };
    // With tracking off the setpoint is not moved to the level, so the user confirms first.
    // Firmware 10103 with status 1 and tracking off asks; with tracking on, or status 0, it does
    // not.
    if (firmware >= kFirmwareSetpointTracking && controllerActive() && !tracking() &&
        LevelMessageBox(kLevelBumpQuestion, MB_YESNO) != IDYES) {
        return 0;
    }
    if (m_modes.ShownMode() == kLevelModeNormal) {
        return 1;
    }
    const MonitorBusyScope busy;
    if (m_modes.ShownMode() == kLevelModeSetup && !LeaveSetupForChange()) {
        return 0;
    }
    // Kept for the test near the end, since the setpoint write and the page refresh come before
    // the answered mode is judged.
    std::uint8_t reached = 0;
    try {
        reached = WriteLevelDeviceMode(kLevelModeNormal);
    } catch (CKvHartException& error) {
        ShowModeChangeFailure(true, error.GetStatus(), error.GetRspWord(), kCmdWriteMode);
        error.SetReported(true);
        return 0;
    }
    if (tracking() && firmware >= kFirmwareSetpointTracking && controllerActive()) {
        // The device is in its new mode whatever the setpoint write does: a failed 191 is shown
        // with its own status text and the change still counts as made.
        try {
            WriteTrackingSetpoint();
        } catch (CKvHartException& error) {
            ShowModeChangeFailure(false, error.GetStatus(), error.GetRspWord(),
                                  kMonitorWriteSetpoint);
            error.SetReported(true);
        }
    }
    if (firmware >= kFirmwareSetpointTracking && controllerActive()) {
        m_host.RefreshControllerSetup();
    }
    if (reached != kLevelModeNormal) {
        LevelMessageBox(Text("sCL5_36"), MB_OK | MB_ICONWARNING);
        return 0;
    }
    ShowDeviceMode(kLevelModeNormal);
    LevelState().devicePasswordAccepted = true;
    return 1;
}

// The start goes on after a failure: the reads stop at the failed step, later variables keep what
// they had, and the user sees the status text of that command.
void LevelMonitorModel::ReadAllConfiguration() {
    if (MonitorOffline()) {
        return;
    }
    CmdCtrlBlock block(true, 1, 1);
    try {
        RunReads(kConfigurationReads, block);
    } catch (CKvHartException& error) {
        const std::string text =
            CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd);
        df::FrameworkLog(kLogError, "ReadAllConfiguration: %s", text.c_str());
        LevelMessageBox(text, MB_OK | MB_ICONERROR);
        error.SetReported(true);
    }
}

// A failure is logged without a message box and returns before the setup pages are opened.
// Offline, the pages are not opened from here either.
void LevelMonitorModel::ReadDeviceState() {
    if (MonitorOffline()) {
        return;
    }
    CmdCtrlBlock block(true, 1, 0);
    try {
        RunReads(kDeviceStateReads, block);
    } catch (CKvHartException& error) {
        df::FrameworkLog(kLogError, "ReadDeviceState: %s",
                         CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd));
        error.SetReported(true);
        return;
    }
    m_host.EnterSetupMode(true);
}

// Offline or after a failed read the result is the value the variable already holds, so the
// decision about the password rests on the last known lock bits.
std::uint8_t LevelMonitorModel::ReadHartLockOptions() {
    if (!MonitorOffline()) {
        CmdCtrlBlock block(true, 1, 0);
        try {
            CHartDevice::GetInstance(false)->SendHartCmd(kCmdReadOptions, &block, kSubLockOptions);
        } catch (CKvHartException& error) {
            df::FrameworkLog(
                kLogError, "ReadHartLockOptions: %s",
                CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, kCmdReadOptions));
            error.SetReported(true);
        }
    }
    return DeviceByte("HART Lock Options");
}

}  // namespace kv::level38900
