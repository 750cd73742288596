/*
 * Moves the device between normal, manual and setup and drives the positioner's set point. A
 * change stores the wanted value in "Device Mode", sends command 135 and polls with 249 until the
 * device reports that mode; the menu routines then record it, so later choices start from it.
 * OverviewModes makes the decisions and reaches the device through ModeDevice and the page through
 * its hooks, while DeviceObjectModes turns those calls into commands and variable accesses. The
 * device variables are the shared state between steps, so the order of Set, Send and Get matters.
 */
#include "overview/OverviewModes.h"

#include <cmath>
#include <cstdio>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "helpers/CommandRules.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "overview/SetpointWrite.h"
#include "settings/ApplicationRegistry.h"
#include "setup/SetupMeasurements.h"
#include "startup/PallasCommon.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

constexpr int kWriteMode = 135;
constexpr int kLimitsSubCommand = 177;
constexpr int kReadMode = 249;
constexpr int kCancelTransfer = 253;
constexpr int kModePolls = 20;
constexpr int kMarginalPowerBit = 0x80;
constexpr int kSubmodeFailsafe = 0x02;
constexpr int kSubmodeLowPower = 0x01;
constexpr int kSubmodeBoth = 0x08 | kSubmodeFailsafe;
constexpr int kModeSetupBoth = 10;
constexpr int kModeSetupFailsafe = 8;
constexpr int kModeSetupLowPower = 9;
constexpr int kModeTransfer = 55;
constexpr int kBumplessMode = 56;
constexpr auto kManualSettle = std::chrono::milliseconds{3000};
constexpr auto kTransferSettle = std::chrono::milliseconds{1000};
// The positioner needs this long to start towards its fail position before the read-back.
constexpr auto kFailPositionSettle = std::chrono::milliseconds{500};
constexpr char kDeviceMode[] = "Device Mode";
constexpr char kLimitsCanned[] = "Read Position Control Limits";

}  // namespace

int DeviceObjectModes::Send(int command, int subCommand) {
    const kv::appkit::HartLockGuard lock(m_locking == Locking::EachCommand ? kv::appkit::g_hartLock
                                                                           : nullptr);
    CmdCtrlBlock block(false, 1, 1);
    CHartDevice::GetInstance(true)->SendHartCmd(command, &block, subCommand);
    // An answer with an error response code (busy, refused) is a command the device did not
    // run, so a mode write so answered does not count as done; a warning does.
    return kv::appkit::SendOutcomeOf(block);
}

void DeviceObjectModes::SendCanned(const char* name) {
    CmdCtrlBlock block(false, 1, 1);
    CHartDevice::GetInstance(true)->SendCannedCmd(name, &block);
}

// An unknown name reads as 0.0, which for "Device Mode" equals kModeSetup, so a caller cannot tell
// the two apart.
double DeviceObjectModes::Get(const char* name) {
    const CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false);
    return variable != nullptr ? static_cast<float>(*variable) : 0.0;
}

void DeviceObjectModes::Set(const char* name, double value) {
    CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false);
    if (variable == nullptr) {
        return;
    }
    // The value travels as text with six significant digits: mode 3 becomes "3", while 12.3456789
    // becomes "12.3457".
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    variable->UpdateAt(0, text);
    variable->SetInitialized(true);
}

void DeviceObjectModes::PostProcess(int command) {
    kv::devframework::PostProcessCommandData(command);
}

void DeviceObjectModes::Pause(std::chrono::milliseconds pause) {
    kv::platform::Sleep(pause);
}

OverviewModes::OverviewModes(ModeDevice& device, ModeHooks hooks)
    : m_device(device), m_hooks(std::move(hooks)) {}

// Send carries no value, so the variable has to hold the new mode beforehand. Restoring it after a
// refusal keeps later comparisons with "Device Mode" true to the device.
bool OverviewModes::WriteMode(int mode) {
    const double old = m_device.Get(kDeviceMode);
    m_device.Set(kDeviceMode, mode);
    if (m_device.Send(kWriteMode, kNoSubCommand) != kStatusAnswered) {
        // A refused write leaves the device's mode as it was, without a message.
        m_device.Set(kDeviceMode, old);
        return false;
    }
    if (Offline()) {
        m_device.Set(kDeviceMode, mode);
    }
    return true;
}

void OverviewModes::Record(int mode) {
    // The state changes before the hook runs, so a hook that asks for the mode kept here already
    // gets the new one.
    m_state = mode;
    if (m_hooks.showMode) {
        m_hooks.showMode(mode);
    }
}

bool OverviewModes::ReadMode() {
    const bool read = m_device.Send(kReadMode, kNoSubCommand) == kStatusAnswered;
    m_marginalPower = (static_cast<int>(m_device.Get("Device Submode")) & kMarginalPowerBit) != 0;
    return read;
}

