/*
 * Keeps a radio selection and the device's fail direction in step for one user fault. Refresh
 * takes the direction from the device variable into the selection; Apply takes it the other way
 * and can send it. The confirmations may change the selection when the user declines, so an owner
 * has to show it again after a refusal. Both transfers send through SendCanned, which reports
 * failures itself.
 */
#include "status/CUserFaultSetting.h"

#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "status/LevelFaultTable.h"

namespace kv::level38900 {

namespace {

constexpr std::uint8_t kDeviceFailHigh = 4;
constexpr std::uint8_t kDeviceFailLow = 3;
// The Windows flag that makes the second button the default one.
constexpr unsigned kSecondButtonDefault = 0x100;

constexpr char kFailHighQuestion[] =
    "I would very strongly recommend not setting the fault to Fail High.\n"
    "Do you really want to proceed?";
constexpr char kLastChance[] =
    "This is your last chance to keep recommended configuration.\nProceed Anyway?";

}  // namespace

// A category other than 5 is handled as user fault 2. User fault 1 starts at -1, neither
// direction, until Refresh or the owner sets a selection.
CUserFaultSetting::CUserFaultSetting(int category)
    : selection(category == kUserFaults1 ? -1 : kSelectFailHigh),
      m_category(category),
      m_readCommand(category == kUserFaults1 ? "zRead User Fault1 Category"
                                             : "zRead User Fault2 Category"),
      m_writeCommand(category == kUserFaults1 ? "zWrite User Fault1 Category"
                                              : "zWrite User Fault2 Category"),
      m_variable(category == kUserFaults1 ? "User Fault 1 FailLowHigh"
                                          : "User Fault 2 FailLowHigh") {}

bool CUserFaultSetting::IsUserFault1() const {
    return m_category == kUserFaults1;
}

// Only 3 counts as Fail Low; another value, such as 0, is taken as Fail High by Differs and
// Refresh.
bool CUserFaultSetting::IsDeviceFailLow() const {
    return kv::pallas::DeviceByte(m_variable) == kDeviceFailLow;
}

bool CUserFaultSetting::Differs() const {
    return selection != (IsDeviceFailLow() ? kSelectFailLow : kSelectFailHigh);
}

bool CUserFaultSetting::ConfirmFailHigh() {
    if (!IsUserFault1()) {
        return true;
    }
    if (LevelMessageBox(kFailHighQuestion, MB_YESNO | MB_ICONQUESTION | kSecondButtonDefault) ==
        IDYES) {
        return true;
    }
    // No restores the device's direction, whereas Cancel in ConfirmLastChance selects Fail Low
    // whatever the device holds.
    selection = IsDeviceFailLow() ? kSelectFailLow : kSelectFailHigh;
    return false;
}

bool CUserFaultSetting::ConfirmLastChance() {
    if (!IsUserFault1() || selection != kSelectFailHigh) {
        return true;
    }
    if (LevelMessageBox(kLastChance, MB_OKCANCEL | MB_ICONWARNING | kSecondButtonDefault) == IDOK) {
        return true;
    }
    selection = kSelectFailLow;
    return false;
}

bool CUserFaultSetting::SendCanned(const char* name) {
    // Declared outside the try block, so the status it holds is still there for the message after
    // an exception.
    CmdCtrlBlock block(true, 1, 0);
    bool done = false;
    if (waitCursor) {
        waitCursor(true);
    }
    try {
        CHartDevice::GetInstance(true)->SendCannedCmd(name, &block);
        done = block.IsResponseOk();
    } catch (CKvHartException& error) {
        error.SetReported(true);
    }
    // Reached after an exception too, and placed before the message box so that the box does not
    // open under the wait cursor.
    if (waitCursor) {
        waitCursor(false);
    }
    if (done) {
        return true;
    }
    LevelMessageBox(CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd),
                    MB_OK | MB_ICONERROR);
    return false;
}

int CUserFaultSetting::Apply(bool write) {
    if (!restoring && !ConfirmLastChance()) {
        return 0;
    }
    CKvHartVariable* variable = kv::pallas::DeviceValue(m_variable);
    if (variable == nullptr) {
        return 0;
    }
    // Kept for a failed write: if the variable held 4 and Fail Low is selected, it becomes 3 for
    // the sending and goes back to 4 when the device refuses.
    const std::uint8_t before = kv::pallas::DeviceByte(m_variable);
    variable->SetValue(selection < kSelectFailLow ? kDeviceFailHigh : kDeviceFailLow);
    variable->SetInitialized(true);
    // Without a write the new direction stays in the variable only and no command is sent.
    if (!write) {
        return 1;
    }
    if (SendCanned(m_writeCommand)) {
        return 1;
    }
    // The device keeps its direction, so the variable does too.
    variable->SetValue(before);
    return 0;
}

int CUserFaultSetting::Refresh(bool read) {
    if (read && !SendCanned(m_readCommand)) {
        return 0;
    }
    selection = IsDeviceFailLow() ? kSelectFailLow : kSelectFailHigh;
    return 1;
}

}  // namespace kv::level38900