// Stops at the first match and does not pause between reads. With `keepWhenOffline` the mode is
// put back after the read, so offline the first poll confirms it whatever the read left in the
// variable; without it the variable must still hold the mode by itself.
bool OverviewModes::PollMode(int mode, bool keepWhenOffline) {
    for (int poll = 0; poll < kModePolls; ++poll) {
        // A read that failed leaves "Device Mode" at the value just written: it confirms
        // nothing (offline, the written value is the device's).
        const bool read = ReadMode();
        if (keepWhenOffline && Offline()) {
            m_device.Set(kDeviceMode, mode);
        }
        if ((read || Offline()) && static_cast<int>(m_device.Get(kDeviceMode)) == mode) {
            return true;
        }
    }
    return false;
}

bool OverviewModes::Confirm(const char* symbol) {
    return kv::platform::GetNotifier().MessageBox(ProgramString(symbol), ProductTitle(),
                                                  MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void OverviewModes::Warn(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, ProductTitle(), MB_OK | MB_ICONWARNING);
}

void OverviewModes::RefreshAfterMode() {
    if (m_hooks.updateTrendUnits) {
        m_hooks.updateTrendUnits();
    }
}

void OverviewModes::OnGoNormal() {
    if (static_cast<int>(m_device.Get(kDeviceMode)) == kModeNormal) {
        return;
    }
    // The set point becomes manual at the present position before the mode changes: at position
    // 42.5 both "Setpoint Value" and "Manual Setpoint" become 42.5. "Manual Setpoint" copies
    // "Setpoint Value", so that one is set first.
    m_device.Set("Setpoint Type", kSetpointManual);
    m_device.Set("Setpoint Value", m_device.Get("Position"));
    m_device.Set("Manual Setpoint", m_device.Get("Setpoint Value"));
    m_device.Send(kWriteSetpoint, kNoSubCommand);
    if (!WriteMode(kModeNormal)) {
        return;
    }
    m_device.Send(kReadSetpoint, kNoSubCommand);
    m_device.Send(kReadLimits, kLimitsSubCommand);
    m_device.SendCanned(kLimitsCanned);
    const bool bumpless = m_device.Get("Bumpless Required") != 0;
    if (bumpless) {
        const bool lower = m_device.Get("Position Rate Limits Enabled Lower") != 0;
        const bool upper = m_device.Get("Position Rate Limits Enabled Upper") != 0;
        const bool rising = m_device.Get("Signal Setpoint") > m_device.Get("Position");
        // Only the limit in the direction of travel counts. With the signal at 60 and the position
        // at 40 the move is rising, so an enabled upper limit warns and a lower one alone does
        // not; equal values count as falling.
        const bool warn = (lower || upper) && (rising ? upper : lower);
        // A bumpless transfer is recorded at once and not polled for normal here. From this state
        // GoManualMode cancels the transfer instead of writing manual.
        Record(kBumplessMode);
        if (m_hooks.startBumplessRefresh) {
            m_hooks.startBumplessRefresh();
        }
        if (!Offline()) {
            if (warn) {
                // Seconds the transfer takes at the rate limit against the device's speed.
                const double rate =
                    std::ceil(m_device.Get("Position Rate Limits") * 100 - 0.5) * 0.01;
                // The rate is rounded to hundredths first. A limit of 0.5 gives ceil(49.5) * 0.01
                // = 0.5 and 100 / 0.5 = 200, so a "Bumpless Speed" of 200 or more selects
                // sWARNING1. A limit of 0.004 rounds to 0, which is tested before the division and
                // selects sWARNING2.
                const bool slow = rate != 0 && 100 / rate <= m_device.Get("Bumpless Speed");
                Warn(ProgramString(slow ? "sWARNING1" : "sWARNING2"));
            }
            Warn(ProgramString(m_hooks.transferNote));
        }
        return;
    }
    if (PollMode(kModeNormal, false)) {
        Record(kModeNormal);
        RefreshAfterMode();
        m_device.Send(kReadSetpoint, kNoSubCommand);
        m_device.PostProcess(kReadSetpoint);
        return;
    }
    Warn(ProgramString("sCL5_36"));
    Record(static_cast<int>(m_device.Get(kDeviceMode)));
}

// What must happen first depends on the state at entry: a guard of the sheet, a question, or
// nothing. A guard returning 0 ends the change before anything is written, and a guard that is not
// set counts as consent.
int OverviewModes::GoManualMode() {
    const int state = ModeState();
    switch (state) {
        case kModeSetup:
            if (m_hooks.leaveSetupMode && m_hooks.leaveSetupMode() == 0) {
                return 0;
            }
            break;
        case kModeManual:
            return 1;
        case kModeNormal:
            if (!Confirm("sNOR1")) {
                return 0;
            }
            break;
        case kModeTransfer:
            if (m_hooks.disablePageControls && m_hooks.disablePageControls() == 0) {
                return 0;
            }
            if (m_hooks.startRefresh) {
                m_hooks.startRefresh();
            }
            break;
        case kBumplessMode:
            OnCancelTransfer();
            return 1;
        default:
            break;
    }
    if (!WriteMode(kModeManual)) {
        // Write protection is read again when a change that began in setup fails, here and after
        // polling without success. `state` was taken at entry for this test.
        if (state == kModeSetup && m_hooks.readWriteProtect) {
            m_hooks.readWriteProtect();
        }
        return 0;
    }
    if (PollMode(kModeManual, true)) {
        Record(kModeManual);
        RefreshAfterMode();
        m_device.Pause(kManualSettle);
        m_device.Send(kReadSetpoint, kNoSubCommand);
        m_device.PostProcess(kReadSetpoint);
        return 1;
    }
    if (state == kModeSetup && m_hooks.readWriteProtect) {
        m_hooks.readWriteProtect();
    }
    Warn(ProgramString("sCL5_40"));
    return 0;
}

// Two sources decide here: the recorded state says whether setup is already reached, the device
// variable whether to ask first. With no mode recorded yet (-1), setup is therefore written even
// to a device that is already in it.
void OverviewModes::OnGoSetup() {
    if (ModeState() == kModeSetup && !m_hooks.setupAgainInSetup) {
        return;
    }
    if (static_cast<int>(m_device.Get(kDeviceMode)) == kModeNormal && !Confirm("sNOR1")) {
        return;
    }
    if (!WriteMode(kModeSetup)) {
        return;
    }
    if (PollMode(kModeSetup, false)) {
        Record(kModeSetup);
        RefreshAfterMode();
        if (m_hooks.readWriteProtect) {
            m_hooks.readWriteProtect();
        }
        m_device.Send(kReadSetpoint, kNoSubCommand);
        m_device.PostProcess(kReadSetpoint);
        return;
    }
    Warn(ProgramString("sCL5_39"));
}

// The Ensure routines neither ask, warn nor record the mode they reach; the caller has to act on
// the 0 or 1.
int OverviewModes::EnsureNormalMode() {
    if (static_cast<int>(m_device.Get(kDeviceMode)) == kModeNormal) {
        return 1;
    }
    if (!WriteMode(kModeNormal)) {
        return 0;
    }
    return PollMode(kModeNormal, false) ? 1 : 0;
}

int OverviewModes::EnsureSetupMode() {
    if (ModeState() == kModeSetup) {
        return 1;
    }
    if (!WriteMode(kModeSetup)) {
        return 0;
    }
    return PollMode(kModeSetup, false) ? 1 : 0;
}

// The device settles which mode a cancelled transfer ends in, so the mode is read after 1000 ms
// and not compared with a wanted one. A value other than manual, normal or setup leaves the
// recorded state alone.
void OverviewModes::OnCancelTransfer() {
    m_device.Send(kCancelTransfer, kNoSubCommand);
    m_device.Pause(kTransferSettle);
    ReadMode();
    const int mode = static_cast<int>(m_device.Get(kDeviceMode));
    if (mode == kModeManual) {
        Record(kModeManual);
        m_device.Send(kReadSetpoint, kNoSubCommand);
        m_device.PostProcess(kReadSetpoint);
    } else if (mode == kModeNormal) {
        Record(kModeNormal);
    } else if (mode == kModeSetup) {
        const int submode = static_cast<int>(m_device.Get("Device Submode"));
        // The pair is tested first because it contains the failsafe bit. Submode 0x0A records 10,
        // 0x02 and 0x03 record 8, 0x01 records 9, and 0x08 alone falls through to plain setup.
        if ((submode & kSubmodeBoth) == kSubmodeBoth) {
            Record(kModeSetupBoth);
        } else if ((submode & kSubmodeFailsafe) != 0) {
            Record(kModeSetupFailsafe);
        } else if ((submode & kSubmodeLowPower) != 0) {
            Record(kModeSetupLowPower);
        } else {
            Record(kModeSetup);
        }
    }
}

void OverviewModes::OnFullOpen() {
    WriteSetpoint(m_device, {kSetpointOpen, kSetpointFullyOpen, {}, Offline()});
}

void OverviewModes::OnFullClosed() {
    WriteSetpoint(m_device, {kSetpointClosed, kSetpointFullyClosed, {}, Offline()});
}

void OverviewModes::OnSetToFailPosition() {
    WriteSetpoint(m_device, {kSetpointFail, kSetpointFullyClosed, kFailPositionSettle, false});
}

// True means that the id belongs to a mode routine, not that the change succeeded. The page goes
// on to its own commands only after false.
bool OverviewModes::RunCommand(int id) {
    switch (id) {
        case kModeCmdGoNormal:
            OnGoNormal();
            return true;
        case kModeCmdGoSetup:
            OnGoSetup();
            return true;
        case kModeCmdCancelTransfer:
            OnCancelTransfer();
            return true;
        case kModeCmdFullOpen:
            OnFullOpen();
            return true;
        case kModeCmdFullClosed:
            OnFullClosed();
            return true;
        case kModeCmdSetToFailPosition:
            OnSetToFailPosition();
            return true;
        default:
            return false;
    }
}

}  // namespace kv::pallas
